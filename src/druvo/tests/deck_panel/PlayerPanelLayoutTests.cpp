// The deck panel in its skin and layout: the loop and locator controller
// behind it, its widgets placed by a layout, the beat-grid controls and the
// deck displays.

#include "PanelFixtures.h"
#include "PlayerTestSupport.h"

//==============================================================================
// The loop and locator controller behind the panel
#include <druvo/deck_panel/druvo_DeckSliders.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/deck_panel/druvo_DruvorController.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck_panel/druvo_TempoEditor.h>
#include <druvo/deck_panel/druvo_TimeDisplay.h>
#include <druvo/deck_panel/druvo_InfoDisplay.h>
#include <druvo/waveform/druvo_WaveformView.h>

#include "SessionLayoutSupport.h"

#include <maquillage/maquillage_LayoutComponent.h>

namespace
{
/** Renders deck A until the condition holds (false after 2000 blocks). */
template <class Condition>
bool renderUntil (PanelFixture& f, Condition&& condition)
{
    return tandro::test::runMessageLoopUntil ([&] { f.engineA.render(); return condition(); }, 20000);
}

void renderBlocks (test::DeckFixture& engine, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        engine.render();
    tandro::test::runPendingMessages();
}

/** Seeks the paused deck and waits until the position is there. */
void seekTo (PanelFixture& f, double ms)
{
    f.engineA.deck.seekTo (ms, druvo::resolutionNone, false);
    renderUntil (f, [&] { return std::abs (f.engineA.deck.getElapsedPosition() - ms) < 30.0; });
}

int lastInteger (const std::vector<control::ControlState>& states)
{
    return states.empty() ? -999 : states.back().value.getInteger();
}

TEST_F (PanelFixture, ALoopMadeElsewhereSelectsTheMatchingSize)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0)));
    struct Case { double bpm; double lengthMs; int size; };
    const Case cases[] = {
        { 120.0, 2000.0, 7 },                 // "4" beats
        { 120.0, 1999.0, -1 },                // none: nothing engaged any more
        { 128.0, 60000.0 / 128.0 / 3.0, 11 }, // "1/3": 333 thousandths of a beat
        { 120.0, 15.625, 0 },                 // "1/32": 3125 hundred-thousandths
        { 120.0, 16000.0, 10 },               // "32"
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lengthMs);
        engineA.deck.getMediaSource()->setBpm ((float) c.bpm);
        const int before = panelA->getLoopSizeIndex();
        druvo::LoopRecord loop;
        loop.startMs = 1000.0;
        loop.lengthMs = c.lengthMs;
        loop.enabled = true;
        engineA.deck.setLoop (loop);
        ASSERT_TRUE (renderUntil (*this, [&] {
            const auto active = deckA->getActiveLoop();
            return active.isActive() && std::abs (active.range.length - c.lengthMs) < 1e-6;
        }));
        flushStates();
        const auto trigger = log.of (1, ids::autoLoopSelectAndTrigger);
        if (c.size >= 0)
        {
            EXPECT_EQ (panelA->getLoopSizeIndex(), c.size);
            EXPECT_TRUE (panelA->isAutoLoop());
            EXPECT_EQ (lastInteger (trigger), c.size + 1);
            EXPECT_EQ (lastInteger (log.of (1, ids::autoLoopSelect)), c.size + 1);
        }
        else
        {
            EXPECT_EQ (panelA->getLoopSizeIndex(), before);
            EXPECT_FALSE (panelA->isAutoLoop());
            EXPECT_EQ (lastInteger (trigger), 0);
        }
    }
}

TEST_F (PanelFixture, LoopSizesStepAndWrap)
{
    auto& loops = panelA->getLoopController();
    struct Case { int from; bool up; bool powersOnly; int to; };
    const Case cases[] = {
        { 10, true, true, 0 },   // "32" wraps to "1/32" with powers only
        { 10, true, false, 11 }, // else on to "1/3"
        { 11, true, false, 12 }, // "3/4"
        { 12, true, false, 0 },  // and round
        { 0, false, false, 10 }, // below "1/32" comes "32"
        { 5, false, true, 4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.up ? " up" : " down"));
        loops.selectLoopSize (c.from);
        ASSERT_EQ (loops.getLoopSize(), c.from);
        EXPECT_TRUE (c.up ? loops.nextLoopSize (c.powersOnly) : loops.previousLoopSize (c.powersOnly));
        EXPECT_EQ (loops.getLoopSize(), c.to);
        EXPECT_EQ (read (*panelA, ids::autoLoopSelect).getInteger(), c.to + 1);
    }
    EXPECT_EQ (DruvorController::getLoopSizeText (11), "1/3");
    EXPECT_EQ (DruvorController::getLoopSizeBeats (12), 0.75);
    EXPECT_EQ (druvo::loopControlId (true), 11);
    EXPECT_EQ (druvo::loopControlId (false), 13);
}

TEST_F (PanelFixture, LoopInAndOutMakeAFourBeatLoop)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    // Without a loop-in the loop-out does nothing.
    EXPECT_TRUE (perform (*panelA, ids::loopOut, ControlAction::Trigger, ControlValue()));
    EXPECT_FALSE (deckA->getActiveLoop().valid);

    seekTo (*this, 1000.0);
    EXPECT_TRUE (perform (*panelA, ids::loopIn, ControlAction::Trigger, ControlValue()));
    EXPECT_TRUE (deckA->getActiveLoop().valid);
    EXPECT_FALSE (deckA->getActiveLoop().active);
    seekTo (*this, 3000.0);
    log.states.clear();
    EXPECT_TRUE (perform (*panelA, ids::loopOut, ControlAction::Trigger, ControlValue()));
    const auto loop = deckA->getActiveLoop();
    ASSERT_TRUE (loop.isActive());
    EXPECT_NEAR (loop.range.start, 1000.0, 30.0);
    EXPECT_NEAR (loop.range.length, 2000.0, 1.0);
    EXPECT_TRUE (renderUntil (*this, [&] { return deckA->isSourceLooping(); }));
    EXPECT_EQ (panelA->getLoopSizeIndex(), 7);

    // Halving and doubling work only from inside the loop.
    seekTo (*this, 1500.0);
    EXPECT_TRUE (perform (*panelA, ids::loopHalve, ControlAction::Trigger, ControlValue()));
    EXPECT_NEAR (deckA->getActiveLoop().range.length, 1000.0, 1.0);
    EXPECT_EQ (panelA->getLoopSizeIndex(), 6);
    EXPECT_TRUE (perform (*panelA, ids::loopDouble, ControlAction::Trigger, ControlValue()));
    EXPECT_NEAR (deckA->getActiveLoop().range.length, 2000.0, 1.0);

    // Loop off and on again through the on/off control.
    EXPECT_TRUE (perform (*panelA, ids::loopOnOff, ControlAction::SetLogic, ControlValue::logic (false)));
    EXPECT_TRUE (renderUntil (*this, [&] { return ! deckA->isSourceLooping(); }));
    EXPECT_FALSE (read (*panelA, ids::loopOnOff).getLogic());
    EXPECT_TRUE (perform (*panelA, ids::loopOnOff, ControlAction::ToggleLogic, ControlValue()));
    EXPECT_TRUE (renderUntil (*this, [&] { return deckA->isSourceLooping(); }));
}

TEST_F (PanelFixture, AutoLoopTriggerMakesResizesAndEndsALoop)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    seekTo (*this, 4000.0);

    // "4" is shown: triggering makes a loop of four beats at the play position.
    EXPECT_TRUE (perform (*panelA, ids::autoLoopSelectAndTrigger, ControlAction::SetInteger, ControlValue::integer (8)));
    ASSERT_TRUE (deckA->getActiveLoop().isActive());
    EXPECT_NEAR (deckA->getActiveLoop().range.start, 4000.0, 30.0);
    EXPECT_NEAR (deckA->getActiveLoop().range.length, 2000.0, 1e-6);
    EXPECT_TRUE (panelA->isAutoLoop());
    EXPECT_EQ (read (*panelA, ids::autoLoopSelectAndTrigger).getInteger(), 8);
    EXPECT_TRUE (renderUntil (*this, [&] { return deckA->isSourceLooping(); }));

    // Another size from inside the loop resizes it without a new loop-in.
    const double start = deckA->getActiveLoop().range.start;
    seekTo (*this, start + 500.0);
    EXPECT_TRUE (perform (*panelA, ids::autoLoopSelect, ControlAction::SetInteger, ControlValue::integer (7)));
    EXPECT_EQ (panelA->getLoopSizeIndex(), 6);
    EXPECT_DOUBLE_EQ (deckA->getActiveLoop().range.start, start);
    EXPECT_NEAR (deckA->getActiveLoop().range.length, 1000.0, 1e-6);

    // While a power-of-two loop runs, AutoLoopSelect offers eleven sizes.
    EXPECT_TRUE (perform (*panelA, ids::autoLoopSelect, ControlAction::SetInteger, ControlValue::integer (12)));
    EXPECT_EQ (panelA->getLoopSizeIndex(), 6);

    // Triggering the shown size again ends the loop.
    EXPECT_TRUE (perform (*panelA, ids::autoLoopTrigger, ControlAction::Trigger, ControlValue()));
    EXPECT_FALSE (panelA->isAutoLoop());
    EXPECT_TRUE (renderUntil (*this, [&] { return ! deckA->isSourceLooping(); }));
    EXPECT_EQ (read (*panelA, ids::autoLoopSelectAndTrigger).getInteger(), 0);
}

