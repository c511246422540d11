#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/widgets/druvo_LevelMeter.h>
#include <druvo/deck_panel/druvo_LocatorButton.h>
#include <druvo/session_parts/druvo_Skin.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int tooltipColour = 0x1001c00;

using DeckOperation = std::function<std::unique_ptr<juce::Component> (druvo::DefaultPlayerSkin&, bool)>;

struct DeckRow
{
    const char* what;
    DeckOperation make;
};

template <typename Method>
DeckRow deckRow (const char* what, Method method)
{
    return { what, [method] (druvo::DefaultPlayerSkin& skin, bool isA) -> std::unique_ptr<juce::Component> {
                 return (skin.*method) (isA);
             } };
}

std::vector<DeckRow> deckRows()
{
    using S = druvo::DefaultPlayerSkin;
    return {
        deckRow ("play", &S::createPlayPauseButton), deckRow ("cue stop", &S::createCuePauseButton),
        deckRow ("cue play", &S::createCuePlayButton), deckRow ("flexible", &S::createFlexibleButton),
        deckRow ("relative", &S::createRelativeButton), deckRow ("absolute", &S::createAbsoluteButton),
        deckRow ("vinyl", &S::createVinylModeButton), deckRow ("zoom in", &S::createZoomInButton),
        deckRow ("zoom out", &S::createZoomOutButton), deckRow ("zoom reset", &S::createZoomResetButton),
        deckRow ("scroll mode", &S::createScrollModeButton), deckRow ("pitch mode", &S::createPitchModeButton),
        deckRow ("bend up", &S::createPitchBendUpButton), deckRow ("bend down", &S::createPitchBendDownButton),
        deckRow ("pitch reset", &S::createPitchResetButton), deckRow ("pitch slider", &S::createPitchSlider),
        deckRow ("bpm", &S::createBpmEditor), deckRow ("time", &S::createTimeDisplay),
        deckRow ("pitch display", &S::createPitchDisplay), deckRow ("focus", &S::createFocusIndicator),
        deckRow ("downbeat", &S::createDefineDownBeatButton), deckRow ("shrink", &S::createShrinkBeatIntervalsButton),
        deckRow ("expand", &S::createExpandBeatIntervalsButton), deckRow ("create grid", &S::createCreateGridButton),
        deckRow ("remove grid", &S::createRemoveGridButton), deckRow ("grid left", &S::createMoveGridLeftButton),
        deckRow ("grid right", &S::createMoveGridRightButton), deckRow ("double", &S::createDoubleBpmButton),
        deckRow ("halve", &S::createHalveBpmButton), deckRow ("clear grid", &S::createClearAnalyzeBeatGridButton),
        deckRow ("grid edit", &S::createHideShowGridEditButton), deckRow ("reverse", &S::createReverseButton),
        deckRow ("sync", &S::createSyncButton), deckRow ("match", &S::createMatchButton),
        deckRow ("pitch range", &S::createPitchRangeSelector), deckRow ("loop", &S::createLoopButton),
        deckRow ("loop in", &S::createLoopInButton), deckRow ("loop out", &S::createLoopOutButton),
        deckRow ("seek length", &S::createSeekLengthSlider), deckRow ("track gain", &S::createTrackGainKnob),
        deckRow ("track gain label", &S::createTrackGainLabel), deckRow ("seek back", &S::createSmartSeekBackwardButton),
        deckRow ("seek forward", &S::createSmartSeekForwardButton), deckRow ("loop shrink", &S::createAutoLoopDecrementButton),
        deckRow ("loop extend", &S::createAutoLoopIncrementButton), deckRow ("auto loop", &S::createAutoLoopDisplay),
        deckRow ("fx", &S::createMiniFxButton),
        { "locator 1", [] (S& skin, bool isA) -> std::unique_ptr<juce::Component> { return skin.createLocatorButton (0, isA); } },
        { "reset locator 5", [] (S& skin, bool isA) -> std::unique_ptr<juce::Component> { return skin.createDelocatorButton (4, isA); } },
    };
}

bool looksYellow (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 150 && c.getBlue() < 150; }
bool looksRed (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 140; }

