// Steps run at once or on a progress window's worker.

#include <skarn/skarn_Step.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
class FunctionStep : public skarn::Step
{
public:
    FunctionStep (bool weighted, std::function<bool (skarn::ProgressReporter&)> f) : Step ("Working...", weighted), work (std::move (f)) {}
    bool perform (skarn::ProgressReporter& progress) override { return work (progress); }
    std::function<bool (skarn::ProgressReporter&)> work;
};

struct Recorder : skarn::ProgressReporter
{
    void setProgress (double fraction) override { fractions.push_back (fraction); }
    void setStatus (const juce::String& text) override { status = text; }
    using skarn::ProgressReporter::setProgress;
    std::vector<double> fractions;
    juce::String status;
};
} // namespace

TEST (Step, AnUnweightedStepRunsAtOnceOnTheCallingThreadAndHearsNobody)
{
    const auto caller = std::this_thread::get_id();
    for (const bool result : { true, false })
    {
        FunctionStep step (false, [&] (skarn::ProgressReporter& progress) {
            EXPECT_EQ (std::this_thread::get_id(), caller);
            EXPECT_EQ (&progress, &skarn::SilentProgressReporter::getInstance());
            return result;
        });
        EXPECT_EQ (step.run(), result);
    }
}

TEST (Step, AWeightedStepRunsOnTheWindowsWorkerAndAnswersItsResult)
{
    for (const bool result : { true, false })
    {
        std::thread::id worker;
        juce::String status;
        FunctionStep step (true, [&] (skarn::ProgressReporter& progress) {
            worker = std::this_thread::get_id();
            progress.setStatus ("Halfway");
            progress.setProgress (1, 2);
            juce::Thread::sleep (150);
            return result;
        });
        EXPECT_EQ (step.getName(), "Working...");
        EXPECT_EQ (step.run(), result);
        EXPECT_NE (worker, std::this_thread::get_id());
    }
}

TEST (Step, ProgressOfATotalOfNothingIsComplete)
{
    Recorder r;
    r.setProgress (3, 0);
    r.setProgress (1, 4);
    EXPECT_EQ (r.fractions, (std::vector<double> { 1.0, 0.25 }));
}
