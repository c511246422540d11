#include <druvo/base/druvo_SyncModes.h>

#include <druvo/base/druvo_EngineSlot.h>

namespace druvo
{
namespace
{
const char* const names[SyncModes::numModes] = { "Beat", "Bar", "Cycle", "Cross Correlation", "Correlation With Comb",
                                                 "Maximum", "Hollow Before Maximum" };
} // namespace

SyncModes* SyncModes::getInstance() noexcept
{
    return EngineSlot<SyncModes>::get();
}

juce::String SyncModes::getName (int32_t id) const
{
    return contains (id) ? juce::String (names[id]) : juce::String();
}

int32_t SyncModes::current (int32_t value) noexcept
{
    return value >= 0 && value < numModes ? value : 0;
}
} // namespace druvo
