#pragma once

// The migration of the earlier program's library into a collection: its
// tracks imported, paired with their entries, its playlists rebuilt under
// "Migrated" in their own order, the entries' properties, cues, loops and
// gains copied, the peak files turned into analysis documents, the
// qualities and albums brought up to date. Eight steps, each only after the
// one before succeeded.

#include <legacy/legacy_LegacyLibrary.h>
#include <legacy/legacy_Peak.h>

#include <skarn/skarn_Step.h>
#include <tracks/tracks_CueLoops.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace settings { class SettingsManager; }

namespace gorvi
{
/** What a run brought and what it left out of the collection, and why. */
struct MigrationSummary
{
    /** The library's track locations. */
    int libraryTracks = 0;
    /** The collection tracks of the imported files. */
    int migrated = 0;
    /** Locations whose file is not there (or not an absolute path here). */
    juce::StringArray missing;
    /** Locations naming something there that is no regular file (a FIFO, a
        device, a folder, a place in /proc, /sys or /dev): never handed to the
        import, which would open them. */
    juce::StringArray notFiles;
    /** Locations naming a file of a type no media format reads. */
    juce::StringArray notTracks;
    /** Locations holding a line break, which the collection's path would
        keep as another name. */
    juce::StringArray lineBreaks;
    /** Files the import refused (not readable, not audio). */
    int refused = 0;
    /** Playlist entries naming a library track that did not come in (each
        time it is named), left out of their lists; and the lists that came
        in empty for it, by name. */
    int listEntriesLeftOut = 0;
    juce::StringArray listsMadeEmpty;
    /** The target collection could not be opened or made. */
    bool targetRefused = false;
    /** The title of the step that failed; empty when none did. */
    juce::String failedStep;

    int leftOut() const noexcept { return missing.size() + notFiles.size() + notTracks.size() + lineBreaks.size() + refused; }
};

/** What one run of the steps shares. */
struct MigrationState
{
    MigrationState (tracks_db::Collection& target, const juce::File& legacyFile, settings::SettingsManager* settings);

    tracks_db::Collection& collection;
    legacy::LegacyLibrary library;
    settings::SettingsManager* settings;
    /** The collection tracks of the imported files, each once, in import order. */
    std::vector<lube::Id> migratedIds;
    std::map<int32_t, lube::Id> legacyToCollection;
    std::map<uint64_t, int32_t> collectionToLegacy;
    MigrationSummary summary;

    lube::Id collectionIdOf (int32_t legacyId) const;
    int32_t legacyIdOf (lube::Id collectionId) const;

    /** The collection track of the id, or null. Its tag writing is off
        until the state ends, so that the values stored during the run never
        reach the audio file, whatever the setting says meanwhile. */
    tracks_db::CollectionTrack* trackOf (lube::Id id);
    ~MigrationState();

private:
    std::map<uint64_t, std::pair<core::Ref<stuff::Row>, bool>> heldTracks; // row, its own tag writing
};

class ImportStep : public skarn::Step
{
public:
    ImportStep (const char* title, bool inProgressWindow, MigrationState& stateToUse);
    bool perform (skarn::ProgressReporter& progress) override { return work (state, progress); }
    virtual bool work (MigrationState& state, skarn::ProgressReporter& progress) = 0;

protected:
    /** Runs the work on the message thread; from the window's worker it
        waits there for it, the window's modal loop running it meanwhile
        (the collection's tracks are the message thread's). False when the
        worker was asked to stop first: the work then never runs. */
    static bool onMessageThread (const std::function<void()>& work);
    /** The work for each migrated track, a batch at a time on the message
        thread, with the progress per track; false when the worker was
        asked to stop. */
    bool forEachMigratedTrack (skarn::ProgressReporter& progress, const std::function<void (lube::Id, tracks_db::CollectionTrack&)>& work);

