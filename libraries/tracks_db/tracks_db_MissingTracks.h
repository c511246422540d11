#pragma once

// Missing tracks: the file check and the missing mark, the scan of a list of
// tracks, the relocation of one track to a file the user chooses, and the
// attempt to relocate the other missing tracks the same way once one track
// was moved into another folder.
//
// Everything here runs on the message thread, except the file tests of the
// scan and of the additional relocations, which run on the worker of a
// progress window: the worker only tests paths gathered beforehand, and the
// tracks are changed on the message thread after it ended.

#include <skarn/skarn_Step.h>
#include <stuff/stuff_Rows.h>
#include <stuff/stuff_Uri.h>
#include <tracks/tracks_Track.h>

#include <juce_core/juce_core.h>

#include <vector>

namespace tracks_db
{
class CollectionTracks;

/** Shows the tracks whose files are missing and lets the user resolve them:
    given the rows of the whole collection and the rows just checked. */
class MissingTracksResolver
{
public:
    virtual ~MissingTracksResolver() = default;
    virtual bool resolveMissingTracks (stuff::Rows* collectionRows, stuff::Rows* rowsToResolve) = 0;
};

/** Every question and message of a relocation. The default one shows the
    framework's modal windows; tests install their own answers. */
class RelocationDialogs
{
public:
    virtual ~RelocationDialogs() = default;
    /** One file to open; no file when cancelled. */
    virtual juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern) = 0;
    /** A box with the warning icon and "OK". */
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
    /** A question box with "Yes" and "No"; true for "Yes". */
    virtual bool askYesNo (const juce::String& title, const juce::String& message) = 0;
    /** A box with the information icon and "OK". */
    virtual void showInfo (const juce::String& title, const juce::String& message) = 0;

    /** The dialogs used from now on; none restores the windows. Not owned. */
    static void set (RelocationDialogs* dialogs);
    static RelocationDialogs& get();
};

/** True when the path names an existing file (a folder does not count). */
bool fileExists (const juce::File& file);
bool fileExists (const juce::String& path);

/** Sets or clears the missing-file status item on the track's source track;
    its listeners hear of it only when the status changed. */
void setMissing (tracks::Track& track, bool missing);
/** The missing-file status item is set on the source track. */
bool isSourceMissing (tracks::Track& track);
/** Tests the file of the track's "fullpath" and marks the source track. */
bool checkFileExists (tracks::Track& track);

/** The same two for the first row of the rows the Uri names; false when
    those rows are empty or hold no track. */
bool checkRowFileExists (const stuff::Uri& uri);
bool isRowSourceMissing (const stuff::Uri& uri);

/** The folder the relocation chooser opens in: the user's music folder at
    first, then the folder of every accepted choice. */
juce::File& relocationFolder();

/** The tracks of a list and their paths, taken on the message thread. */
struct TrackPaths
{
    std::vector<core::Ref<tracks::Track>> tracks;
    juce::StringArray paths;

    static TrackPaths of (const stuff::Rows& rows);
};

/** Any thread: whether each path names a file, with "Finding missing
    tracks..." and the progress i of n. */
std::vector<bool> testFiles (const juce::StringArray& paths, skarn::ProgressReporter& progress);
/** Message thread: each track's missing mark follows its answer. */
void applyMissingMarks (const TrackPaths& tracks, const std::vector<bool>& exists);
/** The three above in turn, on the calling (message) thread. */
void findMissingTracks (const stuff::Rows& rows, skarn::ProgressReporter& progress);

/** The components of a stored location, split the way the system that wrote
    it splits its paths, so that a library from another system moves like
    one of this: a path from "/" at "/" only (a backslash is a character of
    a name here); a Windows form (from a drive "C:", a share "\\server" or a
    root "\Music", or a relative path with backslashes) at "/" and "\"
    alike. The root stays first ("" for "/", "" and "" for a share's "//" or
    "\\", "C:" for a drive), then the names, "." and empty names left out,
    ".." taking back the name before it (never the root; at the start of a
    relative path it is left out). */
