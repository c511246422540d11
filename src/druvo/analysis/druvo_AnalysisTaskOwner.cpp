#include <druvo/analysis/druvo_AnalysisTaskOwner.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_UiBehaviour.h>

#include <core/core_ProgramSlots.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SqliteDatabase.h>
#include <tracks/tracks_TrackProperties.h>

#include <services/services_Services.h>

#include <set>
#include <stuff/stuff_RepositoryRegistry.h>

namespace druvo
{
namespace
{
bool askAboutCrashedTracks()
{
    if (auto& ask = UiBehaviour::current().confirmAnalysis)
        return ask();
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                               juce::translate ("Corrupted track(s) detected"),
                                               juce::translate ("Are you sure you want to launch the analysis ?"),
                                               {}, {}, nullptr, nullptr);
}
} // namespace

//==============================================================================
AnalysisTaskOwner* AnalysisTaskOwner::getInstance() noexcept
{
    return EngineSlot<AnalysisTaskOwner>::get();
}

AnalysisTaskOwner::AnalysisTaskOwner (settings::SettingsManager* settings) : settingsManager (settings)
{
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
}

AnalysisTaskOwner::~AnalysisTaskOwner()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    cancelEverything (false);
}

task::TaskManager* AnalysisTaskOwner::getTaskManager() const
{
    return taskManager != nullptr ? taskManager : program::getTaskManager();
}

void AnalysisTaskOwner::setCollection (const stuff::Uri& collectionUri)
{
    auto repository = stuff::RepositoryRegistry::getRepository (collectionUri.getRoot(), true);
    if (auto* collection = dynamic_cast<tracks_db::CollectionRepository*> (repository.get()))
        db = &collection->getDatabase();
}

task::Task* AnalysisTaskOwner::startThreadedTask (tracks_db::CollectionTrack* track, task::Task* analysis, float priority)
{
    auto* handle = new task::AsyncThreadedTask (analysis, priority);
    setTask (track, handle);
    return handle;
}

void AnalysisTaskOwner::queueAnalysis (tracks_db::CollectionTrack* track, uint32_t parts)
{
    if (track == nullptr || hasTask (track))
        return;
    core::Ref<task::Task> handle (startThreadedTask (track, new AnalysisTask (db, track, parts), 0.1f));
    track->setTask (handle.get());
    handle->execute (getTaskManager());
}

static task::Task* innerTask (task::Task* handle)
{
    if (auto* wrapper = dynamic_cast<task::AsyncThreadedTask*> (handle))
        return wrapper->getWrappedTask();
    return handle;
}

void AnalysisTaskOwner::queueAnalysisForLoad (tracks_db::CollectionTrack* track, uint32_t parts)
{
    if (track == nullptr)
        return;
    if (hasTask (track))
    {
        if (isTaskStarted (track))
            return;
        track->clearTask();
        removeTask (track);
    }
    // The deck has just opened the file: it is not looked for again here.
    core::Ref<task::Task> handle (startThreadedTask (track, new AnalysisTask (db, track, parts), 0.5f));
    track->setTask (handle.get());
    handle->execute (getTaskManager());
}

bool AnalysisTaskOwner::isTaskStarted (const tracks_db::CollectionTrack* track) const
{
    auto* t = innerTask (getTask (track));
    return t != nullptr && t->isStarted();
}

bool AnalysisTaskOwner::testAndSetTaskDone (const tracks_db::CollectionTrack* track)
{
    auto* t = innerTask (getTask (track));
    return t != nullptr && t->testAndSetDone();
}

bool AnalysisTaskOwner::removeTask (tracks_db::CollectionTrack* track)
{
    return task::AsyncTaskOwner<tracks_db::CollectionTrack>::removeTask (track);
}

void AnalysisTaskOwner::analyseNow (tracks_db::CollectionTrack* track, uint32_t parts, float priority, bool suspendPool)
{
    if (track == nullptr)
        return;

    // A running analysis goes on; its result reaches the deck through the track.
    if (isTaskStarted (track) && ! testAndSetTaskDone (track))
        return;

    track->clearTask();
    removeTask (track);

    // A bounded pause: an analysis held by a disk that stopped answering
    // goes on beside this one rather than holding the calling thread.
    auto* manager = getTaskManager();
    if (suspendPool && manager != nullptr)
        manager->suspendBounded ("an analysis runs at once");

    if (! track->checkFileExists())
    {
        track->refreshAnalysisStatus();
    }
    else
    {
        core::Ref<task::Task> handle (startThreadedTask (track, new AnalysisTask (db, track, parts), priority));
        track->setTask (handle.get());
        task::Task::runSynchronously (handle.get(), manager);
    }

    if (suspendPool && manager != nullptr)
        manager->resume();
}

