#include <task/task_ThreadPoolTaskJob.h>

#include <task/task_Task.h>

namespace task
{
ThreadPoolTaskJob::ThreadPoolTaskJob (Task* jobOwner, Task* jobTask, float jobPriority, int jobLane)
    : jobName (jobTask != nullptr ? jobTask->getInitialName() : juce::String()),
      priority (jobPriority),
      lane (jobLane),
      task (jobTask),
      owner (jobOwner)
{
}

ThreadPoolTaskJob::~ThreadPoolTaskJob() = default;

int ThreadPoolTaskJob::runJob()
{
    if (task == nullptr)
        return stopped;

    auto* manager = owner != nullptr ? owner->getManager() : nullptr;

    if (task->execute (manager))
        return finished;

    return task->testAndSetKeep() ? kept : stopped;
}
}
