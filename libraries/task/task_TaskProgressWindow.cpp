#include <task/task_TaskProgressWindow.h>

namespace task
{
TaskProgressWindow::TaskProgressWindow (Task* taskToRun, TaskManager* taskManager)
    : skarn::SkarnThreadWithProgressWindow ({}, true, -1),
      task (taskToRun),
      manager (taskManager)
{
}

TaskProgressWindow::~TaskProgressWindow()
{
    // The thread uses the task: it must end before the task goes.
    stopWorker (-1);
}

void TaskProgressWindow::run()
{
    if (task == nullptr)
        return;

    if (cancelWanted.load())
        return; // cancelled before the work began

    task->addListener (this);
    setProgress (-1.0);
    setTitle (task->getName());
    setStatusMessage (task->getStatus());
    completed = task->execute (manager);
    task->removeListener (this);
}

void TaskProgressWindow::taskCancelled (Task*) {}
void TaskProgressWindow::taskFinished (Task*) {}

void TaskProgressWindow::repeatCancel()
{
    // A cancel that came before execute() cleared the task's flags is repeated
    // as soon as the task reports anything.
    if (cancelWanted.load() && task != nullptr && task->shouldContinue())
        task->requestCancel();
}

void TaskProgressWindow::taskNameChanged (Task* t)
{
    repeatCancel();
    setTitle (t->getName());
}

void TaskProgressWindow::taskStatusChanged (Task* t)
{
    repeatCancel();
    setStatusMessage (t->getStatus());
}

void TaskProgressWindow::taskProgressChanged (Task*, float percent)
{
    repeatCancel();
    setProgress (percent * 0.01);
}

void TaskProgressWindow::cancelled()
{
    cancelWanted = true;

    if (task != nullptr)
    {
        // A plain task only hears the stop request; wrappers also hear cancel.
        task->requestCancel();
        task->cancel();
    }
}
}
