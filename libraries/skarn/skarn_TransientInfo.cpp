#include <skarn/skarn_TransientInfo.h>

namespace skarn
{
TransientInfo::TransientInfo (const juce::String& t, int durationMs, bool hide)
    : text (t), duration (durationMs), hideOnClick (hide)
{
    setName (t);
    setVisible (false);
}

TransientInfo::~TransientInfo()
{
    stopTimer();
}

void TransientInfo::show (const juce::String& newText, int durationMs)
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    setAlpha (1.0f);
    text = newText;
    setName (newText);
    repaint();
    setVisible (true);
    if (durationMs > 0)
        duration = durationMs;
    startTimer (juce::jmax (1, duration / 3));
}

void TransientInfo::startFading()
{
    stopTimer();
    juce::Desktop::getInstance().getAnimator().fadeOut (this, (2 * duration) / 3);
}

void TransientInfo::mouseDown (const juce::MouseEvent&)
{
    if (! hideOnClick)
        return;
    stopTimer();
    setVisible (false);
}

void TransientInfo::setOutlineColour (juce::Colour c)
{
    outlineColour = c;
    repaint();
}

void TransientInfo::setBackgroundColour (juce::Colour c)
{
    backgroundColour = c;
    repaint();
}

void TransientInfo::setTextColour (juce::Colour c)
{
    textColour = c;
    repaint();
}

void TransientInfo::paint (juce::Graphics& g)
{
    const auto r = juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 8.0f, 2.0f);
    g.setColour (textColour);
    g.drawFittedText (text, r.toNearestInt(), juce::Justification::centred, 1, 0.7f);
}
}