druvo::DruvoLookAndFeel* ownLookOf (juce::Component& c)
{
    auto* look = dynamic_cast<druvo::DruvoLookAndFeel*> (&c.getLookAndFeel());
    return look != &juce::LookAndFeel::getDefaultLookAndFeel() ? look : nullptr;
}

juce::String tooltipOf (juce::Component& c)
{
    auto* tip = dynamic_cast<juce::SettableTooltipClient*> (&c);
    return tip != nullptr ? tip->getTooltip() : juce::String();
}
}

TEST (DefaultPlayerSkin, EmptyWidgetInfoDisplayAndSize)
{
    druvo::DefaultPlayerSkin skin;
    EXPECT_EQ (skin.createEmptyWidget (true), nullptr);
    EXPECT_EQ (skin.createEmptyWidget (false), nullptr);
    for (bool isA : { true, false })
    {
        auto info = skin.createInfoDisplay (isA);
        auto* display = dynamic_cast<druvo::InfoDisplay*> (info.get());
        ASSERT_NE (display, nullptr);
        EXPECT_EQ (display->getTitleLine().getColour (druvo::Coloured::mainColour), juce::Colour (0xFFCCCCCC));
        EXPECT_EQ (display->getTitleLine().getText(), druvo::InfoDisplay::getInvitation());
    }
    int w = 0, h = 0;
    skin.getPreferredSize (w, h);
    EXPECT_EQ (w, 468);
    EXPECT_EQ (h, 250);
    juce::ComponentBoundsConstrainer limits;
    skin.applySizeLimits (limits);
    EXPECT_EQ (limits.getMinimumWidth(), 468);
    EXPECT_EQ (limits.getMaximumHeight(), 250);
    const auto& names = druvo::DefaultPlayerSkin::getElementNames();
    ASSERT_EQ (names.size(), 43);
    EXPECT_EQ (names[0], "PlayPause");
    EXPECT_EQ (names[21], "InfoDisplay");
    EXPECT_EQ (names[42], "HideShowGridEdit");
}

TEST (DefaultPlayerSkin, DecksDifferOnlyInColoursAndPictures)
{
    druvo::test::ScopedEngine engine;
    druvo::DefaultPlayerSkin skin;
    for (const auto& row : deckRows())
    {
        SCOPED_TRACE (row.what);
        auto a = row.make (skin, true), b = row.make (skin, false);
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (typeid (*a), typeid (*b));
        const juce::String what (row.what);
        // The track gain knob and label name their side; the rest are named alike.
        if (what == "track gain")
            EXPECT_EQ (a->getName().replace ("Left", "Right").dropLastCharacters (1), b->getName().dropLastCharacters (1));
        else if (what == "track gain label")
            EXPECT_EQ (a->getName().replace ("Left", "Right"), b->getName());
        else if (what != "focus")
        {
            EXPECT_EQ (a->getName(), b->getName());
        }
        if (what != "sync" && what != "match")
        {
            EXPECT_EQ (tooltipOf (*a), tooltipOf (*b));
        }
        EXPECT_EQ (ownLookOf (*a) != nullptr, ownLookOf (*b) != nullptr);

        auto* ba = dynamic_cast<druvo::DruvoButton*> (a.get());
        auto* bb = dynamic_cast<druvo::DruvoButton*> (b.get());
        ASSERT_EQ (ba != nullptr, bb != nullptr);
        if (ba == nullptr)
            continue;
        EXPECT_EQ (ba->getNumStates(), bb->getNumStates());
        EXPECT_EQ (ba->getClickingTogglesState(), bb->getClickingTogglesState());
        EXPECT_EQ (ba->isWheelEnabled(), bb->isWheelEnabled());
        for (int s = 0; s < ba->getNumStates(); ++s)
            EXPECT_EQ (ba->getStateText (s), bb->getStateText (s));
        int differing = 0;
        for (int key = 0; key < druvo::DruvoButton::numSlots; ++key)
        {
            const auto ia = ba->getImageAt (key), ib = bb->getImageAt (key);
            EXPECT_EQ (ia.isValid(), ib.isValid()) << key;
            if (ia.isValid() && ib.isValid() && what != "fx")
            {
                EXPECT_EQ (ia.getBounds(), ib.getBounds()) << key;
                differing += ia == ib ? 0 : 1;
            }
        }
        // Deck-coloured rows have pictures of their own per deck.
        if (ba->getImageAt (10).isValid() && what != "fx")
        {
            EXPECT_GT (differing, 0);
        }
    }
}

