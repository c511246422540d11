#include "gorvi_Migration.h"

#include <legacy/legacy_DpkFinder.h>
#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Albums.h>
#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TrackLists.h>
#include <tracks_db/tracks_db_TrackRowValues.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <algorithm>
#include <unordered_set>


namespace gorvi
{
namespace p = tracks::property;
using tracks_db::MusicValue;

namespace
{
constexpr int firstSharedSlot = 9, sharedSlots = 8, mainCueSlot = 8, lastSlot = 24;
constexpr int wavFileType = 1, aiffFileType = 2;

// A field of a saved-position line ends at a tab, at the line's end or after
// 100 characters.
juce::StringArray fieldsOf (const juce::String& line)
{
    juce::StringArray fields;
    fields.addTokens (line, "\t", {});
    for (auto& field : fields)
        field = field.substring (0, 100);
    return fields;
}

// Only the lines a newline ends count.
juce::StringArray endedLines (const juce::String& text, int maxLines)
{
    juce::StringArray lines;
    int start = 0;
    while (lines.size() < maxLines)
    {
        const auto end = text.indexOfChar (start, '\n');
        if (end < 0)
            break;
        lines.add (text.substring (start, end));
        start = end + 1;
    }
    return lines;
}

int countNewlines (const juce::String& text)
{
    int n = 0;
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        n += (*c == '\n') ? 1 : 0;
    return n;
}

juce::String pathOf (const tracks_db::CollectionTrack& track)
{
    const auto& value = track.getValue (lube::Id (p::fullpath));
    return value.isVoid() ? juce::String() : value.serialize();
}

enum class Kind { text, integer, real };

// Writes the value only when it differs from the track's own (letter case counts).
void writeIfChanged (tracks_db::CollectionTrack& track, uint64_t property, const MusicValue& value, Kind kind)
{
    MusicValue current;
    if (track.getMusicValue (property, current))
    {
        const bool same = kind == Kind::text ? current.text == value.text
                        : kind == Kind::integer ? current.integer == value.integer
                                                : current.real == value.real;
        if (same)
            return;
    }
    track.setValue (lube::Id (property), tracks_db::TrackRowValues::toValue (property, value));
}

void writeText (tracks_db::CollectionTrack& track, uint64_t property, const std::optional<juce::String>& field)
{
    if (field)
        writeIfChanged (track, property, MusicValue::ofText (*field), Kind::text);
}

template <class Integer>
void writeInteger (tracks_db::CollectionTrack& track, uint64_t property, const std::optional<Integer>& field)
{
    if (field)
        writeIfChanged (track, property, MusicValue::ofInteger ((int64_t) *field), Kind::integer);
}

void writeReal (tracks_db::CollectionTrack& track, uint64_t property, const std::optional<double>& field)
{
    if (field)
        writeIfChanged (track, property, MusicValue::ofReal (*field), Kind::real);
}

double currentTempo (const tracks_db::CollectionTrack& track)
{
    MusicValue bpm;
    return track.getMusicValue (p::bpm, bpm) ? bpm.real : 0.0;
}

tracks::CueLoops currentCues (const tracks_db::CollectionTrack& track)
{
    auto* own = track.getCueLoops();
    return own != nullptr ? tracks::CueLoops (*own) : tracks::CueLoops();
}

void writeCuesIfChanged (tracks_db::CollectionTrack& track, const tracks::CueLoops& cues)
{
    auto* own = track.getCueLoops();
    if (own == nullptr ? cues.getNumOccupied() != 0 : *own != cues)
        track.setCueLoops (cues);
}

// "Write in files tags" is off while the migrated values are stored, so that
// no audio file is touched, and back as it was afterwards.
class TagWritingPaused
{
public:
    explicit TagWritingPaused (settings::SettingsManager* manager) : settings (manager)
    {
        if (settings == nullptr || ! settings->hasSetting (id))
            return;
        saved = settings->getValue (id);
        settings->setValue (id, settings::PropertyValue (false));
        paused = true;
    }
    ~TagWritingPaused()
    {
        if (paused)
            settings->setValue (id, saved);
    }

private:
    static constexpr int32_t id = tracks_db::TracksDbSettingsProvider::writeTagsInFiles;
    settings::SettingsManager* settings;
    settings::PropertyValue saved;
    bool paused = false;
};

// One exclusive transaction around a step's writes: the records the step
// changed are written inside it, and it is committed at the step's end, so
// that a step costs one journal sync however many tracks it touches.
class StepTransaction
{
public:
    explicit StepTransaction (tracks_db::Collection& collection) : repository (collection.getCollectionRepository())
    {
        if (repository != nullptr)
        {
            batch.emplace (repository->getDatabase());
            batch->begin();
        }
    }
    ~StepTransaction()
    {
        if (repository == nullptr)
            return;
        repository->writePendingRecords();
        batch->end();
    }

private:
    tracks_db::CollectionRepository* repository;
    std::optional<tracks_db::BatchTransaction> batch;
};
} // namespace

//==============================================================================
MigrationState::MigrationState (tracks_db::Collection& target, const juce::File& legacyFile, settings::SettingsManager* manager)
    : collection (target), library (legacyFile.getFullPathName()), settings (manager)
{
}

lube::Id MigrationState::collectionIdOf (int32_t legacyId) const
{
    const auto found = legacyToCollection.find (legacyId);
    return found != legacyToCollection.end() ? found->second : lube::Id();
}

int32_t MigrationState::legacyIdOf (lube::Id collectionId) const
{
    const auto found = collectionToLegacy.find (collectionId.get());
    return found != collectionToLegacy.end() ? found->second : 0;
}

tracks_db::CollectionTrack* MigrationState::trackOf (lube::Id id)
{
    if (const auto held = heldTracks.find (id.get()); held != heldTracks.end())
        return tracks_db::CollectionTrack::fromRow (held->second.first.get());
    auto rows = collection.getMusicRows();
    auto row = rows != nullptr ? rows->getRowById (id) : core::Ref<stuff::Row>();
    auto* track = tracks_db::CollectionTrack::fromRow (row.get());
    if (track == nullptr)
        return nullptr;
    heldTracks[id.get()] = { row, track->tagWritingEnabled };
    track->tagWritingEnabled = false;
    return track;
}

MigrationState::~MigrationState()
{
    for (auto& [id, held] : heldTracks)
        if (auto* track = tracks_db::CollectionTrack::fromRow (held.first.get()))
            track->tagWritingEnabled = held.second;
}

ImportStep::ImportStep (const char* title, bool inProgressWindow, MigrationState& stateToUse)
    : skarn::Step (juce::translate (title), inProgressWindow), state (stateToUse)
{
}

bool ImportStep::onMessageThread (const std::function<void()>& work)
{
    return skarn::handToMessageThread (work);
}

bool ImportStep::forEachMigratedTrack (skarn::ProgressReporter& progress,
                                       const std::function<void (lube::Id, tracks_db::CollectionTrack&)>& work)
{
    // Big enough that the hand-overs cost nothing beside the writes, small
    // enough that the window moves on often.
    constexpr size_t batch = 200;
    const auto& ids = state.migratedIds;
    if (ids.empty())
        progress.setProgress (0, 0);
    for (size_t first = 0; first < ids.size(); first += batch)
    {
        const auto end = std::min (ids.size(), first + batch);
        const bool handed = onMessageThread ([&]
                                             {
                                                 for (auto i = first; i < end; ++i)
                                                     if (auto* track = state.trackOf (ids[i]))
                                                         work (ids[i], *track);
                                             });
        if (! handed)
            return false;
        progress.setProgress ((int64_t) end, (int64_t) ids.size());
    }
    return true;
}

//==============================================================================
bool LoadingImportStep::work (MigrationState& s, skarn::ProgressReporter&)
{
    return s.library.load();
}

bool AddingImportStep::work (MigrationState& s, skarn::ProgressReporter&)
{
    const auto& all = s.library.getTrackLocations();
    s.summary.libraryTracks = all.size();
    // Only what is there is imported; what is left out is counted for the
    // run's end, never dropped without a word.
    juce::StringArray locations;
    // Each location is looked at without opening it (a FIFO or a device would
    // block or never end the import that opened it), by the collection's door.
    for (const auto& location : all)
        switch (tracks::judgeTrackLocation (location))
        {
            case core::TrackLocation::track: locations.add (location); break;
            case core::TrackLocation::missing: s.summary.missing.add (location); break;
            case core::TrackLocation::notAFile: s.summary.notFiles.add (location); break;
            case core::TrackLocation::notTrackFile: s.summary.notTracks.add (location); break;
            case core::TrackLocation::lineBreak: s.summary.lineBreaks.add (location); break;
        }
    if (locations.isEmpty())
        return true;
    // The import a drop of the files on the target's root would run: the
    // browser's provider offers it when a folder or a track file is among
    // them, and imports into the collection's music node.
    auto provider = stuff::NodeCommandProvider::getInstance();
    auto command = provider != nullptr ? provider->getFilesDropCommand (stuff::Uri (s.collection.getDatabaseKey(), stuff::Path ("/")), locations)
                                       : nullptr;
    if (command == nullptr)
        return false;
    const auto result = command->execute();
    if (! lube::succeeded (result.get()))
        return false;
    if (auto* move = dynamic_cast<const stuff::MoveCommand*> (command.get()))
    {
        std::unordered_set<uint64_t> seen;
        for (const auto& id : move->getTransferredIds().getIds())
            if (seen.insert (id.get()).second)
                s.migratedIds.push_back (id);
        s.summary.refused = (int) move->getRefusedFiles().size();
    }
    s.summary.migrated = (int) s.migratedIds.size();
    return true;
}

bool PairingImportStep::run()
{
    // The paths are read here, on the message thread; the worker only
    // looks them up in the legacy library.
    paths.clear();
    paths.reserve (state.migratedIds.size());
    for (const auto& id : state.migratedIds)
        if (auto* track = state.trackOf (id))
            paths.emplace_back (id, pathOf (*track).replaceCharacter ('\\', '/'));
    return skarn::Step::run();
}

bool PairingImportStep::work (MigrationState& s, skarn::ProgressReporter& progress)
{
    int64_t done = 0;
    if (paths.empty())
        progress.setProgress (0, 0);
    for (const auto& [id, path] : paths)
    {
        if (const auto legacyId = s.library.findTrackIdByLocation (path); legacyId != 0)
        {
            s.legacyToCollection[legacyId] = id;
            s.collectionToLegacy[id.get()] = legacyId;
        }
        progress.setProgress (++done, (int64_t) paths.size());
    }
    return true;
}

bool PlaylistImportStep::work (MigrationState& s, skarn::ProgressReporter& progress)
{
    const auto& playlists = s.library.getPlaylists();
    if (playlists.empty())
        return true;
    tracks::CreatePlaylistFolderCommand folder (s.collection.getPlaylistsUri(), "Migrated");
    folder.leaveNameClosed();
    if (! lube::succeeded (folder.execute().get()) || folder.getCreatedUri().isNull())
        return false;

    int64_t done = 0;
    for (const auto& playlist : playlists)
    {
        progress.setProgress (++done, (int64_t) playlists.size());
        tracks::CreatePlaylistCommand create (folder.getCreatedUri(), playlist.name);
        if (! lube::succeeded (create.execute().get()) || create.getCreatedUri().isNull())
            continue;
        // The legacy order, each track once: one row at a time, since a
        // selection of several arrives in the collection's own order. The
        // list's insert bracket is held around them all, so that the list
        // is written in one transaction, not one commit (and its syncs) a row.
        auto listRows = stuff::RepositoryRegistry::getRows (create.getCreatedUri());
        auto* list = dynamic_cast<stuff::NodeRows*> (listRows.get());
        if (list != nullptr)
            list->beginInsert();
        std::unordered_set<uint64_t> placed;
        const int leftOutBefore = s.summary.listEntriesLeftOut;
        for (const auto legacyId : playlist.trackIds)
        {
            const auto id = s.collectionIdOf (legacyId);
            // A track left out (or refused) leaves its entries out, counted.
            if (id.isNull())
                ++s.summary.listEntriesLeftOut;
            if (id.isNull() || ! placed.insert (id.get()).second)
                continue;
            stuff::ExportRowsCommand add (stuff::makeIdSelectionUri (s.collection.getMusicUri(), lube::IdSelection ({ id })),
                                          create.getCreatedUri());
            (void) add.execute();
        }
        if (list != nullptr)
            list->endInsert();
        if (placed.empty() && s.summary.listEntriesLeftOut > leftOutBefore)
            s.summary.listsMadeEmpty.add (playlist.name);
    }
    return true;
}

bool PropertiesImportStep::run()
{
    const StepTransaction transaction (state.collection);
    return skarn::Step::run();
}

bool PropertiesImportStep::work (MigrationState& s, skarn::ProgressReporter& progress)
{
    const bool extended = s.library.getState().isExtended();
    return forEachMigratedTrack (progress, [&s, extended] (lube::Id id, tracks_db::CollectionTrack& found)
    {
        auto* track = &found;
        const auto* entry = s.library.findTrackById (s.legacyIdOf (id));
        if (entry == nullptr)
            return;

        writeText (*track, p::name, entry->name);
        writeText (*track, p::artist, entry->artist);
        writeText (*track, p::album, entry->album);
        writeText (*track, p::genre, entry->genre);
        writeText (*track, p::comments, entry->comments);
        writeInteger (*track, p::year, entry->year);
        writeInteger (*track, p::rating, entry->rating);
        writeInteger (*track, p::counter, entry->counter);
        writeReal (*track, p::bpm, entry->bpm);
        writeInteger (*track, p::track, entry->trackNumber);
        writeText (*track, p::remixedBy, entry->remixedBy);
        writeText (*track, p::producer, entry->producer);
        writeText (*track, p::label, entry->label);
        writeText (*track, p::key, entry->key);
        writeText (*track, p::grouping, entry->grouping);
        writeInteger (*track, p::lastPlayedDate, entry->lastPlayed);
        writeInteger (*track, p::dateAdded, entry->addTime);
        writeInteger (*track, p::dateCreated, entry->creationTime);
        writeInteger (*track, p::dateModified, entry->modificationTime);
        writeReal (*track, p::duration, entry->totalTime);
        writeReal (*track, p::sampleRate, entry->sampleRate);
        if (entry->bitrate)
        {
            MusicValue fileType;
            const auto type = track->getMusicValue (p::fileType, fileType) ? fileType.integer : 0;
            if (type == wavFileType || type == aiffFileType)
                writeIfChanged (*track, p::bitdepth, MusicValue::ofInteger ((int64_t) *entry->bitrate), Kind::integer);
            else
                writeReal (*track, p::bitrate, entry->bitrate);
        }

        if (extended && (entry->startPosition.isNotEmpty() || entry->savedCuePoints.isNotEmpty() || entry->savedLoops.isNotEmpty()))
        {
            auto cues = currentCues (*track);
            applySavedCuesAndLoops (cues, entry->startPosition, entry->savedCuePoints, entry->savedLoops, currentTempo (*track));
            writeCuesIfChanged (*track, cues);
        }
        if (entry->gain != 0.0)
            writeIfChanged (*track, p::gainDb, MusicValue::ofReal ((double) (float) entry->gain), Kind::real);
    });
}

bool AnalysesImportStep::run()
{
    paths.clear();
    for (const auto& id : state.migratedIds)
        if (auto* track = state.trackOf (id))
            paths.emplace_back (id, pathOf (*track));
    const StepTransaction transaction (state.collection);
    return skarn::Step::run();
}

void AnalysesImportStep::apply (Found& peak)
{
    auto* track = state.trackOf (peak.id);
    if (track == nullptr)
        return;
    auto cues = currentCues (*track);
    applyPeakFileCues (cues, peak.info);
    writeCuesIfChanged (*track, cues);
    writeIfChanged (*track, p::bpm, MusicValue::ofReal (peak.info.tempo), Kind::real);
    writeIfChanged (*track, p::gainDb, MusicValue::ofReal ((double) (float) peak.info.gain), Kind::real);

    const auto document = peak.peakFile.getSiblingFile (peak.peakFile.getFileNameWithoutExtension() + ".analysis");
    bool present = document.existsAsFile();
    if (! present)
    {
        tracks_db::AnalysisDocument made (document, pathOf (*track));
        tracks_db::AnalysisResult result;
        result.setTempo (peak.info.tempo);
        result.setGainDb ((float) peak.info.gain);
        result.setLengthSeconds (peak.info.columnPeriodMs * (double) peak.info.peakPairs.size() / 1000.0);
        if (! peak.info.peakPairs.empty())
        {
            std::vector<uint8_t> left, right;
            left.reserve (peak.info.peakPairs.size());
            right.reserve (peak.info.peakPairs.size());
            for (const auto pair : peak.info.peakPairs)
            {
                left.push_back ((uint8_t) (pair & 0xff));
                right.push_back ((uint8_t) (pair >> 8));
            }
            result.setPeaks (left.data(), right.data(), (int32_t) left.size(), peak.info.columnPeriodMs);
        }
        made.setResult (result, false);
        result.discardPendingChanges();
        present = made.save().isEmpty();
    }
    if (present && track->getAnalysisStatusKind() != tracks_db::AnalysisStatus::existing)
        track->setAnalysisStatusKind (tracks_db::AnalysisStatus::existing);
}

bool AnalysesImportStep::work (MigrationState&, skarn::ProgressReporter& progress)
{
    // The peak files of a batch are found and read here, on the worker; what
    // they hold goes to the tracks on the message thread.
    constexpr size_t batch = 200;
    auto* finder = obsolete::DpkFinder::getInstance();
    if (paths.empty())
        progress.setProgress (0, 0);
    for (size_t first = 0; first < paths.size(); first += batch)
    {
        const auto end = std::min (paths.size(), first + batch);
        found.clear();
        for (auto i = first; i < end && finder != nullptr; ++i)
        {
            const auto file = finder->findPeakFile (paths[i].second);
            if (file == juce::File())
                continue;
            Found peak { paths[i].first, file, {} };
            if (peak.info.read (file))
                found.push_back (std::move (peak));
        }
        const bool handed = onMessageThread ([this]
                                             {
                                                 for (auto& peak : found)
                                                     apply (peak);
                                             });
        if (! handed)
            return false;
        progress.setProgress ((int64_t) end, (int64_t) paths.size());
    }
    return true;
}

bool QualitiesImportStep::run()
{
    const StepTransaction transaction (state.collection);
    return skarn::Step::run();
}

bool QualitiesImportStep::work (MigrationState&, skarn::ProgressReporter& progress)
{
    return forEachMigratedTrack (progress, [] (lube::Id, tracks_db::CollectionTrack& track) { track.updateQuality(); });
}

bool FinalImportStep::work (MigrationState& s, skarn::ProgressReporter&)
{
    return onMessageThread ([&s]
                            {
                                auto rows = s.collection.getAlbumsRows();
                                if (auto* albums = dynamic_cast<tracks_db::Albums*> (rows.get()))
                                    albums->synchronise();
                            });
}

//==============================================================================
void applySavedCuesAndLoops (tracks::CueLoops& cues, const juce::String& startPosition, const juce::String& cueList,
                             const juce::String& loopList, double tempo)
{
    if (startPosition.isEmpty() && cueList.isEmpty() && loopList.isEmpty())
        return;
    if (startPosition.isNotEmpty())
        cues.setCuePoint (mainCueSlot, (double) legacy::readDecimalInteger (startPosition));

    const int c = countNewlines (cueList), l = countNewlines (loopList);
    int cueShare = c, loopShare = l;
    if (c + l > sharedSlots)
    {
        if (c < l)
        {
            loopShare = juce::jmax (4, sharedSlots - c);
            cueShare = sharedSlots - loopShare;
        }
        else
        {
            cueShare = juce::jmax (4, sharedSlots - l);
            loopShare = sharedSlots - cueShare;
        }
    }

    const auto cueLines = endedLines (cueList, cueShare);
    for (int k = 0; k < cueLines.size(); ++k)
    {
        const auto fields = fieldsOf (cueLines[k]);
        const auto position = fields[0];
        if (position.isEmpty() || juce::CharacterFunctions::isWhitespace (position[0]))
            continue; // the line still takes its slot
        cues.setCuePoint (firstSharedSlot + k, (double) legacy::readDecimalInteger (position));
        cues.setName (firstSharedSlot + k, fields[1]);
    }

    int slot = firstSharedSlot + cueLines.size();
    for (const auto& line : endedLines (loopList, loopShare))
    {
        if (slot >= firstSharedSlot + cueShare + loopShare)
            break;
        const auto fields = fieldsOf (line);
        const auto start = (double) legacy::readDecimalInteger (fields[0]);
        double end = 0.0;
        if (fields[1].containsChar ('.'))
        {
            // A length in beats needs the tempo: without one the loop is left out.
            if (tempo <= 0.0)
            {
                ++slot;
                continue;
            }
            end = start + legacy::readDecimalNumber (fields[1]) * 60000.0 / tempo;
        }
        else
            end = legacy::readDecimalNumber (fields[1]);
        cues.setCueLoop (slot, start, end);
        cues.setName (slot, fields[3]);
        ++slot;
    }
}

void applyPeakFileCues (tracks::CueLoops& cues, const legacy::PeakFileInfo& info)
{
    if (info.loopStart >= 0.0 && info.loopEnd >= 0.0)
        cues.setCueLoop (0, info.loopStart, info.loopEnd);
    for (const auto& cue : info.cues)
        if (cue.index + mainCueSlot <= lastSlot)
            cues.setCuePoint (cue.index + mainCueSlot, cue.position);
}

//==============================================================================
Migration::Migration (settings::SettingsManager* manager) : settings (manager) {}

Migration::~Migration() = default;

bool Migration::open (const juce::File& targetFile)
{
    collection = tracks_db::Collection::create (targetFile, settings);
    return collection != nullptr && collection->getRootNode() != nullptr;
}

bool Migration::runSteps (const juce::File& legacyFile, std::vector<MigrationStepTime>* stepTimes, MigrationSummary* summary)
{
    if (! legacyFile.existsAsFile() || collection == nullptr)
        return false;
    auto state = std::make_unique<MigrationState> (*collection, legacyFile, settings);
    // Tags stay untouched through every step that writes values.
    const TagWritingPaused paused (settings);

    LoadingImportStep loading (*state);
    AddingImportStep adding (*state);
    PairingImportStep pairing (*state);
    PlaylistImportStep playlists (*state);
    PropertiesImportStep properties (*state);
    AnalysesImportStep analyses (*state);
    QualitiesImportStep qualities (*state);
    FinalImportStep finishing (*state);
    for (skarn::Step* step : std::initializer_list<skarn::Step*> { &loading, &adding, &pairing, &playlists, &properties,
                                                                   &analyses, &qualities, &finishing })
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const bool succeeded = step->run();
        if (stepTimes != nullptr)
            stepTimes->push_back ({ step->getName(), (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0 });
        if (! succeeded)
        {
            juce::Logger::writeToLog ("Migration of " + legacyFile.getFullPathName() + ": \"" + step->getName() + "\" failed");
            if (summary != nullptr)
            {
                *summary = state->summary;
                summary->failedStep = step->getName();
            }
            return false;
        }
    }
    const auto& made = state->summary;
    juce::String line;
    line << "Migration of " << legacyFile.getFullPathName() << " into " << collection->getPath() << ": " << made.migrated
         << " tracks migrated of " << made.libraryTracks << " in the library; " << made.missing.size()
         << " left out because their files are missing";
    if (! made.notFiles.isEmpty())
        line << ", " << made.notFiles.size() << " because they are not files";
    if (! made.notTracks.isEmpty())
        line << ", " << made.notTracks.size() << " because they are not track files";
    if (! made.lineBreaks.isEmpty())
        line << ", " << made.lineBreaks.size() << " because their locations hold a line break";
    if (made.refused > 0)
        line << ", " << made.refused << " refused by the import";
    if (made.listEntriesLeftOut > 0)
        line << "; " << made.listEntriesLeftOut << " playlist entries naming them left out of their playlists";
    if (! made.listsMadeEmpty.isEmpty())
        line << ", " << made.listsMadeEmpty.size() << " playlists made empty by it";
    juce::Logger::writeToLog (line);
    if (summary != nullptr)
        *summary = made;
    return true;
}

core::Ref<tracks_db::Collection> Migration::run (const juce::File& legacyFile, const juce::File& targetFile,
                                                 settings::SettingsManager* settings, std::vector<MigrationStepTime>* stepTimes,
                                                 MigrationSummary* summary)
{
    core::Ref<Migration> migration (new Migration (settings));
    if (! legacyFile.existsAsFile())
        return {};
    if (! migration->open (targetFile))
    {
        if (summary != nullptr)
            summary->targetRefused = true;
        return {};
    }
    if (! migration->runSteps (legacyFile, stepTimes, summary))
    {
        migration->getCollection()->close();
        return {};
    }
    return migration->getCollection();
}
} // namespace gorvi