void AnalysisTaskOwner::analyzeForLoad (tracks_db::CollectionTrack* track, uint32_t parts)
{
    analyseNow (track, parts, 0.5f, false);
}

void AnalysisTaskOwner::analyzeWithPoolSuspended (tracks_db::CollectionTrack* track, uint32_t parts)
{
    analyseNow (track, parts, 1.0f, true);
}

void AnalysisTaskOwner::markCutShortTracksMissing()
{
    // No collection yet: nothing to mark (the tasks are still cancelled).
    if (db == nullptr || ! db->isOpen())
        return;

    const juce::String table (idsTableName);
    const auto keys = getKeys();
    auto held = db->lockConnection();
    if (! db->beginTransaction (true))
    {
        juce::Logger::writeToLog ("Analysis: could not begin the marking of cut-short tracks: " + db->getLastError());
        return;
    }

    bool ok = db->execute ("CREATE TEMPORARY TABLE " + table + "(id INTEGER PRIMARY KEY);");
    if (ok)
    {
        sqlite_wrapper::Statement insert (*db, "INSERT OR IGNORE INTO " + table + " VALUES (?);");
        ok = db->prepare (insert);
        for (size_t i = 0; ok && i < keys.size(); ++i)
        {
            insert.reset();
            insert.bindInt64 (keys[i]->getRowId());
            ok = insert.step();
        }
        insert.finalize();
    }
    ok = ok
         && db->execute ("DELETE FROM " + table + " WHERE id IN (SELECT id FROM Music WHERE analysisStatus = '"
                         + tracks_db::AnalysisStatus::codeOf (tracks_db::AnalysisStatus::existing) + "');");
    // What stays were analyses cut short: an analysis that wrote its result
    // (its end not yet heard on this thread) keeps it.
    std::set<int64_t> cutShort;
    if (ok)
    {
        sqlite_wrapper::Statement select (*db, "SELECT id FROM " + table + ";");
        ok = db->prepare (select);
        while (ok && select.step() && select.hasRow())
            cutShort.insert (select.firstColumnInt64());
        select.finalize();
    }
    ok = ok
         && db->execute ("UPDATE Music SET analysisStatus = '" + tracks_db::AnalysisStatus::codeOf (tracks_db::AnalysisStatus::missing)
                         + "' WHERE id IN (SELECT id FROM " + table + ");");
    ok = ok && db->execute ("DROP TABLE " + table);

    if (! ok)
    {
        juce::Logger::writeToLog ("Analysis: the marking of cut-short tracks failed and was rolled back: " + db->getLastError());
        db->rollback();
        return;
    }
    if (! db->commit())
    {
        juce::Logger::writeToLog ("Analysis: the marking of cut-short tracks could not be committed: " + db->getLastError());
        db->rollback();
        return;
    }

    // The tracks in memory show what the database now holds.
    for (auto* track : keys)
        if (cutShort.count (track->getRowId()) != 0)
            track->setAndNotify (lube::Id (tracks::property::analysisStatus),
                             tracks_db::makeAnalysisStatusValue (tracks_db::AnalysisStatus::ofKind (tracks_db::AnalysisStatus::missing)));
}

void AnalysisTaskOwner::cancelEverything (bool deliverPending)
{
    auto* manager = getTaskManager();
    // Each analysis is called off before the pool is paused: a reader on a
    // slow disk then gives up at its read under way (a pause alone would let
    // it read on to the end of its block, or of the file's opening). The
    // pause waits a bounded time: an analysis whose read never returns (a
    // disk that stopped answering) is left to it, called off for good; it
    // writes nothing once the read returns.
    for (auto* track : getKeys())
        if (auto* handle = getTask (track))
            handle->cancel();
    if (manager != nullptr)
        manager->suspendBounded ("the analyses are called off");
    markCutShortTracksMissing();
    for (auto* track : getKeys())
        track->clearTask();
    task::AsyncTaskOwner<tracks_db::CollectionTrack>::cancelAll (deliverPending);
    if (manager != nullptr)
        manager->resume();
}

void AnalysisTaskOwner::cancelAll() { cancelEverything (false); }

void AnalysisTaskOwner::shutdownTasks() { cancelEverything (true); }

void AnalysisTaskOwner::cancelTasksOnly()
{
    for (auto* track : getKeys())
        track->clearTask();
    task::AsyncTaskOwner<tracks_db::CollectionTrack>::cancelAll (false);
}