TEST_F (PanelFixture, AFourBeatLoopTriggeredWhilePlayingHoldsAtOtherTempiAndWithKeyLock)
{
    // A DJ's auto loop on a playing deck, at the tempo of another track and
    // with key lock: from the moment the deck loops, every rendered block's
    // position lies inside the loop, over eight loop lengths.
    struct Case { float pitchMode; double ratio, triggerAt; };
    const Case cases[] = {
        { 0.0f, 0.9668, 4100.0 }, { 0.5f, 0.9668, 4100.0 }, { 1.0f, 0.9668, 4100.0 }, { 1.0f, 1.08, 4370.0 },
        { 0.5f, 0.9668, 5990.0 }, { 1.0f, 0.9668, 7999.0 }, { 1.0f, 0.92, 4250.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.pitchMode << ", ratio " << c.ratio << ", at " << c.triggerAt);
        ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (30000.0), 30000.0));
        engineA.deck.setParameter (P::pitchModeParam, c.pitchMode);
        engineA.deck.setTempo (engineA.deck.faderForRatio (c.ratio));
        seekTo (*this, c.triggerAt - 1500.0);
        ASSERT_TRUE (perform (*panelA, ids::playPause, ControlAction::SetLogic, ControlValue::logic (true)));
        ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() >= c.triggerAt; }));

        ASSERT_TRUE (perform (*panelA, ids::autoLoopSelectAndTrigger, ControlAction::SetInteger, ControlValue::integer (8)));
        ASSERT_TRUE (deckA->getActiveLoop().isActive());
        const auto range = deckA->getActiveLoop().range;
        EXPECT_NEAR (range.length, 2000.0, 1e-6);
        ASSERT_TRUE (renderUntil (*this, [&] { return deckA->isSourceLooping(); }));

        const double blockMs = 1000.0 * engineA.blockFrames / test::deckRate;
        const int blocks = (int) std::ceil (8.0 * range.length / c.ratio / blockMs);
        double lowest = 1.0e9, highest = -1.0e9;
        for (int b = 0; b < blocks; ++b)
        {
            engineA.render();
            const double p = engineA.deck.getElapsedPosition();
            lowest = std::min (lowest, p);
            highest = std::max (highest, p);
        }
        tandro::test::runPendingMessages();
        EXPECT_GE (lowest, range.start - 2.0 * blockMs);
        EXPECT_LE (highest, range.start + range.length + 2.0 * blockMs);
        EXPECT_TRUE (deckA->isSourceLooping());
        EXPECT_TRUE (engineA.deck.isPlaying());

        ASSERT_TRUE (perform (*panelA, ids::playPause, ControlAction::SetLogic, ControlValue::logic (false)));
        ASSERT_TRUE (perform (*panelA, ids::autoLoopTrigger, ControlAction::Trigger, ControlValue()));
        ASSERT_TRUE (renderUntil (*this, [&] { return ! engineA.deck.isPlaying() && ! deckA->isSourceLooping(); }));
    }
}

TEST_F (PanelFixture, LoopControlsWithoutATrackChangeNothing)
{
    for (int id : { ids::loopIn, ids::loopOut, ids::loopHalve, ids::loopDouble, ids::autoLoopTrigger })
    {
        SCOPED_TRACE (id);
        EXPECT_TRUE (perform (*panelA, id, ControlAction::Trigger, ControlValue()));
    }
    EXPECT_TRUE (perform (*panelA, ids::locator1Control, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_FALSE (deckA->getActiveLoop().valid);
    EXPECT_FALSE (panelA->isLocatorSet (0));
    EXPECT_FALSE (panelA->isAutoLoop());
}

TEST_F (PanelFixture, HeldLocatorsLatchOnAPausedDeckAndAreRecalledOnRelease)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto& loops = panelA->getLoopController();
    const auto press = [&] (int n, bool down) {
        EXPECT_TRUE (perform (*panelA, ids::locator1Control + n, ControlAction::SetLogic, ControlValue::logic (down)));
    };

    // An empty locator stores the play position; its release keeps it.
    seekTo (*this, 3000.0);
    press (0, true);
    press (0, false);
    ASSERT_TRUE (panelA->isLocatorSet (0));
    EXPECT_NEAR (deckA->getLocator (0).getStart(), 3000.0, 30.0);
    seekTo (*this, 6000.0);
    press (1, true);
    press (1, false);
    ASSERT_TRUE (panelA->isLocatorSet (1));

    // Held on the paused deck: latched, playing from the locator; released: back there, paused.
    seekTo (*this, 9000.0);
    press (0, true);
    EXPECT_TRUE (loops.isLocatorLatched (0));
    EXPECT_TRUE (renderUntil (*this, [&] { return engineA.deck.isPlaying(); }));
    press (0, false);
    EXPECT_FALSE (loops.isLocatorLatched (-1));
    EXPECT_TRUE (renderUntil (*this, [&] { return ! engineA.deck.isPlaying(); }));
    EXPECT_TRUE (renderUntil (*this, [&] { return std::abs (engineA.deck.getElapsedPosition() - deckA->getLocator (0).getStart()) < 30.0; }));

    // Two latched: releasing one only unlatches it.
    press (0, true);
    press (1, true);
    EXPECT_TRUE (loops.isLocatorLatched (1));
    press (0, false);
    EXPECT_FALSE (loops.isLocatorLatched (0));
    EXPECT_TRUE (loops.isLocatorLatched (1));
    press (1, false);
    EXPECT_FALSE (loops.isLocatorLatched (-1));
    EXPECT_TRUE (renderUntil (*this, [&] { return ! engineA.deck.isPlaying()
                                                   && std::abs (engineA.deck.getElapsedPosition() - deckA->getLocator (1).getStart()) < 30.0; }));

    // Play/pause off while a locator is latched keeps the deck playing.
    press (0, true);
    EXPECT_TRUE (renderUntil (*this, [&] { return engineA.deck.isPlaying(); }));
    EXPECT_TRUE (perform (*panelA, ids::playPause, ControlAction::SetLogic, ControlValue::logic (false)));
    EXPECT_FALSE (loops.isLocatorLatched (-1));
    press (0, false);
    renderBlocks (engineA, 40);
    EXPECT_TRUE (engineA.deck.isPlaying());

    // The clear control removes the locator.
    EXPECT_TRUE (perform (*panelA, ids::locator1Clear + 1, ControlAction::Trigger, ControlValue()));
    EXPECT_FALSE (panelA->isLocatorSet (1));
    EXPECT_TRUE (panelA->isLocatorSet (0));
}

TEST_F (PanelFixture, APitchRangeSelectorOfSevenItemsWritesTheSetting)
{
    juce::ComboBox selector;
    panelA->attachPitchRangeSelector (&selector);
    ASSERT_EQ (selector.getNumItems(), 7);
    const char* texts[] = { "4%", "6%", "8%", "10%", "16%", "32%", "100%" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (selector.getItemText (i), texts[i]);
        EXPECT_EQ (selector.getItemId (i), i + 1);
    }

    selector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (manager.getValue (SettingIds::pitchRangePlayerA).getInt(), 2);
    EXPECT_EQ (engineA.deck.getPitchRangeIndex(), 2);
    EXPECT_EQ (engineB.deck.getPitchRangeIndex() == 2, false);

    // Out-of-range values are written back into 0 to 6.
    struct Case { int written; int stored; };
    for (const auto& c : { Case { 9, 6 }, Case { -3, 0 }, Case { 4, 4 } })
    {
        SCOPED_TRACE (c.written);
        manager.setValue (SettingIds::pitchRangePlayerA, settings::PropertyValue ((int32_t) c.written));
        EXPECT_EQ (manager.getValue (SettingIds::pitchRangePlayerA).getInt(), c.stored);
        EXPECT_EQ (engineA.deck.getPitchRangeIndex(), c.stored);
    }
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return selector.getSelectedId() == 5; }, 10000));
    panelA->attachPitchRangeSelector (nullptr);
}

TEST (PlayerPanelZoom, ShiftStepsByOneCtrlByFourElseTwo)
{
    struct Case { juce::ModifierKeys keys; int steps; };
    const Case cases[] = { { juce::ModifierKeys::shiftModifier, 1 }, { juce::ModifierKeys::ctrlModifier, 4 }, { {}, 2 },
                           { juce::ModifierKeys::altModifier, 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys.getRawFlags());
        EXPECT_EQ (druvo::PlayerPanel::zoomStepsFor (c.keys), c.steps);
    }
}