TEST (DefaultPlayerSkin, ButtonRows)
{
    druvo::DefaultPlayerSkin skin;
    struct Case { const char* what; std::unique_ptr<juce::Button> button; const char* name; int states; const char* caption;
                  const char* tooltip; int imageKey; int width, height; };
    std::vector<Case> cases;
    cases.push_back ({ "play", skin.createPlayPauseButton (true), "PlayPause", 2, "PLAY", "Play/Pause", 1, 47, 31 });
    cases.push_back ({ "cue", skin.createCuePauseButton (false), "Cue\nStop", 2, "Cue\nStop", "Cue/Stop", 5, 47, 31 });
    cases.push_back ({ "relative", skin.createRelativeButton (true), "Relative", 5, "Relative", "Relative Mode", 12, 47, 31 });
    cases.push_back ({ "vinyl", skin.createVinylModeButton (true), "Vinyl Mode", 2, "Vinyl Mode", "CD / Vinyl Mode", 16, 15, 15 });
    cases.push_back ({ "zoom reset", skin.createZoomResetButton (true), "Zoom Reset", 2, "Zoom Reset", "Reset Zoom", 5, 15, 15 });
    cases.push_back ({ "pitch mode", skin.createPitchModeButton (true), "PitchMode", 3, "PitchMode", "Select Pitch Mode", 7, 22, 14 });
    cases.push_back ({ "bend up", skin.createPitchBendUpButton (true), "Pitch Bend Up", 2, "+", "Pitch Bend Up", 15, 22, 14 });
    cases.push_back ({ "bend down", skin.createPitchBendDownButton (false), "Pitch Bend Down", 2, "-", "Pitch Bend Down", 10, 22, 14 });
    cases.push_back ({ "pitch reset", skin.createPitchResetButton (true), "Pitch Reset", 2, "Pitch Reset", "Pitch Reset", 11, 12, 12 });
    cases.push_back ({ "shrink", skin.createShrinkBeatIntervalsButton (true), "ShrinkBeatIntervals", 1, "ShrinkBeatIntervals", "Shrink Beat Intervals", 15, 15, 15 });
    cases.push_back ({ "halve", skin.createHalveBpmButton (false), "HalveBpm", 1, "HalveBpm", "Halve BPM", 10, 15, 15 });
    cases.push_back ({ "clear", skin.createClearAnalyzeBeatGridButton (true), "ClearAnalyzeBeatGrid", 2, "ClearAnalyzeBeatGrid", "Clear Beatgrid", 16, 15, 15 });
    cases.push_back ({ "grid edit", skin.createHideShowGridEditButton (true), "HideShowGridEdit", 2, "HideShowGridEdit", "Show Beatgrid Editor", 5, 15, 15 });
    cases.push_back ({ "reverse", skin.createReverseButton (true), "Reverse", 2, "Reverse", "Reverse Playback", -1, 0, 0 });
    cases.push_back ({ "loop", skin.createLoopButton (true), "loopButton", 2, "LOOP", "Loop ON/OFF", 11, 53, 14 });
    cases.push_back ({ "loop in", skin.createLoopInButton (true), "loopInButton", 2, "IN", "Loop In", 16, 25, 14 });
    cases.push_back ({ "loop out", skin.createLoopOutButton (false), "loopOutButton", 2, "OUT", "Loop Out", 1, 25, 14 });
    cases.push_back ({ "seek back", skin.createSmartSeekBackwardButton (true), "smartSeekBack", 2, "DEC", "Smart Seek Backward", 6, 19, 31 });
    cases.push_back ({ "seek forward", skin.createSmartSeekForwardButton (true), "smartSeekFor", 2, "INC", "Smart Seek Forward", 11, 19, 31 });
    cases.push_back ({ "loop shrink", skin.createAutoLoopDecrementButton (true), "AutoLoopDecrement", 2, "AutoLoopDecrement", "Shrink Auto-Loop", 15, 19, 31 });
    cases.push_back ({ "loop extend", skin.createAutoLoopIncrementButton (true), "AutoLoopIncrement", 2, "+", "Extend Auto-Loop", 10, 19, 31 });
    cases.push_back ({ "fx", skin.createMiniFxButton (true), "MiniFxButton", 2, "FX", "FX ON/OFF", 16, 7, 26 });
    cases.push_back ({ "delocator", skin.createDelocatorButton (3, true), "Delocator 3", 2, "Delocator 3", "Reset Locator 4", 5, 25, 14 });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& b = dynamic_cast<druvo::DruvoButton&> (*c.button);
        EXPECT_EQ (b.getName(), juce::String (c.name));
        EXPECT_EQ (b.getNumStates(), c.states);
        for (int s = 0; s < c.states; ++s)
            EXPECT_EQ (b.getStateText (s), juce::String (c.caption)) << s;
        EXPECT_EQ (b.getTooltip(), juce::String (c.tooltip));
        if (c.imageKey >= 0)
        {
            EXPECT_EQ (b.getImageAt (c.imageKey).getWidth(), c.width);
            EXPECT_EQ (b.getImageAt (c.imageKey).getHeight(), c.height);
        }
        else
            EXPECT_TRUE (b.getImageAt (0).isNull());
    }
    auto up = skin.createPitchBendUpButton (true);
    EXPECT_FALSE (up->getClickingTogglesState());
    EXPECT_FALSE (up->getToggleState());
    EXPECT_TRUE (skin.createZoomInButton (true)->getClickingTogglesState());
    EXPECT_FALSE (skin.createPlayPauseButton (true)->getClickingTogglesState());
    auto slip = skin.createSlipModeButton();
    EXPECT_EQ (slip->getName(), "SlipMode");
    EXPECT_EQ (slip->getButtonText(), "SLIP");
    EXPECT_EQ (dynamic_cast<druvo::DruvoButton*> (slip.get()), nullptr);
    EXPECT_EQ ((int) skin.createDelocatorButton (3, false)->getProperties()["id"], 3);

    // Deck-coloured pictures: yellow for deck A, red for deck B.
    auto playA = skin.createPlayPauseButton (true), playB = skin.createPlayPauseButton (false);
    EXPECT_TRUE (looksYellow (dynamic_cast<druvo::DruvoButton&> (*playA).getImageAt (1).getPixelAt (20, 15)));
    EXPECT_TRUE (looksRed (dynamic_cast<druvo::DruvoButton&> (*playB).getImageAt (1).getPixelAt (20, 15)));
}

