#include <task/task_SerialTask.h>

namespace task
{
SerialTask::SerialTask (Task* taskToWrap) : DecoratedTask (taskToWrap) {}

SerialTask::~SerialTask() = default;

bool SerialTask::run()
{
    if (decorated == nullptr)
    {
        setCancelled();
        return false;
    }

    decorated->addListener (this);
    const bool completed = decorated->execute (getManager());
    decorated->removeListener (this);

    if (completed)
        setFinished();
    else
        setCancelled();

    // The result, not a plain true: a pool job of a serial task that was
    // cancelled must not count as finished.
    return completed;
}

void SerialTask::cancel()
{
    if (decorated != nullptr)
    {
        decorated->requestCancel();
        decorated->cancel();
    }
}

bool SerialTask::announcesEnd() const { return true; }

void SerialTask::stopRequestedHook (bool keepToUse)
{
    if (decorated != nullptr)
    {
        if (keepToUse)
            decorated->requestSuspend();
        else
            decorated->requestCancel();
    }
}
}
