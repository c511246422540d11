#pragma once

// Bringing another DJ program's collection into the open one: the file is
// recognised (rekordbox, Traktor or VirtualDJ), opened as a repository of
// its kind, its tracks go into the collection's tracks (with their grids and
// hot cues) behind an "Importing Library" window, and its playlists and
// folders are made again under the collection's playlists, all of them with
// their entries in one transaction: a program stopped in between leaves them
// whole or not at all. A write the collection refuses (a full disk) ends the
// import with a message naming what did not come in.

#include <tracks/tracks_XmlCollections.h>

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>
#include <stuff/stuff_Command.h>

#include <core/core_RegularFile.h>

#include <functional>
#include <map>
#include <unordered_map>

namespace tracks
{
/** The questions and messages of an import; tests and the program without a
    display give their own. Unset members use the framework's windows. */
struct ImportXmlCollectionDialogs
{
    /** The collection file, or no file when the user cancelled. */
    std::function<juce::File()> chooseFile;
    std::function<void (const juce::String& title, const juce::String& message)> warn;
    /** 1 "Replace", 2 "Add", 0 "Cancel". */
    std::function<int (const juce::String& folderName)> askReplaceOrAdd;
    /** As askToLoadImportedTags answers. */
    std::function<int (const juce::String& title)> askLoadTags;
};
void setImportXmlCollectionDialogs (ImportXmlCollectionDialogs dialogs);

/** Bit 1 set when the user answered "Yes", bit 0 set when "Don't ask me again." was left unticked. */
int askToLoadImportedTags (const juce::String& title);

/** Writes into the collection track each of the 21 tag properties whose
    imported value differs; an imported value that is empty never replaces one. */
void copyImportedTags (Track& imported, Track& collectionTrack);

/** The track phase: every row of the source's "All Tracks" into the tracks target. */
class XmlImportProgressWindow : public skarn::SkarnThreadWithProgressWindow
{
public:
    XmlImportProgressWindow (const stuff::Uri& tracksTarget, const stuff::Uri& playlistsTarget, stuff::Node& sourceRoot, bool replace);
    /** The map of every location met is freed on the release thread. */
    ~XmlImportProgressWindow() override;

    void run() override;
    /** The tracks the collection holds already keep their tags, unasked. */
    void keepKnownTracksTags() noexcept { askAboutKnown = false; }
    /** The playlist phase of one node and all below it, at once (message
        thread); false when it failed. */
    bool importNode (stuff::Node& source, const stuff::Uri& targetParent, const juce::String& name = {});

    /** A node of the playlist phase still to make: its source, the parent
        it goes under and its name there (the source's when empty). */
    struct PlaylistStep
    {
        core::Ref<stuff::Node> source;
        stuff::Uri parent;
        juce::String name;
    };
    /** Makes the last of the pending nodes (message thread) and puts the
        steps of its children behind it, the first last, so that the nodes
        come in the order of the source's tree; false when it failed. */
    bool importNextNode (std::vector<PlaylistStep>& pending);
    bool deleteNodeRecursively (stuff::Node& node);
    void importTracks (stuff::Node& source, const stuff::Uri& target);
    bool importTrackRow (stuff::Row& row, stuff::NodeRows& target, bool gridsAndCues);

    int getNumAdded() const noexcept { return added; }
    int getNumRefused() const noexcept { return refused; }
    /** The entries of the track phase, and how many of them the tracks
        target holds now (a refused write takes back what it had not kept). */
    int getNumEntries() const noexcept { return entries; }
    int getNumPresent() const;
    /** The user's words for a write the tracks target refused in the track
        phase; empty when none did. */
    const juce::String& getWriteFailure() const noexcept { return writeFailure; }