juce::StringArray locationParts (const juce::String& location);
/** The folder of a stored location, in the location's own form: up to its
    last separator ("C:\Music" for "C:\Music\x.mp3", "/" for "/x.mp3");
    empty for a location of one name. */
juce::String locationFolder (const juce::String& location);
/** The last component of a stored location, whichever way it was written. */
juce::String locationName (const juce::String& location);

/** "fullpath" and "fileName" become the file's, written like any edit. */
void setTrackFile (tracks::Track& track, const juce::File& file);

/** Refused with its alert: a file that does not exist, one whose name holds
    a line break (a track's path is kept on one line), or one the collection
    already holds. */
bool checkRelocationTarget (const juce::File& file, CollectionTracks* collection);

/** Asks for the track's new file ("Choose a new path for : <name>", only
    files of the old file's extension) until one is accepted or the user
    cancels; an accepted file becomes the track's. True when the track got a
    new file, whose path goes to chosenPath when given. */
bool relocateTrack (CollectionTracks* collection, tracks::Track& track, const juce::String& oldPath,
                    juce::String* chosenPath = nullptr);

/** "Would you like to attempt additional missing tracks relocations using
    this folder?" with the folder's name; true for "Yes". */
bool askAdditionalRelocations (const juce::String& folderText);
/** "No additional tracks were found.", "One additional track was found.",
    or "<n> additional tracks were found.". */
void reportAdditionalRelocations (int count);
juce::String additionalRelocationsText (int count);
/** Runs an AdditionalRelocationsAttemptStep over the rows and answers how
    many tracks it relocated. */
int attemptAdditionalRelocations (const stuff::Uri& rows, const juce::String& oldFolder, const juce::File& newFolder);

/** Moves the paths of the rows' tracks the way one track was moved from the
    old folder to the new one: the common tail of the two folders is kept,
    and what changed before it (the moved folder) is replaced. The old folder
    is the relocated track's stored one, as it was written (by this system or
    another: see locationParts); the new folder is a folder here.

    Only a track whose own location lies under the moved folder, compared
    name by name in its own system's form (a Windows location without regard
    to case, as Windows compares its names; any other as it is), and goes on
    below it, has a candidate: the new folder's part followed by the rest of
    its location. The candidate is taken only where the collection's door
    takes a file (tracks::judgeTrackLocation: a regular file of a track type,
    no FIFO, device, folder or link to something else), and only when no
    track of the collection holds that file (by its path or, through a link,
    its real path) and no other track of the run took it first. */
class AdditionalRelocationsAttemptStep : public skarn::Step
{
public:
    AdditionalRelocationsAttemptStep (const stuff::Uri& rows, const juce::String& oldFolder, const juce::File& newFolder);

    /** Gathers the candidates, judges them on the window's worker, then
        relocates the tracks whose candidate the door took (message thread). */
    bool run() override;
    /** The worker's part: judges the gathered candidates. */
    bool perform (skarn::ProgressReporter& progress) override;

    /** The path the track's own location would move to, a path of this
        system; empty when the location does not lie under the moved folder. */
    juce::String candidateFor (const juce::String& trackPath) const;

    /** The tracks the last run changed. */
    int getCount() const noexcept { return count; }
    int getOldKeepIndex() const noexcept { return oldKeepIndex; }
    int getNewKeepIndex() const noexcept { return newKeepIndex; }

private:
    stuff::Uri rows;
    juce::String oldFolder;
    juce::File newFolder;
    juce::StringArray oldParts, newParts;
    bool oldFolderOfWindows = false;
    int oldKeepIndex = 0, newKeepIndex = 0;
    int count = 0;

    TrackPaths gathered;
    juce::StringArray candidates;
    /** Per candidate: the door's real path of a track file, empty otherwise. */
    juce::StringArray takenFiles;
};
}
