// A step run as a command: no result on success, code 1 on failure.

#include <lube/objects/lube_StepCommand.h>

#include <gtest/gtest.h>

namespace
{
class CountingStep : public skarn::Step
{
public:
    CountingStep (bool answer, int& deletions) : Step ("Counting...", false), result (answer), deleted (deletions) {}
    ~CountingStep() override { ++deleted; }
    bool perform (skarn::ProgressReporter&) override { ++runs; return result; }
    bool result;
    int& deleted;
    int runs = 0;
};
} // namespace

TEST (StepCommand, ItIsNamedAfterItsStepAndAnswersNothingOrCodeOne)
{
    int deleted = 0;
    {
        lube::StepCommand ok (std::make_unique<CountingStep> (true, deleted));
        EXPECT_EQ (ok.getName(), "Counting...");
        EXPECT_EQ (ok.execute(), nullptr);
        lube::StepCommand failing (std::make_unique<CountingStep> (false, deleted));
        const auto result = failing.execute();
        ASSERT_NE (result, nullptr);
        EXPECT_EQ (result->getCode(), 1);
        EXPECT_EQ (dynamic_cast<CountingStep*> (failing.getStep())->runs, 1);
        EXPECT_EQ (deleted, 0);
    }
    EXPECT_EQ (deleted, 2) << "the command deletes its step";
}
