#include "PanelFixtures.h"
#include "PlayerTestSupport.h"

#include <druvo/deck_panel/druvo_ButtonFlashers.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PlayerJogSlots.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_Blinker.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
//==============================================================================
TEST (PlayerPanelControlTable, DescribesEveryIdOnceWithUniqueNames)
{
    std::set<juce::String> names;
    for (int id = 1; id <= ids::count; ++id)
    {
        SCOPED_TRACE (id);
        control::ControlInfo info;
        ASSERT_TRUE (describePlayerControl (id, false, info));
        EXPECT_EQ (info.category, "Player");
        // Each jog is a group of its own; the other controls are mapped one by one.
        EXPECT_EQ (info.group, id >= 57 && id <= 60 ? juce::String (info.name) : juce::String());
        EXPECT_TRUE (names.insert (info.name).second) << info.name;
        EXPECT_GE (info.valueType, 0);
        EXPECT_EQ (info.restricted, id == 88);
    }
    EXPECT_EQ ((int) names.size(), 136);

    control::ControlInfo untouched;
    untouched.name = "x";
    EXPECT_FALSE (describePlayerControl (0, false, untouched));
    EXPECT_FALSE (describePlayerControl (137, false, untouched));
    EXPECT_EQ (untouched.name, "x");
}

TEST (PlayerPanelControlTable, RowsCarryTheirNamesTypesAndFlags)
{
    struct Case { int id; const char* name; const char* label; int type; int direction; bool hidden; const char* group; };
    const Case cases[] = {
        { 1, "PlayPause", "Play / Pause", ControlValue::logicType, 3, false, "" },
        { 2, "PlayPauseNoTorque", "Play / Pause No Torque", ControlValue::logicType, 1, true, "" },
        { 39, "Locator1Control", "Locator 1 Control", ControlValue::logicType, 3, false, "" },
        { 46, "Locator8Control", "Locator 8 Control", ControlValue::logicType, 3, false, "" },
        { 54, "Locator8Clear", "Locator 8 Clear", ControlValue::triggerType, 1, false, "" },
        { 57, "ScratchJog", "Scratch Jog", ControlValue::scratchType, 1, false, "ScratchJog" },
        { 60, "PitchBendJog", "Pitch Bend Jog", ControlValue::scratchType, 1, true, "PitchBendJog" },
        { 61, "PitchBend", "Pitch Bend", ControlValue::polarType, 1, false, "" },
        { 78, "BeatGridShirnkExpand", "BeatGrid Shrink / Expand", ControlValue::integerType, 1, false, "" },
        { 93, "TrackFriendlyName", "Output -- Track Friendly Name", ControlValue::stringType, 2, true, "" },
        { 99, "PlayerBPM", "Output -- Player BPM", ControlValue::realType, 2, true, "" },
        { 127, "Locator8KindControl", "Output -- Locator 8 Kind Control", ControlValue::logicType, 2, false, "" },
        { 132, "TrackModified", "Output -- Track %Modified", ControlValue::triggerType, 2, true, "" },
        { 136, "TargetFxDepth", "Targeted FX Depth Control", ControlValue::normalType, 3, true, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        control::ControlInfo info;
        ASSERT_TRUE (describePlayerControl (c.id, false, info));
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.label, c.label);
        EXPECT_EQ (info.valueType, c.type);
        EXPECT_EQ (info.direction, c.direction);
        EXPECT_EQ (info.hidden, c.hidden);
        EXPECT_EQ (info.group, c.group);
    }
}

TEST (PlayerPanelControlTable, ModeControlsAreListedOnlyWithTheExternalControlPage)
{
    for (int id : { 65, 66, 67, 107, 108, 109 })
    {
        SCOPED_TRACE (id);
        control::ControlInfo info;
        describePlayerControl (id, false, info);
        EXPECT_TRUE (info.hidden);
        describePlayerControl (id, true, info);
        EXPECT_FALSE (info.hidden);
    }
}

TEST (PlayerPanelControlTable, StartAndBrakeTimesMapToMilliseconds)
{
    EXPECT_NEAR (startBrakeValueToMs (1.0), 6000.0, 1e-5);
    EXPECT_NEAR (startBrakeValueToMs (0.0), 0.0, 1e-9);
    EXPECT_NEAR (startBrakeValueToMs (0.5), 406.0, 1.0);
    for (double x : { 0.0, 0.1, 0.5, 0.77, 1.0 })
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (startBrakeMsToValue (startBrakeValueToMs (x)), x, 1e-9);
    }
    EXPECT_EQ (startBrakeMsToValue (-1.0e9), 0.0);
}

//==============================================================================
control::ControlValue::ScratchRecord scratch (double speed, double stamp, bool moving = true, bool pitchBend = false)
{
    control::ControlValue::ScratchRecord r;
    r.touch = true;
    r.move = moving;
    r.usePosition = false;
    r.speed = speed;
    r.position = 42.0;
    r.timeStamp = stamp;
    r.shouldPitchBend = pitchBend;
    return r;
}

