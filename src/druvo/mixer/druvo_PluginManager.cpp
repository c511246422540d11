#include <druvo/mixer/druvo_PluginManager.h>

#include <core/core_MessageThread.h>

#include <juce_core/juce_core.h>

namespace druvo
{
std::atomic<PluginManager*> PluginManager::instance { nullptr };

PluginManager* PluginManager::getInstance()
{
    CORE_ASSERT_MESSAGE_THREAD;
    if (auto* existing = instance.load (std::memory_order_acquire))
        return existing;
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (instance.load (std::memory_order_acquire) == nullptr)
    {
        // Lives until the process ends; it holds no resources of its own.
        static PluginManager manager;
        instance.store (&manager, std::memory_order_release);
    }
    return instance.load (std::memory_order_acquire);
}

PluginManager* PluginManager::getInstanceIfExists() noexcept
{
    return instance.load (std::memory_order_acquire);
}

bool PluginManager::queryCrossfaderGains (float*, float*) noexcept { return false; }
bool PluginManager::interceptCrossfader (float, float, float, int) noexcept { return false; }
void PluginManager::notifyCrossfaderAssignment (int, int) noexcept {}
bool PluginManager::forwardChannelData (ChannelFaderWithVuMeterAudioProcessor*, float*) noexcept { return false; }
bool PluginManager::forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor*, float) noexcept { return false; }
} // namespace druvo
