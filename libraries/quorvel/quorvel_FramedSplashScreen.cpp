#include "quorvel_FramedSplashScreen.h"

#include "quorvel_AboutWindow.h"

#include <plugin_registrator/plugin_registrator_XmlRegistry.h>
#include <skarn/skarn_GraphicsHelpers.h>

namespace quorvel
{
FramedSplashScreen::FramedSplashScreen (const juce::String& maker, const juce::String& program, const juce::String& version,
                                        const juce::String& channel, const juce::Image& picture, const BuildFlags& f)
    : juce::SplashScreen ("SplashScreen", picture, true),
      makerName (maker), programName (program), versionText (version), channelText (channel), flags (f),
      registryFile (plugin_registrator::XmlRegistry::getDefaultFile())
{
}

void FramedSplashScreen::paintTexts (juce::Graphics& g, int w, int h, const juce::String& versionAndChannel,
                                     const BuildFlags& f, const juce::String& pluginText)
{
    if (const auto banner = splashBannerText (f); banner.isNotEmpty())
    {
        const auto box = bannerBox (w);
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.fillRect (box);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawRect (box, 1);
        g.setColour (skarn::getStandardColour3());
        g.setFont (bannerFont (h));
        g.drawText (banner, box, juce::Justification::centred, false);
    }

    // The version goes in the context's font: the banner's, when one was drawn.
    g.setColour (juce::Colour (204, 204, 204));
    const auto font = g.getCurrentFont();
    const int fh = (int) std::floor (font.getHeight());
    const int tw = font.getStringWidth (versionAndChannel);
    g.drawText (versionAndChannel, w - (tw + 44), 15, tw + 44, fh + 16, juce::Justification::centred, false);

    if (pluginText.isNotEmpty())
    {
        const int pw = font.getStringWidth (pluginText);
        g.drawText (pluginText, w - (pw + 44), h - (fh + 14), pw + 44, fh + 14, juce::Justification::centred, false);
    }
}

void FramedSplashScreen::paintOverChildren (juce::Graphics& g)
{
    painted = true;
    juce::String pluginText;
    if (flags.videoPlugin)
    {
        const plugin_registrator::XmlRegistry registry (registryFile);
        const auto path = registry.getPluginFile (9);
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            pluginText = pluginVersionText (juce::File (path), registryFile);
    }
    paintTexts (g, getWidth(), getHeight(), versionText + channelText, flags, pluginText);
}

bool FramedSplashScreen::paintNow()
{
    // The window is painted from the message loop (a paint asked for before
    // the window has been mapped is lost): the loop runs in short slices
    // until the first paint is done, a moment at most. One of those turns
    // may run the timer that deletes the window.
    juce::Component::SafePointer<FramedSplashScreen> self (this);
    painted = false;
    repaint();
    for (int slice = 0; slice < 50 && self != nullptr && ! painted; ++slice)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return self != nullptr;
}
}
