#include <druvo/session_parts/druvo_Skin.h>

#include <druvo/deck_panel/druvo_LocatorButton.h>
#include <druvo/session_parts/druvo_SkinDressing.h>

namespace druvo
{
namespace
{
using namespace skin;

void put (DruvoButton& b, std::initializer_list<int> keys, const juce::Image& image)
{
    for (int key : keys)
        b.setImage (key, image);
}

Family family (const char* name, bool isA) { return { name, tint (isA) }; }

std::unique_ptr<DruvoButton> button (const juce::String& name, int states, const juce::String& tooltip)
{
    auto b = std::make_unique<DruvoButton> (name, states);
    b->setTooltip (tooltip);
    return b;
}

void dontToggle (DruvoButton& b) { b.setClickingTogglesState (false); }
void startOff (DruvoButton& b) { b.setToggleState (false, juce::dontSendNotification); }

/** A large button with the standard background and icon. */
std::unique_ptr<DruvoButton> largeButton (const juce::String& name, const juce::String& tooltip, const char* iconName, bool isA)
{
    auto b = button (name, 2, tooltip);
    setStandardBackground (*b, family ("large", isA));
    setStandardIcon (*b, iconName);
    return b;
}

/** Zoom and beat-grid rows: 0 plate, 10 outline, 15 fill pressed; the light
    icon on 21 and 31, the dark one on the given keys. */
std::unique_ptr<DruvoButton> squareButton (const juce::String& name, int states, const juce::String& tooltip,
                                           const char* iconName, bool isA, std::initializer_list<int> darkKeys = { 36 })
{
    auto b = button (name, states, tooltip);
    const auto f = family ("square", isA);
    b->setImage (0, f.plate());
    b->setImage (10, f.outline());
    b->setImage (15, f.fillPressed());
    put (*b, { 21, 31 }, lightIcon (iconName));
    put (*b, darkKeys, darkIcon (iconName));
    return b;
}

std::unique_ptr<DruvoButton> zoomButton (const juce::String& name, const juce::String& tooltip, const char* iconName, bool isA)
{
    auto b = squareButton (name, 2, tooltip, iconName, isA, { 26, 36 });
    b->setImage (5, family ("square", isA).fillPressed());
    b->setClickingTogglesState (true);
    return b;
}

std::unique_ptr<DruvoButton> bendButton (const juce::String& name, const juce::String& caption, const char* iconName, bool isA)
{
    auto b = button (name, 2, name);
    b->setStateText (caption, -1);
    dontToggle (*b);
    startOff (*b);
    const auto f = family ("bend", isA);
    b->setImage (0, f.plate());
    b->setImage (10, f.outline());
    b->setImage (15, f.fillPressed());
    put (*b, { 21, 31 }, lightIcon (iconName));
    b->setImage (36, darkIcon (iconName));
    return b;
}

std::unique_ptr<DruvoButton> loopButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip,
                                         const char* familyName, const char* iconName, bool isA)
{
    auto b = button (name, 2, tooltip);
    b->setStateText (caption, -1);
    setStandardBackground (*b, family (familyName, isA));
    setStandardIcon (*b, iconName);
    return b;
}

std::unique_ptr<DruvoButton> seekButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip,
                                         const char* iconName, bool isA)
{
    auto b = button (name, 2, tooltip);
    b->setStateText (caption, -1);
    const auto f = family ("seek", isA);
    b->setImage (0, f.plate());
    b->setImage (1, f.fill());
    b->setImage (10, f.outline());
    b->setImage (11, f.fillEdge());
    put (*b, { 5, 6 }, f.fill());
    put (*b, { 21, 31 }, lightIcon (iconName));
    put (*b, { 36, 22, 32, 37 }, darkIcon (iconName));
    return b;
}

std::unique_ptr<DruvoButton> autoLoopStepButton (const juce::String& name, const juce::String& tooltip, const char* iconName, bool isA)
{
    auto b = button (name, 2, tooltip);
    const auto f = family ("seek", isA);
    b->setImage (0, f.plate());
    b->setImage (10, f.outline());
    b->setImage (15, f.fillPressed());
    put (*b, { 21, 31 }, lightIcon (iconName));
    b->setImage (36, darkIcon (iconName));
    return b;
}

// The locator buttons of one deck drop their flags only onto each other.
const int deckGroups[2] = { 1, 2 };
}

