#include <druvo/deck_panel/druvo_DeckSliders.h>

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <skarn/skarn_GraphicsHelpers.h>

#include <cmath>

namespace druvo
{
AutoLoopDisplay::AutoLoopDisplay() : DruvoButton ("AutoLoopDisplay", 2)
{
    setName ("AutoLoopDisplay");
    setLabelDrawn (false); // the size text is drawn over the face instead
    // The label picture's letters sit in the middle of the face: they move to
    // its lower edge, and the size is written above them.
    setOverlayOffset ({ 0, valueLabelDrop });
}
AutoLoopDisplay::~AutoLoopDisplay() = default;

void AutoLoopDisplay::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

juce::Colour AutoLoopDisplay::getTextColour() const
{
    return getToggleState() ? findColour (DruvoLookAndFeel::buttonTextColourId, true) : juce::Colour (204, 204, 204);
}

void AutoLoopDisplay::paintButton (juce::Graphics& g, bool over, bool down)
{
    DruvoButton::paintButton (g, over, down);
    g.setColour (getTextColour());
    g.setFont (skarn::getArialFont (valueFontHeight));
    g.drawFittedText (text, 0, 0, getWidth(), valueAreaHeight (getHeight()), juce::Justification::centred, 1, 0.7f);
}

//==============================================================================
namespace
{
int startupDoubleClickTimeout()
{
    static const int timeout = juce::MouseEvent::getDoubleClickTimeout();
    return timeout;
}
}

PitchSlider::PitchSlider() : DruvoSlider ("PitchSlider", 0, 0, 0, 0), repeatDelay (startupDoubleClickTimeout())
{
    setDoubleClickReturnValue (true, 0.5);
}

PitchSlider::~PitchSlider()
{
    stopTimer (repeatDelayTimer);
    stopTimer (repeatTimer);
}

juce::Rectangle<int> PitchSlider::getThumbArea()
{
    const int r = getLookAndFeel().getSliderThumbRadius (*this);
    const double proportion = valueToProportionOfLength (getValue());
    const int y = (int) std::lround ((getHeight() - 2 * r - 2) * (1.0 - proportion));
    return { 0, y, getWidth(), 2 * r };
}

void PitchSlider::mouseDown (const juce::MouseEvent& e)
{
    step = initialStep;
    const int r = getLookAndFeel().getSliderThumbRadius (*this);
    const int t = getThumbArea().getY();
    const int y = e.getPosition().y;
    if (y < t || y > t + 2 * r + 2)
    {
        raising = y < t;
        held = true;
        setValue (getValue() + (raising ? step : -step), juce::sendNotificationAsync);
        startTimer (repeatDelayTimer, juce::jmax (1, repeatDelay));
        return;
    }
    stopTimer (repeatDelayTimer);
    stopTimer (repeatTimer);
    DruvoSlider::mouseDown (e);
}

void PitchSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (held || isTimerRunning (repeatDelayTimer) || isTimerRunning (repeatTimer))
        return;
    DruvoSlider::mouseDrag (e);
}

void PitchSlider::mouseUp (const juce::MouseEvent& e)
{
    step = initialStep;
    stopTimer (repeatTimer);
    const bool wasStepping = held;
    held = false;
    if (! wasStepping)
        DruvoSlider::mouseUp (e);
}

void PitchSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! getThumbArea().contains (e.getPosition()))
        return;
    stopTimer (repeatDelayTimer);
    stopTimer (repeatTimer);
    DruvoSlider::mouseDoubleClick (e);
}

void PitchSlider::timerCallback (int timerId)
{
    if (timerId == repeatDelayTimer)
    {
        stopTimer (repeatDelayTimer);
        if (held)
            startTimer (repeatTimer, 50);
        return;
    }
    if (timerId == repeatTimer)
    {
        setValue (getValue() + (raising ? step : -step), juce::sendNotificationAsync);
        step *= 1.1f;
    }
}

//==============================================================================
juce::String getSeekLengthLabel (int index)
{
    static const char* const labels[] = { "CD", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32" };
    return index >= 0 && index < 10 ? juce::String (labels[index]) : juce::String();
}

SeekLengthSlider::SeekLengthSlider (const juce::String& sliderName) : juce::Slider (sliderName)
{
    setRange (0.0, 9.0, 1.0);
    setSliderStyle (juce::Slider::LinearBar);
    setTextBoxStyle (juce::Slider::TextBoxBelow, true, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()));
    setTooltip ("Smart Seek Length");
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
}

SeekLengthSlider::~SeekLengthSlider() = default;

void SeekLengthSlider::setImage (int which, const juce::Image& image)
{
    if (which >= 0 && which < 3)
        pictures[which] = image;
}

juce::Image SeekLengthSlider::getImage (int which) const { return which >= 0 && which < 3 ? pictures[which] : juce::Image(); }

void SeekLengthSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        setValue (snapValue (getValue() - 1.0, notDragging), juce::sendNotificationAsync);
    else if (e.mods.isLeftButtonDown())
        setValue (snapValue (getValue() + 1.0, notDragging), juce::sendNotificationAsync);
}

void SeekLengthSlider::resized()
{
    setTextBoxStyle (juce::Slider::TextBoxBelow, true, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()));
    juce::Slider::resized();
    for (auto* child : getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setBorderSize (juce::BorderSize<int> (0));
            label->setBounds (0, 0, getWidth(), valueAreaHeight (getHeight()));
            label->setFont (skarn::getArialFont (valueFontHeight));
            label->setJustificationType (juce::Justification::centred);
            label->setInterceptsMouseClicks (false, false);
        }
}

juce::String SeekLengthSlider::getTextFromValue (double value) { return getSeekLengthLabel ((int) value); }

double SeekLengthSlider::snapValue (double attemptedValue, DragMode)
{
    if (attemptedValue > getMaximum())
        return getMinimum();
    if (attemptedValue < getMinimum())
        return getMaximum();
    return attemptedValue;
}
}
