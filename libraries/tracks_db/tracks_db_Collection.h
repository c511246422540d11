#pragma once

// One open collection: the collection file and the six repositories that
// present it (the database, the computer's files, the iTunes library, the
// prepare, autoplay and memory lists); the repository schemes, their keys
// and the module's start-up and shut-down.

#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionNodes.h>
#include <tracks_db/tracks_db_MissingTracks.h>

#include <lube/objects/lube_Command.h>

#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_RepositoryRoot.h>
#include <stuff/stuff_RepositoryScheme.h>

#include <core/core_Notifier.h>

#include <functional>
#include <map>
#include <memory>

namespace tracks_db
{
//==============================================================================
// Scheme names and the folders of the collection tree.
inline constexpr const char* databaseTracksScheme = "database-tracks";
inline constexpr const char* autoTracksScheme = "auto-tracks";
inline constexpr const char* prepareTracksScheme = "prepare-tracks";
inline constexpr const char* memoryTracksScheme = "memory-tracks";
inline constexpr const char* itunesTracksScheme = "itunes-tracks";
inline constexpr const char* fileTracksScheme = "file-tracks";
inline constexpr const char* playlistsFolderPath = "/Playlists/";
inline constexpr const char* sampleBanksFolderPath = "/SampleBanks/";

/** The setting that holds the iTunes library's path. */
inline constexpr int32_t itunesLibraryPathSettingId = 4096;

stuff::RepositoryRoot databaseTracksKey (const juce::String& collectionPath);
stuff::RepositoryRoot prepareTracksKey (const juce::String& collectionPath);
stuff::RepositoryRoot memoryTracksKey (const juce::String& collectionPath);
stuff::RepositoryRoot autoTracksKey (const juce::String& collectionPath);
/** {"file-tracks", ""}: the argument is ignored. */
stuff::RepositoryRoot fileTracksKey (const juce::String& ignored = {});
/** {"itunes-tracks", the current iTunes library path}. */
stuff::RepositoryRoot itunesTracksKey (const juce::String& ignored = {});

/** The iTunes library path of the module; empty until its setting changes. */
juce::String getCurrentITunesLibraryPath();

/** Module start-up: the icon set, the property names, the quality levels and
    the schemes ("database-tracks", "auto-tracks", "prepare-tracks",
    "memory-tracks", "itunes-tracks", the imports' "imports-tracks";
    "file-tracks" too while no other module registers it). */
void initialise();
/** Module shut-down: deletes the icon set. */
void shutdown();

//==============================================================================
/** Collection files may only be opened through Collection::open: the
    database schemes open a path only while a collection admits it, so a Uri
    from elsewhere (a drop, a setting, the remote server) naming another file
    resolves to nothing and creates no file. */
namespace admittedFiles
{
void admit (const juce::String& path);
void withdraw (const juce::String& path);
bool isAdmitted (const juce::String& path);
}

//==============================================================================
class DatabaseRepositoryScheme;

/** The "database-tracks" repository: the collection database, opened with
    the file path as authority. Clones share the database object. */
class CollectionRepository : public stuff::Repository
{
public:
    CollectionRepository();
    CollectionRepository (const CollectionRepository& other);
    ~CollectionRepository() override;

    CollectionRepository* clone() const override { return new CollectionRepository (*this); }
    stuff::Path getDefaultPath() const override { return stuff::Path ("/Music"); }

    CollectionDatabase& getDatabase() const noexcept { return *database; }
    /** The database, for rows that must keep it while they live. */
    std::shared_ptr<CollectionDatabase> getSharedDatabase() const noexcept { return database; }
    /** True when the last opening created the file. */
    bool isNewDatabase() const noexcept { return newDatabase; }

    /** SQLite's busy time-out and the wrapper's retry limit of the
        repositories made from now on (5000 ms each unless changed). */
    static void setWaitsForTests (int busyTimeoutMs, int retryLimitMs);

