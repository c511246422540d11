#include <druvo/base/druvo_SyncModes.h>

#include <druvo/base/druvo_EngineSlot.h>

namespace druvo
{
namespace
{
const char* const syncModeNames[SyncModes::numModes] = { "Beat", "Bar", "Cycle", "Cross Correlation", "Correlation With Comb",
                                                         "Maximum", "Hollow Before Maximum" };
} // namespace

template <int index, bool grid>
juce::String IndexedSyncMode<index, grid>::getName() const
{
    return syncModeNames[index];
}

SyncModes::SyncModes()
{
    // In the registry's order of creation; each under its index + 1.
    const core::Ref<SyncMode> made[] = { new CrossCorrelationSyncMode(), new CorrelationWithCombSyncMode(), new MaximumSyncMode(),
                                         new HollowBeforeMaximumSyncMode(), new BeatSyncMode(), new BarSyncMode(), new CycleSyncMode() };
    for (const auto& mode : made)
        modes[(size_t) mode->getIndex() + 1] = mode;
}

SyncModes* SyncModes::getInstance() noexcept
{
    return EngineSlot<SyncModes>::get();
}

juce::String SyncModes::getName (int32_t id) const
{
    return contains (id) ? juce::String (syncModeNames[id]) : juce::String();
}

SyncMode* SyncModes::getMode (int32_t index) const noexcept
{
    return contains (index) ? modes[(size_t) index + 1].get() : nullptr;
}

int32_t SyncModes::current (int32_t value) noexcept
{
    return value >= 0 && value < numModes ? value : 0;
}

int SyncModes::alignmentKind (int32_t modeIndex) noexcept
{
    switch (modeIndex)
    {
        case 0: return 3;
        case 2: return 6;
        default: return 5;
    }
}
} // namespace druvo