TEST (PlayerPanelJogSlots, EventsTakeTheDeckRecordFormAndKind)
{
    auto r = scratch (0.3, 12.0);
    r.usePosition = true;
    const auto e = PlayerJogSlots::makeEvent (PlayerJogSlots::cdSlot, r);
    EXPECT_EQ (e.positionMs, 42.0);
    EXPECT_EQ (e.speed, 0.3);
    EXPECT_TRUE (e.hasPosition);
    EXPECT_TRUE (e.touched);
    EXPECT_TRUE (e.moving);
    EXPECT_EQ (e.timestampMs, 12.0);
    EXPECT_EQ (e.mode, PlayerJogSlots::cdKind);

    EXPECT_EQ (PlayerJogSlots::makeEvent (PlayerJogSlots::scratchSlot, r).mode, PlayerJogSlots::scratchKind);
    EXPECT_EQ (PlayerJogSlots::makeEvent (PlayerJogSlots::comboSlot, r).mode, PlayerJogSlots::comboKind);
    EXPECT_EQ (PlayerJogSlots::makeEvent (PlayerJogSlots::pitchBendSlot, r).mode, PlayerJogSlots::pitchBendKind);
    EXPECT_EQ (PlayerJogSlots::makeEvent (PlayerJogSlots::scratchSlot, scratch (1, 1, true, true)).mode, PlayerJogSlots::pitchBendKind);
}

TEST (PlayerPanelJogSlots, MergesAverageTheSpeedWeightedByTime)
{
    PlayerJogSlots slots;
    const auto slot = PlayerJogSlots::scratchSlot;
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.5, 100.0)));
    EXPECT_EQ (slots.getWeight (slot), 0.0);
    ControllerState out;
    ASSERT_TRUE (slots.fetch (out));
    EXPECT_EQ (out.speed, 0.5);

    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.2, 110.0)));
    const double first = (10.0 * 0.2 + 0.5) / 11.0;
    EXPECT_DOUBLE_EQ (slots.getEvent (slot).speed, first);
    EXPECT_EQ (slots.getWeight (slot), 10.0);

    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.6, 130.0)));
    EXPECT_DOUBLE_EQ (slots.getEvent (slot).speed, (10.0 * first + 20.0 * 0.6) / 30.0);
    EXPECT_EQ (slots.getWeight (slot), 30.0);

    // A stamp that does not advance counts as one unit.
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.0, 100.0)));
    EXPECT_EQ (slots.getWeight (slot), 31.0);

    // Another moving flag replaces the event and restarts the weight.
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.9, 140.0, false)));
    EXPECT_EQ (slots.getEvent (slot).speed, 0.9);
    EXPECT_EQ (slots.getWeight (slot), 40.0);

    ASSERT_TRUE (slots.fetch (out));
    EXPECT_EQ (out.speed, 0.9);
    EXPECT_EQ (slots.getWeight (slot), 0.0);
    EXPECT_FALSE (slots.fetch (out));
}

TEST (PlayerPanelJogSlots, FetchTakesSlotsInOrderAndDropsAPitchBendOverAnotherKind)
{
    PlayerJogSlots slots;
    slots.merge (PlayerJogSlots::pitchBendSlot, PlayerJogSlots::makeEvent (PlayerJogSlots::pitchBendSlot, scratch (0.1, 1)));
    slots.merge (PlayerJogSlots::cdSlot, PlayerJogSlots::makeEvent (PlayerJogSlots::cdSlot, scratch (0.2, 1)));

    ControllerState out;
    {
        tandro::test::ScopedRealtimeCheck guard;
        ASSERT_TRUE (slots.fetch (out));
        EXPECT_TRUE (guard.allocationFree()) << guard.summary();
        EXPECT_EQ (guard.lockWaits(), 0) << guard.summary();
    }
    EXPECT_EQ (out.mode, PlayerJogSlots::cdKind);
    ASSERT_TRUE (slots.fetch (out));
    EXPECT_EQ (out.mode, PlayerJogSlots::pitchBendKind);
    EXPECT_FALSE (slots.fetch (out));

    // While a scratch event waits, a pitch-bend-flagged event on its slot is dropped...
    const auto slot = PlayerJogSlots::scratchSlot;
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.3, 5)));
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.7, 6, true, true)));
    EXPECT_EQ (slots.getEvent (slot).mode, PlayerJogSlots::scratchKind);
    EXPECT_EQ (slots.getEvent (slot).speed, 0.3);
    // ... and, once taken, it is accepted.
    ASSERT_TRUE (slots.fetch (out));
    slots.merge (slot, PlayerJogSlots::makeEvent (slot, scratch (0.7, 7, true, true)));
    EXPECT_EQ (slots.getEvent (slot).mode, PlayerJogSlots::pitchBendKind);
    EXPECT_TRUE (slots.isPending (slot));
}

