#include <druvo/session_parts/druvo_Skin.h>

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/session_parts/druvo_SkinDressing.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>

#include <skarn/skarn_SlicedImage.h>

namespace druvo
{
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
// The deck views' widgets of the display slots.
std::unique_ptr<juce::Component> DefaultPlayerSkin::makeTempoEditor (bool isA)
{
    auto editor = std::make_unique<TempoEditor> (isA);
    // The label's colour (3) and font (0); each is written only when it differs.
    editor->setColour (TempoEditor::restColour, skin::deckColour (isA));
    editor->setFont (0, juce::Font (20.0f, juce::Font::plain));
    return editor;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::makeTimeDisplay (bool isA, const juce::Image& label)
{
    return std::make_unique<TimeDisplay> (label, isA);
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::makePitchDisplay() { return std::make_unique<PitchDisplay>(); }

std::unique_ptr<juce::Component> DefaultPlayerSkin::makeFocusIndicator (bool, const juce::Image& dim, const juce::Image& bright)
{
    auto indicator = std::make_unique<FocusComponent>();
    indicator->setImage (0, dim);
    indicator->setImage (1, bright);
    indicator->setImage (2, bright);
    return indicator;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::makePitchSlider (bool) { return std::make_unique<PitchSlider>(); }

std::unique_ptr<juce::Slider> DefaultPlayerSkin::makeSeekLengthSlider (bool) { return std::make_unique<SeekLengthSlider>(); }

std::unique_ptr<DruvoButton> DefaultPlayerSkin::makeAutoLoopDisplay (bool) { return std::make_unique<AutoLoopDisplay>(); }
}
