#pragma once

// An ordered table of named float parameters, indexed from 0 in the order in
// which they were added. The message thread writes current values and the
// audio thread reads them without a lock: every value access is a relaxed
// atomic access. Entries are added while the owner is built, before any
// other thread reads the table.

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace druvo
{
class ParameterTable
{
public:
    ParameterTable() = default;
    ParameterTable (const ParameterTable&) = default;
    ParameterTable& operator= (const ParameterTable&) = default;

    /** Appends an entry whose default and current value are the given default;
        returns its index. Duplicate names are not rejected. */
    int add (const juce::String& name, float defaultValue);

    /** The index of the first entry with exactly this name, or size() when none has it. */
    int indexOf (const juce::String& name) const noexcept;

    int size() const noexcept { return static_cast<int> (entries.size()); }
    void reserve (int count) { entries.reserve (static_cast<std::size_t> (count)); }

    const juce::String& getName (int index) const noexcept { return entries[static_cast<std::size_t> (index)].name; }
    float getDefault (int index) const noexcept { return entries[static_cast<std::size_t> (index)].defaultValue; }

    float getValue (int index) const noexcept
    {
        return std::atomic_ref<const float> (entries[static_cast<std::size_t> (index)].value).load (std::memory_order_relaxed);
    }

    void setValue (int index, float value) noexcept
    {
        std::atomic_ref<float> (entries[static_cast<std::size_t> (index)].value).store (value, std::memory_order_relaxed);
    }

private:
    struct Entry
    {
        float defaultValue = 0.0f;
        alignas (std::atomic_ref<float>::required_alignment) float value = 0.0f;
        juce::String name;
    };

    std::vector<Entry> entries;
};
} // namespace druvo