TEST (DefaultPlayerSkin, ButtonsWithoutPicturesStillShowTheirCaptions)
{
    druvo::DefaultPlayerSkin skin;
    druvo::DruvoLookAndFeel look;
    struct Case { const char* what; std::unique_ptr<juce::Button> button; };
    std::vector<Case> cases;
    cases.push_back ({ "cue play", skin.createCuePlayButton (true) });
    cases.push_back ({ "reverse", skin.createReverseButton (false) });
    cases.push_back ({ "match", skin.createMatchButton (true) });
    cases.push_back ({ "loop size", skin.createAutoLoopSizeButton ("4", true) });
    // The button drawn with its caption and with none: the caption must
    // change pixels.
    const auto draw = [&look] (juce::Button& button)
    {
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 47, 31);
        auto picture = button.createComponentSnapshot (button.getLocalBounds(), false);
        button.setLookAndFeel (nullptr);
        return picture;
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* b = dynamic_cast<druvo::DruvoButton*> (c.button.get());
        ASSERT_NE (b, nullptr);
        EXPECT_TRUE (b->getImageAt (0).isNull()) << "the skin gives it a picture after all";
        const auto caption = b->getCurrentText();
        EXPECT_TRUE (caption.isNotEmpty());
        const auto withCaption = draw (*b);
        b->setStateText ({}, b->getState());
        const auto without = draw (*b);
        int differing = 0;
        for (int y = 0; y < withCaption.getHeight(); ++y)
            for (int x = 0; x < withCaption.getWidth(); ++x)
                differing += withCaption.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (differing, 10) << "\"" << caption << "\" draws nothing";
    }
}

