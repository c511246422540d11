#pragma once

// The video plug-in manager as the mixer sees it: the hooks through which a
// loaded plug-in may observe or take over crossfader and channel-fader
// changes. This edition loads no plug-in, so every hook answers false and
// changes nothing. The druvo::Engine owns the process's manager.

#include <juce_core/juce_core.h>

namespace druvo
{
class ChannelFaderWithVuMeterAudioProcessor;
class Engine;

class PluginManager
{
public:
    /** The running druvo::Engine's manager; null while no engine runs. Any
        thread (an atomic load: the audio thread asks it). */
    static PluginManager* getInstance() noexcept;
    /** The same as getInstance(), for the callers that asked without creating. */
    static PluginManager* getInstanceIfExists() noexcept { return getInstance(); }

    /** Asks each loaded plug-in for the crossfader gains; true at the first that supplies them. */
    bool queryCrossfaderGains (float* left, float* right) noexcept;
    /** Offers a crossfader setting; true when a plug-in took it over. */
    bool interceptCrossfader (float left, float right, float position, int extra) noexcept;
    /** Tells every plug-in a channel's crossfader side (-1, 0, +1). */
    void notifyCrossfaderAssignment (int assignment, int channel) noexcept;
    /** Lets the plug-in owning the fader adjust its level in place; true when one did. */
    bool forwardChannelData (ChannelFaderWithVuMeterAudioProcessor* fader, float* level) noexcept;
    /** Offers a new fader level; true when a plug-in took it over. */
    bool forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor* fader, float level) noexcept;

    /** Tells every plug-in which file a deck loaded (an empty path: none). */
    void forwardTrackLoaded (int /*deckNumber*/, const juce::String& /*path*/) noexcept {}

    // Effect sections (section 0 or 1): a plug-in may take a section over.
    // True when a plug-in handled the call; without plug-ins, false.
    bool forwardFxChoice (int /*section*/, bool /*on*/) noexcept { return false; }
    bool forwardFxParameterA (int /*section*/, double /*value*/) noexcept { return false; }
    bool forwardFxParameterB (int /*section*/, double /*value*/) noexcept { return false; }
    bool forwardFxOption (int /*section*/, int /*comboId*/) noexcept { return false; }
    bool forwardFxToggle (int /*section*/, int /*comboId*/) noexcept { return false; }
    bool forwardFxState (int /*section*/, const void* /*command*/) noexcept { return false; }
    bool forwardFxData (int /*section*/, int /*controlId*/, void* /*value*/) noexcept { return false; }
    bool forwardFxParameters (int /*section*/, bool* /*on*/, int* /*selectionId*/, double* /*tweak1*/, double* /*tweak2*/) noexcept { return false; }
    bool forwardFxSelection (int /*section*/) noexcept { return false; }
    void forwardFxReset (bool /*dualMode*/) noexcept {}

    int getNumLoadedPlugins() const noexcept { return 0; }
    /** Switches every loaded plug-in on (after each layout load). */
    void activateAll() noexcept {}

private:
    friend class Engine;
    PluginManager() = default;
};
} // namespace druvo