TEST_F (PanelFixture, SmartSeekMovesBySeekLengthsAndAnEngagedLoopKeepsThePositionInside)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0)); // 120 BPM: a beat is 500 ms
    const int add = ControlAction::AddInteger, set = ControlAction::SetInteger;
    struct Case { const char* what; int id; int kind; int value; double from; int index; double to; };
    const Case cases[] = {
        { "three beats forward", ids::smartSeek, add, 3, 1000.0, 4, 2500.0 },
        { "two beats back", ids::smartSeek, add, -2, 2500.0, 4, 1500.0 },
        { "zero steps", ids::smartSeek, set, 0, 1500.0, 4, 1500.0 },
        { "back past the start", ids::smartSeek, add, -5, 1000.0, 4, 0.0 },
        { "back by the smallest count", ids::smartSeek, set, std::numeric_limits<int>::min(), 1000.0, 4, 0.0 },
        { "length -3 is 8 beats, forward", ids::smartSeekLengthForward, set, -3, 1000.0, 7, 5000.0 },
        { "length 12 is a quarter beat, back", ids::smartSeekLengthBackward, set, 12, 1000.0, 2, 875.0 },
        { "length 0 is a CD frame", ids::smartSeekLengthForward, set, 0, 1000.0, 0, 1000.0 + 1000.0 / 75.0 },
        { "a length alone does not move", ids::smartSeekLength, set, 6, 1000.0, 6, 1000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        deckA->setSmartSeekLength (4);
        seekTo (*this, c.from);
        EXPECT_TRUE (perform (*panelA, c.id, c.kind, ControlValue::integer (c.value)));
        EXPECT_EQ (deckA->getSmartSeekStepIndex(), c.index);
        renderUntil (*this, [&] { return std::abs (engineA.deck.getElapsedPosition() - c.to) < 0.5; });
        renderBlocks (engineA, 4);
        EXPECT_NEAR (engineA.deck.getElapsedPosition(), c.to, 0.5);
    }

    // A forward seek lights SmartSeek for 100 ms.
    log.states.clear();
    EXPECT_TRUE (perform (*panelA, ids::smartSeek, add, ControlValue::integer (1)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return lastInteger (log.of (1, ids::smartSeek)) == 0; }, 5000));
    ASSERT_GE (log.of (1, ids::smartSeek).size(), 2u);
    EXPECT_EQ (log.of (1, ids::smartSeek)[0].value.getInteger(), 1);

    // In a loop of 1000 to 3000 ms, two beats on from 2500 ms land at 1500 ms.
    deckA->setSmartSeekLength (4);
    seekTo (*this, 1000.0);
    ASSERT_TRUE (deckA->setLoopInAtPlayhead (false));
    ASSERT_TRUE (deckA->setLoopOut (false, 4.0));
    ASSERT_TRUE (renderUntil (*this, [&] { return deckA->getActiveLoop().engaged; }));
    seekTo (*this, 2500.0);
    EXPECT_TRUE (perform (*panelA, ids::smartSeek, add, ControlValue::integer (2)));
    EXPECT_TRUE (renderUntil (*this, [&] { return std::abs (engineA.deck.getElapsedPosition() - 1500.0) < 0.5; }));
}

TEST_F (PanelFixture, ATappedPitchStepStepsOnceAndAHeldOneRepeatsUntilReleased)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    const auto ratio = [&] { return engineA.deck.ratioForFader (engineA.deck.getTempoReference()); };
    const auto press = [&] (bool on) { return perform (*panelA, ids::coarsePitchStepUp, ControlAction::SetLogic, ControlValue::logic (on)); };
    ASSERT_NEAR (ratio(), 1.0, 1e-9);

    // Released before the repeat starts: one coarse step of 0.01.
    EXPECT_TRUE (press (true));
    EXPECT_NEAR (ratio(), 1.0, 1e-9);
    EXPECT_TRUE (press (false));
    EXPECT_NEAR (ratio(), 1.01, 1e-6);
    EXPECT_FALSE (deckA->isTimerRunning (3)); // nothing steps later

    // Held, it steps on until released, then stays.
    EXPECT_TRUE (press (true));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ratio() > 1.025; }, 10000));
    EXPECT_TRUE (press (false));
    EXPECT_FALSE (deckA->isTimerRunning (3));
    EXPECT_FALSE (panelA->isStepUpHeld());
}

TEST_F (PanelFixture, ReverseWaitsForTheQuantizeGridWhileQuantizeIsOn)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    struct Case { const char* what; bool quantize; bool playing; bool atOnce; };
    const Case cases[] = {
        { "quantized while playing", true, true, false },
        { "quantize off while playing", false, true, true },
        { "quantized while paused", true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.setValue (SettingIds::quantizeActive, settings::PropertyValue (c.quantize));
        deckA->settingChanged (manager, SettingIds::quantizeActive);
        EXPECT_EQ (deckA->getQuantizeSizeIndex(), c.quantize ? 3 : druvo::resolutionNone);
        engineA.deck.setReverse (false, druvo::resolutionNone);
        seekTo (*this, 1100.0);
        if (c.playing)
        {
            engineA.deck.startPlayback (true);
            renderBlocks (engineA, 2);
        }
        EXPECT_TRUE (perform (*panelA, ids::reverse, ControlAction::SetLogic, ControlValue::logic (true)));
        EXPECT_EQ (engineA.deck.isReverseParameterSet(), c.atOnce);
        EXPECT_TRUE (read (*panelA, ids::reverse).getLogic());
        EXPECT_TRUE (renderUntil (*this, [&] { return engineA.deck.isReverseParameterSet(); }));
        engineA.deck.stopPlayback (true, false);
        renderBlocks (engineA, 2);
    }
}

TEST_F (SkinnedPanelFixture, ASeekButtonStepsOnPressAndOnReleaseAndTheSliderSetsTheLength)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto& w = *skinned->getWidgets();
    ASSERT_NE (w.seekLength, nullptr);
    ASSERT_NE (w.seekForward, nullptr);
    EXPECT_EQ ((int) w.seekLength->getValue(), deckA->getSmartSeekStepIndex());
    w.seekLength->setValue (5.0, juce::sendNotificationSync); // two beats
    EXPECT_EQ (deckA->getSmartSeekStepIndex(), 5);
    deckA->setSmartSeekLength (4);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ ((int) w.seekLength->getValue(), 4);

    seekTo (*this, 1000.0);
    auto& loops = skinned->getLoopController();
    loops.pressed (w.seekForward.get());
    EXPECT_TRUE (renderUntil (*this, [&] { return std::abs (engineA.deck.getElapsedPosition() - 1500.0) < 0.5; }));
    EXPECT_TRUE (w.seekForward->getToggleState());
    loops.released (w.seekForward.get());
    EXPECT_TRUE (renderUntil (*this, [&] { return std::abs (engineA.deck.getElapsedPosition() - 2000.0) < 0.5; }));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! w.seekForward->getToggleState(); }, 5000));
}

TEST_F (SkinnedPanelFixture, TheLoopButtonsMakeAOneBeatLoopHalveItAndLeaveIt)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto* w = skinned->getWidgets();
    const auto click = [&] (juce::Button* b) {
        b->triggerClick();
        tandro::test::runPendingMessages();
    };
    seekTo (*this, 2100.0);
    ASSERT_TRUE (perform (*skinned, ids::playPause, ControlAction::SetLogic, ControlValue::logic (true)));
    ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() > 2300.0; }));
    click (w->loopIn.get()); // the nearest beat: 2500 ms
    ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() > 2900.0; }));
    click (w->loopOut.get()); // the next beat: 3000 ms
    ASSERT_TRUE (renderUntil (*this, [&] { return deckA->isSourceLooping(); }));
    deckA->refresh (0.0);
    auto loop = deckA->getActiveLoop();
    EXPECT_DOUBLE_EQ (loop.range.start, 2500.0);
    EXPECT_DOUBLE_EQ (loop.range.length, 500.0);
    // The button lights when the audio side's announcement of the engaged
    // loop arrives, a message after the source began to loop.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return w->loopOnOff->getToggleState(); }, 10000));

    click (w->autoLoopDecrement.get());
    ASSERT_TRUE (renderUntil (*this, [&] { return std::abs (engineA.deck.getLoopRange().length - 250.0) < 1e-6; }));
    EXPECT_DOUBLE_EQ (deckA->getActiveLoop().range.start, 2500.0);
    ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() < 2750.0; }));

    // Left, the track plays on from where the loop played: the source's
    // frames (channel 1 holds each one's index) run on past the loop's end.
    click (w->loopOnOff.get());
    EXPECT_TRUE (renderUntil (*this, [&] { return ! deckA->isSourceLooping(); }));
    EXPECT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() > 3200.0; }));
    const auto at = std::llround (engineA.deck.getElapsedPosition() * test::deckRate / 1000.0);
    const auto& block = engineA.render();
    const auto heard = std::lround (block.getSample (1, 0) * 32768.0f + 32768.0f);
    EXPECT_NEAR ((double) heard, (double) (at & 0xffff), (double) test::deckBlock);
    deckA->refresh (0.0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! w->loopOnOff->getToggleState(); }, 10000));
}
TEST_F (SkinnedPanelFixture, AHotCuesButtonShowsItsNameElseItsTime)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto* button = dynamic_cast<LocatorButton*> (skinned->getWidgets()->locators[0].get());
    ASSERT_NE (button, nullptr);
    seekTo (*this, 4500.0);
    ASSERT_TRUE (deckA->storeLocator (0, false, tracks::CueLoop (-1.0, -1.0), true));
    tandro::test::runPendingMessages();
    EXPECT_EQ (button->getDisplayText(), juce::String ("00:04:5"));
    ASSERT_TRUE (deckA->setLocatorName (0, "Drop"));
    tandro::test::runPendingMessages();
    EXPECT_EQ (button->getDisplayText(), juce::String ("Drop"));
    ASSERT_TRUE (deckA->removeLocator (0));
    tandro::test::runPendingMessages();
    EXPECT_EQ (button->getDisplayText(), juce::String ("-- : -- : --"));
}

