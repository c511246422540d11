#pragma once

// A small rounded message box that shows a text (or a mere highlight) for a
// while: opaque for a third of its duration, then fading out over the rest.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class TransientInfo : public juce::Component, private juce::Timer
{
public:
    TransientInfo (const juce::String& text, int durationMs, bool hideOnClick);
    ~TransientInfo() override;

    /** Opaque and visible at once; a duration above 0 replaces the stored one. */
    void show (const juce::String& text, int durationMs = 0);

    void setOutlineColour (juce::Colour c);
    void setBackgroundColour (juce::Colour c);
    void setTextColour (juce::Colour c);

    const juce::String& getText() const noexcept { return text; }
    int getDuration() const noexcept { return duration; }
    bool isWaiting() const noexcept { return isTimerRunning(); }

    /** The end of the opaque third: the fade starts (the timer calls it). */
    void startFading();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override { startFading(); }

    juce::String text;
    int duration;
    bool hideOnClick;
    juce::Colour outlineColour { juce::Colours::white };
    juce::Colour backgroundColour { juce::Colours::white.withAlpha (0.2f) };
    juce::Colour textColour { juce::Colours::white };
};
}