    /** Stops the music rows' record update thread, writing what is pending. */
    void stopRecordUpdates();
    /** Writes the music rows' pending record updates now (the thread goes on). */
    void writePendingRecords();
    /** Before the program's window goes: the words for the track edits the
        collection still refuses after a last try of up to timeoutMs, naming
        their tracks; empty when all are written (RecordUpdateThread::wordsBeforeQuit). */
    juce::String wordsBeforeQuit (int timeoutMs);

    /** "ST" becomes "CR" and "QU" becomes "MI", in one exclusive transaction. */
    bool repairAnalysisStatesOnOpen();
    /** "ST" and "QU" become "MI". */
    bool resetPendingAnalysesOnClose();

protected:
    bool doOpen (const juce::String& authority) override;
    void doClose() override;

private:
    std::shared_ptr<CollectionDatabase> database;
    bool newDatabase = false;
};

//==============================================================================
class CollectionListener
{
public:
    virtual ~CollectionListener() = default;
    virtual void iTunesLibraryChanged (const stuff::Uri&) {}
    virtual void collectionWillBeClosed() {}
    virtual void collectionClosed() {}
};

/** One open collection. Main thread only. */
class Collection : public core::RefCounted, public settings::SettingsListener
{
public:
    enum RepositoryId
    {
        databaseId = 1, filesId = 2, itunesId = 3, prepareId = 4, autoPlayId = 5, memoryId = 6
    };

    /** A new collection opened on the file, or null. The settings manager,
        when given, is listened to for the iTunes library path. */
    static core::Ref<Collection> create (const juce::File& file, settings::SettingsManager* settings = nullptr);

    explicit Collection (settings::SettingsManager* settings = nullptr);
    ~Collection() override;

    /** The six repositories, in the order database, files, iTunes, prepare,
        memory, autoplay; false at the first that cannot be had. */
    bool open (const juce::File& file);
    void close();

    const juce::File& getFile() const noexcept { return file; }
    juce::String getPath() const { return file.getFullPathName(); }

    stuff::RepositoryRoot getDatabaseKey() const { return databaseTracksKey (getPath()); }
    stuff::RepositoryRoot getITunesKey() const { return itunesTracksKey(); }
    stuff::RepositoryRoot getPrepareKey() const { return prepareTracksKey (getPath()); }
    stuff::RepositoryRoot getMemoryKey() const { return memoryTracksKey (getPath()); }
    stuff::RepositoryRoot getAutoPlayKey() const { return autoTracksKey (getPath()); }

    stuff::Uri getRootUri() const;
    /** The database repository's root: its key is this collection's "database-tracks" key. */
    stuff::Uri getDatabaseUri() const { return getRootUri(); }
    /** The root of the iTunes library the collection shows: its key is the
        "itunes-tracks" key, whose authority names the library file. */
    stuff::Uri getITunesUri() const;
    stuff::Uri getMusicUri() const;
    stuff::Uri getPlaylistsUri() const;
    stuff::Uri getSampleBanksUri() const;
    stuff::Uri getPrepareListUri() const;
    stuff::Uri getMemoryListUri() const;
    stuff::Uri getAutoPlayListUri() const;

    /** Checks every track of the music node for its file (in a progress
        window), then hands the collection's rows to the resolver, which the
        command owns from here on; answers the command's result. */
    std::unique_ptr<lube::CommandResult> runMusicNodeCommand (std::unique_ptr<MissingTracksResolver> resolver);

    core::Ref<stuff::Node> getRootNode() const;
    core::Ref<stuff::Node> getHistoryNode() const;
    core::Ref<stuff::Rows> getMusicRows() const;
    core::Ref<stuff::Rows> getAlbumsRows() const;
    core::Ref<stuff::Node> getPrepareNode() const;
    /** The autoplay list's rows, and the node that owns them. */
    core::Ref<stuff::Rows> getAutoPlayRows() const;
    core::Ref<stuff::Node> getAutoPlayNode() const;

    core::Ref<stuff::Repository> getRepository (int id) const;
    /** The database repository (id 1), or null. */
    CollectionRepository* getCollectionRepository() const;