TEST_F (SkinnedPanelFixture, ASizeDisplayShowingNoSizeLeavesTheDecksLoopAlone)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto* display = dynamic_cast<AutoLoopDisplay*> (skinned->getWidgets()->autoLoopDisplay.get());
    ASSERT_NE (display, nullptr);
    auto& loops = skinned->getLoopController();
    seekTo (*this, 1000.0);
    ASSERT_TRUE (deckA->setLoopInAtPlayhead (false));
    ASSERT_TRUE (deckA->setLoopOut (false, 4.0));
    EXPECT_FALSE (deckA->setLoopFlags (false, true)); // an ended loop answers false
    seekTo (*this, 5000.0);
    renderBlocks (engineA, 2);
    const auto before = deckA->getActiveLoop();
    ASSERT_TRUE (before.isActive());

    display->setText ("x");
    EXPECT_EQ (loops.getLoopSize(), -1);
    EXPECT_EQ (read (*skinned, ids::autoLoopSelect).getInteger(), 0);
    EXPECT_TRUE (loops.triggerLoopSizeButton (true));
    const auto after = deckA->getActiveLoop();
    EXPECT_TRUE (after.isActive());
    EXPECT_FALSE (after.engaged);
    EXPECT_DOUBLE_EQ (after.range.start, before.range.start);
    EXPECT_DOUBLE_EQ (after.range.length, before.range.length);
    EXPECT_DOUBLE_EQ (deckA->getAutoLoopBeats(), 4.0);
    EXPECT_EQ (display->getText(), "x");
}

TEST_F (PanelFixture, SlipStatesRunTheSkinScript)
{
    panelA->slipStateChanged (deckA.get(), true, false);
    panelB->slipStateChanged (deckB.get(), true, true);
    const auto& scripts = maquillage::LayoutManager::getInstance()->getEvaluatedScripts();
    EXPECT_TRUE (scripts.contains ("changeSlipAState(1);"));
    EXPECT_TRUE (scripts.contains ("changeSlipBState(2);"));
}
} // namespace

namespace
{
/** A test layout of deck A's widgets in its block "playerA", with the
    switch "controlA" of the external-control routing. */
juce::String deckLayout()
{
    struct Place { const char* id; int x, y, w, h; };
    const Place places[] = {
        { "waveformZoneA", 0, 0, 600, 120 }, { "timeA", 5, 125, 140, 30 }, { "bpmDisplayA", 150, 125, 90, 30 },
        { "pitchDisplayA", 245, 125, 80, 30 }, { "focusLetterA", 330, 125, 30, 30 }, { "playPauseSlotA", 5, 160, 60, 40 },
        { "cuePauseSlotA", 70, 160, 60, 40 }, { "reverseA", 135, 160, 40, 40 }, { "syncA", 180, 160, 50, 20 },
        { "matchA", 180, 180, 50, 20 }, { "loopInA", 240, 160, 40, 20 }, { "loopOutA", 285, 160, 40, 20 },
        { "loopOnOffA", 330, 160, 40, 20 }, { "autoLoopDecrementButtonA", 240, 182, 20, 18 }, { "infoAutoLoopA", 262, 182, 60, 18 },
        { "autoLoopIncrementButtonA", 324, 182, 20, 18 }, { "pitchSliderA", 560, 125, 35, 150 }, { "seekLengthA", 380, 160, 80, 20 },
        { "locator1-A", 5, 210, 100, 20 }, { "locator2-A", 110, 210, 100, 20 }, { "locator3-A", 215, 210, 100, 20 },
        { "locator4-A", 320, 210, 100, 20 }, { "delocator1-A", 5, 232, 20, 16 }, { "delocator2-A", 110, 232, 20, 16 },
        { "hideShowGridEditA", 250, 236, 20, 20 }, { "moveGridLeftA", 275, 236, 20, 20 },
        { "moveGridRightA", 300, 236, 20, 20 }, { "doubleBpmA", 325, 236, 20, 20 },
    };
    juce::String classes, body;
    for (const auto& p : places)
    {
        const auto cls = juce::String (p.id).removeCharacters ("-") + "Class";
        classes << "<" << cls << " x='" << p.x << "' y='" << p.y << "' width='" << p.w << "' height='" << p.h << "'/>";
        body << "<block id='" << p.id << "' class='" << cls << "'/>";
    }
    body << "<block id='externA' class='caseClass' switchId='controlA' switchCaseId='extern'/>"
         << "<block id='internA' class='caseClass' switchId='controlA' switchCaseId='intern'/>";
    return "<application><head><style><all x='0' y='0' width='600' height='260' background-color='ff202020'/>"
           "<caseClass x='470' y='160' width='20' height='20'/>" + classes
           + "</style></head><body><block id='playerA' class='all'>" + body + "</block></body></application>";
}

/** Deck A's skinned panel in a window showing the test layout through the
    process-wide layout manager (the one the panels listen to). */
struct DeckLayoutFixture : PanelFixture
{
    explicit DeckLayoutFixture (const juce::String& layoutText = deckLayout())
    {
        content.setSize (600, 260);
        window = std::make_unique<tandro::test::TestWindow> (content);
        layout.initialise (&content, nullptr, 0, 0, false, false);
        druvo::DefaultPlayerSkin skin;
        skinned = std::make_unique<druvo::PlayerPanel> (*deckA, 1, &manager, skin);
        skinned->setNextControllable (panelB.get());
        centre.setRootTarget (skinned.get());
        loaded = layout.loadApplication (new druvo::test::SessionTestSkinSource (layoutText), true, false, true);
        layout.relayout (false);
    }
    ~DeckLayoutFixture() override
    {
        layout.clearLayout (true, true, true);
        centre.setRootTarget (nullptr);
        skinned = nullptr;
        window = nullptr;
    }

    juce::Component content;
    std::unique_ptr<tandro::test::TestWindow> window;
    maquillage::LayoutManager& layout = *maquillage::LayoutManager::getInstance();
    std::unique_ptr<druvo::PlayerPanel> skinned;
    int loaded = -1;
};

/** Deck A's block with a switch "gridA" whose two cases each hold a slot
    for the Move Left grid button. */
juce::String gridSwitchLayout()
{
    return "<application><head><style><all x='0' y='0' width='600' height='260'/>"
           "<caseClass x='10' y='10' width='100' height='40'/><buttonClass x='5' y='5' width='20' height='20'/>"
           "</style></head><body><block id='playerA' class='all'>"
           "<block id='gridOne' class='caseClass' switchId='gridA' switchCaseId='one'><block id='moveGridLeftA' class='buttonClass'/></block>"
           "<block id='gridTwo' class='caseClass' switchId='gridA' switchCaseId='two'><block id='moveGridLeftA' class='buttonClass'/></block>"
           "</block></body></application>";
}

struct GridSwitchFixture : DeckLayoutFixture
{
    GridSwitchFixture() : DeckLayoutFixture (gridSwitchLayout()) {}
};

TEST_F (GridSwitchFixture, ABoxThatTakesAGridButtonKeepsItHiddenWhileTheEditorIs)
{
    ASSERT_EQ (loaded, 0);
    auto* button = skinned->getWidgets()->gridButtons[BeatGridController::moveGridLeft];
    ASSERT_NE (button, nullptr);
    auto& grid = skinned->getBeatGridController();
    const auto boxOf = [&] () -> maquillage::LayoutComponent* {
        auto* slot = button->getParentComponent();
        return slot != nullptr ? dynamic_cast<maquillage::LayoutComponent*> (slot->getParentComponent()) : nullptr;
    };
    struct Case { const char* toCase; const char* box; bool editor; };
    const Case cases[] = { { "two", "gridTwo", false }, { "one", "gridOne", true }, { "two", "gridTwo", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.toCase);
        grid.performGridCommand (BeatGridController::hideShowGridEdit, c.editor);
        layout.switchCase ("gridA", c.toCase);
        ASSERT_NE (boxOf(), nullptr);
        EXPECT_EQ (boxOf()->getIdentifier(), c.box);
        EXPECT_EQ (button->isVisible(), c.editor);
    }
}

TEST_F (DeckLayoutFixture, TheLayoutPlacesTheWaveformAndColoursTheDeckBlock)
{
    ASSERT_EQ (loaded, 0);
    auto* w = skinned->getWidgets();
    ASSERT_NE (w->waveform, nullptr);
    EXPECT_EQ (w->findById ("waveformZoneA"), w->waveform.get());
    EXPECT_NE (w->waveform->getParentComponent(), nullptr);
    EXPECT_GT (w->waveform->getWidth(), 0);
    auto* block = layout.findComponentById ("playerA");
    ASSERT_NE (block, nullptr);
    EXPECT_EQ (block->findColour (druvo::PlayerPanel::deckBlockColourId), juce::Colour (240, 200, 48));
    // The scroll-mode button follows the view's scroll mode.
    EXPECT_EQ (w->scrollMode->getToggleState(), w->waveform->getScrollMode() == 1);
}

TEST_F (DeckLayoutFixture, TheDropZoneBlinksWhileAQuantizedActionWaits)
{
    ASSERT_EQ (loaded, 0);
    auto* zone = skinned->getWidgets()->dropZone.get();
    ASSERT_NE (zone, nullptr);
    auto* blinker = skarn::VeryFastBlinker::getInstance();
    ASSERT_NE (blinker, nullptr);
    ASSERT_EQ (zone->getBlinker(), nullptr);

    const int wait = druvo::PlayerAudioProcessor::waitQuantizeParam;
    engineA.deck.setParameter (wait, 1.0f);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return zone->getBlinker() == blinker; }, 5000));
    engineA.deck.setParameter (wait, 0.0f);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return zone->getBlinker() == nullptr; }, 5000));
}

