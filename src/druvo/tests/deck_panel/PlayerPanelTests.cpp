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
using namespace druvo;
namespace ids = druvo::PlayerControlIds;
using control::ControlAction;
using control::ControlAddress;
using control::ControlCommand;
using control::ControlValue;
using P = druvo::PlayerAudioProcessor;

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

//==============================================================================
struct StateLog : control::StateChangeListener
{
    void stateChanged (const control::ControlState& s) override { states.push_back (s); }
    std::vector<control::ControlState> of (juce::uint8 index, juce::uint8 id) const
    {
        std::vector<control::ControlState> r;
        for (auto& s : states)
            if (s.address.getFamily() == control::PlayerFamily && s.address.getIndex() == index && s.address.getControl() == id)
                r.push_back (s);
        return r;
    }
    std::vector<control::ControlState> states;
};

/** Two decks on processors rendered here, each with its panel, a control
    centre and the settings of the start and brake times. */
struct PanelFixture : ::testing::Test
{
    PanelFixture() : provider (0, false)
    {
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&log);
        manager.addProvider (provider);
        // The decks resample (exact positions): the panels apply the stored pitch mode.
        manager.setValue (SettingIds::pitchModePlayerA, settings::PropertyValue ((int32_t) 0));
        manager.setValue (SettingIds::pitchModePlayerB, settings::PropertyValue ((int32_t) 0));
        deckA = new Player (1);
        deckB = new Player (2);
        deckA->setAudioProcessor (&engineA.deck);
        deckB->setAudioProcessor (&engineB.deck);
        deckA->setOtherDeck (deckB.get());
        deckB->setOtherDeck (deckA.get());
        panelA = std::make_unique<PlayerPanel> (*deckA, 1, &manager);
        panelB = std::make_unique<PlayerPanel> (*deckB, 2, &manager);
        panelA->setNextControllable (panelB.get());
        centre.setRootTarget (panelA.get());
    }

    ~PanelFixture() override
    {
        centre.setRootTarget (nullptr);
        panelA = nullptr;
        panelB = nullptr;
        deckA->setAudioProcessor (nullptr);
        deckB->setAudioProcessor (nullptr);
        deckA = nullptr;
        deckB = nullptr;
        manager.removeProvider (provider);
        centre.removeStateChangeListener (&log);
        program::setControlCenter (nullptr);
    }

    static ControlCommand command (juce::uint8 index, int id, int kind, const ControlValue& v)
    {
        return ControlCommand (ControlAddress (control::PlayerFamily, index, 0, (juce::uint8) id), ControlAction (kind, v));
    }

    bool perform (PlayerPanel& panel, int id, int kind, const ControlValue& v)
    {
        return panel.performHere (command (panel.getDeviceIndex(), id, kind, v), centre.getModifiers());
    }

    ControlValue read (PlayerPanel& panel, int id)
    {
        ControlValue v;
        EXPECT_TRUE (panel.readControlValue (id, v)) << id;
        return v;
    }

    void flushStates()
    {
        tandro::test::runPendingMessages();
    }

    /** The engine takes the source, and its deck the length, as a track load gives both. */
    static bool load (test::DeckFixture& engine, Player& deck, MediaSource* source, double gridLengthMs = 0.0)
    {
        const double length = source != nullptr ? source->getLengthMs() : 0.0;
        if (! engine.load (source, gridLengthMs))
            return false;
        deck.setValue (nullptr, length);
        return true;
    }

    control::ControlCenter centre;
    StateLog log;
    settings::SettingsManager manager;
    QuorvelSettingsProvider provider;
    test::DeckFixture engineA, engineB;
    core::Ref<Player> deckA, deckB;
    std::unique_ptr<PlayerPanel> panelA, panelB;
};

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

struct SkinnedPanelFixture : PanelFixture
{
    SkinnedPanelFixture()
    {
        druvo::DefaultPlayerSkin skin;
        skinned = std::make_unique<druvo::PlayerPanel> (*deckA, 1, &manager, skin);
        // The skinned panel answers deck A's addresses first.
        skinned->setNextControllable (panelB.get());
        centre.setRootTarget (skinned.get());
    }
    ~SkinnedPanelFixture() override
    {
        centre.setRootTarget (nullptr);
        skinned = nullptr;
    }
    std::unique_ptr<druvo::PlayerPanel> skinned;
};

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

