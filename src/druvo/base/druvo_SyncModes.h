#pragma once

// The registry of the decks' synchronisation modes, by id: 0 "Beat", 1 "Bar",
// 2 "Cycle", 3 "Cross Correlation", 4 "Correlation With Comb", 5 "Maximum",
// 6 "Hollow Before Maximum". The "Sync Mode" setting holds one of these ids.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace druvo
{
class Engine;

class SyncModes
{
public:
    static constexpr int numModes = 7;

    /** The running druvo::Engine's registry; null while no engine runs. Any thread. */
    static SyncModes* getInstance() noexcept;

    int size() const noexcept { return numModes; }
    /** The mode's name, empty for an id that is no mode. */
    juce::String getName (int32_t id) const;
    bool contains (int32_t id) const noexcept { return id >= 0 && id < numModes; }
    /** The mode that a "Sync Mode" value selects: the value itself for 0 to 6, else 0. */
    static int32_t current (int32_t settingValue) noexcept;

private:
    friend class Engine;
    SyncModes() = default;
    JUCE_LEAK_DETECTOR (SyncModes)
};
} // namespace druvo
