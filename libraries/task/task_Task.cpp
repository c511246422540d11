#include <task/task_Task.h>

namespace task
{
Task::Task (const juce::String& taskName)
    : initialName (taskName), name (taskName), status (taskName)
{
}

Task::~Task() = default;

juce::String Task::serialize() const { return {}; }

bool Task::parse (lube::TokenStream&) { return false; }

void Task::cancel() {}

bool Task::announcesEnd() const { return false; }

void Task::stopRequestedHook (bool) {}

void Task::beginExecution (TaskManager* newManager)
{
    manager.store (newManager);
    started.store (1);
    progress.store (0.0f);
    stopRequested.store (0);
    keep.store (0);
    done.store (0);
}

bool Task::execute (TaskManager* newManager)
{
    beginExecution (newManager);
    const bool result = run();
    done.store (1);
    return result;
}

bool Task::executeHere (TaskManager* newManager)
{
    return execute (newManager);
}

bool Task::runSynchronously (Task* task, TaskManager* newManager)
{
    if (task == nullptr)
        return false;

    const core::Ref<Task> hold (task);
    return task->executeHere (newManager);
}

bool Task::testAndSetDone() noexcept
{
    int32_t expected = 0;
    return ! done.compare_exchange_strong (expected, 1);
}

void Task::requestCancel()
{
    stopRequested.store (1);
    keep.store (0);
    stopRequestedHook (false);
}

void Task::requestSuspend()
{
    stopRequested.store (1);
    keep.store (1);
    stopRequestedHook (true);
}

bool Task::testAndSetKeep() noexcept
{
    int32_t expected = 0;
    return ! keep.compare_exchange_strong (expected, 1);
}

void Task::setFinished()
{
    finished.store (1);
    started.store (0);
    progress.store (100.0f);
    notify (this, core::NullaryNotification<Task, TaskListener, &TaskListener::taskFinished>());
}

void Task::setCancelled()
{
    finished.store (0);
    started.store (0);
    progress.store (0.0f);
    notify (this, core::NullaryNotification<Task, TaskListener, &TaskListener::taskCancelled>());
}

void Task::announceStarted()
{
    notify (this, core::NullaryNotification<Task, TaskListener, &TaskListener::taskStarted>());
}

juce::String Task::getName() const
{
    const juce::ScopedLock sl (lock);
    return name;
}

juce::String Task::getStatus() const
{
    const juce::ScopedLock sl (lock);
    return status;
}

void Task::setName (const juce::String& newName, bool notifyListeners)
{
    {
        const juce::ScopedLock sl (lock);
        if (name == newName)
            return;
        name = newName;
    }

    if (notifyListeners)
        notify (this, core::NullaryNotification<Task, TaskListener, &TaskListener::taskNameChanged>());
}

void Task::setStatus (const juce::String& newStatus, bool notifyListeners)
{
    {
        const juce::ScopedLock sl (lock);
        if (status == newStatus)
            return;
        status = newStatus;
    }

    if (notifyListeners)
        notify (this, core::NullaryNotification<Task, TaskListener, &TaskListener::taskStatusChanged>());
}

void Task::setProgress (float percent, bool notifyListeners)
{
    const float previous = progress.exchange (percent);

    if (notifyListeners && previous != percent)
        notify (this, core::UnaryNotification<Task, TaskListener, &TaskListener::taskProgressChanged, float> (percent));
}

void Task::setProgressOf (double doneToUse, double total, bool notifyListeners)
{
    if (! (total > 0.0))
        return;

    setProgress ((float) (doneToUse * 100.0 / total), notifyListeners);
}

bool Task::getProperty (PropertyId id, PropertyValue& value) const
{
    const juce::ScopedLock sl (lock);
    auto it = properties.find (id);
    if (it == properties.end())
        return false;

    value = it->second;
    return true;
}

PropertyValue Task::getProperty (PropertyId id) const
{
    PropertyValue value;
    getProperty (id, value);
    return value;
}

void Task::setProperty (PropertyId id, const PropertyValue& value, bool notifyListeners)
{
    // A shared object is counted by every value holding it; a private one
    // (copied by cloning) is counted by none.
    jassert (value.getObject() == nullptr || value.getObject()->getReferenceCount() == 0);

    {
        const juce::ScopedLock sl (lock);
        auto it = properties.find (id);
        if (it != properties.end())
        {
            if (samePropertyValue (it->second, value))
                return;
            it->second = value;
        }
        else
        {
            properties.emplace (id, value);
        }
    }

    if (notifyListeners)
        notify (this, core::UnaryNotification<Task, TaskListener, &TaskListener::taskPropertyChanged, PropertyId> (id));
}
}