TEST (DefaultPlayerSkin, SyncAndMatchNameTheOtherPlayer)
{
    druvo::DefaultPlayerSkin skin;
    struct Case { bool isA; const char* sync; const char* match; };
    for (const Case c : { Case { true, "Match BPM and Synchronize with Player B", "Match BPM with Player B" },
                          Case { false, "Match BPM and Synchronize with Player A", "Match BPM with Player A" } })
    {
        SCOPED_TRACE (c.isA);
        EXPECT_EQ (skin.createSyncButton (c.isA)->getTooltip(), c.sync);
        EXPECT_EQ (skin.createMatchButton (c.isA)->getTooltip(), c.match);
    }
}

TEST (DefaultPlayerSkin, AClickClearsTheWarningState)
{
    druvo::DefaultPlayerSkin skin;
    auto widget = skin.createRelativeButton (true);
    auto* relative = dynamic_cast<druvo::ButtonWithWarningState*> (widget.get());
    ASSERT_NE (relative, nullptr);
    relative->setSize (47, 31);
    tandro::test::TestWindow window (*relative);
    tandro::test::PeerInput input (*relative);
    struct Case { int before, after; };
    for (const Case c : { Case { 0, 1 }, Case { 1, 0 }, Case { 2, 0 }, Case { 4, 0 } })
    {
        SCOPED_TRACE (c.before);
        relative->setState (c.before, false);
        input.click ({ 20, 15 });
        EXPECT_EQ (relative->getState(), c.after);
    }
    EXPECT_TRUE (relative->getImageAt (23).isValid());
    EXPECT_FALSE (relative->getImageAt (23) == relative->getImageAt (22));
}

TEST (DefaultPlayerSkin, LocatorButtons)
{
    druvo::DefaultPlayerSkin skin;
    struct Case { int index; bool dressed; const char* tooltip; };
    for (const Case c : { Case { 0, true, "Set/Play Locator 1" }, Case { 7, true, "Set/Play Locator 8" }, Case { 8, false, "" },
                          Case { -1, false, "" } })
    {
        SCOPED_TRACE (c.index);
        auto widget = skin.createLocatorButton (c.index, false);
        auto* locator = dynamic_cast<druvo::LocatorButton*> (widget.get());
        ASSERT_NE (locator, nullptr);
        EXPECT_EQ (locator->getIndex(), c.index);
        EXPECT_EQ (locator->getTooltip(), c.tooltip);
        EXPECT_EQ (locator->getImageAt (0).isValid(), c.dressed);
        EXPECT_EQ (locator->getImageAt (41).isValid(), c.dressed);
        EXPECT_TRUE (locator->isColourSpecified (7));
        EXPECT_EQ (locator->findColour (7), juce::Colour (0xFFCCCCCC));
        if (c.dressed)
        {
            EXPECT_EQ (locator->getImageAt (6).getWidth(), 47);
        }
    }
    auto a = skin.createLocatorButton (1, true), b = skin.createLocatorButton (1, false), a2 = skin.createLocatorButton (2, true);
    EXPECT_NE (dynamic_cast<druvo::LocatorButton&> (*a).getGroup(), dynamic_cast<druvo::LocatorButton&> (*b).getGroup());
    EXPECT_EQ (dynamic_cast<druvo::LocatorButton&> (*a).getGroup(), dynamic_cast<druvo::LocatorButton&> (*a2).getGroup());
}