    /** The entries left out, by the reason told to the DJ ("without a
        location"), each with how many and the names of the first few. */
    struct Refusals
    {
        int count = 0;
        juce::StringArray names;
        /** The words for more than one, when the reason is a whole clause
            ("entry is not a file", "entries are not files"); empty when the
            reason follows "entry" and "entries" alike. */
        juce::String plural;
    };
    const std::map<juce::String, Refusals>& getRefusals() const noexcept { return refusals; }
    /** The playlist entries of the playlist phase left out because they name
        a track the import refused, and the lists made empty by it. */
    int getNumListEntriesLeftOut() const noexcept { return listEntriesLeftOut; }
    const juce::StringArray& getListsMadeEmpty() const noexcept { return emptiedLists; }
    /** When entries were left out (those of the collection, the playlist
        entries naming a refused one, the lists that came in empty for it,
        and the playlist entries that named none of them, as many as given):
        one line per reason in the log and one alert that says how many and
        why; nothing otherwise. */
    void tellRefusals (const juce::File& collectionFile, int unmatchedPlaylistEntries = 0) const;

    /** Tells the tracks target's listeners of the new rows (message thread, after the window). */
    void announceTracks();
    /** Ends the tracks' update if importTracks left it open (message thread): a
        worker asked to stop can no longer end it there itself. */
    void closeUpdate();

private:
    const stuff::Uri tracksUri, playlistsUri;
    stuff::Node& root;
    const bool replaceExisting;
    int questionFlags = 1;
    bool askAboutKnown = true;
    // The rows whose update importTracks holds open, while it runs (begun and
    // ended on the message thread, which owns the collection's rows).
    stuff::NodeRows* updatedRows = nullptr;
    core::Ref<stuff::Rows> heldRows;
    lube::IdSelection addedIds, presentIds;
    int added = 0, refused = 0, entries = 0, listEntriesLeftOut = 0;
    juce::StringArray emptiedLists;
    juce::String writeFailure;
    std::map<juce::String, Refusals> refusals;
    // The door's judgement of each location met, for the playlists that name
    // the entries again.
    std::unordered_map<juce::String, core::TrackLocation> judged;
    void refuse (const juce::String& reason, const juce::String& name, const juce::String& plural = {});
    core::TrackLocation judge (const juce::String& path);
};

/** The playlist phase behind the import's window: the nodes are made on
    the message thread a slice of about 50 ms at a time, the window's loop
    turning between the slices, so that the program repaints and answers
    while a thousand lists come in (and the tree builds its folder again
    once a slice, not once a list). */
class XmlPlaylistsProgressWindow final : public skarn::SkarnThreadWithProgressWindow
{
public:
    XmlPlaylistsProgressWindow (XmlImportProgressWindow& phase, stuff::Node& source, const stuff::Uri& targetParent, const juce::String& name);

    void run() override;
    /** Every node was made. */
    bool hasFinished() const noexcept { return finished; }
    /** A node could not be made: the phase stopped there. */
    bool hasFailed() const noexcept { return failed; }

private:
    XmlImportProgressWindow& phase;
    std::vector<XmlImportProgressWindow::PlaylistStep> pending;
    int total = 0, done = 0;
    bool finished = false, failed = false;
};

/** "ImportXMLCollection": asks for a collection file and imports it. */
class ImportXmlCollectionCommand : public stuff::Command
{
public:
    ImportXmlCollectionCommand (const stuff::Uri& tracksTarget, const stuff::Uri& playlistsTarget);
    juce::String getName() const override { return "ImportXMLCollection"; }
    std::unique_ptr<lube::CommandResult> execute() override;

    /** The import of a chosen file (what execute does after the chooser). */
    std::unique_ptr<lube::CommandResult> importFile (const juce::File& file);

    /** 3 when the target has no folder of that name, 1 replace, 2 add (name then the free name), 0 cancel. */
    int askReplaceOrAdd (stuff::Node& target, juce::String& name);

    /** Told once the file and its folder of lists are known, before anything
        is written: the caller keeps a record of the import until it ends. */
    std::function<void (const juce::File& file)> onStarting;
    /** An import made again: the folder of lists is replaced and the tracks
        the collection holds keep their tags, without a question. */
    void replaceWithoutAsking() noexcept { replaceAnswer = 1; }

    /** The result's code when a write the collection refused stopped the import. */
    static constexpr int writeFailedCode = 12;

private:
    stuff::Uri tracksUri, playlistsUri;
    int replaceAnswer = 0;
};
} // namespace tracks