TEST (PlayerPanelJogSlots, MergingAndFetchingOnTwoThreadsLosesNoLastEvent)
{
    PlayerJogSlots slots;
    std::atomic<bool> done { false };
    std::atomic<int> fetched { 0 };
    std::thread audio ([&] {
        ControllerState out;
        while (! done.load())
            if (slots.fetch (out))
                ++fetched;
        while (slots.fetch (out))
            ++fetched;
    });
    for (int i = 1; i <= 20000; ++i)
        slots.merge (PlayerJogSlots::comboSlot, PlayerJogSlots::makeEvent (PlayerJogSlots::comboSlot, scratch (1.0, i)));
    done = true;
    audio.join();
    EXPECT_GE (fetched.load(), 1);
    EXPECT_FALSE (slots.isPending (PlayerJogSlots::comboSlot));
    EXPECT_EQ (slots.getEvent (PlayerJogSlots::comboSlot).timestampMs, 20000.0);
}


TEST_F (PanelFixture, AnswersItsOwnIndexOnly)
{
    control::ControlInfo info;
    EXPECT_TRUE (panelA->findControlInfo (ControlAddress (control::PlayerFamily, 1, 0, 1), info));
    EXPECT_EQ (info.name, "PlayPause");
    EXPECT_FALSE (panelB->findControlInfo (ControlAddress (control::PlayerFamily, 1, 0, 1), info));
    EXPECT_FALSE (panelA->findControlInfo (ControlAddress (control::PlayerFamily, 1, 0, 0), info));
    EXPECT_FALSE (panelA->findControlInfo (ControlAddress (control::PlayerFamily, 1, 0, 137), info));
    EXPECT_EQ (panelA->getNumControls(), 136);
    ASSERT_TRUE (panelB->getControlInfo (135, info));
    EXPECT_EQ (info.name, "TargetFxDepth");
    EXPECT_EQ (info.address, ControlAddress (control::PlayerFamily, 2, 0, 136));
}

TEST_F (PanelFixture, RefusesOutputOnlyAndUnknownIds)
{
    for (int id : { 0, 93, 100, 133, 137, 255 })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (perform (*panelA, id, ControlAction::SetLogic, ControlValue::logic (true)));
    }
}

TEST_F (PanelFixture, SetLogicOnPlayPausePlaysTheDeck)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    EXPECT_FALSE (read (*panelA, ids::playPause).getLogic());

    // Through the control centre: deck B's panel ignores deck A's address.
    EXPECT_TRUE (centre.perform (command (1, ids::playPause, ControlAction::SetLogic, ControlValue::logic (true)), centre.getModifiers()));
    for (int i = 0; i < 40; ++i)
        engineA.render();
    EXPECT_TRUE (engineA.deck.isPlaying());
    EXPECT_TRUE (read (*panelA, ids::playPause).getLogic());
    EXPECT_FALSE (engineB.deck.isPlaying());

    EXPECT_TRUE (perform (*panelA, ids::playPause, ControlAction::ToggleLogic, ControlValue()));
    for (int i = 0; i < 400 && engineA.deck.isPlaying(); ++i)
        engineA.render();
    EXPECT_FALSE (engineA.deck.isPlaying());
}

TEST_F (PanelFixture, ReadsOutputsOfTheDeck)
{
    EXPECT_EQ (read (*panelA, ids::loading).getLogic(), false);
    EXPECT_EQ (read (*panelA, ids::tapTempoBlink).getLogic(), false);
    EXPECT_EQ (read (*panelA, ids::smartSeek).getInteger(), 0);
    EXPECT_EQ (read (*panelA, ids::startBrakeTime).getDouble(), 0.0);
    EXPECT_EQ (read (*panelA, ids::targetFxOnOff).getDouble(), 0.0);
    EXPECT_EQ (read (*panelA, ids::locator1KindControl).getType(), ControlValue::integerType);
    EXPECT_EQ (read (*panelA, ids::activeLocatorKindControl).getInteger(), 0);
    EXPECT_EQ (read (*panelA, ids::pitchZeroOutput).getLogic(), true);

    ControlValue v;
    EXPECT_FALSE (panelA->readControlValue (ids::activeLocatorSelect, v));
    EXPECT_FALSE (panelA->readControlValue (ids::trackRemainingTime, v));
    panelA->getOutputText (ids::trackTitle) = "Title";
    EXPECT_FALSE (panelA->readControlValue (ids::trackTitle, v));
    EXPECT_EQ (v.getString(), "Title");

    // Without a processor the pitch reads its rest values.
    deckB->setAudioProcessor (nullptr);
    EXPECT_EQ (read (*panelB, ids::pitchValue).getDouble(), 0.5);
    EXPECT_EQ (read (*panelB, ids::pitchRange).getInteger(), 6);
    EXPECT_EQ (read (*panelB, ids::absoluteMode).getLogic(), false);
    EXPECT_EQ (read (*panelB, ids::relativeMode).getLogic(), true);
}

TEST_F (PanelFixture, PitchOutputsFollowTheTempoRatio)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    struct Case { double ratio; double percent; bool zero; };
    for (const auto& c : { Case { 1.08, 8.0, false }, Case { 1.0011, 0.11, false }, Case { 1.001, 0.1, true }, Case { 0.999, -0.1, true } })
    {
        SCOPED_TRACE (c.ratio);
        deckA->setPitchRangeIndex (4);
        engineA.deck.setTempo (engineA.deck.faderForRatio (c.ratio));
        for (int i = 0; i < 20; ++i)
            engineA.render();
        EXPECT_NEAR (read (*panelA, ids::playerPitch).getDouble(), c.percent, 1e-6);
        EXPECT_EQ (read (*panelA, ids::pitchZeroOutput).getLogic(), c.zero);
    }
}

