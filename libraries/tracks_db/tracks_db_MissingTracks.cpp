#include "tracks_db_MissingTracks.h"

#include "tracks_db_CollectionTrack.h"

#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackStatus.h>

#include <lube/types/lube_StringType.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_set>

namespace tracks_db
{
namespace
{
namespace p = tracks::property;

class WindowRelocationDialogs final : public RelocationDialogs
{
public:
    juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, folder, pattern, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
#else
        juce::ignoreUnused (title, folder, pattern);
        return {};
#endif
    }

    void showWarning (const juce::String& title, const juce::String& message) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, TRANS ("OK"));
#else
        juce::ignoreUnused (title, message);
#endif
    }

    bool askYesNo (const juce::String& title, const juce::String& message) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message, TRANS ("Yes"), TRANS ("No"));
#else
        juce::ignoreUnused (title, message);
        return false;
#endif
    }

    void showInfo (const juce::String& title, const juce::String& message) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message);
#else
        juce::ignoreUnused (title, message);
#endif
    }
};

RelocationDialogs* installedDialogs = nullptr;

tracks::Track* sourceOf (stuff::Row* row)
{
    auto* track = dynamic_cast<tracks::Track*> (row);
    return track != nullptr ? track->getSourceTrack() : nullptr;
}

core::Ref<tracks::Track> firstTrackOf (const stuff::Uri& uri)
{
    auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr || rows->getSize().get() == 0)
        return {};
    return core::Ref<tracks::Track> (dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get()));
}

bool startsWithDrive (const juce::String& location)
{
    return location.length() >= 2 && location[0] < 128 && juce::CharacterFunctions::isLetter (location[0]) && location[1] == ':';
}

/** A location written by Windows, whose backslashes separate its names. */
bool isWindowsForm (const juce::String& location)
{
    return startsWithDrive (location) || location.startsWithChar ('\\')
           || (! location.startsWithChar ('/') && location.containsChar ('\\'));
}

const char* separatorsOf (const juce::String& location) { return isWindowsForm (location) ? "/\\" : "/"; }

/** The stored path of every track of the rows, as the collection holds them now. */
std::unordered_set<juce::String> pathsHeldBy (stuff::Rows* collection)
{
    std::unordered_set<juce::String> held;
    if (collection == nullptr)
        return held;
    const auto n = collection->getSize().get();
    held.reserve ((size_t) juce::jmax ((int64_t) 0, n));
    for (int64_t i = 0; i < n; ++i)
        if (auto* track = sourceOf (collection->getRow (lube::Index (i)).get()))
            if (const auto path = track->getFilePath(); path.isNotEmpty())
                held.insert (path);
    return held;
}
} // namespace

juce::StringArray locationParts (const juce::String& location)
{
    juce::StringArray parts;
    if (location.isEmpty())
        return parts;
    const juce::String separators (separatorsOf (location));
    int leading = 0;
    while (leading < location.length() && separators.containsChar (location[leading]))
        ++leading;
    juce::StringArray names;
    names.addTokens (location, separators, "");
    int rootSize = 0;
    if (leading == 2)
    {
        // A share's two separators name another root than "/".
        parts.add ({});
        parts.add ({});
        rootSize = 2;
    }
    else if (leading > 0)
    {
        parts.add ({});
        rootSize = 1;
    }
    else if (startsWithDrive (location) && names[0].length() == 2)
    {
        parts.add (names[0]);
        names.remove (0);
        rootSize = 1;
    }
    for (const auto& name : names)
    {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..")
        {
            if (parts.size() > rootSize)
                parts.remove (parts.size() - 1);
            continue;
        }
        parts.add (name);
    }
    return parts;
}

juce::String locationFolder (const juce::String& location)
{
    const int last = location.lastIndexOfAnyOf (separatorsOf (location));
    if (last < 0)
        return {};
    // The root's own separator stays: "/" is a folder, "" is none.
    return last == 0 ? location.substring (0, 1) : location.substring (0, last);
}

juce::String locationName (const juce::String& location)
{
    return location.substring (location.lastIndexOfAnyOf (separatorsOf (location)) + 1);
}

void RelocationDialogs::set (RelocationDialogs* dialogs) { installedDialogs = dialogs; }

RelocationDialogs& RelocationDialogs::get()
{
    static WindowRelocationDialogs windows;
    return installedDialogs != nullptr ? *installedDialogs : windows;
}

bool fileExists (const juce::File& file) { return file.existsAsFile(); }