//==============================================================================
std::vector<stuff::Row*> rowsOf (const stuff::Rows* rows)
{
    std::vector<stuff::Row*> out;
    if (rows == nullptr)
        return out;
    for (lube::Index i = 0; i < rows->getSize(); ++i)
        if (auto row = rows->getRow (i))
            out.push_back (row.get());
    return out;
}

bool hasCollectionTrack (const std::vector<stuff::Row*>& rows)
{
    for (auto* row : rows)
        if (tracks_db::CollectionTrack::fromRow (row) != nullptr)
            return true;
    return false;
}

AnalysisCommand::AnalysisCommand (const stuff::Uri& commandUri, uint32_t analysisParts) : uri (commandUri), parts (analysisParts) {}

std::unique_ptr<lube::Command> AnalysisCommand::create (const stuff::Uri& uri, uint32_t parts)
{
    return std::make_unique<AnalysisCommand> (uri, parts);
}

std::unique_ptr<lube::CommandResult> AnalysisCommand::execute()
{
    const auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    // The rows stay alive while the command holds their list.
    const auto list = rowsOf (rows.get());
    if (list.empty())
        return std::make_unique<lube::Status> (11, lube::Status::okText);
    return confirmAndRun (list, parts);
}

std::unique_ptr<lube::Status> AnalysisCommand::confirmAndRun (const std::vector<stuff::Row*>& rows, uint32_t parts)
{
    bool crashed = false;
    for (auto* row : rows)
        if (auto* track = tracks_db::CollectionTrack::fromRow (row))
            if (track->getAnalysisStatusKind() == tracks_db::AnalysisStatus::crashing)
                crashed = true;

    if (crashed && ! askAboutCrashedTracks())
        return lube::Status::aborted();

    // Without an engine there is no owner to run the analyses.
    auto* owner = AnalysisTaskOwner::getInstance();
    if (! rows.empty() && owner != nullptr)
    {
        if (auto* first = tracks_db::CollectionTrack::fromRow (rows.front()))
            first->getCollectionTracks().setAnalysisStatus (rows, tracks_db::AnalysisStatus::queued);

        auto* manager = owner->getTaskManager();
        if (manager != nullptr)
            manager->deferNewJobs();
        for (auto* row : rows)
            if (auto* track = tracks_db::CollectionTrack::fromRow (row))
                owner->queueAnalysis (track, parts);
        if (manager != nullptr)
            manager->releaseDeferredJobs();
    }
    return lube::Status::ok();
}

CancelAnalysisCommand::CancelAnalysisCommand (const stuff::Uri& commandUri) : uri (commandUri) {}

std::unique_ptr<lube::Command> CancelAnalysisCommand::create (const stuff::Uri& uri)
{
    return std::make_unique<CancelAnalysisCommand> (uri);
}

std::unique_ptr<lube::CommandResult> CancelAnalysisCommand::execute()
{
    const auto rows = stuff::RepositoryRegistry::getQueriedRows (uri, true);
    if (rows == nullptr || rows->getSize() > 1)
        return std::make_unique<lube::Status> (11, lube::Status::okText);

    if (rows->getSize() == 1)
        if (auto row = rows->getRow (0))
            if (auto* track = tracks_db::CollectionTrack::fromRow (row.get()))
                if (auto* owner = AnalysisTaskOwner::getInstance())
                    owner->removeTask (track);
    return lube::Status::ok();
}

//==============================================================================
AnalyzeCommandFactory& AnalyzeCommandFactory::getInstance()
{
    static AnalyzeCommandFactory factory;
    return factory;
}

std::unique_ptr<lube::Command> AnalyzeCommandFactory::create (const stuff::Uri& uri, uint32_t parts) const
{
    return creator ? creator (uri, parts) : nullptr;
}

CancelAnalysisCommandFactory& CancelAnalysisCommandFactory::getInstance()
{
    static CancelAnalysisCommandFactory factory;
    return factory;
}

std::unique_ptr<lube::Command> CancelAnalysisCommandFactory::create (const stuff::Uri& uri) const
{
    return creator ? creator (uri) : nullptr;
}

namespace
{
const core::ProgramSlot analyzeSlot ("druvo::AnalyzeCommandFactory", [] { return AnalyzeCommandFactory::getInstance().hasCreator(); });
const core::ProgramSlot cancelAnalysisSlot ("druvo::CancelAnalysisCommandFactory",
                                            [] { return CancelAnalysisCommandFactory::getInstance().hasCreator(); });
} // namespace

void registerAnalysisCommandCreators()
{
    AnalyzeCommandFactory::getInstance().setCreator (&AnalysisCommand::create);
    CancelAnalysisCommandFactory::getInstance().setCreator (&CancelAnalysisCommand::create);
}
} // namespace druvo
