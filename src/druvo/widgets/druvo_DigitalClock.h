#pragma once

// Two text widgets: a clock label showing the time of day in the user's 12-
// or 24-hour habit, and a multi-line text, a centred row per line, whose
// height follows its number of lines.

#include <druvo/widgets/druvo_ExtendedComponent.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <skarn_text/skarn_Strings.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace druvo
{
class DigitalClock : public juce::Label, public Refreshable
{
public:
    /** Empty until the first refresh. The display refresh of the running
        engine marks the clock due every 500 ms, so that one display clock
        drives it with the program's other displays. */
    DigitalClock();
    ~DigitalClock() override;

    /** Sets the text to the time of day (the label tells its listeners). */
    void refresh (double elapsedMilliseconds) override;

    /** The time without date and seconds: "13:05" in 24-hour form, "1:05pm" in 12-hour form. */
    static juce::String formatTimeOfDay (juce::Time time, bool twentyFourHour);

    /** Where the clock reads the time and the user's locale time format
        (the wall clock and the locale by default; tests give fixed ones). */
    void setTimeSource (std::function<juce::Time()> source);
    void setTimeFormatSource (std::function<juce::String()> source);

    static constexpr int refreshIntervalMs = 500;

private:
    std::function<juce::Time()> timeSource;
    std::function<juce::String()> timeFormatSource;
};

class RenderedText : public ExtendedComponent<juce::Component>
{
public:
    RenderedText();

    /** Nothing when the text is the current one; else splits it, fits the
        height (with auto-height) and repaints. */
    void setText (const juce::String& text);
    const juce::String& getText() const noexcept { return lines.getText(); }
    int getNumLines() const noexcept { return lines.getNumLines(); }

    /** Black unless told. */
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept { return textColour; }

    void setAutoHeight (bool on) noexcept { autoHeight = on; }
    bool isAutoHeight() const noexcept { return autoHeight; }

    /** Font 0's height rounded up. */
    int getLineHeight() const;
    /** Sets the height to line height x number of lines, keeping the width. */
    void fitHeight();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void fontChanged (int index, const juce::Font& font) override;

private:
    bool autoHeight = true;
    bool fitting = false;
    juce::Colour textColour { juce::Colours::black };
    skarn::TextLines lines;
};
}
