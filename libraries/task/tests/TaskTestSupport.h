#pragma once

// Tasks and listeners the task tests share.

#include <task/task_Task.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tasktest
{
/** A task whose work is a function. */
class FunctionTask : public task::Task
{
public:
    using Body = std::function<bool (FunctionTask&)>;

    FunctionTask (const juce::String& nameToUse, Body b) : task::Task (nameToUse), body (std::move (b)) {}
    ~FunctionTask() override { ++destroyed(); }

    bool run() override
    {
        ++runs;
        return body ? body (*this) : true;
    }

    /** Number of FunctionTask objects destroyed so far. */
    static std::atomic<int>& destroyed()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    Body body;
    std::atomic<int> runs { 0 };
};

/** Work that waits until it may go on or is asked to stop; true when released. */
inline bool waitForReleaseOrStop (task::Task& t, const std::atomic<bool>& release)
{
    while (! release.load())
    {
        if (! t.shouldContinue())
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

/** Records what a task tells its listeners, with the thread of each call. */
class RecordingListener : public task::TaskListener
{
public:
    struct Entry
    {
        std::string what;
        float percent = 0.0f;
        task::PropertyId id {};
        bool onMessageThread = false;
    };

    void taskStarted (task::Task*) override { add ({ "started" }); }
    void taskCancelled (task::Task*) override { add ({ "cancelled" }); }
    void taskFinished (task::Task*) override { add ({ "finished" }); }
    void taskNameChanged (task::Task*) override { add ({ "name" }); }
    void taskStatusChanged (task::Task*) override { add ({ "status" }); }
    void taskProgressChanged (task::Task*, float p) override { add ({ "progress", p }); }
    void taskPropertyChanged (task::Task*, task::PropertyId id) override { add ({ "property", 0.0f, id }); }

    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> g (mutex);
        return log;
    }

    int count (const std::string& what) const
    {
        std::lock_guard<std::mutex> g (mutex);
        int n = 0;
        for (auto& e : log)
            if (e.what == what)
                ++n;
        return n;
    }

    int ends() const { return count ("finished") + count ("cancelled"); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (auto& e : entries())
            out.push_back (e.what);
        return out;
    }

    bool allOnMessageThread (const std::string& what) const
    {
        for (auto& e : entries())
            if (e.what == what && ! e.onMessageThread)
                return false;
        return true;
    }

private:
    void add (Entry e)
    {
        e.onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        std::lock_guard<std::mutex> g (mutex);
        log.push_back (std::move (e));
    }

    mutable std::mutex mutex;
    std::vector<Entry> log;
};
}