TEST (DefaultPlayerSkin, AutoLoopSizeTooltips)
{
    druvo::DefaultPlayerSkin skin;
    struct Case { const char* size; const char* tooltip; };
    const Case cases[] = { { "1/8", "Create a 1/8 beat Auto-Loop" }, { "1/4", "Create a 1/4 beat Auto-Loop" },
                           { "1/2", "Create a 1/2 beat Auto-Loop" }, { "1", "Create a 1 beat Auto-Loop" },
                           { "2", "Create a 2 beats Auto-Loop" }, { "4", "Create a 4 beats Auto-Loop" },
                           { "8", "Create a 8 beats Auto-Loop" }, { "16", "Create a 16 beats Auto-Loop" },
                           { "3/4", "" }, { "", "" }, { "32", "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        auto widget = skin.createAutoLoopSizeButton (c.size, true);
        auto& b = dynamic_cast<druvo::DruvoButton&> (*widget);
        EXPECT_EQ (b.getName(), c.size);
        EXPECT_EQ (b.getStateText (0), c.size);
        EXPECT_EQ (b.getTooltip(), c.tooltip);
        EXPECT_FALSE (b.getClickingTogglesState());
    }
}

TEST (DefaultPlayerSkin, PitchModeStepsWithTheWheel)
{
    druvo::DefaultPlayerSkin skin;
    auto widget = skin.createPitchModeButton (true);
    auto& mode = dynamic_cast<druvo::DruvoButton&> (*widget);
    mode.setSize (47, 14);
    tandro::test::TestWindow window (mode);
    tandro::test::PeerInput input (mode);
    for (int expected : { 1, 2, 0, 1 })
    {
        input.wheel ({ 10, 7 }, 0.5f);
        EXPECT_EQ (mode.getState(), expected);
    }
    input.wheel ({ 10, 7 }, -0.5f);
    EXPECT_EQ (mode.getState(), 0);
    // SPEED, MT, HYBRID: three different words, 47 x 14.
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ (mode.getImageAt (21 + s).getWidth(), 47) << s;
        EXPECT_TRUE (mode.getImageAt (26 + s).isValid()) << s;
    }
    EXPECT_FALSE (mode.getImageAt (21) == mode.getImageAt (22));
    EXPECT_FALSE (mode.getImageAt (22) == mode.getImageAt (23));
}

TEST (DefaultPlayerSkin, SlidersAndKnobs)
{
    druvo::DefaultPlayerSkin skin;
    auto pitch = skin.createPitchSlider (false);
    auto& p = dynamic_cast<druvo::DruvoSlider&> (*pitch);
    EXPECT_EQ (p.getTooltip(), "Pitch");
    EXPECT_EQ (p.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (p.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (p.getHorizontalTrackCap(), 0);
    EXPECT_EQ (p.getVerticalTrackCap(), 4);
    EXPECT_EQ (p.getWidthAdjustment(), -10);
    EXPECT_EQ (p.getHeightAdjustment(), -10);
    auto* look = ownLookOf (p);
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->getImage (3).getBounds(), juce::Rectangle<int> (31, 94));
    EXPECT_EQ (look->getImage (4).getBounds(), juce::Rectangle<int> (43, 26));
    EXPECT_EQ (look->getImage (5).getBounds(), juce::Rectangle<int> (43, 26));
    EXPECT_EQ (look->findColour (tooltipColour), juce::Colour (0xFFF04630));

    auto fx = skin.createMiniFxAmountKnob();
    auto& knob = dynamic_cast<druvo::DruvoSlider&> (*fx);
    EXPECT_EQ (knob.getName(), "MiniFxAmountKnob");
    EXPECT_EQ (knob.getTooltip(), "");
    EXPECT_DOUBLE_EQ (knob.getDefaultValue(), 0.0);
    EXPECT_NEAR (knob.getRotaryParameters().endAngleRadians, juce::MathConstants<double>::twoPi * 64.0 / 65.0, 1.0e-5);
    EXPECT_LT (knob.getRotaryParameters().endAngleRadians, juce::MathConstants<float>::twoPi);
    EXPECT_TRUE (knob.getRotaryParameters().stopAtEnd);
    EXPECT_EQ (ownLookOf (knob)->getFrameCount(), 65);
    EXPECT_TRUE (ownLookOf (knob)->getImage (139).isNull());
    EXPECT_EQ (knob.getOverImages().get (9).getBounds(), juce::Rectangle<int> (29, 30));

    for (bool isA : { true, false })
    {
        SCOPED_TRACE (isA);
        auto gain = skin.createTrackGainKnob (isA);
        EXPECT_EQ (gain->getName(), isA ? "Left Track GainA" : "Right Track GainB");
        EXPECT_EQ (dynamic_cast<druvo::DruvoSlider&> (*gain).getTooltip(), "Track Gain");
        EXPECT_DOUBLE_EQ (dynamic_cast<druvo::DruvoSlider&> (*gain).getDefaultValue(), 0.5);
        EXPECT_EQ (ownLookOf (*gain)->getImage (139).getBounds(), juce::Rectangle<int> (30, 30));
        EXPECT_EQ (gain->findColour (tooltipColour), juce::Colour (isA ? 0xFFF0C830 : 0xFFF04630));
        auto label = skin.createTrackGainLabel (isA);
        EXPECT_EQ (label->getName(), isA ? "LeftTrackGain" : "RightTrackGain");
        EXPECT_EQ (label->getText(), "");
        EXPECT_EQ (label->getJustificationType().getFlags(),
                   isA ? juce::Justification::centredRight : juce::Justification::centredLeft);
    }
}

TEST (DefaultPlayerSkin, SeekLengthSliderStretchesItsOutlineToThePlate)
{
    druvo::DefaultPlayerSkin skin;
    auto widget = skin.createSeekLengthSlider (true);
    auto& seek = *widget;
    EXPECT_EQ (seek.getName(), "seekLengthSlider");
    EXPECT_EQ (seek.getTooltip(), "Smart Seek Length");
    EXPECT_EQ (seek.findColour (0x1001400), juce::Colour (0xFFCCCCCC));
    auto* look = dynamic_cast<druvo::SeekSliderLookAndFeel*> (&seek.getLookAndFeel());
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->getImage (0).getWidth(), 54);
    EXPECT_EQ (look->getImage (1).getWidth(), 47);
    EXPECT_EQ (look->getImage (2).getWidth(), 54);
    EXPECT_EQ (dynamic_cast<druvo::SeekSliderLookAndFeel&> (skin.createSeekLengthSlider (false)->getLookAndFeel()).getImage (1).getWidth(), 54);

    seek.setSize (54, 31);
    tandro::test::TestWindow window (seek);
    tandro::test::PeerInput input (seek);
    input.leave();
    const auto plain = tandro::test::paintToImage (seek);
    EXPECT_FALSE (looksYellow (plain.getPixelAt (53, 15)));
    input.move ({ 20, 15 });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return seek.isMouseOver (true); }));
    const auto over = tandro::test::paintToImage (seek);
    EXPECT_TRUE (looksYellow (over.getPixelAt (53, 15)));  // the 47-pixel outline reaches the plate's right edge
    EXPECT_TRUE (looksYellow (over.getPixelAt (27, 0)));
}

