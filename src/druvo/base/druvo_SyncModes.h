#pragma once

// The registry of the decks' synchronisation modes, by index: 0 "Beat", 1
// "Bar", 2 "Cycle" (the three the settings page offers), 3 "Cross
// Correlation", 4 "Correlation With Comb", 5 "Maximum", 6 "Hollow Before
// Maximum". The "Sync Mode" setting holds one of these indices; the beat-clock
// matcher turns the current mode into the alignment it asks for.

#include <core/core_RefCounted.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace druvo
{
class Engine;

/** One way of aligning the decks: a descriptor with a name, an index and
    whether it aligns on the beat grid. */
class SyncMode : public core::RefCounted
{
public:
    ~SyncMode() override = default;
    virtual juce::String getName() const = 0;
    virtual int getIndex() const = 0;
    virtual bool isGridMode() const = 0;
};

/** The seven modes: each class is one index with its name. */
template <int index, bool grid>
class IndexedSyncMode : public SyncMode
{
public:
    juce::String getName() const override;
    int getIndex() const override { return index; }
    bool isGridMode() const override { return grid; }
};

using BeatSyncMode = IndexedSyncMode<0, true>;
using BarSyncMode = IndexedSyncMode<1, true>;
using CycleSyncMode = IndexedSyncMode<2, true>;
using CrossCorrelationSyncMode = IndexedSyncMode<3, false>;
using CorrelationWithCombSyncMode = IndexedSyncMode<4, false>;
using MaximumSyncMode = IndexedSyncMode<5, false>;
using HollowBeforeMaximumSyncMode = IndexedSyncMode<6, false>;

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
    /** The mode of an index; null for an index that is no mode. */
    SyncMode* getMode (int32_t index) const noexcept;
    /** The mode that a "Sync Mode" value selects: the value itself for 0 to
        6, else 0 (Beat; a stored value below 0 too). */
    static int32_t current (int32_t settingValue) noexcept;
    /** The alignment a mode's requests ask for: 3 for Beat, 6 for Cycle, 5
        for every other mode. */
    static int alignmentKind (int32_t modeIndex) noexcept;

private:
    friend class Engine;
    SyncModes();
    /** Entry k holds the mode of index k - 1 (entry 0 stays empty). */
    std::array<core::Ref<SyncMode>, numModes + 1> modes;
    JUCE_LEAK_DETECTOR (SyncModes)
};
} // namespace druvo
