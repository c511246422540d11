#pragma once

// The browser's commands for the samplers: "load" puts a track into one pad
// of sampler C or D (or of the active sampler), "load-samplebank" chooses a
// sample bank for a sampler through its bank selector. The program editor
// installs their creators in the load-in-sampler and load-sample-bank hooks.

#include <druvo/deck/druvo_CommandFactories.h>

#include <stuff/stuff_Command.h>
#include <stuff/stuff_Uri.h>

#include <algorithm>

namespace druvo
{
/** "load" into a pad: sampler 0 (C), 1 (D) or 2 (the active sampler); the
    pad index is taken modulo the sampler's pads, a negative one is pad 0. */
class LoadSamplerCommand : public stuff::Command
{
public:
    static constexpr int activeSampler = 2;

    LoadSamplerCommand (const stuff::Uri& selection, int samplerIndex, int padIndex);
    static std::unique_ptr<LoadSamplerCommand> create (const stuff::Uri& selection, int samplerIndex, int padIndex);

    juce::String getName() const override { return "load"; }
    /** Fails (code 1) without such a pad or without a track to load. */
    std::unique_ptr<lube::CommandResult> execute() override;

    int getSamplerIndex() const noexcept { return samplerIndex; }
    int getPadIndex() const noexcept { return padIndex; }

    static LoadInSamplerCommandFactory::Creator creator();
    /** The pad a pad index names: modulo the pads, a negative index pad 0. */
    static int padFor (int padIndex, int numPads) noexcept { return padIndex < 0 ? 0 : padIndex % std::max (1, numPads); }

private:
    stuff::Uri uri;
    int samplerIndex;
    int padIndex;
};

/** "load-samplebank": the bank's node id becomes the selected id of the
    sampler's bank selector ("sampleBankSelector1" or "2"), whose own
    handling loads the bank. */
class LoadSampleBankCommand : public stuff::Command
{
public:
    LoadSampleBankCommand (const stuff::Uri& bank, int samplerIndex);
    static std::unique_ptr<LoadSampleBankCommand> create (const stuff::Uri& bank, int samplerIndex);

    juce::String getName() const override { return "load-samplebank"; }
    /** Fails (code 1) when the node or the selector is missing. */
    std::unique_ptr<lube::CommandResult> execute() override;

    static LoadSampleBankCommandFactory::Creator creator();

private:
    stuff::Uri uri;
    int samplerIndex;
};
} // namespace druvo
