#include <druvo/deck_panel/druvo_TimeDisplay.h>

#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_GraphicsHelpers.h>

#include <cmath>

namespace druvo
{
namespace
{
constexpr int32_t playerATimeDisplay = (int32_t) 0xff020044; // bool, true: remaining
constexpr int32_t playerBTimeDisplay = (int32_t) 0xff020045;
}

int32_t TimeDisplay::getSettingId (bool isDeckA) noexcept { return isDeckA ? playerATimeDisplay : playerBTimeDisplay; }

TimeDisplay::TimeDisplay (const juce::Image& image, bool isDeckA) : deckA (isDeckA)
{
    unusedImages[0] = image;
    if (auto* settings = program::getSettings(); settings != nullptr && settings->hasSetting (getSettingId (deckA)))
        remaining = settings->getValue (getSettingId (deckA)).getBool();

    label.setColour (juce::Label::textColourId, juce::Colour (204, 204, 204));
    label.setJustificationType (deckA ? juce::Justification::centredLeft : juce::Justification::centredRight);
    addAndMakeVisible (label);
    label.addMouseListener (this, false);
    updateText();
}

TimeDisplay::~TimeDisplay() { label.removeMouseListener (this); }

juce::String TimeDisplay::formatTime (double seconds)
{
    const auto wholeMs = (juce::int64) std::floor (std::abs (seconds) * 1000.0 + 1.0e-6);
    const auto minutes = wholeMs / 60000;
    const auto secs = (wholeMs / 1000) % 60;
    const auto tenths = (wholeMs % 1000) / 100;
    return juce::String (seconds < 0.0 ? "-" : " ")
           + juce::String (minutes).paddedLeft ('0', 2) + ":" + juce::String (secs).paddedLeft ('0', 2) + ":"
           + juce::String (tenths);
}

void TimeDisplay::setPosition (double milliseconds)
{
    const double seconds = remaining ? -(length - milliseconds) / 1000.0 : milliseconds / 1000.0;
    if (seconds == shownTime.inSeconds())
        return;
    shownTime = juce::RelativeTime (seconds);
    updateText();
}

void TimeDisplay::setRemaining (bool shouldShowRemaining)
{
    if (shouldShowRemaining == remaining)
        return;
    remaining = shouldShowRemaining;
    const double before = shownTime.inSeconds();
    const double after = remaining ? before - length / 1000.0 : before + length / 1000.0;
    if (after != before)
    {
        shownTime = juce::RelativeTime (after);
        updateText();
    }
    if (auto* settings = program::getSettings())
        settings->setValue (getSettingId (deckA), settings::PropertyValue (remaining));
    repaint();
    sendChangeMessage();
}

void TimeDisplay::mouseDown (const juce::MouseEvent&) { setRemaining (! remaining); }

void TimeDisplay::resized()
{
    label.setFont (skarn::getArialFont ((float) (getHeight() - 1)));
    label.setBounds (getLocalBounds());
}

void TimeDisplay::updateText() { label.setText (formatTime (shownTime.inSeconds()), juce::sendNotification); }
}
