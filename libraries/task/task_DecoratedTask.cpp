#include <task/task_DecoratedTask.h>

namespace task
{
DecoratedTask::DecoratedTask (Task* taskToWrap)
    : Task (taskToWrap != nullptr ? taskToWrap->getInitialName() : juce::String()),
      decorated (taskToWrap)
{
}

DecoratedTask::~DecoratedTask() = default;

void DecoratedTask::taskStarted (Task*) {}
void DecoratedTask::taskCancelled (Task*) {}
void DecoratedTask::taskFinished (Task*) {}

void DecoratedTask::taskNameChanged (Task* t)
{
    setName (t->getName(), true);
}

void DecoratedTask::taskStatusChanged (Task* t)
{
    setStatus (t->getStatus(), true);
}

void DecoratedTask::taskProgressChanged (Task*, float percent)
{
    setProgress (percent, true);
}

void DecoratedTask::taskPropertyChanged (Task* t, PropertyId id)
{
    PropertyValue value;
    if (t->getProperty (id, value))
        setProperty (id, value, true);
}
}