bool fileExists (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

void setMissing (tracks::Track& track, bool missing)
{
    auto* source = track.getSourceTrack();
    if (source == nullptr)
        return;
    const bool marked = source->getStatus().contains (tracks::Track::missingFileKind);
    if (missing && ! marked)
        source->addStatusItem (tracks::Track::missingFileKind);
    else if (! missing && marked)
        source->removeStatusItem (tracks::Track::missingFileKind);
}

bool isSourceMissing (tracks::Track& track)
{
    // Read in place: the resolver's filter asks this of every row.
    auto* source = track.getSourceTrack();
    if (source == nullptr)
        return false;
    const auto& status = source->getStatusValue();
    return status.is<tracks::TrackStatusType>() && status.get<tracks::TrackStatusType>().contains (tracks::Track::missingFileKind);
}

bool checkFileExists (tracks::Track& track)
{
    auto* source = track.getSourceTrack();
    const bool exists = source != nullptr && fileExists (source->getFilePath());
    setMissing (track, ! exists);
    return exists;
}

bool checkRowFileExists (const stuff::Uri& uri)
{
    auto track = firstTrackOf (uri);
    return track != nullptr && checkFileExists (*track);
}

bool isRowSourceMissing (const stuff::Uri& uri)
{
    auto track = firstTrackOf (uri);
    return track != nullptr && isSourceMissing (*track);
}

juce::File& relocationFolder()
{
    static juce::File folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    return folder;
}

//==============================================================================
TrackPaths TrackPaths::of (const stuff::Rows& rows)
{
    TrackPaths gathered;
    const auto n = rows.getSize().get();
    gathered.tracks.reserve ((size_t) juce::jmax ((int64_t) 0, n));
    for (int64_t i = 0; i < n; ++i)
        if (auto* source = sourceOf (rows.getRow (lube::Index (i)).get()))
        {
            gathered.tracks.emplace_back (source);
            gathered.paths.add (source->getFilePath());
        }
    return gathered;
}

std::vector<bool> testFiles (const juce::StringArray& paths, skarn::ProgressReporter& progress)
{
    progress.setStatus (TRANS ("Finding missing tracks") + "...");
    const int n = paths.size();
    std::vector<bool> exists ((size_t) n, false);
    for (int i = 0; i < n; ++i)
    {
        progress.setProgress ((int64_t) i, (int64_t) n);
        exists[(size_t) i] = fileExists (paths[i]);
    }
    return exists;
}

void applyMissingMarks (const TrackPaths& gathered, const std::vector<bool>& exists)
{
    for (size_t i = 0; i < gathered.tracks.size() && i < exists.size(); ++i)
        setMissing (*gathered.tracks[i], ! exists[i]);
}

void findMissingTracks (const stuff::Rows& rows, skarn::ProgressReporter& progress)
{
    const auto gathered = TrackPaths::of (rows);
    applyMissingMarks (gathered, testFiles (gathered.paths, progress));
}

void setTrackFile (tracks::Track& track, const juce::File& file)
{
    track.setValue (lube::Id (p::fullpath), lube::Value::of<lube::StringType> (file.getFullPathName()));
    track.setValue (lube::Id (p::fileName), lube::Value::of<lube::StringType> (file.getFileName()));
}

//==============================================================================
bool checkRelocationTarget (const juce::File& file, CollectionTracks* collection)
{
    const auto title = TRANS ("Track Relocation Error");
    if (! fileExists (file))
    {
        RelocationDialogs::get().showWarning (title, TRANS ("This track file does not exist."));
        return false;
    }
    // The track's path is a one-line text: the name would be kept as another.
    if (core::holdsLineBreak (file.getFullPathName()))
    {
        RelocationDialogs::get().showWarning (title, TRANS ("The name of this track file holds a line break.\nPlease select another file."));
        return false;
    }
    if (collection != nullptr && collection->containsFile (file.getFullPathName()))
    {
        RelocationDialogs::get().showWarning (title, TRANS ("This track is already part of the library.\nPlease select another file."));
        return false;
    }
    return true;
}

bool relocateTrack (CollectionTracks* collection, tracks::Track& track, const juce::String& oldPath, juce::String* chosenPath)
{
    auto& folder = relocationFolder();
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    const auto oldName = locationName (oldPath);
    // A track an earlier import left without a location is named by its title.
    const auto shownName = oldName.isNotEmpty() ? oldName : track.getValue (lube::Id (p::name)).serialize();
    const auto title = TRANS ("Choose a new path for") + " : " + shownName;
    const auto dot = oldName.lastIndexOfChar ('.');
    const auto pattern = "*" + (dot > 0 ? oldName.substring (dot) : juce::String());

    for (;;)
    {
        const auto chosen = RelocationDialogs::get().chooseFile (title, folder, pattern);
        if (chosen == juce::File())
            return false;
        if (! checkRelocationTarget (chosen, collection))
            continue;
        folder = chosen.getParentDirectory();
        setTrackFile (track, chosen);
        if (chosenPath != nullptr)
            *chosenPath = chosen.getFullPathName();
        return true;
    }
}

bool askAdditionalRelocations (const juce::String& folderText)
{
    return RelocationDialogs::get().askYesNo (TRANS ("Missing Tracks Resolver"),
                                              TRANS ("Would you like to attempt additional missing tracks relocations using this folder?")
                                                  + "\n\n'" + folderText + "'");
}

juce::String additionalRelocationsText (int count)
{
    if (count == 0)
        return TRANS ("No additional tracks were found.");
    if (count == 1)
        return TRANS ("One additional track was found.");
    return juce::String (count) + " " + TRANS ("additional tracks were found.");
}

void reportAdditionalRelocations (int count)
{
    RelocationDialogs::get().showInfo (TRANS ("Missing Tracks Resolver"), additionalRelocationsText (count));
}

int attemptAdditionalRelocations (const stuff::Uri& rows, const juce::String& oldFolder, const juce::File& newFolder)
{
    AdditionalRelocationsAttemptStep step (rows, oldFolder, newFolder);
    step.run();
    return step.getCount();
}

//==============================================================================
AdditionalRelocationsAttemptStep::AdditionalRelocationsAttemptStep (const stuff::Uri& rowsUri, const juce::String& oldDir,
                                                                    const juce::File& newDir)
    : skarn::Step (TRANS ("Attempting Additional Relocations"), true), rows (rowsUri), oldFolder (oldDir), newFolder (newDir)
{
    // The old folder is split as its own system wrote it, so that the keep
    // index counts the same components as the tracks' own paths do.
    oldParts = locationParts (oldFolder);
    oldFolderOfWindows = isWindowsForm (oldFolder);
    newParts = locationParts (newFolder.getFullPathName());
    oldKeepIndex = oldParts.size() - 1;
    newKeepIndex = newParts.size() - 1;
    // The common tail moved unchanged; what lies before it changed.
    while (oldKeepIndex > 0 && newKeepIndex > 0 && oldParts[oldKeepIndex] == newParts[newKeepIndex])
    {
        --oldKeepIndex;
        --newKeepIndex;
    }
}

juce::String AdditionalRelocationsAttemptStep::candidateFor (const juce::String& trackPath) const
{
    // A location of one name has no folder that moved.
    if (oldKeepIndex < 0)
        return {};
    const auto own = locationParts (trackPath);
    // Under the moved folder, and below it: the folder itself is no track.
    if (own.size() <= oldKeepIndex + 1)
        return {};
    // Windows tells its names apart without regard to case; the others by
    // every character.
    const bool ignoringCase = oldFolderOfWindows && isWindowsForm (trackPath);
    for (int i = 0; i <= oldKeepIndex; ++i)
        if (ignoringCase ? ! own[i].equalsIgnoreCase (oldParts[i]) : own[i] != oldParts[i])
            return {};
    juce::String candidate;
    const auto separator = juce::File::getSeparatorString();
    for (int i = 0; i <= newKeepIndex && i < newParts.size(); ++i)
        candidate << newParts[i] << separator;
    for (int i = oldKeepIndex + 1; i < own.size(); ++i)
        candidate << own[i] << separator;
    return candidate.dropLastCharacters (separator.length());
}

bool AdditionalRelocationsAttemptStep::run()
{
    count = 0;
    auto list = stuff::RepositoryRegistry::getQueriedRows (rows, true);
    gathered = list != nullptr ? TrackPaths::of (*list) : TrackPaths();
    candidates.clear();
    for (const auto& path : gathered.paths)
        candidates.add (candidateFor (path));
    takenFiles.clear();
    const bool ok = skarn::Step::run();
    if (! gathered.tracks.empty() && takenFiles.size() == candidates.size())
    {
        // No file goes to two tracks: not to one while another track of the
        // collection holds it (by its path, or by the real path a link
        // leads to), nor to a second track of this run.
        auto held = pathsHeldBy (gathered.tracks.front()->getRows());
        for (size_t i = 0; i < gathered.tracks.size(); ++i)
        {
            const auto& candidate = candidates[(int) i];
            const auto& real = takenFiles[(int) i];
            if (real.isEmpty() || held.count (candidate) > 0 || held.count (real) > 0)
                continue;
            setTrackFile (*gathered.tracks[i], juce::File (candidate));
            setMissing (*gathered.tracks[i], false);
            held.insert (candidate);
            held.insert (real);
            ++count;
        }
    }
    gathered = TrackPaths();
    return ok;
}

bool AdditionalRelocationsAttemptStep::perform (skarn::ProgressReporter& progress)
{
    const int n = candidates.size();
    juce::StringArray taken;
    taken.ensureStorageAllocated (n);
    for (int i = 0; i < n; ++i)
    {
        progress.setProgress ((int64_t) i, (int64_t) n);
        // What the library door would take: a regular file of a track type,
        // judged without opening it (a FIFO would block its reader).
        juce::String real;
        if (candidates[i].isNotEmpty() && tracks::judgeTrackLocation (candidates[i], &real) == core::TrackLocation::track)
            taken.add (real);
        else
            taken.add ({});
    }
    takenFiles = std::move (taken);
    return true;
}
}
