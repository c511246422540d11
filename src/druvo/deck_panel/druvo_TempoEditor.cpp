#include <druvo/deck_panel/druvo_TempoEditor.h>

#include <druvo/waveform/druvo_TimeLineLayers.h>

#include <skarn/skarn_GraphicsHelpers.h>

#include <cmath>

namespace druvo
{
juce::String formatDeckNumber (double number, int integerDigits, int decimals)
{
    const double scale = decimals < 1 ? 1.0 : std::pow (10.0, decimals);
    // The default rounding mode rounds halves to even.
    const double v = std::abs (std::nearbyint (number * scale) / scale);

    juce::String text;
    if (integerDigits > 0)
        text << juce::String ((juce::int64) std::floor (std::fmod (v, std::pow (10.0, integerDigits))));
    if (decimals >= 1)
    {
        const auto fraction = (juce::int64) std::llround ((v - std::floor (v)) * scale);
        text << "." << juce::String (fraction).paddedLeft ('0', decimals);
    }
    return text;
}

//==============================================================================
TempoEditor::TempoEditor (bool isLeftAligned) : leftAligned (isLeftAligned)
{
    setTooltip ("BPM - Tap to set");
    label.setInterceptsMouseClicks (false, false);
    progressBar = std::make_unique<LoadingBar> (getColour (restColour), false);

    validateButton.setTooltip ("Validate Tapped Tempo");
    validateButton.setButtonText (juce::translate ("OK"));
    validateButton.addListener (this);
    validateLook.setColour (DruvoLookAndFeel::buttonFaceColourId, getColour (restColour));
    validateLook.setColour (DruvoLookAndFeel::buttonTextColourId, getColour (restColour));
    validateLook.setColour (DruvoLookAndFeel::buttonOnColourId, juce::Colours::transparentBlack);
    validateButton.setLookAndFeel (&validateLook);

    addAndMakeVisible (label);
    addAndMakeVisible (*progressBar);
    addChildComponent (validateButton);

    label.setColour (juce::Label::textColourId, getColour (restColour));
    label.setFont (skarn::getArialFont ((float) juce::jmax (1, getHeight())));
    setWantsKeyboardFocus (true);
}

TempoEditor::~TempoEditor()
{
    setTempoTapper (nullptr);
    validateButton.removeListener (this);
    validateButton.setLookAndFeel (nullptr);
    removeAllChildren();
}

void TempoEditor::setTempoTapper (TempoTapper* newTapper)
{
    if (tapper == newTapper)
        return;
    if (tapper != nullptr)
        tapper->removeListener (this);
    tapper = newTapper;
    if (tapper != nullptr)
        tapper->addListener (this);
}

void TempoEditor::setTempo (float tempo)
{
    keptTempo = tempo;
    label.setText (formatDeckNumber (tempo, integerDigits, decimals), juce::dontSendNotification);
}

void TempoEditor::setFormat (int newIntegerDigits, int newDecimals)
{
    integerDigits = newIntegerDigits;
    decimals = newDecimals;
    setTempo ((float) keptTempo);
}

void TempoEditor::setIcon (const juce::Image& image)
{
    icon = image;
    resized();
    repaint();
}

void TempoEditor::colourChanged (int index, juce::Colour colour)
{
    if (index == restColour)
    {
        progressBar->setColour (colour);
        validateLook.setColour (DruvoLookAndFeel::buttonFaceColourId, colour);
        validateLook.setColour (DruvoLookAndFeel::buttonTextColourId, colour);
        if (tapper == nullptr || tapper->getState() == 0)
            label.setColour (juce::Label::textColourId, colour);
    }
    repaint();
}

int TempoEditor::getTextWidth() const
{
    return skarn::getArialFont ((float) juce::jmax (1, getHeight())).getStringWidth (label.getText());
}

bool TempoEditor::hitTest (int x, int)
{
    const int w = getTextWidth();
    return leftAligned ? x <= w + 5 : x >= getWidth() - w - 5;
}

void TempoEditor::mouseDown (const juce::MouseEvent&)
{
    if (isEnabled() && tapper != nullptr && ! validateButton.isVisible())
        tapper->tap();
}

void TempoEditor::mouseEnter (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        hover = true;
        repaint();
    }
}

void TempoEditor::mouseExit (const juce::MouseEvent&)
{
    if (isEnabled())
    {
        hover = false;
        repaint();
    }
}

void TempoEditor::paint (juce::Graphics& g)
{
    const int w = getTextWidth() + 5;
    const juce::Rectangle<int> area (leftAligned ? 0 : getWidth() - w, 0, w, getHeight());
    if (isFlashing())
    {
        g.saveState();
        g.setColour (getColour (flashFill));
        g.fillRect (area);
        g.setColour (getColour (flashFrame));
        g.drawRect (area, 1);
        g.restoreState();
    }
    else if (hover)
    {
        g.setColour (getColour (restColour));
        g.drawRect (area, 1);
    }
    if (icon.isValid())
    {
        const int x = leftAligned ? area.getRight() + 3 : area.getX() - 3 - icon.getWidth();
        const int bottom = getHeight() - (validateButton.isVisible() ? 13 : 10);
        g.drawImageAt (icon, x, bottom - icon.getHeight());
    }
}

