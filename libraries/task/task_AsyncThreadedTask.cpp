#include <task/task_AsyncThreadedTask.h>

#include <task/task_TaskManager.h>

#include <core/core_MessageThread.h>

#include <atomic>
#include <mutex>

namespace task
{
namespace
{
void releaseHold (AsyncThreadedTask* wrapper)
{
    if (wrapper->release())
        delete wrapper;
}

// The pool's hold, when its message could not be posted because the message
// loop is stopping: let go of at the framework's shut-down, on the message
// thread, before the message manager goes.
struct HoldReleasedAtShutdown final : juce::DeletedAtShutdown
{
    explicit HoldReleasedAtShutdown (AsyncThreadedTask* w) : wrapper (w) {}
    ~HoldReleasedAtShutdown() override { releaseHold (wrapper); }
    AsyncThreadedTask* wrapper;
};

// Lets go of the pool's hold on the message thread, after the deliveries
// posted before it (messages are handled in order). A message that never
// runs, because the loop stopped and the queue is thrown away, lets go of the
// hold when it is destroyed, so the wrapper is not lost.
struct HoldRelease final : juce::MessageManager::MessageBase
{
    explicit HoldRelease (AsyncThreadedTask* w) : wrapper (w) {}

    ~HoldRelease() override
    {
        if (! done.exchange (true))
            releaseHold (wrapper);
    }

    void messageCallback() override
    {
        if (! done.exchange (true))
            releaseHold (wrapper);
    }

    AsyncThreadedTask* wrapper;
    std::atomic<bool> done { false };
};
} // namespace

AsyncThreadedTask::AsyncThreadedTask (Task* taskToWrap, float jobPriority, int lane)
    : DecoratedTask (taskToWrap), priority (jobPriority)
{
    if (decorated != nullptr)
        decorated->addListener (this);

    job = std::make_unique<ThreadPoolTaskJob> (this, decorated.get(), priority, lane);
    job->setListener (this);
}

AsyncThreadedTask::~AsyncThreadedTask()
{
    destroying = true;

    // Never let the task run on after its wrapper is gone.
    if (auto* pool = job->getPool())
        pool->removeJob (job.get(), true, -1);

    handleUpdateNowIfNeeded();

    if (decorated != nullptr)
        decorated->removeListener (this);

    job.reset();
}

bool AsyncThreadedTask::announcesEnd() const { return true; }

bool AsyncThreadedTask::run()
{
    CORE_ASSERT_MESSAGE_THREAD;
    auto* taskManager = getManager();

    if (taskManager == nullptr || decorated == nullptr)
    {
        queueEvent (eventStopped);
        return false;
    }

    // Already queued or running from an earlier execute: that run goes on.
    if (job->getPool() != nullptr)
        return true;

    cancelWanted = false;

    // Hold the wrapper while its job is in the pool, when it is shared
    // through references; a wrapper owned directly is not counted.
    const bool counted = getReferenceCount() > 0;

    if (counted)
    {
        addRef();
        ++poolHolds;
    }

    if (! taskManager->addJob (job.get()))
    {
        if (counted)
        {
            --poolHolds;
            dropReference();
        }

        queueEvent (eventStopped);
        return false;
    }

    return true;
}

bool AsyncThreadedTask::executeHere (TaskManager* managerToUse)
{
    beginExecution (managerToUse);
    bool completed = false;

    // Nothing to run, or the same task is in the pool already (that run goes on).
    if (decorated == nullptr)
        queueEvent (eventStopped);
    else if (job->getPool() == nullptr)
    {
        cancelWanted = false;
        completed = decorated->execute (managerToUse);
        queueEvent (completed ? eventFinished : eventStopped);
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
        handleUpdateNowIfNeeded();

    return completed;
}

void AsyncThreadedTask::cancel()
{
    cancelWanted = true;

    if (auto* pool = job->getPool())
        pool->removeJob (job.get(), true, 0);
    else if (decorated != nullptr && decorated->isStarted() && ! decorated->isDone())
        decorated->requestCancel(); // running here, on the thread of executeHere
}

void AsyncThreadedTask::repeatCancel()
{
    // A stop request that reached the task just before its execute() cleared
    // the flags would be lost; repeating it while the task reports closes that gap.
    if (cancelWanted.load() && decorated != nullptr && decorated->shouldContinue())
        decorated->requestCancel();
}

void AsyncThreadedTask::taskStarted (Task*)
{
    repeatCancel();
    queueEvent (eventStarted);
}

void AsyncThreadedTask::taskProgressChanged (Task*, float percent)
{
    repeatCancel();
    setProgress (percent, false);
    queueEvent (eventProgress);
}

void AsyncThreadedTask::taskPropertyChanged (Task* t, PropertyId id)
{
    repeatCancel();
    PropertyValue value;
    if (t->getProperty (id, value))
        setProperty (id, value, false);

    queueProperty (id);
}

void AsyncThreadedTask::jobStopped (ThreadPoolTaskJob*)
{
    jobLeft (eventStopped);
}

void AsyncThreadedTask::jobFinished (ThreadPoolTaskJob*)
{
    jobLeft (eventFinished);
}

void AsyncThreadedTask::jobLeft (int code)
{
    queueEvent (code);

    int holds = poolHolds.load();
    while (holds > 0 && ! poolHolds.compare_exchange_weak (holds, holds - 1)) {}

    if (holds > 0 && ! destroying)
    {
        // This runs inside the pool, which still uses the job afterwards: the
        // hold is never let go of here, even when posting fails.
        juce::MessageManager::MessageBase::Ptr message (new HoldRelease (this));
        auto* hold = static_cast<HoldRelease*> (message.get());
        if (! message->post() && ! hold->done.exchange (true))
            new HoldReleasedAtShutdown (this);
    }
}

void AsyncThreadedTask::queueEvent (int code)
{
    {
        const std::lock_guard<core::CriticalSection> sl (lock);
        events.insert (code);
    }

    triggerAsyncUpdate();
}

void AsyncThreadedTask::queueProperty (PropertyId id)
{
    {
        const std::lock_guard<core::CriticalSection> sl (lock);
        events.insert (eventProperty);
        changedProperties.insert (id);
    }

    triggerAsyncUpdate();
}

void AsyncThreadedTask::handleAsyncUpdate()
{
    std::set<int> taken;
    std::set<PropertyId> changed;

    {
        const std::lock_guard<core::CriticalSection> sl (lock);
        taken.swap (events);
        changed.swap (changedProperties);
    }

    if (taken.empty())
        return;

    if (taken.count (eventStarted) != 0)
        announceStarted();

    if (taken.count (eventProgress) != 0)
        notify (this, core::UnaryNotification<Task, TaskListener, &TaskListener::taskProgressChanged, float> (getProgress()));

    if (taken.count (eventProperty) != 0)
        for (auto id : changed)
            notify (this, core::UnaryNotification<Task, TaskListener, &TaskListener::taskPropertyChanged, PropertyId> (id));

    if (taken.count (eventFinished) != 0)
        setFinished();
    else if (taken.count (eventStopped) != 0)
        setCancelled();
}
}