TEST_F (PanelFixture, StartTimeIsStoredInTheDecksSetting)
{
    EXPECT_TRUE (perform (*panelA, ids::startTime, ControlAction::SetNormal, ControlValue::normal (1.0)));
    EXPECT_NEAR (manager.getValue ((int32_t) 0xff02005d).getDouble(), 6000.0, 1e-5);
    EXPECT_NEAR (read (*panelA, ids::startTime).getDouble(), 1.0, 1e-9);
    EXPECT_EQ (manager.getValue ((int32_t) 0xff02005f).getDouble(), 0.0); // deck B's untouched

    EXPECT_TRUE (perform (*panelB, ids::startBrakeTime, ControlAction::SetNormal, ControlValue::normal (0.5)));
    EXPECT_NEAR (manager.getValue ((int32_t) 0xff02005f).getDouble(), 406.0, 1.0);
    EXPECT_NEAR (manager.getValue ((int32_t) 0xff020060).getDouble(), 406.0, 1.0);

    EXPECT_TRUE (perform (*panelA, ids::brakeTime, ControlAction::SetNormal, ControlValue::normal (0.0)));
    EXPECT_EQ (manager.getValue ((int32_t) 0xff02005e).getDouble(), 0.0);
}

TEST_F (PanelFixture, PitchRangeSetsStepsAndWraps)
{
    EXPECT_TRUE (perform (*panelA, ids::pitchRange, ControlAction::SetInteger, ControlValue::integer (9)));
    EXPECT_EQ (engineA.deck.getPitchRangeIndex(), 2);

    // A tempo ratio of 1.09 needs at least the 10 % range (index 3).
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    deckA->setPitchRangeIndex (6);
    engineA.deck.setTempo (engineA.deck.faderForRatio (1.09));
    for (int i = 0; i < 20; ++i)
        engineA.render();
    ASSERT_EQ (engineA.deck.selectPitchRange (engineA.deck.getPitchRatio()), 3);

    deckA->setPitchRangeIndex (0);
    ASSERT_EQ (engineA.deck.getPitchRangeIndex(), 0);
    EXPECT_TRUE (perform (*panelA, ids::pitchRange, ControlAction::AddInteger, ControlValue::integer (1)));
    EXPECT_EQ (engineA.deck.getPitchRangeIndex(), 3);

    EXPECT_TRUE (perform (*panelA, ids::pitchRange, ControlAction::AddInteger, ControlValue::integer (-1)));
    EXPECT_EQ (engineA.deck.getPitchRangeIndex(), 6);
}

TEST_F (PanelFixture, BothPitchStepsResetThePitch)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    EXPECT_TRUE (perform (*panelA, ids::coarsePitchStepUp, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_TRUE (panelA->isStepUpHeld());
    // A held step starts stepping once the repeat delay has passed.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { engineA.render(); return engineA.deck.getTempoReference() != 0.5; }, 10000));

    EXPECT_TRUE (perform (*panelA, ids::pitchStepDown, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_FALSE (panelA->isStepUpHeld());
    EXPECT_FALSE (panelA->isStepDownHeld());
    EXPECT_DOUBLE_EQ (engineA.deck.getTempoReference(), 0.5);
    EXPECT_FALSE (read (*panelA, ids::pitchStepUp).getLogic());

    EXPECT_TRUE (perform (*panelA, ids::finePitchStepDown, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_TRUE (panelA->isStepDownHeld());
}

TEST_F (PanelFixture, LocatorSelectionPublishesAndWraps)
{
    log.states.clear();
    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelect, ControlAction::AddInteger, ControlValue::integer (1)));
    EXPECT_EQ (panelA->getActiveLocator(), 1);
    flushStates();
    auto published = log.of (1, ids::activeLocatorSelect);
    ASSERT_EQ (published.size(), 2u);
    EXPECT_EQ (published[0].value.getInteger(), 0);
    EXPECT_EQ (published[1].value.getInteger(), 1);
    EXPECT_TRUE (log.of (2, ids::activeLocatorSelect).empty());

    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelect, ControlAction::SetInteger, ControlValue::integer (0)));
    EXPECT_EQ (panelA->getActiveLocator(), 0);
    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelect, ControlAction::AddInteger, ControlValue::integer (-1)));
    EXPECT_EQ (panelA->getActiveLocator(), 7);
    EXPECT_EQ (panelB->getActiveLocator(), -1);

    // The active deck's states are sent again under the active index.
    panelB->setActive (true);
    log.states.clear();
    EXPECT_TRUE (perform (*panelB, ids::activeLocatorSelect, ControlAction::SetInteger, ControlValue::integer (3)));
    flushStates();
    EXPECT_EQ (log.of (2, ids::activeLocatorSelect).size(), 2u);
    EXPECT_EQ (log.of (254, ids::activeLocatorSelect).size(), 2u);
}