TEST_F (DeckLayoutFixture, RoutingSettingsSwitchTheControlBlock)
{
    ASSERT_EQ (loaded, 0);
    const auto set = [&] (int32_t id, bool on) { manager.setValue (id, settings::PropertyValue (on)); };
    set (SettingIds::controlDeckLeft, true);
    set (SettingIds::leftDeckControlsA, true);
    EXPECT_EQ (layout.getCurrentCase ("controlA"), "extern");
    set (SettingIds::leftDeckControlsA, false);
    EXPECT_EQ (layout.getCurrentCase ("controlA"), "intern");
    set (SettingIds::controlDeckRight, true);
    set (SettingIds::rightDeckControlsA, true);
    EXPECT_EQ (layout.getCurrentCase ("controlA"), "extern");
}

TEST_F (DeckLayoutFixture, ZoomButtonsAndTheScaleSettingZoomTheWaveform)
{
    auto* w = skinned->getWidgets();
    ASSERT_NE (w->waveform, nullptr);
    w->zoomReset->triggerClick();
    tandro::test::runPendingMessages();
    const double rest = w->waveform->getZoom();
    skinned->zoomClicked (1, juce::ModifierKeys::ctrlModifier);
    const double four = w->waveform->getZoom();
    EXPECT_NE (four, rest);
    skinned->zoomClicked (-1, {});
    skinned->zoomClicked (-1, {});
    EXPECT_NEAR (w->waveform->getZoom(), rest, rest * 1e-9);
    skinned->zoomClicked (1, juce::ModifierKeys::shiftModifier);
    skinned->zoomClicked (1, juce::ModifierKeys::shiftModifier);
    skinned->zoomClicked (1, {});
    EXPECT_NEAR (w->waveform->getZoom(), four, four * 1e-9);

    // The view's change is kept in the deck's scale setting, and the setting zooms the view.
    tandro::test::runPendingMessages();
    EXPECT_NEAR (manager.getValue ((int32_t) 0xff02004d).getDouble(), four, four * 1e-9);
    manager.setValue ((int32_t) 0xff02004d, settings::PropertyValue (rest));
    EXPECT_NEAR (w->waveform->getZoom(), rest, rest * 1e-9);
}

TEST_F (DeckLayoutFixture, DisplaysFollowTheDeckAndTheTakeOverMarkTheController)
{
    auto* w = skinned->getWidgets();
    auto* pitch = dynamic_cast<druvo::PitchDisplay*> (w->pitchDisplay.get());
    auto* tempo = dynamic_cast<druvo::TempoEditor*> (w->bpmDisplay.get());
    auto* time = dynamic_cast<druvo::TimeDisplay*> (w->timeDisplay.get());
    ASSERT_NE (pitch, nullptr);
    ASSERT_NE (tempo, nullptr);
    ASSERT_NE (time, nullptr);
    EXPECT_EQ (pitch->getValue(), 1.0);

    skinned->pitchChanged (deckA.get(), 0.4, 1.04, false);
    EXPECT_NEAR (pitch->getValue(), 1.04, 1e-12);
    skinned->tempoChanged (deckA.get(), 126.5);
    EXPECT_NEAR (tempo->getTempo(), 126.5, 1e-4);
    skinned->updateTimeOutputs (61000.0, 205120.0);
    EXPECT_NEAR (std::abs (time->getShownSeconds()), time->isRemaining() ? 144.12 : 61.0, 0.01);

    // A change of the time display's mode publishes it.
    log.states.clear();
    time->setRemaining (! time->isRemaining());
    flushStates();
    ASSERT_FALSE (log.of (1, ids::timeDisplayMode).empty());
    EXPECT_EQ (log.of (1, ids::timeDisplayMode).back().value.getLogic(), time->isRemaining());

    auto* slider = dynamic_cast<druvo::DruvoSlider*> (w->pitchSlider.get());
    ASSERT_NE (slider, nullptr);
    skinned->takeOverChanged (ControlAddress (control::PlayerFamily, 1, 0, ids::pitchValue), ControlValue::normal (0.3), ControlValue::normal (0.5));
    EXPECT_NEAR (slider->getTakeOverValue(), 0.3, 1e-6); // a normal control value is a float
    skinned->takeOverChanged (ControlAddress (control::PlayerFamily, 2, 0, ids::pitchValue), ControlValue::normal (0.7), ControlValue::normal (0.5));
    skinned->takeOverChanged (ControlAddress (control::PlayerFamily, 1, 0, ids::pitchRange), ControlValue::normal (0.8), ControlValue::normal (0.5));
    EXPECT_NEAR (slider->getTakeOverValue(), 0.3, 1e-6); // a normal control value is a float
}

TEST_F (DeckLayoutFixture, ButtonsDriveTheLoopsAndLocators)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    auto* w = skinned->getWidgets();
    auto& loops = skinned->getLoopController();
    auto* display = dynamic_cast<druvo::AutoLoopDisplay*> (w->autoLoopDisplay.get());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getText(), "4");

    // Reset buttons remove the locator their "id" names, wherever they sit.
    deckA->storeLocator (0, false, tracks::CueLoop (1000.0, 1000.0), true);
    deckA->storeLocator (1, false, tracks::CueLoop (2000.0, 2000.0), true);
    w->delocators[0]->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (skinned->isLocatorSet (0));
    w->delocators[5]->getProperties().set ("id", 1);
    w->delocators[5]->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (skinned->isLocatorSet (1));

    // The display and the size buttons: "32" while a loop runs disables the increment.
    loops.selectLoopSize (10);
    EXPECT_EQ (display->getText(), "32");
    display->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (loops.isLoopActive());
    EXPECT_TRUE (display->getToggleState());
    EXPECT_FALSE (w->autoLoopIncrement->isEnabled());
    EXPECT_TRUE (w->autoLoopDecrement->isEnabled());
    w->autoLoopDecrement->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (display->getText(), "16");
    EXPECT_TRUE (w->autoLoopIncrement->isEnabled());
    EXPECT_TRUE (w->loopOut->getToggleState());
    EXPECT_TRUE (w->loopIn->getToggleState());
}

TEST_F (DeckLayoutFixture, APanelDeletedBeforeItsLayoutLeavesNoWidgetInTheSlots)
{
    ASSERT_EQ (loaded, 0);
    auto* play = layout.findComponentById ("playPauseSlotA");
    auto* zone = layout.findComponentById ("waveformZoneA");
    ASSERT_NE (play, nullptr);
    ASSERT_NE (zone, nullptr);
    EXPECT_EQ (play->getContentComponent(), skinned->getWidgets()->playPause.get());
    EXPECT_EQ (zone->getContentComponent(), skinned->getWidgets()->waveform.get());

    centre.setRootTarget (panelA.get());
    skinned = nullptr;
    EXPECT_EQ (play->getContentComponent(), nullptr);
    EXPECT_EQ (zone->getContentComponent(), nullptr);
    // Building the layout again deletes the old slots, reaching nothing of the panel.
    EXPECT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (deckLayout()), true, false, true), 0);
}

