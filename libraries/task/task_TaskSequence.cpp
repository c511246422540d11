#include <task/task_TaskSequence.h>

namespace task
{
TaskSequence::TaskSequence (const juce::String& nameToUse) : Task (nameToUse) {}

TaskSequence::~TaskSequence()
{
    if (auto* c = current.load())
        c->removeListener (this);
}

void TaskSequence::addTask (Task* task)
{
    if (task != nullptr)
        all.emplace_back (task);
}

bool TaskSequence::announcesEnd() const { return true; }

bool TaskSequence::run()
{
    pending.clear();
    for (auto& t : all)
        pending.push_back (t.get());

    completed = 0;
    cancelledInRun = false;
    startNext();
    return ! cancelledInRun;
}

void TaskSequence::startNext()
{
    for (;;)
    {
        if (pending.empty())
        {
            current = nullptr;
            setFinished();
            return;
        }

        if (! shouldContinue())
        {
            current = nullptr;
            cancelledInRun = true;
            setCancelled();
            return;
        }

        auto* sub = pending.front();
        pending.pop_front();

        current = sub;
        currentEnded = false;
        currentFinished = false;
        sub->addListener (this);

        insideExecute = true;
        const bool completedRun = sub->execute (getManager());
        insideExecute = false;

        if (! currentEnded && ! sub->announcesEnd())
        {
            // A plain task: its return is its end.
            sub->removeListener (this);
            currentEnded = true;
            currentFinished = completedRun;

            if (completedRun)
                ++completed;
        }

        if (! currentEnded)
            return; // the sub-task announces its end later

        if (! currentFinished)
        {
            current = nullptr;
            cancelledInRun = true;
            setCancelled();
            return;
        }
    }
}

void TaskSequence::endCurrent (bool finishedNow)
{
    if (auto* c = current.load())
        c->removeListener (this);

    currentEnded = true;
    currentFinished = finishedNow;

    if (finishedNow)
        ++completed;

    if (insideExecute)
        return; // startNext goes on when the sub-task's execute returns

    if (finishedNow)
    {
        startNext();
    }
    else
    {
        current = nullptr;
        setCancelled();
    }
}

void TaskSequence::taskStarted (Task*) {}

void TaskSequence::taskFinished (Task* t)
{
    if (t == current.load() && ! currentEnded)
        endCurrent (true);
}

void TaskSequence::taskCancelled (Task* t)
{
    if (t == current.load() && ! currentEnded)
        endCurrent (false);
}

void TaskSequence::taskNameChanged (Task* t)
{
    if (t == current.load())
        setName (t->getName(), true);
}

void TaskSequence::taskStatusChanged (Task* t)
{
    if (t == current.load())
        setStatus (t->getStatus(), true);
}

void TaskSequence::taskProgressChanged (Task* t, float percent)
{
    if (t != current.load() || all.empty())
        return;

    setProgress ((float) ((100.0 * completed + percent) / (double) all.size()), true);
}

void TaskSequence::taskPropertyChanged (Task* t, PropertyId id)
{
    PropertyValue value;
    if (t->getProperty (id, value))
        setProperty (id, value, true);
}

void TaskSequence::cancel()
{
    requestCancel(); // no further sub-task starts; passes the stop on

    if (auto* c = current.load())
        c->cancel();
}

void TaskSequence::stopRequestedHook (bool keepToUse)
{
    if (auto* c = current.load())
    {
        if (keepToUse)
            c->requestSuspend();
        else
            c->requestCancel();
    }
}
}
