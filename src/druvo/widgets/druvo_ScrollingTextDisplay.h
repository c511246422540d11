#pragma once

// A one-line text strip that scrolls a text too wide for it: as a ticker
// (wrap) or back and forth with a smooth turn (bounce). A click pauses, a drag
// moves the text by hand, the wheel changes the speed and a double-click
// switches the mode.

#include <druvo/widgets/druvo_ExtendedComponent.h>

#include <maquillage/maquillage_ScrollingText.h>

#include <functional>

namespace druvo
{
class ScrollingTextDisplay : public ExtendedComponent<>
{
public:
    enum Mode { wrap = 0, bounce = 1 };
    /** The clock the scrolling follows, in milliseconds. */
    using Clock = std::function<double()>;

    ScrollingTextDisplay (int mode, juce::Justification justification);
    ~ScrollingTextDisplay() override;

    /** The refresh manager's clock unless set (tests drive their own). */
    void setClock (Clock newClock) { clock = std::move (newClock); }

    void setText (const juce::String& text);
    juce::String getText() const { return lines[0]; }
    /** Where a text that fits sits in the strip; the text is drawn again. */
    void setJustification (juce::Justification newJustification);
    juce::Justification getJustification() const noexcept { return justification; }
    void setSpeed (double pixelsPerSecond);
    double getSpeed() const noexcept { return speed; }
    int getMode() const noexcept { return mode; }
    bool isPaused() const noexcept { return paused; }
    int getOffset() const noexcept { return offset; }
    const juce::Image& getImage() const noexcept { return image; }
    /** Whether the text is wider than the strip. */
    bool isScrollable() const noexcept { return image.isValid() && image.getWidth() > getWidth(); }

    void togglePause();

    void refresh (double elapsedMilliseconds) override;
    /** A new text font (index 0) or colour draws the text again. */
    void fontChanged (int index, const juce::Font& font) override;
    void colourChanged (int index, juce::Colour colour) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    static constexpr double startDelayMs = 1500.0;

private:
    double now() const { return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes(); }
    void renderText();
    /** Draws the text again and starts its scrolling from the start. */
    void restartFromTheStart();
    void scheduleScrolling (bool delay);
    void updateOffset();

    int mode;
    juce::Justification justification;
    juce::StringArray lines { juce::String() };
    juce::Image image;
    int offset = 0;
    int margin = 10;
    double speed = 40.0;
    bool paused = false;
    double pausedAt = 0.0;
    ScrollingText wrapClock, bounceClock;
    double dragStartOffset = 0.0;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollingTextDisplay)
};
}
