#pragma once

// The video plug-in manager as the engine sees it: the hooks through which a
// loaded plug-in may observe or take over crossfader, channel-fader, effect
// and deck changes. This base loads nothing: every hook answers false and
// changes nothing. The video host's manager (video/druvo_VideoPluginManager.h)
// loads plug-ins and answers for them; the druvo::Engine owns the process's
// manager.

#include <druvo/base/druvo_PluginLoading.h>

#include <juce_core/juce_core.h>

namespace druvo
{
class ChannelFaderWithVuMeterAudioProcessor;
class Engine;

class PluginManager : public PluginLoading
{
public:
    /** The running druvo::Engine's manager; null while no engine runs. Any
        thread (an atomic load: the audio thread asks it). */
    static PluginManager* getInstance() noexcept;
    /** The same as getInstance(), for the callers that asked without creating. */
    static PluginManager* getInstanceIfExists() noexcept { return getInstance(); }

    /** Asks each loaded plug-in for the crossfader gains; true at the first that supplies them. */
    virtual bool queryCrossfaderGains (float* left, float* right) noexcept;
    /** Offers a crossfader setting; true when a plug-in took it over. */
    virtual bool interceptCrossfader (float left, float right, float position, int extra) noexcept;
    /** Tells every plug-in a channel's crossfader side (-1, 0, +1). */
    virtual void notifyCrossfaderAssignment (int assignment, int channel) noexcept;
    /** Lets the plug-in owning the fader adjust its level in place; true when one did. */
    virtual bool forwardChannelData (ChannelFaderWithVuMeterAudioProcessor* fader, float* level) noexcept;
    /** Offers a new fader level; true when a plug-in took it over. */
    virtual bool forwardChannelLevel (ChannelFaderWithVuMeterAudioProcessor* fader, float level) noexcept;

    /** Tells every plug-in which file a deck loaded (an empty path: none). */
    virtual void forwardTrackLoaded (int /*deckNumber*/, const juce::String& /*path*/) {}

    // Effect sections (section 0 or 1): a plug-in may take a section over.
    // True when a plug-in handled the call; without plug-ins, false.
    virtual bool switchFx (int /*section*/, bool /*on*/) { return false; }
    virtual bool forwardFxParameterA (int /*section*/, double /*value*/) { return false; }
    virtual bool forwardFxParameterB (int /*section*/, double /*value*/) { return false; }
    /** The section's selected effect (1-based), wrapped into the section's
        effectCount effects when that is known (above 0). */
    virtual bool forwardFxOption (int /*section*/, int /*selection*/, int /*effectCount*/ = 0) { return false; }
    virtual bool chooseFx (int /*section*/, int /*selection*/) { return false; }
    virtual bool performFxControl (int /*section*/, const void* /*command*/) { return false; }
    virtual bool queryFxControlState (int /*section*/, int /*controlId*/, void* /*value*/) { return false; }
    virtual bool queryFxDisplayState (int /*section*/, bool* /*on*/, int* /*selectionId*/, double* /*depth*/, double* /*amount*/) { return false; }
    virtual bool controlsFxSection (int /*section*/) { return false; }
    /** Every plug-in hears the value of "fx tweak depth". */
    virtual void forwardFxTweakDepth (bool /*on*/) {}

    /** The deck panel's covers control set to 0 or 1: true when a plug-in
        took the change over (else the panel toggles the covers itself). */
    virtual bool forwardDeckEvent (int /*coversState*/) { return false; }
    /** The covers state (0 or 1) from a plug-in; false when none supplies it. */
    virtual bool queryCoversState (int& /*state*/) { return false; }
    /** The mixer panel laid itself out again. */
    virtual void refreshPlugins() {}

    virtual int getNumLoadedPlugins() const noexcept { return 0; }
    /** After each layout load: the session is built, so plug-ins loaded so
        far are attached now and later ones at once. */
    virtual void setAllPluginsActive() {}

    // Loading (PluginLoading): this base loads nothing.
    void loadPlugin (const juce::String&, const juce::String&, bool) override {}
    bool isLoaded (const juce::String&) const override { return false; }
    void unloadPluginNamed (const juce::String&, bool) override {}
    settings::SettingsManager* getPluginSettingsManager (const juce::String&) const override { return nullptr; }
    juce::String getFpsText (const juce::String&) const override { return {}; }

    ~PluginManager() override = default;

protected:
    friend class Engine;
    PluginManager() = default;
};
} // namespace druvo
