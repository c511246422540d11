#pragma once

// The start-up splash: the edition's picture with the version in the top
// right corner, the build-channel banner of test builds, and, when the build
// offers the video plug-in, the installed plug-in's version at the bottom.

#include "quorvel_BuildFlags.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace quorvel
{
class FramedSplashScreen : public juce::SplashScreen
{
public:
    /** Shows the picture at once as the window "SplashScreen", with a drop
        shadow; the framework's splash screen deletes itself (at shut-down at
        the latest). */
    FramedSplashScreen (const juce::String& makerName, const juce::String& programName, const juce::String& versionText,
                        const juce::String& channelText, const juce::Image& picture, const BuildFlags& flags = buildFlags);

    const juce::String& getVersionText() const noexcept { return versionText; }
    const juce::String& getChannelText() const noexcept { return channelText; }

    /** Draws the texts over a splash of the given size (the window's own
        painting calls it with its size). */
    static void paintTexts (juce::Graphics& g, int width, int height, const juce::String& versionAndChannel,
                            const BuildFlags& flags, const juce::String& pluginText);

    /** The banner's font for a splash of that height. */
    static juce::Font bannerFont (int height) { return juce::Font ((float) height / 15.0f, juce::Font::plain); }

    /** The box the banner is drawn in, for a splash of that size. */
    static juce::Rectangle<int> bannerBox (int width) { return { width - 145, 41, 123, 23 }; }

    /** The registry file the plug-in text is looked up in (tests). */
    void setPluginRegistryFile (const juce::File& file) { registryFile = file; }

    void paintOverChildren (juce::Graphics& g) override;

    /** Paints the window now: the message loop does not run while the
        program starts, and the picture must show meanwhile. False when the
        window went meanwhile (its time to go came during the loop's turns,
        on a slow start): it is deleted then. */
    bool paintNow();
    bool hasBeenPainted() const noexcept { return painted; }

private:
    juce::String makerName, programName, versionText, channelText;
    BuildFlags flags;
    juce::File registryFile;
    bool painted = false;
};
}