    /** The docked places; the five defaults (flags 3) for an empty table.
        Entries stored without authority (flag 4) get this file's path. */
    void loadDocks (stuff::NodeLinkList& list) const;
    /** Replaces the table's rows in one exclusive transaction; entries
        pointing into this file are stored without authority (flag 4 added). */
    bool saveDocks (const stuff::NodeLinkList& list);
    void addDefaultDocks (stuff::NodeLinkList& list) const;

    /** "VACUUM;" on the collection file. */
    bool optimize();
    /** What a copy of the collection came to. */
    struct CopyOutcome
    {
        enum Kind
        {
            made,     ///< the target holds the whole copy
            sameFile, ///< the target is the collection's own file (however spelt): nothing was done
            notOpen,  ///< no database is open
            notAFile, ///< the target is a folder, a FIFO or a device: left as it is
            failed,   ///< the disk refused the copy: the target is as it was
            ready     ///< prepareCopyTo only: the job makes the copy
        };
        Kind kind = failed;
        int error = 0;       ///< the system's error number, when there is one
        juce::String cause;  ///< the DJ's words for why it was not made

        explicit operator bool() const noexcept { return kind == made; }
    };

    /** Writes the pending record updates, then copies the whole database
        with SQLite's online backup into a temporary file beside the target
        ("<name>.copying-<hex>"), checks it reads back whole, flushes it to
        the disk and renames it over the target: a failure, or a program
        killed meanwhile, leaves the target as it was (the old file whole, or
        none) and nothing of the try beside it. A target that is a link is
        followed: the file it points to is replaced, the link stays. The
        leftovers of an earlier try at the same name go first. */
    CopyOutcome saveCopyTo (const juce::File& target);

    /** A copy whose target was checked: run() makes it on any thread. */
    class CopyJob
    {
    public:
        /** Builds the temporary file and backs the database up into it in
            steps: the connection is held for one step at a time, so the
            program goes on using the collection, and what it writes
            meanwhile goes into the copy as well. Then the copy is checked,
            flushed and renamed over the target, as saveCopyTo says. The
            progress (0 to 1) is told after each step. */
        CopyOutcome run (const std::function<void (double)>& progress = {});

    private:
        friend class Collection;
        core::Ref<CollectionRepository> repository;
        juce::File destination;
        int mode = 0666;
        bool exists = false;
    };
    /** saveCopyTo's checks of the target and its writing of the pending
        record updates (message thread): kind `ready` when the job is to make
        the copy, else why none is made. */
    CopyOutcome prepareCopyTo (const juce::File& target, CopyJob& job);
    /** Removes what a copy to the target cut short left beside it; how many
        files went. */
    static int removeCopyLeftovers (const juce::File& target);

    void addListener (CollectionListener* l) { listeners.add (l); }
    void removeListener (CollectionListener* l) { listeners.remove (l); }

    /** The iTunes library path setting: a new path brings a new repository
        under id 3; one that cannot be opened leaves the old one. */
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    void onITunesLibraryPathChanged (const juce::String& path);

private:
    void addRepository (int id, const core::Ref<stuff::Repository>& repository);

    settings::SettingsManager* settingsManager;
    juce::File file;
    std::map<int, core::Ref<stuff::Repository>> repositories;
    std::vector<int> repositoryOrder;
    juce::ListenerList<CollectionListener> listeners;
    juce::String admittedPath;
};

/** The open collection repository of the file that a node's repository
    names (its authority), or null. Nothing is held: the registry and the
    collection keep it alive. */
CollectionRepository* getCollectionRepository (const stuff::Node* node);
/** That repository's "/Music" rows, the collection tracks, or null. */
core::Ref<stuff::Rows> getCollectionTracks (const stuff::Node* node);
/** That repository's database, or null. */
CollectionDatabase* getCollectionDatabase (const stuff::Node* node);

/** Makes the temporary table `name` (id INTEGER PRIMARY KEY) and puts the
    row ids in; `name` is a fixed text of the caller. */
bool createTemporaryIdTable (CollectionDatabase& database, const juce::String& name, const std::vector<int64_t>& ids);
}
