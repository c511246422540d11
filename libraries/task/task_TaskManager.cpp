#include <task/task_TaskManager.h>

namespace task
{
TaskManager::TaskManager (int threadCount, int idleStopTimeMs)
    : pool (std::make_unique<TaskManagerThreadPool> (threadCount, idleStopTimeMs))
{
}

TaskManager::~TaskManager()
{
    pool.reset();
}

bool TaskManager::addJob (ThreadPoolTaskJob* job) { return pool->addJob (job); }

bool TaskManager::removeJob (ThreadPoolTaskJob* job, bool interrupt, int timeOutMs)
{
    return pool->removeJob (job, interrupt, timeOutMs);
}

void TaskManager::removeAllJobs() { pool->removeAllJobs (true, -1); }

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
