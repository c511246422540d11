#pragma once

// One deck's play position as elapsed or remaining time (" 01:23:4",
// "-02:20:0"). A click flips the mode; each deck keeps its mode in a setting.

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class TimeDisplay : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** The image is the skin's and is not used. */
    TimeDisplay (const juce::Image& image, bool isDeckA);
    ~TimeDisplay() override;

    void setLength (double milliseconds) noexcept { length = milliseconds; }
    double getLength() const noexcept { return length; }
    void setPosition (double milliseconds);

    /** Converts the shown time, stores the mode in the deck's setting,
        repaints and sends a change message; nothing when unchanged. */
    void setRemaining (bool shouldShowRemaining);
    bool isRemaining() const noexcept { return remaining; }

    /** The shown time in seconds (negative while showing the remaining time). */
    double getShownSeconds() const noexcept { return shownTime.inSeconds(); }
    juce::String getText() const { return label.getText(); }
    juce::Label& getLabel() noexcept { return label; }

    /** Sign, minutes (at least two digits), seconds and tenths, all truncated. */
    static juce::String formatTime (double seconds);

    /** "Player A Time Display" or "Player B Time Display". */
    static int32_t getSettingId (bool isDeckA) noexcept;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

private:
    void updateText();

    bool remaining = false;
    double length = 0.0;
    juce::RelativeTime shownTime;
    bool deckA;
    juce::Label label { "timeDisplay" };
    juce::Image unusedImages[4];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeDisplay)
};
}