TEST_F (PanelFixture, SelectAndSeekFindsTheOneSetLocator)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    tracks::CueLoops loops;
    loops.setCuePoint (9 + 4, 3000.0);
    deckA->applyTrackCueLoops (loops);
    ASSERT_TRUE (panelA->isLocatorSet (4));
    ASSERT_FALSE (panelA->isLocatorSet (1));

    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelectAndSeek, ControlAction::AddInteger, ControlValue::integer (1)));
    EXPECT_EQ (panelA->getActiveLocator(), 4);
    for (int i = 0; i < 20; ++i)
        engineA.render();
    EXPECT_NEAR (engineA.deck.getElapsedPosition(), 3000.0, 50.0);
    EXPECT_EQ (read (*panelA, ids::activeLocatorKindControl).getInteger(), 1);
    EXPECT_TRUE (read (*panelA, ids::activeLocatorControl).getLogic());
}

TEST_F (PanelFixture, SelectAndSeekWithoutLocatorsKeepsTheSelection)
{
    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelect, ControlAction::SetInteger, ControlValue::integer (2)));
    EXPECT_TRUE (perform (*panelA, ids::activeLocatorSelectAndSeek, ControlAction::AddInteger, ControlValue::integer (1)));
    EXPECT_EQ (panelA->getActiveLocator(), 2);
}

TEST_F (PanelFixture, LoopSizesOutsideTheRangeAreIgnored)
{
    // The panel starts at "4" beats (index 7).
    EXPECT_EQ (read (*panelA, ids::autoLoopSelect).getInteger(), 8);
    EXPECT_EQ (read (*panelA, ids::autoLoopSelectAndTrigger).getInteger(), 0);
    for (int v : { 0, 14, -3 })
    {
        SCOPED_TRACE (v);
        EXPECT_TRUE (perform (*panelA, ids::autoLoopSelect, ControlAction::SetInteger, ControlValue::integer (v)));
        EXPECT_EQ (panelA->getLoopSizeIndex(), 7);
    }
    EXPECT_TRUE (perform (*panelA, ids::autoLoopSelect, ControlAction::SetInteger, ControlValue::integer (13)));
    EXPECT_EQ (panelA->getLoopSizeIndex(), 12);
    EXPECT_TRUE (perform (*panelA, ids::autoLoopSelect, ControlAction::AddInteger, ControlValue::integer (-12)));
    EXPECT_EQ (panelA->getLoopSizeIndex(), 0);
}

TEST_F (PanelFixture, CuePressedBelongsToEachPanel)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    panelA->setCueBlinking (true);
    EXPECT_TRUE (perform (*panelA, ids::cue, ControlAction::SetLogic, ControlValue::logic (true)));
    EXPECT_TRUE (panelA->isCuePressed());
    EXPECT_FALSE (panelB->isCuePressed());
    EXPECT_TRUE (perform (*panelB, ids::cue, ControlAction::SetLogic, ControlValue::logic (false)));
    EXPECT_TRUE (panelA->isCuePressed());
    EXPECT_TRUE (perform (*panelA, ids::cue, ControlAction::SetLogic, ControlValue::logic (false)));
    EXPECT_FALSE (panelA->isCuePressed());
}

TEST_F (PanelFixture, JogCommandsReachTheDecksAudioThread)
{
    auto arg = scratch (0.25, 10.0);
    EXPECT_TRUE (panelA->performHere (command (1, ids::cdJog, ControlAction::SetScratch, ControlValue::scratch (arg)),
                                      centre.getModifiers()));
    EXPECT_TRUE (panelA->getJogSlots().isPending (PlayerJogSlots::cdSlot));
    EXPECT_FALSE (panelB->getJogSlots().isPending (PlayerJogSlots::cdSlot));
    // The deck's jog source is the panel's slots.
    ControllerState out;
    EXPECT_TRUE (PlayerJogSlots::fetchPendingJog (&panelA->getJogSlots(), out));
    EXPECT_EQ (out.speed, 0.25);
    EXPECT_EQ (out.mode, PlayerJogSlots::cdKind);
    EXPECT_FALSE (panelA->getJogSlots().isPending (PlayerJogSlots::cdSlot));
}
} // namespace

