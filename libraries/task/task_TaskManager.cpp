#include <task/task_TaskManager.h>

#include <mutex>
#include <vector>

namespace task
{
TaskManager::TaskManager (int threadCount, int idleStopTimeMs)
    : pool (std::make_unique<TaskManagerThreadPool> (threadCount, idleStopTimeMs))
{
}

namespace
{
/** The pools a manager could not stop in time, with the lock that guards the
    list. Never destroyed: their threads still use them as the process ends. */
struct LeftPools
{
    std::mutex lock;
    std::vector<std::unique_ptr<TaskManagerThreadPool>> pools;
};

LeftPools& leftPools()
{
    static auto* instance = new LeftPools();
    return *instance;
}
} // namespace

TaskManager::~TaskManager()
{
    releaseLeftPools();
    if (pool->stopWithin (suspendWaitMs))
    {
        pool.reset();
        return;
    }
    for (const auto& name : pool->getGivenUpJobNames())
        juce::Logger::writeToLog ("Task pool: the job \"" + name + "\" did not stop within " + juce::String (suspendWaitMs)
                                  + " ms of the pool's end; left to run until the process ends");
    auto& left = leftPools();
    const std::lock_guard<std::mutex> held (left.lock);
    left.pools.push_back (std::move (pool));
}

int TaskManager::releaseLeftPools()
{
    std::vector<std::unique_ptr<TaskManagerThreadPool>> ended;
    int kept = 0;
    {
        auto& left = leftPools();
        const std::lock_guard<std::mutex> held (left.lock);
        for (auto it = left.pools.begin(); it != left.pools.end();)
        {
            if ((*it)->haveAllThreadsEnded())
            {
                ended.push_back (std::move (*it));
                it = left.pools.erase (it);
            }
            else
                ++it;
        }
        kept = (int) left.pools.size();
    }
    // Deleted outside the list's lock.
    ended.clear();
    return kept;
}

bool TaskManager::addJob (ThreadPoolTaskJob* job) { return pool->addJob (job); }

bool TaskManager::removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs)
{
    return pool->removeJob (job, interrupt, timeOutMs);
}

void TaskManager::removeAllJobs()
{
    const auto before = pool->getGivenUpJobNames();
    if (pool->removeAllJobs (true, suspendWaitMs))
        return;
    auto now = pool->getGivenUpJobNames();
    // Those given up on before were said then.
    for (const auto& name : before)
        now.removeString (name);
    for (const auto& name : now)
        juce::Logger::writeToLog ("Task pool: the job \"" + name + "\" did not stop within " + juce::String (suspendWaitMs)
                                  + " ms of its removal; going on beside it");
}

bool TaskManager::suspend (int timeOutMs) { return pool->suspend (timeOutMs); }

void TaskManager::resume() { pool->resume(); }

bool TaskManager::suspendBounded (const juce::String& reason)
{
    if (pool->suspend (suspendWaitMs))
        return true;
    for (const auto& name : pool->getUnpausedJobNames())
        juce::Logger::writeToLog ("Task pool: the job \"" + name + "\" did not pause within " + juce::String (suspendWaitMs)
                                  + " ms (" + reason + "); going on beside it");
    return false;
}

void TaskManager::deferNewJobs() { pool->deferNewJobs(); }

void TaskManager::releaseDeferredJobs() { pool->releaseDeferredJobs(); }
}