    MigrationState& state;
};

class LoadingImportStep final : public ImportStep
{
public:
    explicit LoadingImportStep (MigrationState& s) : ImportStep ("Loading Tracks", true, s) {}
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

class AddingImportStep final : public ImportStep
{
public:
    explicit AddingImportStep (MigrationState& s) : ImportStep ("Adding Tracks", false, s) {}
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

class PairingImportStep final : public ImportStep
{
public:
    explicit PairingImportStep (MigrationState& s) : ImportStep ("Pairing Tracks", true, s) {}
    bool run() override;
    bool work (MigrationState&, skarn::ProgressReporter&) override;

private:
    std::vector<std::pair<lube::Id, juce::String>> paths;
};

class PlaylistImportStep final : public ImportStep
{
public:
    explicit PlaylistImportStep (MigrationState& s) : ImportStep ("Rebuilding Track Lists", false, s) {}
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

class PropertiesImportStep final : public ImportStep
{
public:
    explicit PropertiesImportStep (MigrationState& s) : ImportStep ("Updating Track Properties", true, s) {}
    bool run() override;
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

/** The peak files are found and read on the window's worker; what they hold
    is written to the tracks on the message thread, a batch at a time. */
class AnalysesImportStep final : public ImportStep
{
public:
    explicit AnalysesImportStep (MigrationState& s) : ImportStep ("Updating Track Analyses", true, s) {}
    bool run() override;
    bool work (MigrationState&, skarn::ProgressReporter&) override;

private:
    struct Found
    {
        lube::Id id;
        juce::File peakFile;
        legacy::PeakFileInfo info;
    };
    void apply (Found& peak);
    std::vector<std::pair<lube::Id, juce::String>> paths;
    std::vector<Found> found;
};

class QualitiesImportStep final : public ImportStep
{
public:
    explicit QualitiesImportStep (MigrationState& s) : ImportStep ("Updating Track Qualities", true, s) {}
    bool run() override;
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

class FinalImportStep final : public ImportStep
{
public:
    explicit FinalImportStep (MigrationState& s) : ImportStep ("Finishing", true, s) {}
    bool work (MigrationState&, skarn::ProgressReporter&) override;
};

/** How long each step of a run took, in run order. */
struct MigrationStepTime
{
    juce::String name;
    double seconds = 0.0;
};

class Migration : public core::RefCounted
{
public:
    /** Migrates the library file into the target collection file (made when
        missing, merged into when it exists) and answers the target
        collection, open; null when any step failed. Message thread. The
        steps' times go to stepTimes when given, what was brought and left
        out to summary. */
    static core::Ref<tracks_db::Collection> run (const juce::File& legacyFile, const juce::File& targetFile,
                                                 settings::SettingsManager* settings,
                                                 std::vector<MigrationStepTime>* stepTimes = nullptr,
                                                 MigrationSummary* summary = nullptr);

    explicit Migration (settings::SettingsManager* settings);
    ~Migration() override;

    bool open (const juce::File& targetFile);
    bool runSteps (const juce::File& legacyFile, std::vector<MigrationStepTime>* stepTimes = nullptr,
                   MigrationSummary* summary = nullptr);
    const core::Ref<tracks_db::Collection>& getCollection() const noexcept { return collection; }

private:
    settings::SettingsManager* settings;
    core::Ref<tracks_db::Collection> collection;
};

/** Slots 8 to 16 from an entry's start position, cue list and loop list
    (lines of tab-separated fields); a loop length in beats needs the tempo
    (a loop in beats on a track without one is left out). */
void applySavedCuesAndLoops (tracks::CueLoops& cues, const juce::String& startPosition, const juce::String& cueList,
                             const juce::String& loopList, double tempo);
/** Slot 0 from the peak file's loop, slot i + 8 from its cue i (up to slot 24). */
void applyPeakFileCues (tracks::CueLoops& cues, const legacy::PeakFileInfo& info);
} // namespace gorvi