namespace
{
TEST (PlayerPanelTimeText, FormatsMinutesSecondsAndMilliseconds)
{
    struct Case { double seconds; const char* text; };
    const Case cases[] = { { 205.12, "03:25:120" }, { 0.0, "00:00:000" }, { 6000.0, "100:00:000" }, { -1.5, "00:01:500" }, { 59.999, "00:59:999" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        EXPECT_EQ (druvo::PlayerPanel::formatTrackTime (c.seconds), c.text);
    }
}

TEST_F (PanelFixture, TimeOutputsPublishTheNeedleInStepsAndChangedTexts)
{
    // The deck's own position reports (no track: length 0) stay out of this test.
    deckA->removeListener (panelA.get());
    log.states.clear();
    panelA->updateTimeOutputs (0.0, 205120.0);
    flushStates();
    ASSERT_EQ (log.of (1, ids::needleSearch).size(), 1u); // the first value always goes out
    EXPECT_EQ (panelA->getOutputText (ids::trackElapsedTime), "00:00:000");
    EXPECT_EQ (panelA->getOutputText (ids::trackRemainingTime), "-03:25:120");
    ASSERT_EQ (log.of (1, ids::trackRemainingTime).size(), 1u);
    EXPECT_EQ (log.of (1, ids::trackRemainingTime)[0].value.getString(), "-03:25:120");

    // One NeedleSearch per step of 1/128 of the track.
    log.states.clear();
    int published = 0;
    for (double p = 0.0; p <= 205120.0; p += 100.0)
        panelA->updateTimeOutputs (p, 205120.0);
    panelA->updateTimeOutputs (205120.0, 205120.0);
    flushStates();
    published = (int) log.of (1, ids::needleSearch).size();
    EXPECT_EQ (published, 128);

    // The same text twice is sent once.
    log.states.clear();
    panelA->updateTimeOutputs (1000.0, 205120.0);
    panelA->updateTimeOutputs (1000.0, 205120.0);
    flushStates();
    int sent = 0;
    for (auto& st : log.of (1, ids::trackElapsedTime))
        sent += st.value.getString() == "00:01:000" ? 1 : 0;
    EXPECT_EQ (sent, 1);
    EXPECT_TRUE (log.of (254, ids::trackElapsedTime).empty());
    deckA->addListener (panelA.get());
}

TEST_F (PanelFixture, ResetPublishesAFreshTracksOutputs)
{
    log.states.clear();
    panelA->deckReset();
    flushStates();
    auto duration = log.of (1, ids::trackDurationTime);
    ASSERT_EQ (duration.size(), 2u);
    EXPECT_EQ (duration[0].value.getString(), "");
    EXPECT_EQ (duration[1].value.getString(), "00:00:000");
    for (int id : { 10, 55, 105, 106, 39, 46 })
    {
        SCOPED_TRACE (id);
        ASSERT_EQ (log.of (1, (juce::uint8) id).size(), 1u);
        EXPECT_FALSE (log.of (1, (juce::uint8) id)[0].value.getLogic());
    }
    EXPECT_EQ (log.of (1, 127).size(), 1u);
    EXPECT_TRUE (log.of (254, 10).empty());
}

TEST_F (PanelFixture, FlashesLastOnePeriodAfterTheLastFlash)
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    juce::ToggleButton sync;
    druvo::ButtonFlasher flasher (&sync, 100);
    flasher.flash();
    EXPECT_TRUE (sync.getToggleState());
    tandro::test::runMessageLoopFor (50); // the time between the two flashes is the input here
    const auto second = now();
    flasher.flash();
    EXPECT_TRUE (sync.getToggleState());
    EXPECT_EQ (flasher.getTimerInterval(), 100); // the period starts again
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! sync.getToggleState(); }, 5000));
    // The light goes out a whole period after the second flash. Timers fire
    // late on a busy machine and at most a few milliseconds early, so only a
    // lower bound with room for that is checked.
    EXPECT_GE (now() - second, 80.0);
    EXPECT_FALSE (flasher.isTimerRunning());

    flasher.setButton (nullptr);
    flasher.flash(); // nothing to light
    EXPECT_FALSE (flasher.isTimerRunning());
}

TEST_F (PanelFixture, BlinkingElementsFollowTheirTargets)
{
    juce::ToggleButton cue;
    druvo::BlinkingButton blinking (&cue);
    blinking.blink (true);
    EXPECT_TRUE (cue.getToggleState());
    blinking.blink (false);
    EXPECT_FALSE (cue.getToggleState());
    druvo::BlinkingButton none;
    none.blink (true);

    log.states.clear();
    druvo::BlinkingCueControl display (panelA.get());
    display.blink (true);
    druvo::BlinkingCueControl orphan;
    orphan.blink (true);
    flushStates();
    ASSERT_EQ (log.of (1, ids::cueDisplayOutput).size(), 1u);
    EXPECT_TRUE (log.of (1, ids::cueDisplayOutput)[0].value.getLogic());

    display.detach();
    skarn::VeryFastBlinker::getInstance()->addElement (&blinking);
    EXPECT_EQ (blinking.getBlinker(), skarn::VeryFastBlinker::getInstance());
    blinking.detach();
}
} // namespace

namespace
{
TEST_F (PanelFixture, ABeatFlashesForAtLeastItsPeriod)
{
    log.states.clear();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    panelA->beatFlashChanged (deckA.get(), true);
    tandro::test::runMessageLoopFor (50); // the beat's length is the input here
    const auto offAt = juce::Time::getMillisecondCounterHiRes();
    panelA->beatFlashChanged (deckA.get(), false);
    flushStates();
    ASSERT_GE (log.of (1, ids::beatFlash).size(), 1u);
    EXPECT_TRUE (log.of (1, ids::beatFlash)[0].value.getLogic());
    // Well inside the flash (a slow machine may overrun the 50 ms), the end of
    // the beat waits for the flash's timer.
    if (offAt - start < 150.0)
    {
        ASSERT_EQ (log.of (1, ids::beatFlash).size(), 1u);
    }

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.of (1, ids::beatFlash).size() == 2; }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 150.0); // the framework's timers may fire a little early
    EXPECT_FALSE (log.of (1, ids::beatFlash)[1].value.getLogic());
}

