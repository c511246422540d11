#pragma once

#include <task/task_Task.h>

#include <atomic>
#include <deque>

namespace task
{
/** Several tasks run one after another as one task. Each sub-task runs when
    the one before it has finished; a cancelled sub-task cancels the sequence
    and the rest do not run. The sequence's progress spans all sub-tasks; the
    current sub-task's name, status and properties become the sequence's.

    A sub-task that announces its own end (a serial or asynchronous wrapper, or
    another sequence) is followed by its announcement; for a plain task the
    return of its execute() is its end (true: finished, false: cancelled), so
    a task that never announces anything cannot hold the sequence up. */
class TaskSequence : public Task, public TaskListener
{
public:
    explicit TaskSequence (const juce::String& name);
    ~TaskSequence() override;

    /** Appends a sub-task; the sequence takes ownership. Not while it runs. */
    void addTask (Task* task);

    int getNumTasks() const noexcept { return (int) all.size(); }
    Task* getTask (int index) const { return all[(size_t) index].get(); }

    /** The sub-task running now, or null. */
    Task* getCurrentTask() const noexcept { return current.load(); }

    /** Starts the first sub-task; false when the sequence was cancelled
        before this call returned. */
    bool run() override;

    /** Stops the sequence: the current sub-task is cancelled, no further one starts. */
    void cancel() override;

    bool announcesEnd() const override;

    void taskStarted (Task*) override;
    void taskCancelled (Task*) override;
    void taskFinished (Task*) override;
    void taskNameChanged (Task*) override;
    void taskStatusChanged (Task*) override;
    void taskProgressChanged (Task*, float percent) override;
    void taskPropertyChanged (Task*, PropertyId) override;

protected:
    void stopRequestedHook (bool keep) override;

private:
    void startNext();
    void endCurrent (bool finished);

    std::atomic<Task*> current { nullptr };
    std::deque<Task*> pending;
    std::deque<core::Ref<Task>> all;
    int completed = 0;
    bool insideExecute = false;
    bool currentEnded = false;
    bool currentFinished = false;
    bool cancelledInRun = false;
};
}
