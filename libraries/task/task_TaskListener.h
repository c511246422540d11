#pragma once

#include <task/task_TaskProperty.h>

namespace task
{
class Task;

/** Hears the changes of a task. Notifications come on the thread that made
    the change; for a task on the worker pool that is a pool thread, unless the
    listener listens to the relaying wrapper (AsyncThreadedTask). */
class TaskListener
{
public:
    virtual ~TaskListener() = default;

    virtual void taskStarted (Task*) {}
    virtual void taskCancelled (Task*) = 0;
    virtual void taskFinished (Task*) = 0;
    virtual void taskNameChanged (Task*) {}
    virtual void taskStatusChanged (Task*) {}
    virtual void taskProgressChanged (Task*, float /*percent*/) {}
    virtual void taskPropertyChanged (Task*, PropertyId) {}
};
}