TEST_F (PanelFixture, EachPanelPublishesAPitchPositionOnce)
{
    log.states.clear();
    panelA->pitchChanged (deckA.get(), 0.4, 1.02, false);
    panelA->pitchChanged (deckA.get(), 0.4, 1.02, false);
    panelB->pitchChanged (deckB.get(), 0.4, 1.02, false);
    flushStates();
    EXPECT_EQ (log.of (1, ids::pitchValue).size(), 1u);
    EXPECT_EQ (log.of (2, ids::pitchValue).size(), 1u);
    ASSERT_EQ (log.of (1, ids::invertedPitchValue).size(), 1u);
    EXPECT_DOUBLE_EQ (log.of (1, ids::invertedPitchValue)[0].value.getDouble(), 0.6);
    ASSERT_EQ (log.of (1, ids::playerPitch).size(), 1u);
    EXPECT_NEAR (log.of (1, ids::playerPitch)[0].value.getDouble(), 2.0, 1e-9);
    EXPECT_EQ (log.of (1, ids::pitchZeroOutput).size(), 2u);
}

TEST_F (PanelFixture, PlaybackReportsLightPlayPause)
{
    struct Case { int state; bool playing; };
    for (const auto& c : { Case { P::playing, true }, Case { P::stopped, false }, Case { P::playingFromCue, true } })
    {
        SCOPED_TRACE (c.state);
        log.states.clear();
        panelA->playbackStateChanged (deckA.get(), c.state, true);
        flushStates();
        ASSERT_EQ (log.of (1, ids::playPause).size(), 1u);
        EXPECT_EQ (log.of (1, ids::playPause)[0].value.getLogic(), c.playing);
    }
}

TEST_F (PanelFixture, FocusingADeckRepublishesItsStatesUnderTheActiveIndex)
{
    panelB->getBeatGridController().performGridCommand (BeatGridController::hideShowGridEdit, true);
    log.states.clear();
    panelB->updateFocus (true);
    flushStates();
    ASSERT_FALSE (log.of (2, ids::isActivePlayer).empty());
    EXPECT_TRUE (log.of (2, ids::isActivePlayer)[0].value.getLogic());
    EXPECT_FALSE (log.of (254, ids::playPause).empty());
    EXPECT_FALSE (log.of (254, ids::pitchValue).empty());
    ASSERT_FALSE (log.of (254, ids::beatGridEditOnOff).empty());
    EXPECT_TRUE (log.of (254, ids::beatGridEditOnOff).back().value.getLogic());
    EXPECT_TRUE (log.of (1, ids::playPause).empty());
    EXPECT_TRUE (read (*panelB, ids::isActivePlayer).getLogic());

    log.states.clear();
    panelB->updateFocus (true); // no change: nothing is republished
    flushStates();
    EXPECT_TRUE (log.of (2, ids::isActivePlayer).empty());
    EXPECT_TRUE (log.of (254, ids::pitchValue).empty());
}

TEST_F (PanelFixture, CueStatesPublishAndBlink)
{
    log.states.clear();
    panelA->cueStateChanged (deckA.get(), 2);
    EXPECT_TRUE (panelA->isCueBlinking());
    panelA->cueStateChanged (deckA.get(), 1);
    EXPECT_FALSE (panelA->isCueBlinking());
    flushStates();
    auto cue = log.of (1, ids::cueStateOutput);
    ASSERT_EQ (cue.size(), 2u);
    EXPECT_EQ (cue[0].value.getInteger(), 2);
    EXPECT_EQ (cue[1].value.getInteger(), 1);
    EXPECT_TRUE (log.of (1, ids::cueDisplayOutput).back().value.getLogic());
}

