#include <druvo/druvo_Skin.h>

#include <druvo/druvo_DruvoButton.h>
#include <druvo/druvo_DruvoSlider.h>

namespace druvo
{
namespace
{
const juce::Colour deckColourA (0xFFF0C830), deckColourB (0xFFF04630);

juce::Colour deckColour (bool isA) { return isA ? deckColourA : deckColourB; }


std::unique_ptr<juce::Button> button (const juce::String& name, const juce::String& tooltip, int states = 2)
{
    auto b = std::make_unique<DruvoButton> (name, states);
    b->setName (name);
    b->setTooltip (tooltip);
    return b;
}

std::unique_ptr<juce::Button> deckButton (const juce::String& text, bool isA)
{
    auto b = button (text, text);
    b->setColour (juce::TextButton::buttonOnColourId, deckColour (isA));
    return b;
}

std::unique_ptr<DruvoSlider> slider (const juce::String& name, const juce::String& tooltip, juce::Slider::SliderStyle style,
                                     juce::Colour colour)
{
    auto s = std::make_unique<DruvoSlider> (name);
    s->setSliderStyle (style);
    s->setTooltip (tooltip);
    s->setColour (juce::Slider::thumbColourId, colour);
    return s;
}

std::unique_ptr<juce::Component> display (const juce::String& name, bool isA)
{
    auto label = std::make_unique<juce::Label> (name);
    label->setColour (juce::Label::textColourId, deckColour (isA));
    return label;
}

std::unique_ptr<juce::ComboBox> box (const juce::String& name, const juce::String& tooltip)
{
    auto b = std::make_unique<juce::ComboBox> (name);
    b->setTooltip (tooltip);
    return b;
}

}

//==============================================================================
#define TANDRO_DECK_BUTTON(operation, text)                                                                  \
    std::unique_ptr<juce::Button> DefaultPlayerSkin::operation (bool isA) { return deckButton (text, isA); }

TANDRO_DECK_BUTTON (createPlayPauseButton, "Play/Pause")
TANDRO_DECK_BUTTON (createCuePauseButton, "Cue\nStop")
TANDRO_DECK_BUTTON (createCuePlayButton, "Cue\nPlay")
TANDRO_DECK_BUTTON (createFlexibleButton, "Flexible Mode")
TANDRO_DECK_BUTTON (createAbsoluteButton, "Absolute Mode")
TANDRO_DECK_BUTTON (createVinylModeButton, "CD / Vinyl Mode")
TANDRO_DECK_BUTTON (createZoomInButton, "Zoom In")
TANDRO_DECK_BUTTON (createZoomOutButton, "Zoom Out")
TANDRO_DECK_BUTTON (createZoomResetButton, "Reset Zoom")
TANDRO_DECK_BUTTON (createScrollModeButton, "Change Scroll Mode")
TANDRO_DECK_BUTTON (createPitchModeButton, "Select Pitch Mode")
TANDRO_DECK_BUTTON (createPitchBendUpButton, "Pitch Bend Up")
TANDRO_DECK_BUTTON (createPitchBendDownButton, "Pitch Bend Down")
TANDRO_DECK_BUTTON (createPitchResetButton, "Pitch Reset")
TANDRO_DECK_BUTTON (createDefineDownBeatButton, "Define Downbeat")
TANDRO_DECK_BUTTON (createShrinkBeatIntervalsButton, "Shrink Beat Intervals")
TANDRO_DECK_BUTTON (createExpandBeatIntervalsButton, "Expand Beat Intervals")
TANDRO_DECK_BUTTON (createCreateGridButton, "Add Beatgrid")
TANDRO_DECK_BUTTON (createRemoveGridButton, "Remove Beatgrid")
TANDRO_DECK_BUTTON (createMoveGridLeftButton, "Move Beatgrid Left")
TANDRO_DECK_BUTTON (createMoveGridRightButton, "Move Beatgrid Right")
TANDRO_DECK_BUTTON (createDoubleBpmButton, "Double BPM")
TANDRO_DECK_BUTTON (createHalveBpmButton, "Halve BPM")
TANDRO_DECK_BUTTON (createClearAnalyzeBeatGridButton, "Clear Beatgrid")
TANDRO_DECK_BUTTON (createHideShowGridEditButton, "Show Beatgrid Editor")
TANDRO_DECK_BUTTON (createLoopButton, "Loop ON/OFF")
TANDRO_DECK_BUTTON (createLoopInButton, "Loop In")
TANDRO_DECK_BUTTON (createLoopOutButton, "Loop Out")
TANDRO_DECK_BUTTON (createSmartSeekBackwardButton, "Smart Seek Backward")
TANDRO_DECK_BUTTON (createSmartSeekForwardButton, "Smart Seek Forward")
TANDRO_DECK_BUTTON (createAutoLoopDecrementButton, "Shrink Auto-Loop")
TANDRO_DECK_BUTTON (createAutoLoopIncrementButton, "Extend Auto-Loop")
TANDRO_DECK_BUTTON (createMiniFxButton, "FX ON/OFF")
#undef TANDRO_DECK_BUTTON

std::unique_ptr<juce::Button> DefaultPlayerSkin::createRelativeButton (bool isA)
{
    // Off, on and a warning state.
    auto b = std::make_unique<DruvoButton> ("Relative Mode", 5);
    b->setTooltip ("Relative Mode");
    b->setColour (juce::TextButton::buttonOnColourId, deckColour (isA));
    return b;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createPitchSlider (bool isA)
{
    auto s = slider ("Pitch", "Pitch", juce::Slider::LinearVertical, deckColour (isA));
    s->setImageMargins (0, 4, -10, -10);
    return s;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createInfoDisplay (bool isA) { return display ("InfoDisplay", isA); }
std::unique_ptr<juce::Component> DefaultPlayerSkin::createBpmEditor (bool isA) { return display ("TempoEditor", isA); }
std::unique_ptr<juce::Component> DefaultPlayerSkin::createTimeDisplay (bool isA) { return display ("TimeDisplay", isA); }
std::unique_ptr<juce::Component> DefaultPlayerSkin::createPitchDisplay (bool isA) { return display ("PitchDisplay", isA); }
std::unique_ptr<juce::Component> DefaultPlayerSkin::createFocusIndicator (bool isA) { return display ("FocusIndicator", isA); }
std::unique_ptr<juce::Component> DefaultPlayerSkin::createAutoLoopDisplay (bool isA) { return display ("AutoLoopDisplay", isA); }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSlipModeButton()
{
    auto b = std::make_unique<juce::TextButton> ("SLIP");
    b->setClickingTogglesState (true);
    return b;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createEmptyWidget (bool) { return {}; }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createLocatorButton (int index, bool isA)
{
    return deckButton ("Set/Play Locator " + juce::String (index + 1), isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createDelocatorButton (int index, bool isA)
{
    return deckButton ("Reset Locator " + juce::String (index + 1), isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createReverseButton (bool isA)
{
    auto b = deckButton ("Reverse", isA);
    b->setTooltip ("Reverse Playback");
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSyncButton (bool isA)
{
    auto b = deckButton ("Sync", isA);
    b->setTooltip (isA ? "Match BPM and Synchronize with Player B" : "Match BPM and Synchronize with Player A");
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createMatchButton (bool isA)
{
    auto b = deckButton ("Match", isA);
    b->setTooltip (isA ? "Match BPM with Player B" : "Match BPM with Player A");
    return b;
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createPitchRangeSelector (bool) { return box ("PitchRange", "Select Pitch Range"); }

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createSeekLengthSlider (bool isA)
{
    return slider ("SeekLength", {}, juce::Slider::LinearHorizontal, deckColour (isA));
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createTrackGainKnob (bool isA)
{
    const juce::String name = juce::String (isA ? "Left" : "Right") + " Track Gain";
    return slider (name, name, juce::Slider::RotaryVerticalDrag, deckColour (isA));
}

std::unique_ptr<juce::Label> DefaultPlayerSkin::createTrackGainLabel (bool isA)
{
    auto label = std::make_unique<juce::Label> (isA ? "LeftTrackGain" : "RightTrackGain");
    label->setJustificationType (isA ? juce::Justification::centredRight : juce::Justification::centredLeft);
    return label;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createAutoLoopSizeButton (const juce::String& sizeText, bool)
{
    auto b = std::make_unique<DruvoButton> (sizeText, 2);
    b->setName (sizeText);
    static const char* const sizes[] = { "1/8", "1/4", "1/2", "1", "2", "4", "8", "16" };
    for (auto* s : sizes)
        if (sizeText == s)
            b->setTooltip ("Create a " + sizeText + (juce::String (s).contains ("/") || sizeText == "1" ? " beat" : " beats") + " Auto-Loop");
    return b;
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createMiniFxInputSelector (const Entries& entries, const std::vector<int>& itemIds)
{
    auto b = box ("MiniFxInputSelector", "Input FX");
    const int n = (int) entries.size();
    for (int i = 0; i < n; ++i)
    {
        const auto& [name, enabled] = entries[(size_t) i];
        if (enabled && i < (int) itemIds.size())
            b->addItem (name, itemIds[(size_t) i]);
        else
            b->addItem (name, n + i), b->setItemEnabled (n + i, false);
    }
    return b;
}

std::unique_ptr<juce::Slider> DefaultPlayerSkin::createMiniFxAmountKnob()
{
    auto s = slider ("MiniFxAmountKnob", {}, juce::Slider::RotaryVerticalDrag, juce::Colour (0xFFCCCCCC));
    s->setDefaultValue (0.0);
    return s;
}

std::unique_ptr<juce::ComboBox> DefaultPlayerSkin::createMiniFxSelector (const Entries& entries)
{
    auto b = box ("MiniFxSelector", "Select FX");
    const int n = (int) entries.size();
    int nextId = 1;
    for (int i = 0; i < n; ++i)
    {
        const auto& [name, enabled] = entries[(size_t) i];
        if (enabled)
            b->addItem (name, nextId++);
        else
            b->addItem (name, n + i), b->setItemEnabled (n + i, false);
    }
    return b;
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
}