TEST (DefaultPlayerSkin, ChoiceBoxItems)
{
    druvo::DefaultPlayerSkin skin;
    const druvo::PlayerSkin::Entries entries { { "Master", true }, { "Player A", false }, { "Player B", true } };
    struct Case { const char* what; std::unique_ptr<juce::ComboBox> box; const char* name; const char* tooltip; std::vector<int> ids; };
    std::vector<Case> cases;
    cases.push_back ({ "input", skin.createMiniFxInputSelector (entries, { 1, 2, 3 }), "MiniFxInputButton", "Input FX", { 1, 4, 3 } });
    cases.push_back ({ "effect", skin.createMiniFxSelector (entries), "MiniFxSelector", "Select FX", { 1, 4, 2 } });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& box = *c.box;
        EXPECT_EQ (box.getName(), c.name);
        EXPECT_EQ (box.getTooltip(), c.tooltip);
        ASSERT_EQ (box.getNumItems(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (box.getItemId (i), c.ids[(size_t) i]) << i;
        EXPECT_FALSE (box.isItemEnabled (4));
        EXPECT_TRUE (box.isItemEnabled (c.ids[2]));
        auto* look = ownLookOf (box);
        ASSERT_NE (look, nullptr);
        EXPECT_EQ (look->findColour (0x1000600), juce::Colour (0xFF32363B));
        EXPECT_EQ (look->getImage (182).getBounds(), juce::Rectangle<int> (110, 26));
        EXPECT_EQ (look->getImage (232 + 2).getBounds(), juce::Rectangle<int> (110, 26));
        EXPECT_TRUE (look->getImage (183).isNull()); // the disabled entry has no pictures
        EXPECT_TRUE (look->getImage (233).isNull());
    }

    auto range = skin.createPitchRangeSelector (false);
    EXPECT_EQ (range->getName(), "pitchRangeSelector");
    EXPECT_EQ (range->getTooltip(), "Select Pitch Range");
    const char* const items[] = { "4%", "6%", "8%", "16%", "32%", "100%" };
    ASSERT_EQ (range->getNumItems(), 6);
    auto* look = ownLookOf (*range);
    ASSERT_NE (look, nullptr);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (range->getItemText (i), items[i]);
        EXPECT_EQ (range->getItemId (i), i + 1);
        EXPECT_EQ (look->getImage (182 + i).getBounds(), juce::Rectangle<int> (47, 14));
        EXPECT_EQ (look->getImage (232 + i).getBounds(), juce::Rectangle<int> (47, 14));
    }
    EXPECT_EQ (look->findColour (0x1000800), juce::Colour (0xFFF04630));
    // The item pictures are private copies, not the shared plate.
    EXPECT_FALSE (look->getImage (182) == look->getImage (183));
}

