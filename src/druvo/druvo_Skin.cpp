#include <druvo/druvo_Skin.h>

#include <druvo/druvo_DruvoLookAndFeel.h>
#include <druvo/druvo_DruvoSlider.h>
#include <druvo/druvo_SkinDressing.h>

#include <skarn/skarn_SlicedImage.h>

namespace druvo
{
ButtonWithWarningState::ButtonWithWarningState (const juce::String& name) : DruvoButton (name, 5)
{
    setClickingTogglesState (true);
}

void ButtonWithWarningState::nextState (bool notify) { setState (getState() == 0 ? 1 : 0, notify); }

//==============================================================================
const juce::StringArray& DefaultPlayerSkin::getElementNames()
{
    static const juce::StringArray names {
        "PlayPause", "Cue/Pause", "Cue/Play", "Flexible", "Relative", "Absolute", "Sync", "Reverse", "Open",
        "VinylMode", "PitchMode", "PitchBendUp", "PitchBendDown", "PitchIncrement", "PitchDecrement", "PitchReset",
        "PitchSlider", "loopButton", "loopInButton", "loopOutButton", "JogWheel", "InfoDisplay", "Bpm",
        "RemainingTime", "ElapsedTime", "SlipMode", "Pitch", "PitchRangeSelector", "MiniFxInputButton",
        "MiniFxButton", "MiniFxAmountKnob", "MiniFxSelector", "DefineDownBeat", "ShrinkBeatIntervals",
        "ExpandBeatIntervals", "CreateGrid", "RemoveGrid", "MoveGridLeft", "MoveGridRight", "DoubleBpm", "HalveBpm",
        "ClearAnalyzeBeatGrid", "HideShowGridEdit"
    };
    return names;
}

void DefaultPlayerSkin::getPreferredSize (int& width, int& height) const
{
    width = 468;
    height = 250;
}

void DefaultPlayerSkin::applySizeLimits (juce::ComponentBoundsConstrainer& constrainer) const
{
    constrainer.setSizeLimits (468, 250, 468, 250);
}

void DefaultPlayerSkin::renderComboItemImages (DruvoLookAndFeel& look, int position, const juce::String& text,
                                               const juce::Image& normal, const juce::Image& highlighted, bool effectBox)
{
    if (position < 0 || position >= DruvoLookAndFeel::comboOverSlot - DruvoLookAndFeel::comboSlot)
        return;
    const auto arrow = skin::picture ("dropdown_arrow");
    auto render = [&] (const juce::Image& source, bool isHighlighted)
    {
        juce::Image copy;
        if (effectBox)
        {
            copy = juce::Image (juce::Image::ARGB, 110, 26, true);
            if (source.isValid())
            {
                skarn::SlicedImage stretched;
                stretched.setImage (source, -1, juce::jmin (4, source.getWidth() / 2));
                stretched.setSize (110, 26);
                juce::Graphics g (copy);
                stretched.draw (g);
            }
        }
        else
            copy = source.isValid() ? source.createCopy() : juce::Image (juce::Image::ARGB, 47, 14, true);

        juce::Graphics g (copy);
        g.setColour (skin::lightGrey);
        if (effectBox)
        {
            g.setFont (juce::Font ("Arial", 13.0f, juce::Font::plain));
            g.drawText (text, copy.getBounds(), juce::Justification::centred, false);
            if (arrow.isValid())
            {
                g.setOpacity (isHighlighted ? 0.9f : 1.0f);
                g.drawImageAt (arrow, copy.getWidth() - 6 - arrow.getWidth(), copy.getHeight() - 6 - arrow.getHeight());
            }
        }
        else
        {
            g.setFont (juce::Font (11.0f));
            g.drawFittedText (text, 0, 0, 47, 14, juce::Justification::centred, 1);
        }
        return copy;
    };
    look.setImage (DruvoLookAndFeel::comboSlot + position, render (normal, false));
    look.setImage (DruvoLookAndFeel::comboOverSlot + position, render (highlighted, true));
}

//==============================================================================
// The display slots' widgets: plain framework widgets of the slot's name and
// size until the deck views' own classes take their place.
std::unique_ptr<juce::Component> DefaultPlayerSkin::makeTempoEditor (bool isA)
{
    auto label = std::make_unique<juce::Label> ("Bpm");
    label->setFont (juce::Font (20.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, skin::deckColour (isA));
    label->setJustificationType (juce::Justification::centred);
    return label;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::makeTimeDisplay (bool isA, const juce::Image& label)
{
    auto display = std::make_unique<juce::Label> ("RemainingTime");
    display->setColour (juce::Label::textColourId, skin::deckColour (isA));
    display->getProperties().set ("labelWidth", label.getWidth());
    display->getProperties().set ("labelHeight", label.getHeight());
    return display;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::makePitchDisplay()
{
    auto display = std::make_unique<juce::Label> ("Pitch");
    display->setColour (juce::Label::textColourId, skin::lightGrey);
    return display;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::makeFocusIndicator (bool isA, const juce::Image& dim, const juce::Image& bright)
{
    auto indicator = std::make_unique<juce::ImageComponent> (isA ? "focusLetterA" : "focusLetterB");
    indicator->setImage (dim);
    indicator->setSize (16, 17);
    juce::ignoreUnused (bright);
    return indicator;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::makePitchSlider (bool) { return std::make_unique<DruvoSlider> ("PitchSlider"); }

std::unique_ptr<juce::Slider> DefaultPlayerSkin::makeSeekLengthSlider (bool)
{
    auto slider = std::make_unique<DruvoSlider> ("seekLengthSlider");
    slider->setTooltip ("Smart Seek Length");
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    return slider;
}

std::unique_ptr<DruvoButton> DefaultPlayerSkin::makeAutoLoopDisplay (bool) { return std::make_unique<DruvoButton> ("AutoLoopDisplay", 2); }
}
