#pragma once

#include <task/task_Task.h>

namespace task
{
/** A task that wraps another one, which it owns, and takes its initial name.
    As a listener of the wrapped task (when a subclass subscribes it) it copies
    name, status, progress and property changes into itself and tells its own
    listeners; started, cancelled and finished are left to the subclasses. */
class DecoratedTask : public Task, public TaskListener
{
public:
    /** Takes ownership of the task (through a counted reference). */
    explicit DecoratedTask (Task* taskToWrap);
    ~DecoratedTask() override;

    Task* getDecoratedTask() const noexcept { return decorated.get(); }

    void taskStarted (Task*) override;
    void taskCancelled (Task*) override;
    void taskFinished (Task*) override;
    void taskNameChanged (Task*) override;
    void taskStatusChanged (Task*) override;
    void taskProgressChanged (Task*, float percent) override;
    void taskPropertyChanged (Task*, PropertyId) override;

protected:
    core::Ref<Task> decorated;
};
}
