#pragma once

// The buses a unit declares: up to 32 inputs and 32 outputs, each a name and a
// flag marking the first entry of a linked (stereo) pair.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace audio
{
class BusLayout
{
public:
    static constexpr int maxBuses = 32;

    struct Entry
    {
        juce::String name;
        std::int32_t linked = 0; // 1: first entry of a linked pair
    };

    /** Each returns false, adding nothing, when the list is full. */
    bool addInput (const juce::String& name) { return add (inputs, inputCount, name, 0); }
    bool addInputPair (const juce::String& first, const juce::String& second) { return addPair (inputs, inputCount, first, second); }
    bool addOutput (const juce::String& name) { return add (outputs, outputCount, name, 0); }
    bool addOutputPair (const juce::String& first, const juce::String& second) { return addPair (outputs, outputCount, first, second); }

    int getInputCount() const noexcept { return inputCount; }
    int getOutputCount() const noexcept { return outputCount; }
    const Entry& getInput (int i) const { return inputs.at (static_cast<std::size_t> (i)); }
    const Entry& getOutput (int i) const { return outputs.at (static_cast<std::size_t> (i)); }

private:
    using List = std::array<Entry, maxBuses>;

    static bool add (List& list, int& count, const juce::String& name, std::int32_t linked)
    {
        if (count >= maxBuses)
            return false;
        list[static_cast<std::size_t> (count++)] = { name, linked };
        return true;
    }

    static bool addPair (List& list, int& count, const juce::String& first, const juce::String& second)
    {
        if (count + 2 > maxBuses)
            return false;
        add (list, count, first, 1);
        return add (list, count, second, 0);
    }

    List inputs, outputs;
    int inputCount = 0, outputCount = 0;
};
}
