#pragma once

// The tracks of the open collection: one CollectionTrack per row of the
// Music table, the CollectionTracks that read them, insert and remove them,
// and the RecordUpdateThread that writes every edit back, one UPDATE per
// edited track and pass.

#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TrackRowValues.h>

#include <core/core_ThreadRunEnd.h>
#include <settings/settings_SettingsManager.h>
#include <task/task_Task.h>

#include <lube/types/lube_ObjectType.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_CueLoops.h>
#include <tracks/tracks_Track.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tracks_db
{
class CollectionTracks;

/** The lock of every collection track's analysis document and result. */
std::recursive_mutex& getAnalysisLock();

/** The analysis document of one audio file: its result, loaded from the file
    when there is one, written back by save and when the document goes. The
    audio file's path is recorded in the document. */
class AnalysisDocument
{
public:
    AnalysisDocument (const juce::File& file, const juce::String& audioPath);
    /** Saves a result it holds unsaved. */
    ~AnalysisDocument();

    const juce::File& getFile() const noexcept { return file; }
    AnalysisResult& getResult() noexcept { return result; }
    /** With merge, only the parts the given result holds. */
    void setResult (const AnalysisResult& newResult, bool merge);
    /** "" or "Error"; synced to the disk before it answers unless synced is false. */
    juce::String save (bool synced = true);
    /** The result is written when the document goes (or at the next save). */
    void markUnsaved() noexcept { unsaved = true; }
    bool isUnsaved() const noexcept { return unsaved; }
    /** "" or "Error" ("" also for a file that does not exist yet). */
    const juce::String& getLoadError() const noexcept { return loadError; }

    /** The audio path a document file records; empty when none or unreadable. */
    static juce::String readAudioPath (const juce::File& file);

private:
    juce::File file;
    juce::String audioPath;
    AnalysisResult result;
    juce::String loadError;
    bool unsaved = false;
};

/** The two properties an analysis task publishes: a copy of its current
    result (a value holding an AnalysisResult) and, when the audio file is
    missing, true. Their ids are drawn once from the task system's counter
    (allocateAnalysisTaskProperties, module start-up); 0 before. */
namespace analysisTaskProperties
{
void allocate();
task::PropertyId result() noexcept;
task::PropertyId fileMissing() noexcept;

/** The value type of the published result. Every copy of the value holds a
    clone of its own: the result is published on a worker and copied there
    (into the task and its relaying wrapper) and on the message thread (by
    its readers), and each copy registers with the object it holds, whose
    listener list is for one thread. A shared object would have its list
    changed from both threads at once. */
using ResultType = lube::ObjectValType<AnalysisResult>;
}

class CollectionTrack : public tracks::Track, public MusicTrack, public task::TaskListener
{
public:
    /** Status item kinds the track reads: a task runs on it (the parameter
        its progress in percent), and the decks that hold it (the parameter
        a mask: bit 1 deck A, bit 2 deck B). */
    static constexpr int32_t taskRunningKind = 3;
    static constexpr int32_t playingInDeckKind = 8;

    explicit CollectionTrack (CollectionTracks& rows);
    ~CollectionTrack() override;

    /** The collection track behind a row (itself or a list row's source), or null. */
    static CollectionTrack* fromRow (stuff::Row* row);

    // stuff::Row
    /** The track's flags, with 1 and 2 for the decks that hold it and
        0x100 for a sample. */
    uint32_t getFlags() const override;
    lube::Id getId() const override { return lube::Id ((uint64_t) rowId); }
    juce::String getLabel() const override;
    bool isColumnEditable (lube::Id column) const override;
    const lube::Value& getValue (lube::Id column) const override;
    /** Stores a changed value (a change of letter case alone counts) and
        hands it to the rows for writing. */
    bool storeValue (lube::Id column, const lube::Value& value) override;

    // MusicTrack: the Music row's view (reading stores without notifications).
    int64_t getRowId() const override { return rowId; }
    void setRowId (int64_t id) override { rowId = id; }
    bool getMusicValue (uint64_t property, MusicValue& value) const override;
    void setMusicValue (uint64_t property, MusicValue value) override;

    /** Stores and notifies; nothing is written. */
    void setAndNotify (lube::Id column, const lube::Value& value);

    // Cues. Every change of the track's cue set is written like any edit.
    void setCueLoops (const tracks::CueLoops& cueLoops) override;
    /** The track's own cue set (shared with its value). */
    tracks::CueLoops* getCueLoops() const;
    void setCuePointPosition (bool set, double positionMs);
    void editCueLoop (int slot, bool set, double startMs, double endMs, const juce::String& name);
    void editCueLoopAndNotify (int slot, bool set, double startMs, double endMs, const juce::String& name);

    // Analysis.
    /** The document's file for the track's path (message thread). */
    juce::File getAnalysisFile() const { return getAnalysisFileFor (getFilePath()); }
    /** The document's file for the audio path, a copy of the track's path
        (the analysis thread's, taken when its task was queued). */
    juce::File getAnalysisFileFor (const juce::String& audioPath) const;
    /** Call with the analysis lock held (message thread). */
    AnalysisDocument& getAnalysisDocument() { return getAnalysisDocumentFor (getFilePath()); }
    core::Ref<AnalysisResult> getAnalysisResult();
    /** From the analysis task's thread too: the document takes the result
        and is saved (unless save is false: see setAnalysisResultUnsaved).
        That thread gives the path it analysed, copied when its task was
        queued (the message thread may change the track's path meanwhile);
        without one the track's path is read (message thread). With merge
        the document takes only what the result holds (the analysis task's
        way: a grid or tempo it did not find leaves the stored one, an
        imported grid say); without, all of it. */
    void setAnalysisResult (const AnalysisResult& result, bool merge, const juce::String& audioPath = {}, bool save = true);
    /** The whole result taken into the document without writing its file
        now: the file is written when the document is dropped (the trasher,
        the track's end) or saved for another reason. For a result made on
        the message thread (a captured sample's) that must not wait for the
        disk. */
    void setAnalysisResultUnsaved (const AnalysisResult& result) { setAnalysisResult (result, false, {}, false); }
    /** The document's grid; saved at once. A save the disk refuses keeps
        the grid unsaved in the document, waiting with the track edits. */
    void setBeatGrid (const tracks::BeatGridBase& grid) override;
    /** Saves a document left unsaved by a refused write (the record
        thread's); true when nothing waits any more. */
    bool saveWaitingAnalysis();
    void addAnalysisResultListener (AnalysisResultListener* listener);
    void removeAnalysisResultListener (AnalysisResultListener* listener);
    /** The trasher's check: drops the document (saving it) unless the cached
        result has listeners. */
    void trashAnalysisResultIfUnused();
    bool hasAnalysisDocument() const;

    int getAnalysisStatusKind() const;
    /** Stored through setValue, so written like any edit. */
    void setAnalysisStatusKind (int kind);
    /** Existing or missing from the analysis file, unless crashing. */
    void refreshAnalysisStatus();

    /** Whether the audio file exists; sets or clears the missing-file
        status item to match (message thread). */
    bool checkFileExists();
    /** The missing-file status item is set. */
    bool isSourceMissing() const;

    /** The track's current analysis task (message thread): the track listens
        to it, shows its start, takes each published result into its cached
        result and a missing file into its status. */
    void setTask (task::Task* handle);
    void clearTask();
    task::Task* getTask() const noexcept { return analysisTask.get(); }

    // Artwork. The picture lives in the track artwork cache under the row
    // id; a track whose picture is not cached asks the retriever for it.
    /** Caches the artwork and announces it; "artworkStatus" takes the status
        quietly (nothing written). */
    void setArtwork (const lube::Value& artwork, int artworkStatus) override;
    /** The artwork retrieval task (message thread): listened to until it ends. */
    void setArtworkTask (task::Task* handle);
    void clearArtworkTask();
    task::Task* getArtworkTask() const noexcept { return artworkTask.get(); }

    /** The track's own task listeners hear the events of its analysis task,
        relayed as they reach the track (message thread). */
    void addTaskListener (task::TaskListener* listener);
    void removeTaskListener (task::TaskListener* listener);
    int getNumTaskListeners() const noexcept;

    // The analysis task's events become the task-running status item (the
    // progress in percent) and the analysis status; the artwork task's end
    // brings the picture (and an album's cover) in.
    void taskStarted (task::Task*) override;
    void taskCancelled (task::Task*) override;
    void taskFinished (task::Task*) override;
    void taskProgressChanged (task::Task*, float percent) override;
    void taskPropertyChanged (task::Task*, task::PropertyId id) override;

    /** The album of that id in the collection's "Albums" rows takes the
        track's current artwork, and the album rows hear of it. */
    void updateAlbumArtwork (int64_t albumId);

    /** The highest quality level that accepts the track, under "quality". */
    void updateQuality();

    /** Tag writes into the audio file are made while true. */
    bool tagWritingEnabled = true;

    /** The tagger of the track's file (kept in the tagger cache under the
        row id; a cached one of another path is replaced). Null once the
        cache is gone (shut-down). */
    core::Ref<CollectionTrackTagger> getTagger();
    /** Queues the property on the tagger, written a second after the last
        edit, when tag writing is on for the track and the program. */
    void writeTag (lube::Id column, const lube::Value& value);
    /** Writes every tag property of the track into its file at once; false
        when the file cannot be tagged. */
    bool writeAllTags();
    /** After a written edit of "bpm": offers to make the analysed beat grid
        straight at the new tempo ("Beatgrid edition"); a straight grid takes
        the tempo without a question. */
    void onBpmEdited (lube::Id column, const lube::Value& value);

    CollectionTracks& getCollectionTracks() const noexcept { return owner; }

    /** Asks the processor for the memory of the property's value, ahead of
        a read of many tracks; nothing for a property without a stored value. */
    void prefetchValue (uint64_t property) const noexcept;

private:
    class Trasher;
    void cueSetChanged();
    void editCue (int slot, bool set, double startMs, double endMs, const juce::String& name, bool announceName);

    CollectionTracks& owner;
    int64_t rowId = 0;
    // One entry per column, sorted by id: one allocation per track.
    using Values = std::vector<std::pair<uint64_t, lube::Value>>;
    Values::iterator findValue (uint64_t id);
    Values::const_iterator findValue (uint64_t id) const;
    Values values;
    std::unique_ptr<Trasher> trasher;
    /** The document, made for the audio path when there is none yet; with
        the analysis lock held. */
    AnalysisDocument& getAnalysisDocumentFor (const juce::String& audioPath);

    std::unique_ptr<AnalysisDocument> document;
    core::Ref<AnalysisResult> cachedResult;
    int resultListeners = 0;
    mutable juce::File analysisFile;
    mutable juce::String analysisFileFor;
    core::Ref<task::Task> analysisTask;
    core::Ref<task::Task> artworkTask;
    // Made when the first task listener comes: most tracks never have one.
    std::unique_ptr<task::TaskNotifier> taskListeners;
};

/** Writes queued edits: one UPDATE per track and pass, all its columns, and
    the analysis documents (an edited beat grid) whose save the disk refused.
    An edit the collection refuses stays waiting and is tried again each
    pass; the first refusal of a stretch is told once ("The disk is full: 2
    track edits wait to be written."), and what still waits when the program
    quits is said before the window goes. */
class RecordUpdateThread : public juce::Thread
{
public:
    /** Tells the DJ (message thread): title and message. */
    using Teller = std::function<void (const juce::String& title, const juce::String& message)>;
    /** Replaces the teller (tests); an empty one puts back the warning box.
        A log line is written either way. */
    static void setTeller (Teller teller);

    explicit RecordUpdateThread (CollectionDatabase& database);
    ~RecordUpdateThread() override;

    /** Any thread: the column's stored form joins the track's pending record
        (a later value replaces an earlier one) and the thread is woken. */
    void queue (CollectionTrack& track, uint64_t property, const MusicValue& value);
    /** Drops the column from the pending records of these tracks (a record
        left empty goes): a value written directly must not be overwritten
        by an older edit. Call it holding the connection, so no pass runs. */
    void forget (const std::vector<int64_t>& rowIds, uint64_t property);
    /** The track's analysis document holds an edit its file refused: it
        waits with the edits and is saved on this thread's passes. Any thread. */
    void queueDocument (CollectionTrack& track);
    bool isDocumentWaiting (int64_t rowId) const;
    /** One pass; a failed UPDATE or document save stays pending. Answers how
        many records and documents were written. */
    int runPass();
    /** Stops the thread (waiting as long as it takes) and writes what is
        left; what still cannot be written is logged with its tracks and, but
        after wordsBeforeQuit, told. */
    void stopAndFlush();
    /** Before the window goes (message thread): wakes the thread for a pass
        begun after this call and waits up to timeoutMs for its end (without
        the thread, the pass runs here); then the words for the edits that
        still wait, naming their tracks, or empty when none wait. */
    juce::String wordsBeforeQuit (int timeoutMs);

    /** Tracks with waiting records or documents. */
    int getNumPending() const;
    /** The waiting edits: the columns of the waiting records and the waiting documents. */
    int getNumWaitingEdits() const;
    /** "The disk is full: 2 track edits wait to be written." and the tracks
        (message thread: it reads their labels); empty when none wait. */
    juce::String describeWaiting() const;
    /** How many UPDATE statements the passes have run. */
    int getNumStatements() const noexcept { return statements; }

    void run() override;

    static constexpr int idleWaitMs = 5000;

private:
    struct Pending
    {
        core::Ref<CollectionTrack> track;
        std::unique_ptr<TrackUpdateSeveralColumnsRecord> record;
    };

    int runRecordPass (bool& refused);
    int saveWaitingDocuments (bool& refused);
    void noteOutcome (bool refused);
    /** The waiting tracks (under pendingLock). */
    std::vector<core::Ref<CollectionTrack>> waitingTracks() const;
    /** "<cause>: " for the last refusal (under pendingLock). */
    juce::String causeWords() const;
    static juce::String listTracks (const std::vector<core::Ref<CollectionTrack>>& tracks);

    CollectionDatabase& database;
    mutable std::mutex pendingLock;
    std::map<int64_t, Pending> pending;
    std::map<int64_t, core::Ref<CollectionTrack>> waitingDocuments;
    int inFlight = 0; // tracks of the running pass (under pendingLock)
    int inFlightEdits = 0;
    int lastWriteFailure = 0;  // the database's code of the last refused record (under pendingLock)
    bool documentRefused = false; // the last refusal was a document's (under pendingLock)
    std::atomic<bool> told { false }, quitSaid { false }, closing { false };
    std::atomic<int> statements { 0 };
    // Passes are numbered as they begin: a wait for one begun after a moment.
    std::mutex passLock;
    std::condition_variable passEnded;
    int64_t passesBegun = 0, passesEndedUpTo = 0;
    core::ThreadRunEnd runEnd;
};

/** The columns of the collection's rows, in order, with their prototypes. */
void fillMusicColumns (lube::Columns& columns);

/** The rows of the collection's music node: every track of the Music table. */
class CollectionTracks : public stuff::NodeRows, public settings::SettingsListener
{
public:
    /** The peak files folder follows setting 0x5000 when a manager is given. */
    /** Without a settings manager (given here or to setSettingsManager) the
        analysis files go to "Peak" beside the collection file. */
    CollectionTracks (stuff::Node* node, std::shared_ptr<CollectionDatabase> database,
                      settings::SettingsManager* settings = nullptr);

    /** The manager whose "Peak Files Directory" the rows made from now on follow. */
    static void setSettingsManager (settings::SettingsManager* manager);
    ~CollectionTracks() override;

    /** Sets the taggers' process-wide switch from "Write in files tags" as
        the settings hold it now (those given, else the program's); called
        before each tag write. */
    void followWriteTagsSetting() const;

    /** Reads every track quietly, makes the tag writes that the last run
        left pending, and starts the record update thread. */
    void attach();
    /** The marked tag writes into the files, from the tracks' values, each
        track's marks cleared after; none while tag writing is off (the marks
        stay). Answers how many properties were written. */
    int writePendingTags();

    void getTypeNames (juce::String& plural, juce::String& singular) const override;
    void fillColumns (lube::Columns& columns) const override;

    bool canInsertRows() const override { return attached; }
    bool canRemoveRows() const override { return attached; }
    /** The insertions up to endInsert go into the file in transactions of
        insertBatchSize rows: a program stopped half-way through a large
        drop keeps every batch committed before. */
    void beginInsert() override;
    void endInsert() override;
    static constexpr int insertBatchSize = 100;
    void beginRemove() override;
    void endRemove() override;
    /** The rows inserted by the thread that opened the update, up to its
        endUpdate, go into the file in one exclusive transaction, begun at
        the first of them (an update that only changes values takes none:
        those are written by the record thread). Updates nest; another
        thread's updates leave it alone. */
    void beginUpdate() override;
    void endUpdate() override;
    /** Syncs the disks of the analysis documents the open update saved so
        far (which endUpdate would otherwise sync on its thread before its
        commit): an import's worker calls it after its last slice. */
    void settleUpdate() override;
    /** One exclusive transaction on the calling thread for what follows,
        the lists and nodes of the collection as well as its tracks; the
        insertions and updates begun inside it nest in it. */
    bool beginAtomicChange() override;
    bool endAtomicChange (bool keep) override;
    /** A write the file refused stops the insertions of the bracket it met:
        what the bracket had not yet committed is taken back from the list as
        SQLite took it back from the file, and the bracket's later insertions
        are refused; committed batches stay. */
    juce::String getWriteFailure() const override;
    /** Saves a track's analysis document: synced to the disk at once, or,
        inside this thread's update that inserts rows, once for all of them
        at the update's end, before its transaction is committed. */
    juce::String saveAnalysisDocument (AnalysisDocument& document);
    /** True inside an update's transaction begun on the calling thread (an import's). */
    bool isInUpdateOnThisThread();
    /** A new collection track copied from the row ("dateAdded" the
        notification's moment, the artist as album artist when it has none);
        a known "fullpath" answers the existing row's id. */
    stuff::RowsInsertResult insertAnyRow (const stuff::RowsNotification& notification) override;
    bool removeAnyRow (stuff::Row* row) override;
    bool containsFile (const juce::String& path);

    /** Keeps the set of marked missing tracks with each status change, then
        tells the listeners. */
    void rowChanged (stuff::Row* row, lube::Id column) override;
    /** The positions of the tracks that carry the missing mark, ascending. */
    std::vector<int64_t> getMissingTrackPositions() const;

    /** In row order, as the rows' getValue gives them; each track's value is
        fetched a few tracks before its visit. */
    void forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const override;

    /** From a track's storeValue. */
    void onTrackValueChanged (CollectionTrack& track, lube::Id column, const lube::Value& value);
    bool isQuiet() const noexcept { return quiet; }

    /** One statement for all: the tracks behind the rows get the kind. */
    bool setAnalysisStatus (const std::vector<stuff::Row*>& rows, int kind);

    juce::File getPeakFilesDirectory() const;
    void setPeakFilesDirectory (const juce::File& folder);
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** At close: stops the thread and writes what is pending. */
    void stopRecordUpdates();

    CollectionDatabase& getDatabase() const noexcept { return *database; }
    std::shared_ptr<CollectionDatabase> getDatabasePointer() const { return database; }
    RecordUpdateThread& getRecordUpdateThread() noexcept { return recordThread; }

private:
    std::shared_ptr<CollectionDatabase> database;
    settings::SettingsManager* settingsManager;
    mutable std::mutex folderLock;
    juce::File peakFolder;
    bool attached = false;
    bool quiet = false;
    bool inInsertBracket = false;
    bool insertOpen = false;
    int insertedInBatch = 0;
    // The update of one thread; its transaction is held only by that thread.
    std::mutex updateLock;
    std::thread::id updatingThread;
    int updateDepth = 0;
    bool inUpdateBracket = false;
    std::vector<juce::File> unsyncedFolders;
    static void syncDocumentFolders (const std::vector<juce::File>& folders);
    // The write failures the database had counted when the calling thread's
    // outermost bracket began; the tracks its brackets inserted and have not
    // yet committed, taken back when the file loses them.
    std::atomic<int> failuresAtStart { 0 };
    std::mutex uncommittedLock;
    std::vector<core::Ref<CollectionTrack>> uncommitted;
    std::atomic<bool> refuseInserts { false };
    void noteBracketStart();
    void bracketEnded (bool kept);
    void takeBackUncommitted();
    void failBracket();
    RecordUpdateThread recordThread;
    // The ids of the tracks with the missing mark; the marks may be set on a
    // task's thread.
    mutable std::mutex missingLock;
    std::unordered_set<uint64_t> missingIds;
};

/** "DROP TABLE IF EXISTS name;" and "DELETE FROM name;" for the program's own tables. */
bool dropTable (sqlite_wrapper::Database& database, const juce::String& name);
bool deleteAllRows (sqlite_wrapper::Database& database, const juce::String& name);
}
