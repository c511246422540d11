// Task progress updates and pool round trips.

#include <task/task_TaskManager.h>
#include <task/task_Task.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{
class CountingTask : public task::Task
{
public:
    CountingTask() : task::Task ("bench") {}
    bool run() override { return true; }
};

class CountingListener : public task::TaskListener
{
public:
    void taskCancelled (task::Task*) override {}
    void taskFinished (task::Task*) override {}
    void taskProgressChanged (task::Task*, float) override { ++calls; }
    int calls = 0;
};

class EndCounter : public task::ThreadPoolTaskJobListener
{
public:
    void jobStopped (task::ThreadPoolTaskJob*) override { ++ended; }
    void jobFinished (task::ThreadPoolTaskJob*) override { ++ended; }
    std::atomic<int> ended { 0 };
};

// A task body reporting progress in a tight loop, with one listener.
void BM_SetProgressWithListener (benchmark::State& state)
{
    CountingTask t;
    CountingListener l;
    t.addListener (&l);
    int i = 0;

    for (auto _ : state)
        t.setProgress ((float) (++i % 1000) * 0.1f);

    t.removeListener (&l);
    benchmark::DoNotOptimize (l.calls);
}
BENCHMARK (BM_SetProgressWithListener);

// Queue a batch of short jobs on two lanes and wait until all have left.
void BM_PoolRoundTrip (benchmark::State& state)
{
    const int count = (int) state.range (0);
    task::TaskManager manager (2);
    std::vector<std::unique_ptr<CountingTask>> tasks;
    std::vector<std::unique_ptr<task::ThreadPoolTaskJob>> jobs;
    EndCounter counter;

    for (int i = 0; i < count; ++i)
    {
        tasks.push_back (std::make_unique<CountingTask>());
        jobs.push_back (std::make_unique<task::ThreadPoolTaskJob> (tasks.back().get(), tasks.back().get(), 0.5f, i % 2));
        jobs.back()->setListener (&counter);
    }

    for (auto _ : state)
    {
        counter.ended = 0;
        for (auto& j : jobs)
            manager.addJob (j.get());
        while (counter.ended.load() < count)
            juce::Thread::yield();
        // The pool is done with a job once its pool pointer is cleared.
        for (auto& j : jobs)
            while (j->getPool() != nullptr)
                juce::Thread::yield();
    }

    state.SetItemsProcessed (state.iterations() * count);
}
BENCHMARK (BM_PoolRoundTrip)->Arg (16)->Arg (256)->UseRealTime();
}