void TempoEditor::resized()
{
    const int h = getHeight();
    if (validateButton.isVisible())
    {
        label.setFont (skarn::getArialFont ((float) juce::jmax (1, h - 7)));
        const int w = getTextWidth() + 5;
        if (! icon.isValid())
            label.setBounds (leftAligned ? 0 : getWidth() - w, 1, w, h - 11);
        label.setJustificationType (juce::Justification::centred);
    }
    else
    {
        label.setFont (skarn::getArialFont ((float) juce::jmax (1, h - 2)));
        const int iconSpace = icon.isValid() ? icon.getWidth() + 2 : 0;
        label.setBounds (0, 2, getWidth() - 2 - iconSpace, h - 2);
        label.setJustificationType (leftAligned ? juce::Justification::centredLeft : juce::Justification::centredRight);
    }
    const int w = getTextWidth() + 5;
    validateButton.setBounds (leftAligned ? 0 : getWidth() - w, h - 13, w, 13);
    progressBar->setBounds (5, h, getWidth() - 10, 2);
}

void TempoEditor::buttonClicked (juce::Button* button)
{
    if (button == &validateButton && tapper != nullptr && tapper->getState() == TempoTapper::validating)
        tapper->confirm();
}

void TempoEditor::showValidate (bool shouldShow)
{
    validateButton.setVisible (shouldShow);
    resized();
    repaint();
}

void TempoEditor::tapWhileStarting (TempoTapper*) { label.setColour (juce::Label::textColourId, getColour (flashFrame)); }

void TempoEditor::tapperReset (TempoTapper*)
{
    label.setColour (juce::Label::textColourId, getColour (restColour));
    setTempo ((float) keptTempo);
    showValidate (false);
}

void TempoEditor::tempoTapped (double bpm) { setTempo ((float) bpm); }
void TempoEditor::tempoEstimated (TempoTapper*, double bpm) { setTempo ((float) bpm); }

void TempoEditor::tapperBeat (TempoTapper*)
{
    startFlash();
    repaint();
}

void TempoEditor::tapperError (TempoTapper*) { label.setColour (juce::Label::textColourId, getColour (errorColour)); }
void TempoEditor::tapperValidating (TempoTapper*) { showValidate (true); }
void TempoEditor::tapperValidated (TempoTapper*) { showValidate (false); }
void TempoEditor::tapperDiscarded (TempoTapper*) { showValidate (false); }

void TempoEditor::languageChanged (babylon::Localisation&) { validateButton.setButtonText (juce::translate ("OK")); }

//==============================================================================
PitchDisplay::PitchDisplay() : juce::Component ("PitchDisplay") {}
PitchDisplay::~PitchDisplay() = default;

void PitchDisplay::setValue (double ratio)
{
    value = ratio;
    repaint();
}

void PitchDisplay::setFormat (int newIntegerDigits, int newDecimals)
{
    if (newIntegerDigits == integerDigits && newDecimals == decimals)
        return;
    integerDigits = newIntegerDigits;
    decimals = newDecimals;
    repaint();
}

juce::String PitchDisplay::formatPercentage (double ratio, int integerDigits, int decimals)
{
    const double percent = ratio * 100.0 - 100.0;
    const juce::String sign = percent > 0.0 ? "+" : (percent < 0.0 ? "-" : "");
    return sign + formatDeckNumber (percent, integerDigits, decimals);
}

juce::String PitchDisplay::getText() const { return formatPercentage (value, integerDigits, decimals); }

void PitchDisplay::paint (juce::Graphics& g)
{
    const auto number = getText();
    const int integerLength = number.upToFirstOccurrenceOf (".", false, false).trimCharactersAtStart ("+-").length();
    const auto numberFont = skarn::getArialFont (integerLength >= 3 ? 13.0f : 14.0f);
    const auto percentFont = skarn::getArialFont (9.0f);
    const int wNumber = numberFont.getStringWidth (number);
    const int wPercent = percentFont.getStringWidth ("%");
    const int x = (getWidth() - wPercent - wNumber) / 2;

    g.setColour (juce::Colour (204, 204, 204));
    g.setFont (numberFont);
    g.drawText (number, x, 0, wNumber, getHeight(), juce::Justification::centredLeft, false);
    g.setFont (percentFont);
    g.drawText ("%", x + wNumber + 1, 0, wPercent, getHeight() + 2, juce::Justification::centredLeft, false);
}
}
