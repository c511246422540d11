#pragma once

#include <task/task_Task.h>

#include <skarn/skarn_SkarnThreadWithProgressWindow.h>

namespace task
{
/** Runs a task on the thread of a modal progress window that shows the task's
    name as title, its status and its progress, with a Cancel button; the
    window waits without limit for the task to stop after a cancel. */
class TaskProgressWindow : public skarn::SkarnThreadWithProgressWindow, public TaskListener
{
public:
    /** Takes ownership of the task (through a counted reference). */
    TaskProgressWindow (Task* task, TaskManager* manager);
    ~TaskProgressWindow() override;

    Task* getTask() const noexcept { return task.get(); }

    /** The result of the task's last run on the window's thread. */
    bool taskCompleted() const noexcept { return completed.load(); }

    void run() override;

    void taskCancelled (Task*) override;
    void taskFinished (Task*) override;
    void taskNameChanged (Task*) override;
    void taskStatusChanged (Task*) override;
    void taskProgressChanged (Task*, float percent) override;

protected:
    void cancelled() override;

private:
    core::Ref<Task> task;
    TaskManager* const manager;
    void repeatCancel();

    std::atomic<bool> completed { false };
    std::atomic<bool> cancelWanted { false };
};
}
