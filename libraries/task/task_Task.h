#pragma once

#include <task/task_TaskListener.h>

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <lube/objects/lube_Serializable.h>

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <type_traits>

namespace task
{
class TaskManager;

/** The listener list of a task. */
using TaskNotifier = core::Notifier<Task, TaskListener>;

/** A unit of background work with a name, a status text, a progress in
    percent, lifecycle flags and published properties; tells its listeners of
    every change, synchronously on the thread that made it. A task is an
    object of the object library (reference counted, serializable to nothing).

    Derived classes supply run(), which polls shouldContinue() between steps.
    The flags and the progress are atomic cells, so any thread may ask the task
    to stop or read its progress; name, status and properties are guarded by
    the task's own lock. */
class Task : public lube::Serializable, public TaskNotifier
{
public:
    explicit Task (const juce::String& name);
    ~Task() override;

    // Task listeners and object listeners share the names.
    using TaskNotifier::addListener;
    using TaskNotifier::removeListener;
    using lube::Object::addListener;
    using lube::Object::removeListener;
    using TaskNotifier::getNumListeners;

    /** A task has no text form: empty. */
    juce::String serialize() const override;

    /** A task is not read from text: false. */
    bool parse (lube::TokenStream& stream) override;

    /** Does the work on the calling thread. True when the work completed,
        false when it stopped early because shouldContinue() became false. */
    virtual bool run() = 0;

    /** Asks the task to stop. Empty by default; wrappers forward it. */
    virtual void cancel();

    /** Whether the task itself reports its end with setFinished() or
        setCancelled() (possibly later, on another thread). A plain task
        answers false: its end is the return of execute(). */
    virtual bool announcesEnd() const;

    /** Records the manager, marks the task started with progress 0, no stop
        request and not done, then runs it; marks it done when the run returns.
        Sends no notification of its own. */
    bool execute (TaskManager* manager);

    /** Runs the task on the calling thread until it ends (a wrapper runs
        the task it wraps here instead of handing it to the pool), then lets
        go of the caller's hold: the task is held for the call and released
        at its end. Answers what the run answered. */
    static bool runSynchronously (Task* task, TaskManager* manager);

    /** The manager passed to the last execute() (null before the first). */
    TaskManager* getManager() const noexcept { return manager.load(); }

    /** True while no stop (cancel or suspension) has been asked for. */
    bool shouldContinue() const noexcept { return stopRequested.load() == 0; }

    /** Asks the work to stop for good. */
    void requestCancel();

    /** Asks the work to stop so that it can run again later (the pool keeps it). */
    void requestSuspend();

    /** Sets keep when it is clear; answers whether it was already set. */
    bool testAndSetKeep() noexcept;

    /** Sets done when it is clear; answers whether it was already set. */
    bool testAndSetDone() noexcept;
    bool isDone() const noexcept { return done.load() != 0; }

    bool isStarted() const noexcept { return started.load() != 0; }
    bool isFinished() const noexcept { return finished.load() != 0; }

    /** Marks the task finished (progress 100) and tells the listeners. */
    void setFinished();

    /** Marks the task ended without finishing (progress 0) and tells the listeners. */
    void setCancelled();

    /** Tells the listeners that the task started. */
    void announceStarted();

    const juce::String& getInitialName() const noexcept { return initialName; }
    juce::String getName() const;
    juce::String getStatus() const;

    /** Changes the text when it differs; with notify, tells the listeners. */
    void setName (const juce::String& newName, bool notify = true);
    void setStatus (const juce::String& newStatus, bool notify = true);

    /** The progress in percent, 0 to 100. */
    float getProgress() const noexcept { return progress.load(); }

    /** Stores the percent; with notify, tells the listeners when it changed. */
    void setProgress (float percent, bool notify = true);

    /** Stores done * 100 / total percent. A total of 0 or less gives no
        percentage, so the stored progress stays as it is. */
    template <typename Number,
              typename = std::enable_if_t<std::is_arithmetic_v<Number> && ! std::is_same_v<Number, bool>>>
    void setProgress (Number doneToUse, Number total, bool notify = true)
    {
        setProgressOf ((double) doneToUse, (double) total, notify);
    }

    /** Copies the value stored under the id; false when there is none. */
    bool getProperty (PropertyId id, PropertyValue& value) const;

    /** The value stored under the id, or a void value. */
    PropertyValue getProperty (PropertyId id) const;

    /** Stores the value when none or a different one is stored; with notify,
        tells the listeners of that change.

        A property is copied on the thread that sets it (often a worker) and
        on the threads that read it, and every copy of an object-holding value
        registers with the object it holds. Such a value therefore holds an
        object of its own, which its copies clone (lube::ObjectValType), never
        a shared one (lube::ObjectRefType), whose listener list copies on two
        threads would change at once. */
    void setProperty (PropertyId id, const PropertyValue& value, bool notify = true);

protected:
    /** The body of runSynchronously: execute() here; wrappers override it. */
    virtual bool executeHere (TaskManager* manager);

    /** What execute() records before running (manager, started, progress 0,
        no stop request, not done). */
    void beginExecution (TaskManager* manager);

    /** Called after a stop was asked for (keep: it was a suspension), on the
        asking thread. Wrappers pass the request on to the work they run. */
    virtual void stopRequestedHook (bool keep);

private:
    void setProgressOf (double done, double total, bool notify);

    std::map<PropertyId, PropertyValue> properties;
    std::atomic<TaskManager*> manager { nullptr };
    const juce::String initialName;
    juce::String name;
    juce::String status;
    juce::CriticalSection lock;
    std::atomic<int32_t> started { 0 };
    std::atomic<int32_t> finished { 0 };
    std::atomic<int32_t> stopRequested { 0 };
    std::atomic<int32_t> keep { 0 };
    std::atomic<int32_t> done { 0 };
    std::atomic<float> progress { 0.0f };

    JUCE_DECLARE_NON_COPYABLE (Task)
};
}