TEST_F (DeckLayoutFixture, SnapshotOfDeckAPlayingALoopWithTwoHotCues)
{
    ASSERT_EQ (loaded, 0);
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (20000.0), 20000.0));
    deckA->storeLocator (0, false, tracks::CueLoop (1500.0, 1500.0), true);
    deckA->storeLocator (1, false, tracks::CueLoop (4000.0, 4000.0), true);
    seekTo (*this, 2000.0);
    EXPECT_TRUE (centre.perform (command (1, ids::autoLoopSelectAndTrigger, ControlAction::SetInteger, ControlValue::integer (8)),
                                 centre.getModifiers()));
    EXPECT_TRUE (centre.perform (command (1, ids::playPause, ControlAction::SetLogic, ControlValue::logic (true)), centre.getModifiers()));
    ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.isPlaying() && deckA->isSourceLooping(); }));
    renderBlocks (engineA, 60);
    deckA->refresh (0.0);
    tandro::test::runPendingMessages();

    auto* w = skinned->getWidgets();
    EXPECT_TRUE (w->playPause->getToggleState());
    EXPECT_TRUE (w->locators[0]->getToggleState());
    EXPECT_TRUE (w->locators[1]->getToggleState());
    EXPECT_FALSE (w->locators[2]->getToggleState());
    EXPECT_TRUE (skinned->isAutoLoop());
    EXPECT_TRUE (deckA->getActiveLoop().contains (engineA.deck.getElapsedPosition(), 30.0));
    content.repaint();
    tandro::test::saveSnapshot (content);
    deckA->pause();
    renderBlocks (engineA, 8);
}
} // namespace

//==============================================================================
// The beat-grid controls, the skin's grid buttons and the waveform's grid
#include "AnalysisTestSupport.h"
#include <TracksTestItems.h>
#include <TracksDbTestSupport.h>

#include <druvo/waveform/druvo_BeatGridController.h>
#include <druvo/waveform/druvo_PlayerTimeLine.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

namespace
{
/** A 10 s track of a scratch collection, loaded on deck A of a panel fixture
    with a 120 BPM grid whose first beat is at 100 ms and whose master
    downbeat is at 2100 ms. */
struct GridTrackOnDeckA
{
    explicit GridTrackOnDeckA (PanelFixture& f) : fixture (f)
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        collection = tracks_db::Collection::create (folder.getChildFile ("main.tandrodb"));
        auto* rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        const auto file = druvo::test::writeSineWav (folder.getChildFile ("a.wav"), 10.0, 440.0, 0.3f);
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (file.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Song"));
        const auto result = rows->insertRow (source.get(), true);
        track = dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (result.rowId).get());
        behaviour->handOverWait = [this] (int) { fixture.engineA.render(); };
    }

    ~GridTrackOnDeckA()
    {
        fixture.deckA->unloadTrack ({ .silent = true, .announce = false });
        renderBlocks (fixture.engineA, 4);
        collection->close();
    }

    static tracks::StraightBeatGrid referenceGrid()
    {
        tracks::StraightBeatGrid grid (120.0, 100.0, 10000.0, 0.0);
        grid.setMasterDownBeatAt (2100.0);
        return grid;
    }

    /** Loads the track with the reference grid; true once the controller holds it. */
    bool load (BeatGridController& controller)
    {
        if (track == nullptr)
            return false;
        track->setBeatGrid (referenceGrid());
        if (! fixture.deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (track)))
            return false;
        return renderUntil (fixture, [&] { return ! controller.getGrid().isEmpty(); });
    }

    /** Gives the controller the reference grid again (the track's, as after a load). */
    void reset (BeatGridController& controller)
    {
        track->setBeatGrid (referenceGrid());
        controller.trackLoaded();
    }

    PanelFixture& fixture;
    druvo::test::ScopedBehaviour behaviour;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTrack* track = nullptr;
};

struct GridPanelFixture : PanelFixture
{
    BeatGridController& grid() { return panelA->getBeatGridController(); }
    GridTrackOnDeckA onDeck { *this };
};

TEST_F (GridPanelFixture, BeatGridMoveByThreeMovesTheGridRightThreeTimesAndZeroDoesNothing)
{
    ASSERT_TRUE (onDeck.load (grid()));
    grid().performGridCommand (BeatGridController::hideShowGridEdit, true);
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2100.0);

    EXPECT_TRUE (perform (*panelA, ids::beatGridMove, ControlAction::AddInteger, ControlValue::integer (3)));
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2103.0);
    EXPECT_TRUE (perform (*panelA, ids::beatGridMove, ControlAction::SetInteger, ControlValue::integer (0)));
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2103.0);
    // Deck B's panel has its own controller: deck A's grid stays.
    EXPECT_TRUE (perform (*panelB, ids::beatGridMove, ControlAction::AddInteger, ControlValue::integer (3)));
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2103.0);
}

TEST_F (GridPanelFixture, AWildRepeatCountRunsAGridCommandAtMostAHundredTimes)
{
    struct Edits : BeatGridControllerListener
    {
        void editorShownChanged (BeatGridController*, bool) override {}
        void gridChanged (BeatGridController*) override { ++count; }
        int count = 0;
    } edits;
    ASSERT_TRUE (onDeck.load (grid()));
    grid().addListener (&edits);
    const int most = PlayerPanel::maxGridRepeats;
    struct Case { const char* what; int id; int value; double tempo; double downBeat; };
    const Case cases[] = {
        { "shrink by the smallest count", ids::beatGridShrinkExpand, std::numeric_limits<int>::min(), 120.0 + most * 0.01, -1.0 },
        { "expand by the largest count", ids::beatGridShrinkExpand, std::numeric_limits<int>::max(), 120.0 - most * 0.01, -1.0 },
        { "move by the largest count", ids::beatGridMove, std::numeric_limits<int>::max(), 120.0, 2100.0 + most },
        { "move back by the smallest count", ids::beatGridMove, std::numeric_limits<int>::min(), 120.0, 2100.0 - most },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        onDeck.reset (grid());
        grid().performGridCommand (BeatGridController::hideShowGridEdit, true);
        edits.count = 0;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE (perform (*panelA, c.id, ControlAction::SetInteger, ControlValue::integer (c.value)));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 5000.0);
        EXPECT_EQ (edits.count, most);
        EXPECT_NEAR (grid().getGrid().getTempoAt (1000.0), c.tempo, 1e-6);
        if (c.downBeat >= 0.0)
        {
            EXPECT_NEAR (grid().getGrid().getMasterDownBeatPosition(), c.downBeat, 1e-9);
        }
    }
    grid().removeListener (&edits);
}

TEST_F (GridPanelFixture, EachBeatGridControlRunsItsCommandOnTheWorkingGrid)
{
    ASSERT_TRUE (onDeck.load (grid()));
    seekTo (*this, 1000.0); // the nearest beat is 1100 ms
    struct Case { const char* what; int id; int kind; int value; double tempo; double downBeat; bool empty; bool composed; };
    const int trigger = ControlAction::Trigger, add = ControlAction::AddInteger, set = ControlAction::SetInteger;
    const Case cases[] = {
        { "define downbeat", ids::beatGridDefineDownBeat, trigger, 0, 120.0, 1100.0, false, false },
        { "shrink", ids::beatGridShrink, trigger, 0, 120.01, -1.0, false, false },
        { "expand", ids::beatGridExpand, trigger, 0, 119.99, -1.0, false, false },
        { "shrink twice", ids::beatGridShrinkExpand, add, -2, 120.02, -1.0, false, false },
        { "expand three times", ids::beatGridShrinkExpand, add, 3, 119.97, -1.0, false, false },
        { "shrink/expand by 0", ids::beatGridShrinkExpand, set, 0, 120.0, 2100.0, false, false },
        { "add a section", ids::beatGridAddGrid, trigger, 0, 120.0, -1.0, false, true },
        { "remove the grid", ids::beatGridRemoveGrid, trigger, 0, 0.0, -1.0, true, false },
        { "move left", ids::beatGridMoveLeft, trigger, 0, 120.0, 2099.0, false, false },
        { "move right", ids::beatGridMoveRight, trigger, 0, 120.0, 2101.0, false, false },
        { "move left twice", ids::beatGridMove, add, -2, 120.0, 2098.0, false, false },
        { "double", ids::beatGridDoubleBpm, trigger, 0, 240.0, -1.0, false, false },
        { "halve", ids::beatGridHalveBpm, trigger, 0, 60.0, -1.0, false, false },
        { "clear", ids::beatGridClearAnalyze, trigger, 0, 0.0, -1.0, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        onDeck.reset (grid());
        grid().performGridCommand (BeatGridController::hideShowGridEdit, true);
        ASSERT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2100.0);
        EXPECT_TRUE (perform (*panelA, c.id, c.kind, ControlValue::integer (c.value)));
        const auto& g = grid().getGrid();
        EXPECT_EQ (g.isEmpty(), c.empty);
        EXPECT_EQ (g.isComposed(), c.composed);
        if (! c.empty)
        {
            EXPECT_NEAR (g.getTempoAt (1000.0), c.tempo, 1e-9);
        }
        if (c.downBeat >= 0.0)
        {
            EXPECT_NEAR (g.getMasterDownBeatPosition(), c.downBeat, 1e-9);
        }
    }
}

