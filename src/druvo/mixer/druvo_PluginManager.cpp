#include <druvo/mixer/druvo_PluginManager.h>

#include <druvo/base/druvo_EngineSlot.h>

#include <juce_core/juce_core.h>

namespace druvo
{
PluginManager* PluginManager::getInstance() noexcept
{
    return EngineSlot<PluginManager>::get();
}

bool PluginManager::queryCrossfaderGains (float*, float*) noexcept { return false; }
bool PluginManager::interceptCrossfader (float, float, float, int) noexcept { return false; }
void PluginManager::notifyCrossfaderAssignment (int, int) noexcept {}
bool PluginManager::forwardChannelData (ChannelFaderWithVuMeterAudioProcessor*, float*) noexcept { return false; }
bool PluginManager::forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor*, float) noexcept { return false; }
} // namespace druvo
