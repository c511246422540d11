#include <druvo/druvo_SyncModes.h>

#include <core/core_Singleton.h>

#include <juce_events/juce_events.h>

namespace druvo
{
namespace
{
core::Singleton<SyncModes>& holder()
{
    static core::Singleton<SyncModes> h (core::Singleton<SyncModes>::AfterDeletion::refuse);
    return h;
}

const char* const names[SyncModes::numModes] = { "Beat", "Bar", "Cycle", "Cross Correlation", "Correlation With Comb",
                                                 "Maximum", "Hollow Before Maximum" };
/** Deletes the registry with the framework's other shut-down objects, for a
    process that never deletes it itself (the program does, at its shut-down). */
struct RegistryShutdown final : private juce::DeletedAtShutdown
{
    ~RegistryShutdown() override { SyncModes::deleteInstance(); }
};
} // namespace

SyncModes* SyncModes::getInstance()
{
    return holder().get ([] {
        auto* registry = new SyncModes();
        new RegistryShutdown();
        return registry;
    });
}

void SyncModes::deleteInstance()
{
    delete holder().release();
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