TEST_F (GridPanelFixture, BeatGridEditOnOffShowsTheEditorPublishesAndReadsBack)
{
    ASSERT_TRUE (onDeck.load (grid()));
    log.states.clear();
    EXPECT_TRUE (perform (*panelA, ids::beatGridEditOnOff, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_TRUE (grid().isEditorShown());
    EXPECT_TRUE (read (*panelA, ids::beatGridEditOnOff).getLogic());
    flushStates();
    ASSERT_FALSE (log.of (1, ids::beatGridEditOnOff).empty());
    EXPECT_TRUE (log.of (1, ids::beatGridEditOnOff).back().value.getLogic());

    EXPECT_TRUE (perform (*panelA, ids::beatGridEditOnOff, ControlAction::ToggleLogic, ControlValue::logic (true)));
    EXPECT_FALSE (grid().isEditorShown());
    EXPECT_FALSE (read (*panelA, ids::beatGridEditOnOff).getLogic());
    flushStates();
    EXPECT_FALSE (log.of (1, ids::beatGridEditOnOff).back().value.getLogic());

    // With the editor hidden the edit controls change nothing.
    EXPECT_TRUE (perform (*panelA, ids::beatGridMove, ControlAction::AddInteger, ControlValue::integer (3)));
    EXPECT_TRUE (perform (*panelA, ids::beatGridDoubleBpm, ControlAction::Trigger, ControlValue::integer (0)));
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2100.0);
    EXPECT_DOUBLE_EQ (grid().getGrid().getTempoAt (0.0), 120.0);
}

TEST_F (GridPanelFixture, TheCueButtonsPutTheCuePointOnTheLoadedTrack)
{
    ASSERT_TRUE (onDeck.load (grid()));
    struct Case { const char* what; int id; int kind; double from, expected; };
    const Case cases[] = {
        // Paused away from its cue point, the deck's cue button blinks: a
        // press sets the cue point (snapped to the beat at 2100 ms).
        { "cue while blinking", ids::cue, ControlAction::SetLogic, 2180.0, 2100.0 },
        { "set cue", ids::setCue, ControlAction::Trigger, 4620.0, 4600.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        seekTo (*this, c.from);
        panelA->setCueBlinking (true);
        if (c.kind == ControlAction::SetLogic)
        {
            EXPECT_TRUE (perform (*panelA, c.id, c.kind, ControlValue::logic (true)));
            EXPECT_TRUE (perform (*panelA, c.id, c.kind, ControlValue::logic (false)));
        }
        else
        {
            EXPECT_TRUE (perform (*panelA, c.id, c.kind, ControlValue::trigger()));
        }
        EXPECT_NEAR (deckA->getCuePointPosition(), c.expected, 0.1);
        EXPECT_NEAR (engineA.deck.getValue (PlayerAudioProcessor::cuePointParam) * deckA->getTrackLengthMs(), c.expected, 0.1);
        double start = -1.0, end = -1.0;
        ASSERT_TRUE (onDeck.track->getCueLoops()->getCueLoop (Player::cuePointEntry, start, end));
        EXPECT_NEAR (start, c.expected, 0.1);
    }
}

/** The skinned deck A panel with the grid track. */
struct SkinnedGridFixture : SkinnedPanelFixture
{
    GridTrackOnDeckA onDeck { *this };
};

TEST_F (SkinnedGridFixture, APauseArmsTheCueButtonWhosePressSetsTheCuePointThere)
{
    ASSERT_TRUE (onDeck.load (panelA->getBeatGridController()));
    struct Case { const char* what; bool click; };
    for (auto c : { Case { "a click on play/pause", true }, Case { "a controller's play/pause", false } })
    {
        SCOPED_TRACE (c.what);
        seekTo (*this, 3000.0);
        deckA->play();
        ASSERT_TRUE (renderUntil (*this, [&] { return engineA.deck.getElapsedPosition() > 3200.0; }));
        if (c.click)
            skinned->getWidgets()->playPause->triggerClick();
        else
            EXPECT_TRUE (perform (*skinned, ids::playPause, ControlAction::SetLogic, ControlValue::logic (false)));
        ASSERT_TRUE (renderUntil (*this, [&] { return ! engineA.deck.isPlaying() && skinned->isCueBlinking(); }));
        // The beats lie at 100 ms + n * 500 ms.
        const double paused = engineA.deck.getElapsedPosition();
        const double beat = 100.0 + 500.0 * std::round ((paused - 100.0) / 500.0);
        EXPECT_TRUE (perform (*skinned, ids::cue, ControlAction::SetLogic, ControlValue::logic (true)));
        EXPECT_TRUE (perform (*skinned, ids::cue, ControlAction::SetLogic, ControlValue::logic (false)));
        EXPECT_FALSE (engineA.deck.isPlaying());
        EXPECT_NEAR (deckA->getCuePointPosition(), beat, 0.1);
        double start = -1.0, end = -1.0;
        ASSERT_TRUE (onDeck.track->getCueLoops()->getCueLoop (Player::cuePointEntry, start, end));
        EXPECT_NEAR (start, beat, 0.1);
    }
}

struct GridLayoutFixture : DeckLayoutFixture
{
    BeatGridController& grid() { return skinned->getBeatGridController(); }
    GridTrackOnDeckA onDeck { *this };
};

/** Columns of the layer's picture with a line at mid height. */
int litColumns (druvo::BeatGridTimeLine& layer)
{
    layer.setTimeScale (10.0);
    juce::Image image (juce::Image::ARGB, 400, 60, true);
    {
        juce::Graphics g (image);
        layer.draw (g, image.getBounds(), 0.0, 4000.0);
    }
    int lit = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        lit += image.getPixelAt (x, 30).getAlpha() > 0 ? 1 : 0;
    return lit;
}

TEST_F (GridLayoutFixture, TheSkinsGridButtonsAreTheControllersOwn)
{
    ASSERT_EQ (loaded, 0);
    ASSERT_TRUE (onDeck.load (grid()));
    auto* w = skinned->getWidgets();
    const char* const stems[] = { "defineDownBeat", "shrinkBeatIntervals", "expandBeatIntervals", "addSubGrid",
                                  "removeSubGrid", "moveGridLeft", "moveGridRight", "doubleBpm", "halveBpm",
                                  "clearAnalyzeBeatGrid", "hideShowGridEdit" };
    for (int i = 0; i < 11; ++i)
    {
        ASSERT_NE (grid().getButton (i), nullptr);
        EXPECT_EQ (w->findById (juce::String (stems[i]) + "A"), grid().getButton (i)) << stems[i];
        EXPECT_EQ (w->gridButtons[(size_t) i], grid().getButton (i));
    }
    // The layout placed one set of them; the edit buttons stay hidden with the editor.
    auto* toggle = grid().getButton (BeatGridController::hideShowGridEdit);
    auto* right = grid().getButton (BeatGridController::moveGridRight);
    EXPECT_NE (toggle->getParentComponent(), nullptr);
    EXPECT_NE (right->getParentComponent(), nullptr);
    EXPECT_TRUE (toggle->isVisible());
    EXPECT_FALSE (right->isVisible());

    log.states.clear();
    toggle->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (grid().isEditorShown());
    EXPECT_TRUE (right->isVisible());
    EXPECT_TRUE (layout.getEvaluatedScripts().contains ("forceDisplayOfWaveformButtonsA(1)"));
    flushStates();
    ASSERT_FALSE (log.of (1, ids::beatGridEditOnOff).empty());
    EXPECT_TRUE (log.of (1, ids::beatGridEditOnOff).back().value.getLogic());

    right->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_DOUBLE_EQ (grid().getGrid().getMasterDownBeatPosition(), 2101.0);
}

TEST_F (GridLayoutFixture, TheDecksTimeLineDrawsTheControllersWorkingGrid)
{
    ASSERT_EQ (loaded, 0);
    ASSERT_TRUE (onDeck.load (grid()));
    auto& timeline = skinned->getWidgets()->waveform->getTimeLine();
    auto& beats = timeline.getBeatGrid();
    EXPECT_EQ (timeline.getBeatGridController(), &grid());
    EXPECT_EQ (beats.getController(), &grid());
    EXPECT_EQ (beats.getShownGrid(), &grid().getGrid());

    const int at120 = litColumns (beats);
    EXPECT_GT (at120, 0);
    grid().performGridCommand (BeatGridController::hideShowGridEdit, true);
    grid().getButton (BeatGridController::doubleBpm)->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_DOUBLE_EQ (grid().getGrid().getTempoAt (0.0), 240.0);
    EXPECT_EQ (beats.getShownGrid(), &grid().getGrid());
    EXPECT_GT (litColumns (beats), at120);

    // Cleared, the working grid is empty: the timeline draws no grid, whatever the deck holds.
    EXPECT_TRUE (perform (*skinned, ids::beatGridClearAnalyze, ControlAction::Trigger, ControlValue::integer (0)));
    EXPECT_TRUE (grid().getGrid().isEmpty());
    EXPECT_EQ (litColumns (beats), 0);
}

//==============================================================================
/** Two tracks of a scratch collection ("Song" by "Singer" and "Other" by
    "Band"), each deck's hand-over rendered by its own engine. */
struct TwoCollectionTracks
{
    explicit TwoCollectionTracks (PanelFixture& f) : fixture (f)
    {
        tracks_db::initialise();
        tracks::test::registerTestStatusItems();
        collection = tracks_db::Collection::create (folder.getChildFile ("two.tandrodb"));
        first = add ("song.wav", "Song", "Singer", 10.0);
        second = add ("other.wav", "Other", "Band", 6.0);
        // Each engine whose deck waits for its hand-over renders a block.
        behaviour->handOverWait = [this] (int) {
            for (auto* engine : { &fixture.engineA, &fixture.engineB })
                if (engine->deck.isLoadPending())
                    engine->render();
        };
    }

    ~TwoCollectionTracks()
    {
        for (auto* deck : { fixture.deckA.get(), fixture.deckB.get() })
        {
            deck->pause();
            deck->unloadTrack ({ .silent = true, .announce = false });
        }
        collection->close();
    }

    tracks_db::CollectionTrack* add (const char* file, const char* title, const char* artist, double seconds)
    {
        auto* rows = dynamic_cast<tracks_db::CollectionTracks*> (collection->getMusicRows().get());
        core::Ref<tracks_db::test::HeldTrack> source (new tracks_db::test::HeldTrack());
        const auto wav = druvo::test::writeSineWav (folder.getChildFile (file), seconds, 440.0, 0.3f);
        source->values[tracks::property::fullpath] = lube::Value::of<lube::StringType> (wav.getFullPathName());
        source->values[tracks::property::name] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String (title));
        source->values[tracks::property::artist] = lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String (artist));
        const auto result = rows->insertRow (source.get(), true);
        return dynamic_cast<tracks_db::CollectionTrack*> (rows->getRowById (result.rowId).get());
    }

    PanelFixture& fixture;
    druvo::test::ScopedBehaviour behaviour;
    tandro::test::TempFolder folder;
    core::Ref<tracks_db::Collection> collection;
    tracks_db::CollectionTrack* first = nullptr;
    tracks_db::CollectionTrack* second = nullptr;
};

