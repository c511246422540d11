#pragma once

// A one-channel level meter cut from two pre-rendered pictures (unlit and
// lit, rendered by the program's look-and-feel at every non-empty resize)
// with an optional peak line; and the mix-in that gives a control deck's
// widgets the colour of the player that control deck drives.

#include <skarn/skarn_VuMeterDisplayBase.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class ContinuousVuMeter : public skarn::VuMeterDisplayBase
{
public:
    ContinuousVuMeter (double fullScaleDb, bool peakHold, bool inverted, bool vertical);
    ~ContinuousVuMeter() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    /** Renders the two pictures for the current size through the program's
        look-and-feel (nothing while the size is empty). Message thread. */
    virtual void updateMeterImages();

    /** Pixels lit along a meter of that length: level / full scale x length,
        rounded to the nearest (halves to even), at most the length. */
    static int litLength (float level, double fullScale, int length) noexcept;

    bool holdsPeak() const noexcept { return peakHold; }
    bool isInverted() const noexcept { return inverted; }
    bool isVertical() const noexcept { return vertical; }

private:
    juce::Image unlitImage, litImage;
    juce::CriticalSection imageLock;
    bool peakHold, inverted, vertical;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContinuousVuMeter)
};

/** Which player a control deck's widget shows, in colour: the mix-in hears
    the side's three external-control settings and calls setDeckColour. */
class DeckColoured : public settings::SettingsListener
{
public:
    static juce::Colour playerAColour() noexcept { return juce::Colour ((juce::uint8) 240, (juce::uint8) 200, (juce::uint8) 48); }
    static juce::Colour playerBColour() noexcept { return juce::Colour ((juce::uint8) 240, (juce::uint8) 70, (juce::uint8) 48); }
    static juce::Colour neutralColour() noexcept { return juce::Colour ((juce::uint8) 240, (juce::uint8) 135, (juce::uint8) 48); }

    /** Registers with the settings manager (none in tests without settings). */
    explicit DeckColoured (settings::SettingsManager* settings);
    ~DeckColoured() override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
    virtual void setDeckColour (juce::Colour colour) = 0;
    virtual juce::uint8 getDeckIndex() const = 0;

    /** The colour for the side from the settings: off, its own player; on,
        the player its "controls A" or else "controls B" setting names, or
        the neutral colour for neither. */
    static juce::Colour colourFor (const settings::SettingsManager& manager, int side);
    /** The side of an external-control setting, or -1 for any other. */
    static int sideOfSetting (int32_t id) noexcept;

protected:
    /** Gives the widget its colour from the current settings: the owner calls
        it once made, so that a start shows the right colour. */
    void applyDeckColour();

    settings::SettingsManager* settingsManager;
};
} // namespace druvo