TEST_F (PanelFixture, TapStatesFollowTheTapper)
{
    log.states.clear();
    panelA->tapWhileStarting (nullptr);
    panelA->tempoChanged (deckA.get(), 128.0); // not shown while tapping
    panelA->tapperValidating (nullptr);
    panelA->tapperValidated (nullptr);
    panelA->tapperDiscarded (nullptr);
    panelA->tapperReset (nullptr);
    panelA->tempoChanged (deckA.get(), 126.0);
    panelA->tapperBeat (nullptr);
    flushStates();
    std::vector<int> states;
    for (auto& s : log.of (1, ids::tapTempoState))
        states.push_back (s.value.getInteger());
    EXPECT_EQ (states, (std::vector<int> { 1, 2, 3, 4, 0 }));
    ASSERT_EQ (log.of (1, ids::playerBpm).size(), 1u);
    EXPECT_EQ (log.of (1, ids::playerBpm)[0].value.getDouble(), 126.0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.of (1, ids::tapTempoBlink).size() == 2; }, 5000));
    EXPECT_FALSE (log.of (1, ids::tapTempoBlink)[1].value.getLogic());
}
TEST_F (PanelFixture, TapConfirmAndDiscardDriveTheDecksTempoTapper)
{
    auto& tapper = deckA->getTempoTapper();
    const auto trigger = [&] (int id) { EXPECT_TRUE (perform (*panelA, id, ControlAction::Trigger, ControlValue())); };

    trigger (ids::tapTempo);
    EXPECT_EQ (tapper.getState(), TempoTapper::starting);
    trigger (ids::confirmTappedTempo); // nothing to confirm yet
    EXPECT_EQ (tapper.getState(), TempoTapper::starting);
    trigger (ids::discardTappedTempo); // back to rest outside validation
    EXPECT_EQ (tapper.getState(), TempoTapper::resting);

    // Four taps 100 ms apart, then the pause that ends the tapping: the
    // estimate waits for an answer, which confirm gives and discard refuses.
    for (const int answer : { ids::confirmTappedTempo, ids::discardTappedTempo })
    {
        SCOPED_TRACE (answer == ids::confirmTappedTempo ? "confirm" : "discard");
        for (int tap = 0; tap < 4; ++tap)
        {
            if (tap > 0)
                juce::Thread::sleep (100); // the tap interval is the input here
            trigger (ids::tapTempo);
        }
        tapper.expireForTesting();
        ASSERT_EQ (tapper.getState(), TempoTapper::validating);
        trigger (answer);
        EXPECT_EQ (tapper.getState(), answer == ids::confirmTappedTempo ? TempoTapper::validated : TempoTapper::discarded);
        tapper.expireForTesting();
        EXPECT_EQ (tapper.getState(), TempoTapper::resting);
    }
}

} // namespace

#include <druvo/session_parts/druvo_Skin.h>

namespace
{
TEST (PlayerPanelSkinIds, BothDecksRegisterTheSameSixtyTwoIds)
{
    const auto a = druvo::PlayerPanelWidgets::getSkinIds (true);
    const auto b = druvo::PlayerPanelWidgets::getSkinIds (false);
    EXPECT_EQ (a.size(), 62);
    EXPECT_EQ (b.size(), 62);
    EXPECT_EQ (a[0], "playPauseSlotA");
    EXPECT_EQ (a[23], "locator1-A");
    EXPECT_EQ (a[24], "delocator1-A");
    EXPECT_EQ (b[38], "delocator8-B");
    EXPECT_EQ (a[61], "infoAutoLoopA");
    std::set<juce::String> all;
    for (int i = 0; i < 62; ++i)
    {
        SCOPED_TRACE (a[i]);
        EXPECT_TRUE (all.insert (a[i]).second);
        EXPECT_TRUE (all.insert (b[i]).second);
        auto expectedB = a[i].endsWith ("-A") ? a[i].dropLastCharacters (1) + "B" : a[i].dropLastCharacters (1) + "B";
        EXPECT_EQ (b[i], expectedB);
    }
}


TEST_F (SkinnedPanelFixture, MakesItsWidgetsThroughTheSkin)
{
    auto* w = skinned->getWidgets();
    ASSERT_NE (w, nullptr);
    ASSERT_NE (w->playPause, nullptr);
    ASSERT_NE (w->pitchSlider, nullptr);
    EXPECT_NEAR (w->pitchSlider->getValue(), 0.5, 1e-5); // snapped to the single-precision interval
    EXPECT_EQ (w->pitchSlider->getInterval(), (double) 0.00001f);
    EXPECT_EQ (w->findById ("playPauseSlotA"), w->playPause.get());
    EXPECT_EQ (w->findById ("locator3-A"), w->locators[2].get());
    EXPECT_EQ (w->findById ("playPauseSlotB"), nullptr);
    EXPECT_NE (w->cuePlay, nullptr);
}

TEST_F (SkinnedPanelFixture, PlayPauseCommandPlaysAndLightsTheButton)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    auto* button = skinned->getWidgets()->playPause.get();
    EXPECT_TRUE (centre.perform (command (1, ids::playPause, ControlAction::SetLogic, ControlValue::logic (true)), centre.getModifiers()));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { engineA.render(); return button->getToggleState(); }, 10000));
    EXPECT_TRUE (engineA.deck.isPlaying());
}

TEST_F (SkinnedPanelFixture, AClickOnPlayPausePlaysAndBroadcasts)
{
    ASSERT_TRUE (load (engineA, *deckA, test::makeClickSource (10000.0), 10000.0));
    skinned->setActive (true);
    log.states.clear();
    skinned->getWidgets()->playPause->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        engineA.render();
        for (auto& s : log.of (1, ids::playPause))
            if (s.value.getLogic())
                return true;
        return false;
    }, 10000));
    EXPECT_TRUE (engineA.deck.isPlaying());
    flushStates();
    bool active = false;
    for (auto& s : log.of (254, ids::playPause))
        active = active || s.value.getLogic();
    EXPECT_TRUE (active);
}

} // namespace
