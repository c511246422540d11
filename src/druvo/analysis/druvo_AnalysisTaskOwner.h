#pragma once

// The one object through which every analysis of a collection track starts:
// at most one task per track, batches on the task pool, the analysis of a
// track being loaded at once on the calling thread, cancelling everything
// and marking the cut-short tracks missing. With the "analyze" and
// "cancelAnalysis" commands and the module's start and end.

#include <druvo/analysis/druvo_AnalysisTask.h>

#include <task/task_AsyncTaskOwner.h>
#include <task/task_TaskManager.h>

#include <settings/settings_SettingsManager.h>
#include <stuff/stuff_Command.h>
#include <stuff/stuff_Rows.h>
#include <stuff/stuff_Uri.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <functional>
#include <vector>

namespace druvo
{
class AnalysisTaskOwner : public task::AsyncTaskOwner<tracks_db::CollectionTrack>,
                          public settings::SettingsListener
{
public:
    /** The running druvo::Engine's owner; null while no engine runs. Any thread. */
    static AnalysisTaskOwner* getInstance() noexcept;
    /** The same as getInstance(), for the callers that asked without making one. */
    static AnalysisTaskOwner* getInstanceWithoutCreating() noexcept { return getInstance(); }

    /** Registers with the settings manager when there is one. */
    explicit AnalysisTaskOwner (settings::SettingsManager* settings = nullptr);
    ~AnalysisTaskOwner() override;

    /** The database of the repository the registry gives for the Uri;
        nothing changes without one. */
    void setCollection (const stuff::Uri& collectionUri);
    void setDatabase (sqlite_wrapper::Database* database) noexcept { db = database; }
    sqlite_wrapper::Database* getDatabase() const noexcept { return db; }

    /** The manager the owner runs with: the program's, unless one is set (tests). */
    void setTaskManager (task::TaskManager* manager) noexcept { taskManager = manager; }
    task::TaskManager* getTaskManager() const;

    /** On the pool (priority 0.1), unless the track has a task already. */
    void queueAnalysis (tracks_db::CollectionTrack* track, uint32_t parts);
    /** On the pool ahead of the queued batch (priority 0.5): a track just
        loaded. A queued analysis of the track not started yet is taken
        forward; a running one goes on. Returns at once. */
    void queueAnalysisForLoad (tracks_db::CollectionTrack* track, uint32_t parts);
    /** At once on the calling thread (priority 0.5); returns when it ended,
        or at once when the track's analysis is running on the pool. */
    void analyzeForLoad (tracks_db::CollectionTrack* track, uint32_t parts);
    /** The same with the pool suspended (priority 1.0). */
    void analyzeWithPoolSuspended (tracks_db::CollectionTrack* track, uint32_t parts);

    bool isTaskStarted (const tracks_db::CollectionTrack* track) const;
    bool testAndSetTaskDone (const tracks_db::CollectionTrack* track);
    bool removeTask (tracks_db::CollectionTrack* track);

    /** Marks the tracks with a task missing, then cancels every task (pool suspended). */
    void cancelAll();
    /** The same at program end; each wrapper delivers its waiting events first. */
    void shutdownTasks();
    /** Cancels every task without marking anything (a change of collection). */
    void cancelTasksOnly();

    /** The name of the temporary table of the marking. */
    static constexpr const char* idsTableName = "AnalysisTaskOwnerIdsTable";

    void settingChanged (settings::SettingsManager&, int32_t) override {}

private:
    void analyseNow (tracks_db::CollectionTrack* track, uint32_t parts, float priority, bool suspendPool);
    task::Task* startThreadedTask (tracks_db::CollectionTrack* track, task::Task* analysis, float priority);
    void markCutShortTracksMissing();
    void cancelEverything (bool deliverPending);

    sqlite_wrapper::Database* db = nullptr;
    task::TaskManager* taskManager = nullptr;
    settings::SettingsManager* settingsManager;
};

/** True when one of the rows is a collection track. */
bool hasCollectionTrack (const std::vector<stuff::Row*>& rows);
/** The rows of a rows object (none for null). */
std::vector<stuff::Row*> rowsOf (const stuff::Rows* rows);

/** "analyze": queues the analysis of the rows the Uri selects. */
class AnalysisCommand : public stuff::Command
{
public:
    AnalysisCommand (const stuff::Uri& uri, uint32_t parts);
    static std::unique_ptr<lube::Command> create (const stuff::Uri& uri, uint32_t parts);

    juce::String getName() const override { return "analyze"; }
    std::unique_ptr<lube::CommandResult> execute() override;

    /** Asks first when a row's analysis crashed ("Corrupted track(s)
        detected"); declined: aborted and nothing queued. */
    static std::unique_ptr<lube::Status> confirmAndRun (const std::vector<stuff::Row*>& rows, uint32_t parts);

private:
    stuff::Uri uri;
    uint32_t parts;
};

/** "cancelAnalysis": cancels the analysis of the one track the Uri selects. */
class CancelAnalysisCommand : public stuff::Command
{
public:
    explicit CancelAnalysisCommand (const stuff::Uri& uri);
    static std::unique_ptr<lube::Command> create (const stuff::Uri& uri);

    juce::String getName() const override { return "cancelAnalysis"; }
    std::unique_ptr<lube::CommandResult> execute() override;

private:
    stuff::Uri uri;
};

/** The process-wide hooks that hold the command creators; the program
    editor stores them at start-up (registerAnalysisCommandCreators)
    and empties them again at its end. */
class AnalyzeCommandFactory
{
public:
    using Creator = std::function<std::unique_ptr<lube::Command> (const stuff::Uri&, uint32_t)>;
    static AnalyzeCommandFactory& getInstance();
    void setCreator (Creator c) { creator = std::move (c); }
    bool hasCreator() const noexcept { return creator != nullptr; }
    /** Null without a creator. */
    std::unique_ptr<lube::Command> create (const stuff::Uri& uri, uint32_t parts) const;

private:
    Creator creator;
};

class CancelAnalysisCommandFactory
{
public:
    using Creator = std::function<std::unique_ptr<lube::Command> (const stuff::Uri&)>;
    static CancelAnalysisCommandFactory& getInstance();
    void setCreator (Creator c) { creator = std::move (c); }
    bool hasCreator() const noexcept { return creator != nullptr; }
    std::unique_ptr<lube::Command> create (const stuff::Uri& uri) const;

private:
    Creator creator;
};

/** Stores this module's two creators in the hooks. */
void registerAnalysisCommandCreators();
} // namespace druvo
