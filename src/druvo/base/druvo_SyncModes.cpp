#include <druvo/base/druvo_SyncModes.h>

#include <core/core_AtShutdown.h>
#include <core/core_Singleton.h>

namespace druvo
{
namespace
{
core::Singleton<SyncModes>& syncModesHolder()
{
    static core::Singleton<SyncModes> h (core::Singleton<SyncModes>::AfterDeletion::refuse);
    return h;
}

const char* const names[SyncModes::numModes] = { "Beat", "Bar", "Cycle", "Cross Correlation", "Correlation With Comb",
                                                 "Maximum", "Hollow Before Maximum" };
} // namespace

SyncModes* SyncModes::getInstance()
{
    return syncModesHolder().get ([] {
        auto* registry = new SyncModes();
        core::callAtShutdown (&SyncModes::deleteInstance);
        return registry;
    });
}

void SyncModes::deleteInstance()
{
    delete syncModesHolder().release();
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