TEST (DefaultPlayerSkin, DisplaySlotsAndAutoLoop)
{
    druvo::test::ScopedEngine engine;
    druvo::DefaultPlayerSkin skin;
    auto autoLoop = skin.createAutoLoopDisplay (false);
    auto& b = dynamic_cast<druvo::DruvoButton&> (*autoLoop);
    EXPECT_EQ (b.getTooltip(), "Toggle Auto-Loop");
    EXPECT_TRUE (b.getClickingTogglesState());
    EXPECT_EQ (b.getImageAt (21).getWidth(), 54);
    auto* look = ownLookOf (b);
    ASSERT_NE (look, nullptr);
    EXPECT_EQ (look->findColour (tooltipColour), juce::Colour (0xFFF04630));
    EXPECT_EQ (look->getColour (2), juce::Colour (0xFF444444));
    EXPECT_EQ (look->getColour (7), juce::Colour (0xFF151515));
    EXPECT_NE (dynamic_cast<druvo::AutoLoopDisplay*> (autoLoop.get()), nullptr);
    for (bool isA : { true, false })
    {
        SCOPED_TRACE (isA);
        const juce::Colour deck (isA ? 0xFFF0C830 : 0xFFF04630);
        auto bpm = skin.createBpmEditor (isA);
        auto* editor = dynamic_cast<druvo::TempoEditor*> (bpm.get());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->isLeftAligned(), isA);
        EXPECT_EQ (editor->getColour (druvo::TempoEditor::restColour), deck);
        EXPECT_FLOAT_EQ (editor->getFont (0).getHeight(), 20.0f);
        EXPECT_FALSE (editor->getFont (0).isBold());

        EXPECT_NE (dynamic_cast<druvo::TimeDisplay*> (skin.createTimeDisplay (isA).get()), nullptr);
        EXPECT_NE (dynamic_cast<druvo::PitchDisplay*> (skin.createPitchDisplay (isA).get()), nullptr);
        auto focusWidget = skin.createFocusIndicator (isA);
        auto* focus = dynamic_cast<druvo::FocusComponent*> (focusWidget.get());
        ASSERT_NE (focus, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (focus->getImage (i).getBounds(), juce::Rectangle<int> (16, 17)) << i;
        EXPECT_FALSE (focus->getImage (0) == focus->getImage (1));
        const auto bright = focus->getImage (1);
        int deckPixels = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 16; ++x)
                deckPixels += (isA ? looksYellow (bright.getPixelAt (x, y)) : looksRed (bright.getPixelAt (x, y))) ? 1 : 0;
        EXPECT_GT (deckPixels, 10);

        EXPECT_NE (dynamic_cast<druvo::PitchSlider*> (skin.createPitchSlider (isA).get()), nullptr);
        auto seekWidget = skin.createSeekLengthSlider (isA);
        auto* seek = dynamic_cast<druvo::SeekLengthSlider*> (seekWidget.get());
        ASSERT_NE (seek, nullptr);
        EXPECT_EQ (seek->getImage (0).getWidth(), 54);
        EXPECT_EQ (seek->getImage (1).getWidth(), isA ? 47 : 54);
        EXPECT_EQ (seek->getImage (2).getWidth(), 54);
    }
}