struct DeckDisplaysFixture : DeckLayoutFixture
{
    druvo::InfoDisplay& info()
    {
        auto* display = dynamic_cast<druvo::InfoDisplay*> (skinned->getWidgets()->infoDisplay.get());
        EXPECT_NE (display, nullptr);
        return *display;
    }
    druvo::TimeDisplay& time() { return dynamic_cast<druvo::TimeDisplay&> (*skinned->getWidgets()->timeDisplay); }

    TwoCollectionTracks tracks { *this };
};

TEST_F (DeckDisplaysFixture, TheInfoDisplayShowsTheLoadedTracksTitleAndArtistAndFollowsItsEdits)
{
    ASSERT_NE (tracks.first, nullptr);
    auto& display = info();
    // The size the built-in skin gives it.
    display.setSize (347, 42);
    EXPECT_EQ (display.getTitleLine().getText(), druvo::InfoDisplay::getInvitation());
    EXPECT_EQ (display.getTitleLine().getJustification(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (display.getArtistLine().getText(), "");

    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (tracks.first)));
    EXPECT_EQ (display.getTitleLine().getText(), "Song");
    EXPECT_EQ (display.getArtistLine().getText(), "Singer");
    // Deck A's title leans towards the time display on its right.
    EXPECT_EQ (display.getTitleLine().getJustification(), juce::Justification (juce::Justification::centredRight));
    EXPECT_FLOAT_EQ (display.getTitleLine().getFont (0).getHeight(), 20.0f);
    // The title is drawn into the line's picture.
    const auto& picture = display.getTitleLine().getImage();
    ASSERT_TRUE (picture.isValid());
    int drawn = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            drawn += picture.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (drawn, 20);
    const struct { int id; const char* text; } outputs[] = { { ids::trackFriendlyName, "Song" }, { ids::trackArtist, "Singer" },
                                                               { ids::trackTitle, "Song" } };
    for (const auto& o : outputs)
        EXPECT_EQ (skinned->getOutputText ((juce::uint8) o.id), o.text) << o.id;

    // A rename in the collection shows at once.
    tracks.first->setValue (lube::Id (tracks::property::name),
                            lube::Value::of<lube::LimitedInsensitiveStringType> (juce::String ("Renamed")));
    tandro::test::runPendingMessages();
    EXPECT_EQ (display.getTitleLine().getText(), "Renamed");
    EXPECT_EQ (skinned->getOutputText (ids::trackTitle), "Renamed");

    // Emptied, the deck invites a drop again and its texts are empty.
    ASSERT_TRUE (deckA->unloadTrack ({ .silent = true, .announce = false }));
    tandro::test::runPendingMessages();
    EXPECT_EQ (display.getTitleLine().getText(), druvo::InfoDisplay::getInvitation());
    EXPECT_EQ (display.getArtistLine().getText(), "");
    for (const auto& o : outputs)
        EXPECT_EQ (skinned->getOutputText ((juce::uint8) o.id), "") << o.id;
}

TEST_F (DeckDisplaysFixture, TheTimeDisplayKnowsTheNewTracksLengthWhenItIsLoaded)
{
    ASSERT_NE (tracks.second, nullptr);
    time().setRemaining (true);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (tracks.first)));
    EXPECT_NEAR (time().getLength(), 10000.0, 1.0);
    EXPECT_NEAR (time().getShownSeconds(), -10.0, 0.01);
    // A shorter track after it: its own length, not the one before.
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (tracks.second)));
    EXPECT_NEAR (time().getLength(), 6000.0, 1.0);
    EXPECT_NEAR (time().getShownSeconds(), -6.0, 0.01);
    EXPECT_EQ (skinned->getOutputText (ids::trackDurationTime), "00:06:000");
}

struct CloneFixture : PanelFixture
{
    template <class Condition>
    bool renderBothUntil (Condition&& condition)
    {
        return tandro::test::runMessageLoopUntil ([&] { engineA.render(); engineB.render(); return condition(); }, 20000);
    }

    TwoCollectionTracks tracks { *this };
};

TEST_F (CloneFixture, ReloadAsCloneIsRefusedWhileTheDeckPlaysUnderTheSecuritySetting)
{
    ASSERT_NE (tracks.second, nullptr);
    ASSERT_TRUE (deckA->loadTrackWithDefaults (core::Ref<tracks::Track> (tracks.first)));
    ASSERT_TRUE (deckB->loadTrackWithDefaults (core::Ref<tracks::Track> (tracks.second)));
    deckB->play();
    ASSERT_TRUE (renderBothUntil ([&] { return deckB->isPlaying(); }));

    // Deck B's panel asked for deck A's track, from the control and from a load.
    EXPECT_TRUE (perform (*panelB, ids::reloadAsClone, ControlAction::Trigger, ControlValue::integer (0)));
    EXPECT_EQ (deckB->getTrack().get(), tracks.second);
    EXPECT_FALSE (deckB->loadTrack (nullptr, core::Ref<tracks::Track> (tracks.first), false));
    EXPECT_EQ (deckB->getTrack().get(), tracks.second);
    EXPECT_TRUE (deckB->isPlaying());

    // Stopped, deck B takes the clone.
    deckB->pause();
    ASSERT_TRUE (renderBothUntil ([&] { return ! deckB->isPlaying() && deckB->canLoad(); }));
    EXPECT_TRUE (perform (*panelB, ids::reloadAsClone, ControlAction::Trigger, ControlValue::integer (0)));
    EXPECT_EQ (deckB->getTrack().get(), tracks.first);
}
} // namespace

// The pitch-mode button steps SPEED, MT, HYBRID (styles 0, 1, 2) on a click
// or a turn of the wheel; each new style reaches the deck as its pitch mode
// (the warping source resamples in 0 and stretches in 1 and 2) and the
// deck's pitch-mode setting.
TEST_F (SkinnedPanelFixture, ThePitchModeButtonSetsTheDecksPitchModeAndSetting)
{
    auto* button = dynamic_cast<DruvoButton*> (skinned->getWidgets()->pitchMode.get());
    ASSERT_NE (button, nullptr);
    ASSERT_EQ (button->getState(), 0); // the fixture's stored mode
    for (int expected : { 1, 2, 0, 1 })
    {
        SCOPED_TRACE (expected);
        button->nextState (true);
        EXPECT_EQ (engineA.deck.getState (PlayerAudioProcessor::pitchModeParam, 2), expected);
        EXPECT_EQ (manager.getValue (SettingIds::pitchModePlayerA).getInt(), expected);
        EXPECT_EQ (button->getState(), expected);
    }
}

