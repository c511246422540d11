#pragma once

// A step of a longer job (skarn::Step) run as a command, so that menus and
// command providers can offer it.

#include <lube/objects/lube_Command.h>

#include <skarn/skarn_Step.h>

#include <memory>

namespace lube
{
class StepCommand : public Command
{
public:
    /** Owns the step. */
    explicit StepCommand (std::unique_ptr<skarn::Step> stepToRun) : step (std::move (stepToRun)) {}

    /** The step's name. */
    juce::String getName() const override { return step != nullptr ? step->getName() : juce::String(); }
    /** Runs the step: no result when it succeeds, a result of code 1 when
        it fails (or there is no step). */
    std::unique_ptr<CommandResult> execute() override;

    skarn::Step* getStep() const noexcept { return step.get(); }

private:
    std::unique_ptr<skarn::Step> step;
};
}
