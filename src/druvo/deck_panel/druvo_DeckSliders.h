#pragma once

// Small deck widgets of the player skin: the auto-loop size display, the
// pitch slider that steps on clicks beside its thumb (repeating with a
// growing step while held), and the smart-seek length selector that wraps
// from "32" to "CD".

#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoSlider.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
/** The deck's value displays (auto-loop size, seek length) write their value
    over a face that carries a label picture: the label is moved to the lower
    edge and the value drawn in the space above it, so neither covers the
    other. */
inline constexpr int valueLabelDrop = 5;
inline constexpr float valueFontHeight = 14.0f;
/** The height, from the top of a face of that height, that the value takes. */
constexpr int valueAreaHeight (int faceHeight) noexcept { return faceHeight - 10; }

class AutoLoopDisplay : public DruvoButton
{
public:
    AutoLoopDisplay();
    ~AutoLoopDisplay() override;

    void setText (const juce::String& newText);
    juce::String getText() const { return text; }

    /** The colour the text is drawn in now. */
    juce::Colour getTextColour() const;

protected:
    void paintButton (juce::Graphics&, bool over, bool down) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoLoopDisplay)
};

class PitchSlider : public DruvoSlider, public juce::MultiTimer
{
public:
    static constexpr float initialStep = 0.00125f;
    enum TimerIds { repeatDelayTimer = 0, repeatTimer = 1 };

    PitchSlider();
    ~PitchSlider() override;

    float getStep() const noexcept { return step; }
    /** The wait before a held press repeats: the double-click time-out read
        at start-up unless set. */
    void setRepeatDelay (int milliseconds) noexcept { repeatDelay = milliseconds; }
    int getRepeatDelay() const noexcept { return repeatDelay; }

    /** The thumb's rectangle in the slider's coordinates. */
    juce::Rectangle<int> getThumbArea();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void timerCallback (int timerId) override;

private:
    float step = initialStep;
    bool raising = false;
    bool held = false;
    int repeatDelay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchSlider)
};

/** "CD", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32" for 0 to 9. */
juce::String getSeekLengthLabel (int index);

class SeekLengthSlider : public juce::Slider
{
public:
    enum Picture { normalPicture = 0, overPicture = 1, overlayPicture = 2 };

    explicit SeekLengthSlider (const juce::String& componentName = "seekLengthSlider");
    ~SeekLengthSlider() override;

    void setImage (int which, const juce::Image& image);
    juce::Image getImage (int which) const;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, DragMode) override;

private:
    juce::Image pictures[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeekLengthSlider)
};
}