//==============================================================================
std::unique_ptr<juce::Button> DefaultPlayerSkin::createPlayPauseButton (bool isA)
{
    auto b = largeButton ("PlayPause", "Play/Pause", "play", isA);
    b->setStateText ("PLAY", -1);
    dontToggle (*b);
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createCuePauseButton (bool isA)
{
    auto b = largeButton ("Cue\nStop", "Cue/Stop", "cue", isA);
    b->setImage (5, family ("large", isA).fill());
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createCuePlayButton (bool) { return button ("Cue\nPlay", 2, "Cue/Play"); }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createFlexibleButton (bool isA)
{
    return largeButton ("Flexible", "Flexible Mode", "flexible", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createRelativeButton (bool isA)
{
    auto b = std::make_unique<ButtonWithWarningState> ("Relative");
    b->setTooltip ("Relative Mode");
    const auto f = family ("large", isA);
    setStandardBackground (*b, f);
    b->setImage (2, f.fill());
    b->setImage (12, f.fillEdge());
    b->setImage (17, f.fillPressed());
    setStandardIcon (*b, "relative");
    put (*b, { 23, 33, 38 }, picture ("icon_relative_warning"));
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createAbsoluteButton (bool isA)
{
    return largeButton ("Absolute", "Absolute Mode", "absolute", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createVinylModeButton (bool isA)
{
    auto b = button ("Vinyl Mode", 2, "CD / Vinyl Mode");
    const auto f = family ("square", isA);
    put (*b, { 0, 1 }, f.outline());
    put (*b, { 10, 11 }, f.outlinePressed());
    put (*b, { 15, 16 }, f.fill());
    put (*b, { 21, 31 }, lightIcon ("cd"));
    put (*b, { 26, 36 }, darkIcon ("cd"));
    put (*b, { 22, 32 }, lightIcon ("v"));
    put (*b, { 27, 37 }, darkIcon ("v"));
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createZoomInButton (bool isA) { return zoomButton ("Zoom In", "Zoom In", "plus", isA); }
std::unique_ptr<juce::Button> DefaultPlayerSkin::createZoomOutButton (bool isA) { return zoomButton ("Zoom Out", "Zoom Out", "minus", isA); }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createZoomResetButton (bool isA)
{
    return zoomButton ("Zoom Reset", "Reset Zoom", "zoomreset", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createScrollModeButton (bool isA)
{
    auto b = button ("scrollMode", 2, "Change Scroll Mode");
    b->setClickingTogglesState (true);
    setStandardBackground (*b, family ("square", isA));
    setStandardIcon (*b, "scrollmode");
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createPitchModeButton (bool isA)
{
    auto b = button ("PitchMode", 3, "Select Pitch Mode");
    b->setClickingTogglesState (true);
    b->setWheelEnabled (true);
    const auto f = family ("bend", isA);
    const char* const words[] = { "speed", "mt", "hybrid" };
    for (int s = 0; s < 3; ++s)
    {
        b->setImage (s, f.plate());
        b->setImage (10 + s, f.outline());
        b->setImage (5 + s, f.outlinePressed());
        put (*b, { 21 + s, 31 + s }, lightIcon (words[s]));
        b->setImage (26 + s, darkIcon (words[s]));
    }
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createPitchBendUpButton (bool isA) { return bendButton ("Pitch Bend Up", "+", "up", isA); }
std::unique_ptr<juce::Button> DefaultPlayerSkin::createPitchBendDownButton (bool isA) { return bendButton ("Pitch Bend Down", "-", "down", isA); }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createPitchResetButton (bool isA)
{
    auto b = button ("Pitch Reset", 2, "Pitch Reset");
    dontToggle (*b);
    startOff (*b);
    const juce::String led = juce::String ("led_") + tint (isA) + "_";
    put (*b, { 0, 10 }, picture (led + "off"));
    put (*b, { 15, 1, 11 }, picture (led + "on"));
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSlipModeButton()
{
    auto b = std::make_unique<juce::TextButton> ("SlipMode");
    b->setButtonText ("SLIP");
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createDefineDownBeatButton (bool isA)
{
    auto b = squareButton ("DefineDownBeat", 2, "Define Downbeat", "downbeat", isA);
    b->setClickingTogglesState (true);
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createShrinkBeatIntervalsButton (bool isA)
{
    return squareButton ("ShrinkBeatIntervals", 1, "Shrink Beat Intervals", "shrink", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createExpandBeatIntervalsButton (bool isA)
{
    return squareButton ("ExpandBeatIntervals", 1, "Expand Beat Intervals", "expand", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createCreateGridButton (bool isA)
{
    return squareButton ("CreateGrid", 1, "Add Beatgrid", "creategrid", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createRemoveGridButton (bool isA)
{
    return squareButton ("RemoveGrid", 1, "Remove Beatgrid", "removegrid", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createMoveGridLeftButton (bool isA)
{
    return squareButton ("MoveGridLeft", 1, "Move Beatgrid Left", "gridleft", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createMoveGridRightButton (bool isA)
{
    return squareButton ("MoveGridRight", 1, "Move Beatgrid Right", "gridright", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createDoubleBpmButton (bool isA)
{
    return squareButton ("DoubleBpm", 1, "Double BPM", "double", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createHalveBpmButton (bool isA)
{
    return squareButton ("HalveBpm", 1, "Halve BPM", "halve", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createClearAnalyzeBeatGridButton (bool isA)
{
    auto b = button ("ClearAnalyzeBeatGrid", 2, "Clear Beatgrid");
    const auto f = family ("square", isA);
    put (*b, { 0, 1 }, f.plate());
    put (*b, { 10, 11 }, f.outline());
    put (*b, { 15, 16 }, f.fillPressed());
    put (*b, { 21, 31 }, lightIcon ("dustbin"));
    b->setImage (36, darkIcon ("dustbin"));
    put (*b, { 22, 32 }, lightIcon ("waveform"));
    b->setImage (37, darkIcon ("waveform"));
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createHideShowGridEditButton (bool isA)
{
    auto b = button ("HideShowGridEdit", 2, "Show Beatgrid Editor");
    const auto f = family ("square", isA);
    b->setImage (0, f.plate());
    b->setImage (10, f.outline());
    b->setImage (15, f.fillPressed());
    b->setImage (1, f.fill());
    b->setImage (11, f.fillEdge());
    put (*b, { 16, 5 }, f.fillPressed());
    put (*b, { 21, 31, 36, 26 }, lightIcon ("pencil"));
    put (*b, { 22, 32, 37 }, darkIcon ("pencil"));
    return b;
}

std::unique_ptr<juce::Component> DefaultPlayerSkin::createEmptyWidget (bool) { return {}; }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createLocatorButton (int index, bool isA)
{
    auto b = std::make_unique<LocatorButton> (index, &deckGroups[isA ? 0 : 1]);
    const bool known = index >= 0 && index < 8;
    if (known)
    {
        const auto f = family ("locator", isA);
        put (*b, { 0, 1 }, f.plate());
        put (*b, { 10, 11, 5, 41, 42 }, f.outline());
        b->setImage (6, f.fill());
    }
    b->setColour (DruvoLookAndFeel::buttonTextColourId, lightGrey);
    if (known)
        b->setTooltip ("Set/Play Locator " + juce::String (index + 1));
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createDelocatorButton (int index, bool isA)
{
    auto b = button ("Delocator " + juce::String (index), 2, "Reset Locator " + juce::String (index + 1));
    const auto f = family ("edge", isA);
    put (*b, { 0, 1 }, f.plate());
    put (*b, { 10, 11 }, f.outline());
    b->setImage (5, f.outlinePressed());
    put (*b, { 21, 31 }, lightIcon ("cross"));
    put (*b, { 22, 32, 26 }, darkIcon ("cross"));
    b->getProperties().set ("id", index);
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createReverseButton (bool) { return button ("Reverse", 2, "Reverse Playback"); }

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSyncButton (bool isA)
{
    return largeButton ("Sync", isA ? "Match BPM and Synchronize with Player B" : "Match BPM and Synchronize with Player A", "sync", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createMatchButton (bool isA)
{
    return button ("Match", 2, isA ? "Match BPM with Player B" : "Match BPM with Player A");
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createLoopButton (bool isA)
{
    return loopButton ("loopButton", "LOOP", "Loop ON/OFF", "loop", "loop", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createLoopInButton (bool isA)
{
    return loopButton ("loopInButton", "IN", "Loop In", "edge", "in", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createLoopOutButton (bool isA)
{
    return loopButton ("loopOutButton", "OUT", "Loop Out", "edge", "out", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSmartSeekBackwardButton (bool isA)
{
    return seekButton ("smartSeekBack", "DEC", "Smart Seek Backward", "seekback", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createSmartSeekForwardButton (bool isA)
{
    return seekButton ("smartSeekFor", "INC", "Smart Seek Forward", "seekforward", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createAutoLoopDecrementButton (bool isA)
{
    return autoLoopStepButton ("AutoLoopDecrement", "Shrink Auto-Loop", "loopminus", isA);
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createAutoLoopSizeButton (const juce::String& sizeText, bool)
{
    auto b = std::make_unique<DruvoButton> (sizeText, 2);
    dontToggle (*b);
    static const char* const sizes[] = { "1/8", "1/4", "1/2", "1", "2", "4", "8", "16" };
    for (int i = 0; i < 8; ++i)
        if (sizeText == sizes[i])
            b->setTooltip ("Create a " + sizeText + (i < 4 ? " beat" : " beats") + " Auto-Loop");
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createAutoLoopIncrementButton (bool isA)
{
    auto b = autoLoopStepButton ("AutoLoopIncrement", "Extend Auto-Loop", "loopplus", isA);
    b->setStateText ("+", -1);
    dontToggle (*b);
    startOff (*b);
    return b;
}

std::unique_ptr<juce::Button> DefaultPlayerSkin::createMiniFxButton (bool isA)
{
    auto b = button ("MiniFxButton", 2, "FX ON/OFF");
    b->setStateText ("FX", -1);
    b->setImage (0, picture ("fxbar_outline"));
    b->setImage (10, picture ("fxbar_outline_over"));
    b->setImage (15, picture ("fxbar_outline_down"));
    b->setImage (1, picture ("fxbar_white"));
    b->setImage (11, picture ("fxbar_white_over"));
    b->setImage (16, picture ("fxbar_white_down"));
    const char* const word = isA ? "fx1" : "fx2";
    put (*b, { 21, 36 }, lightIcon (word));
    put (*b, { 22, 37 }, darkIcon (word));
    return b;
}
}
