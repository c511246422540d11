#include "MidiTestSupport.h"
#include "TimerBarrier.h"

#include <mapped/mapped_OptionEditors.h>

#include <gtest/gtest.h>

using namespace midi;
using miditest::cc;
using miditest::noteOff;
using miditest::noteOn;
using miditest::parameters;
using miditest::pitchWheel;

namespace
{
/** The presets live in their registry for the process; it goes before the
    framework does, with the documents the circuits parsed and the editors. */
struct PresetRegistryShutdown : ::testing::Environment
{
    void TearDown() override { MidiPresetRegistry::shutdown(); }
};
[[maybe_unused]] const auto* const registryShutdown = ::testing::AddGlobalTestEnvironment (new PresetRegistryShutdown);

class PresetCircuitTest : public ::testing::Test
{
protected:
    void add (const MidiEvent& e, const control::ControlAddress& a, const juce::String& preset, const mapping::PresetParameters& p = {})
    {
        set->addMapping (miditest::eventMapping (e, a), miditest::presetRef (preset, p), -1);
    }

    void addSequence (std::vector<MidiEvent> events, const control::ControlAddress& a, const juce::String& preset,
                      const mapping::PresetParameters& p = {})
    {
        control::EventMapping m;
        for (const auto& e : events)
            m.addEvent (miditest::mappingEvent (e));
        m.addCommand (a, control::ControlAction());
        set->addMapping (m, miditest::presetRef (preset, p), -1);
    }

    /** The event as the device's reader stamps it: now, in seconds. */
    static MidiEvent stamped (const MidiEvent& e)
    {
        auto m = e.getMessage();
        m.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        return MidiEvent (m);
    }

    miditest::PluginScope plugin;
    miditest::Centre c;
    core::Ref<MidiEventMappingSet> set { new MidiEventMappingSet (c.centre) };
};


mapping::PresetParameters savedBy (const char* name)
{
    mapping::PresetParameters p;
    miditest::presetRef (name).preset->saveParameters (p);
    return p;
}
}

TEST_F (PresetCircuitTest, StepButtonsActOnThePressAndRepeatWhileHeld)
{
    add (noteOn (1), miditest::loopAddress, "Inc.-Dec. Button", parameters ({ { "action-0", "integer", "-5" } }));
    set->handleEvent (noteOn (1));
    set->handleEvent (noteOff (1));
    set->handleEvent (noteOn (1));
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { -5, -10 })); // once per press, nothing on release

    add (cc (20, 0), miditest::loopAddress, "Inc.-Dec. Button (as Note)");
    for (int v : { 64, 100, 0, 5 })
        set->handleEvent (cc (20, v));
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { -5, -10, -9, -8 })); // 0 to another value is a press

    c.deck.bend->value = 0.0;
    add (noteOn (2), miditest::bendAddress, "Polar Inc.-Dec. Button", parameters ({ { "polar-action", "polar", "-0.25" } }));
    set->handleEvent (noteOn (2));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, -0.25);

    c.deck.volume->value = 1.0;
    add (noteOn (3), miditest::volumeAddress, "Normal Dec. Button",
         parameters ({ { "sub-normal-action", "normal", "0.25" }, { "metronom", "Repeat Time", "100" },
                       { "metronom", "Start Time", "500" }, { "metronom", "Repeat Acceleration", "0" } }));
    auto* metronom = dynamic_cast<mapping::Metronom*> (set->findMappingOf (noteOn (3))->getCircuit()->findChip ("metronom"));
    ASSERT_NE (metronom, nullptr);
    miditest::RepeatSchedule schedule;
    metronom->currentRepeatTime->addListener (&schedule);
    set->handleEvent (noteOn (3));
    EXPECT_DOUBLE_EQ (c.deck.volume->value, 0.75);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.deck.volume->values.size() >= 4; }, 5000));
    set->handleEvent (noteOff (3));
    metronom->currentRepeatTime->removeListener (&schedule);
    EXPECT_EQ (std::vector<double> (schedule.periods.begin(), schedule.periods.begin() + 3), (std::vector<double> { 500, 100, 100 }));
    EXPECT_DOUBLE_EQ (c.deck.volume->values[1], 0.5);
}

TEST_F (PresetCircuitTest, StepButtonsStoreTheirBranchAndRepeatOffByDefault)
{
    const auto inc = savedBy ("Normal Inc. Button"), dec = savedBy ("Normal Dec. Button"), polar = savedBy ("Polar Inc.-Dec. Button");
    EXPECT_EQ (inc.getObject ("sub-normal")["on"], "off");
    EXPECT_EQ (dec.getObject ("sub-normal")["on"], "on");
    EXPECT_EQ (polar.getObject ("use-polar")["on"], "on");
    EXPECT_TRUE (inc.hasObject ("add-normal-action"));
    EXPECT_TRUE (dec.hasObject ("sub-normal-action"));
    for (const auto* name : { "Inc.-Dec. Button", "Inc.-Dec. Modifier Button", "Normal Inc. Button", "Trigger Button" })
    {
        SCOPED_TRACE (name);
        const auto m = savedBy (name).getObject ("metronom");
        EXPECT_EQ (m.at ("Repeat Time"), "0");
        EXPECT_EQ (m.at ("Start Time"), "500");
        EXPECT_EQ (m.at ("Repeat Acceleration"), "0.1");
    }
    EXPECT_EQ (savedBy ("Inc.-Dec. Modifier Button (as Note)").getObject ("dispatch")["interpretCCasNote"], "on");
}

TEST_F (PresetCircuitTest, PitchWheelSetsTheBendAndReturnsToTheCentreAfterItsTimeOut)
{
    add (pitchWheel (0), miditest::bendAddress, "Pitch Wheel");
    set->handleEvent (pitchWheel (16383));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, 1.0);
    set->handleEvent (pitchWheel (0));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, -1.0);
    set->handleEvent (pitchWheel (8192));
    EXPECT_NEAR (c.deck.bend->value, 0.00006, 0.00001);

    set->handleEvent (pitchWheel (16383));
    const auto last = juce::Time::getMillisecondCounterHiRes();
    const auto sent = c.deck.bend->values.size();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.deck.bend->values.size() > sent; }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - last, 99.0);
    EXPECT_EQ (c.deck.bend->value, 0.0);
    // Once: the time-out stopped itself.
    ASSERT_TRUE (tandro::test::runTimersDueWithin (200));
    EXPECT_EQ (c.deck.bend->values.size(), sent + 1);

    add (pitchWheel (0, 2), miditest::bendAddress, "Pitch Wheel", parameters ({ { "factor", "factor", "2" } }));
    set->handleEvent (pitchWheel (10240, 2)); // 0.625 of the way
    EXPECT_NEAR (c.deck.bend->value, 0.5, 0.001);
    set->handleEvent (pitchWheel (12288, 2));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, 1.0); // held
}

TEST_F (PresetCircuitTest, PolarWheelAddsOutsideItsDeadZone)
{
    add (cc (30, 0), miditest::bendAddress, "Polar Wheel",
         parameters ({ { "map", "negativeNormalRange", "0 0.4" }, { "map", "positiveNormalRange", "0.6 1" } }));
    c.deck.bend->value = 0.0;
    set->handleEvent (cc (30, 64));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, 0.0);
    set->handleEvent (cc (30, 127));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, 1.0);
    set->handleEvent (cc (30, 0));
    EXPECT_DOUBLE_EQ (c.deck.bend->value, 0.0);
}

TEST_F (PresetCircuitTest, TouchJogScratchesWhileTouchedAndStopsAfterItsTimer)
{
    addSequence ({ noteOn (0x20), cc (0x21, 0) }, miditest::scratchAddress, "Touch");
    auto& records = c.deck.scratch->records;
    set->handleEvent (stamped (noteOn (0x20)));
    ASSERT_EQ (records.size(), 1u);
    EXPECT_TRUE (records.back().touch);
    EXPECT_FALSE (records.back().move);

    set->handleEvent (stamped (cc (0x21, 70))); // forward
    ASSERT_EQ (records.size(), 2u);
    EXPECT_TRUE (records.back().move);
    EXPECT_GT (records.back().position, 0.0);
    const auto forward = records.back().position;
    set->handleEvent (stamped (cc (0x21, 1))); // backward
    EXPECT_LT (records.back().position, forward);

    set->handleEvent (stamped (noteOff (0x20)));
    EXPECT_FALSE (records.back().touch);
    EXPECT_FALSE (records.back().move); // no free spin: released means stopped
}

TEST_F (PresetCircuitTest, FreeSpinningJogStopsItsTimeAfterTheLastMovement)
{
    addSequence ({ cc (0x22, 0) }, miditest::scratchAddress, "Basic");
    auto& records = c.deck.scratch->records;
    auto& times = c.deck.scratch->times;
    set->handleEvent (stamped (cc (0x22, 70)));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - times.back() >= 50; }, 1000));
    set->handleEvent (stamped (cc (0x22, 70)));
    const auto second = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (records.back().move);
    const auto moving = records.size();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return records.size() > moving && ! records.back().move; }, 5000));
    EXPECT_GE (times.back() - second, 99.0); // 100 ms after the second movement, not the first
}

TEST_F (PresetCircuitTest, JogPresetsStoreTheirFixedAndDerivedSettings)
{
    struct Row
    {
        const char* name;
        int events;
        const char* moveTillStop; // fixed for the presets without touch, else FREE SPIN?'s "off"
        bool tick;
    };
    const Row rows[] = { { "Basic", 1, "on", true },  { "Bidirectional", 2, "on", true },      { "Position", 1, "on", false },
                         { "Touch", 2, "off", true }, { "Bidirectional Touch", 3, "off", true }, { "Touch Position", 2, "off", false } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* preset = dynamic_cast<MidiMappingPreset*> (miditest::presetRef (row.name).preset);
        ASSERT_NE (preset, nullptr);
        EXPECT_TRUE (preset->isEventSequencePreset());
        EXPECT_EQ (preset->getNumNamedEvents(), row.events);
        for (const auto* category : { "ScratchJog", "CdJog", "ComboJog" })
            EXPECT_TRUE (preset->acceptsControlCategory (category));
        EXPECT_FALSE (preset->acceptsControlCategory ("Pitch"));
        mapping::Circuit circuit;
        ASSERT_TRUE (circuit.load (preset->getGraphDocument())) << circuit.getError();
        for (int i = 0; i < row.events; ++i)
            EXPECT_NE (circuit.findChip ("event-" + juce::String (i)), nullptr);

        const auto jog = savedBy (row.name).getObject ("jog");
        EXPECT_EQ (jog.at ("Has Null Value"), "off");
        EXPECT_EQ (jog.at ("Built-in Period"), "0");
        EXPECT_EQ (jog.at ("Move till Stop"), row.moveTillStop);
        EXPECT_EQ (savedBy (row.name).getObject ("stop timer").at ("Repeat Time"), "100");
        if (row.tick)
        {
            EXPECT_EQ (jog.at ("Ms Per Turn"), "1800");
            EXPECT_EQ (jog.at ("Backward Tick Increment Range"), "-1 -64"); // from "0 63"
            EXPECT_EQ (jog.at ("Forward Tick Increment Range"), "1 63");    // from "65 127"
        }
        else
            EXPECT_EQ (jog.count ("Ms Per Turn"), 0u);
    }
    EXPECT_EQ (miditest::presetRef ("Touch").preset->getNamedEventName (0), "Touch");
    EXPECT_EQ (miditest::presetRef ("Bidirectional Touch").preset->getNamedEventName (2), "Move Backward");
    EXPECT_EQ (miditest::presetRef ("Touch").preset->getNamedEventName (2), "");

    // The tick ranges follow a stored value range, held to 127 ticks.
    auto* basic = dynamic_cast<MidiMappingPreset*> (miditest::presetRef ("Basic").preset);
    const auto filled = basic->withDefaults (parameters ({ { "jog", "Forward Value Range", "0 16383" } }));
    EXPECT_EQ (filled.getObject ("jog").at ("Forward Tick Increment Range"), "1 127");
    EXPECT_EQ (filled.getObject ("jog").at ("Ms Per Turn"), "1800");
}

TEST_F (PresetCircuitTest, OptionEditorsEnableWhatTheirSwitchesAllow)
{
    auto* touchPosition = miditest::presetRef ("Touch Position").preset;
    touchPosition->loadParameters (parameters ({ { "jog", "Move till Stop", "off" } }));
    auto* freeSpin = dynamic_cast<mapping::LogicOptionEditor*> (touchPosition->getOrCreateOptionEditor (2));
    auto* stopTimer = touchPosition->getOrCreateOptionEditor (3);
    ASSERT_NE (freeSpin, nullptr);
    ASSERT_NE (stopTimer, nullptr);
    EXPECT_EQ (freeSpin->getTitle(), "FREE SPIN?");
    EXPECT_EQ (stopTimer->getTitle(), "STOP TIMER");
    EXPECT_FALSE (stopTimer->isEnabled());
    freeSpin->getToggle().getButton().triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return stopTimer->isEnabled(); }, 5000));

    // Made in the table's order (STOP TIMER before FREE SPIN?), as the options view does.
    auto* plainTouch = miditest::presetRef ("Touch").preset;
    plainTouch->deleteOptionEditors();
    for (int i = 0; i < plainTouch->getNumOptionEditors(); ++i)
        plainTouch->getOrCreateOptionEditor (i);
    EXPECT_EQ (plainTouch->getOptionEditor (4)->getTitle(), "STOP TIMER");
    EXPECT_FALSE (plainTouch->getOptionEditor (4)->isEnabled());

    // A document without "Pitch Bend when No Touch" shows NO TOUCH = BEND off.
    auto* touch = miditest::presetRef ("Bidirectional Touch").preset;
    touch->loadParameters (parameters ({ { "jog", "Move till Stop", "on" } }));
    auto* bend = dynamic_cast<mapping::LogicOptionEditor*> (touch->getOrCreateOptionEditor (6));
    ASSERT_NE (bend, nullptr);
    EXPECT_EQ (bend->getTitle(), "NO TOUCH = BEND");
    EXPECT_FALSE (bend->getToggle().getValue());

    // Without an "action-0" object the fader shows TAKE-OVER on; CENTER
    // enables CENTER-VALUES.
    auto* fader = miditest::presetRef ("Direct Fader/Knob").preset;
    fader->loadParameters (parameters ({ { "dispatch", "useCenteredCCandPW", "off" } }));
    auto* takeOver = dynamic_cast<mapping::TakeOverOptionEditor*> (fader->getOrCreateOptionEditor (3));
    ASSERT_NE (takeOver, nullptr);
    EXPECT_TRUE (takeOver->getToggle().getValue());
    EXPECT_FALSE (fader->getOrCreateOptionEditor (2)->isEnabled());
    fader->loadParameters (parameters ({ { "dispatch", "useCenteredCCandPW", "on" }, { "dispatch", "centerCCandPWvalueRange", "60 68" } }));
    EXPECT_TRUE (fader->getOrCreateOptionEditor (2)->isEnabled());
    mapping::PresetParameters p;
    fader->saveParameters (p);
    tandro::test::runPendingMessages();
    EXPECT_EQ (p.getObject ("dispatch"), (mapping::PortMap { { "centerCCandPWvalueRange", "60 68" }, { "useCenteredCCandPW", "on" } }));
    EXPECT_EQ (p.getObject ("action-0").at ("action"), "SetNormalTakeOver");
}

TEST_F (PresetCircuitTest, EditedEncoderAndSensitivityValuesAreStoredAsTheCircuitsReadThem)
{
    // The user's MIDI values, stored as normal ranges with the integer ranges that follow.
    auto* encoder = miditest::presetRef ("Inc.-Dec. Integer Fader/Knob").preset;
    encoder->loadParameters ({});
    dynamic_cast<mapping::Value2OptionEditorBase*> (encoder->getOrCreateOptionEditor (0))->loadFrom ({ { "backwardNormalRange", "127 65" } });
    dynamic_cast<mapping::Value2OptionEditorBase*> (encoder->getOrCreateOptionEditor (1))->loadFrom ({ { "forwardNormalRange", "1 63" } });
    mapping::PresetParameters p;
    encoder->saveParameters (p);
    const auto map = p.getObject ("map");
    EXPECT_EQ (map.at ("forwardIntegerRange"), "1 63");
    EXPECT_EQ (map.at ("backwardIntegerRange"), "-1 -63");
    EXPECT_EQ (map.at ("backwardNormalRange"), "1 " + mapping::MappingOptionEditor::numberText (65.0 / 127.0));
    EXPECT_EQ (p.getObject ("step").at ("factor"), "1");
    // Loaded back, the editors show MIDI values again.
    encoder->loadParameters (p);
    mapping::PresetParameters again;
    encoder->saveParameters (again);
    EXPECT_EQ (again, p);

    add (cc (40, 0), miditest::loopAddress, "Inc.-Dec. Integer Fader/Knob", p);
    c.deck.loop->value = 0;
    for (int v : { 1, 3, 127, 65, 0, 64 })
        set->handleEvent (cc (40, v));
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { 1, 4, 3, -60, -60, -60 }));

    auto* relative = miditest::presetRef ("Relative Integer Fader/Knob").preset;
    relative->loadParameters (parameters ({ { "sensitivity-gate", "gateValue", "50" }, { "sensitivity-gate", "flushValue", "3" } }));
    auto* sensitivity = dynamic_cast<mapping::ValueOptionEditor*> (relative->getOrCreateOptionEditor (1));
    ASSERT_NE (sensitivity, nullptr);
    EXPECT_EQ (sensitivity->getSlider().getValue(), 0.5);
    mapping::PresetParameters gate;
    relative->saveParameters (gate);
    EXPECT_EQ (gate.getObject ("sensitivity-gate"), (mapping::PortMap { { "flushValue", "3" }, { "gateValue", "50" } }));
    sensitivity->getSlider().setValue (1.0);
    relative->saveParameters (gate);
    EXPECT_EQ (gate.getObject ("sensitivity-gate").at ("gateValue"), "0");
}

TEST_F (PresetCircuitTest, AnEncoderSendsOneCommandPerEventWithItsOwnAmount)
{
    // The amount must reach the command switch before the sign: the map's
    // output feeds them in the document's order of connections.
    add (cc (41, 0), miditest::volumeAddress, "Inc.-Dec. Normal Fader/Knob",
         parameters ({ { "step", "factor", "0.01" }, { "invert", "on", "off" } }));
    c.deck.volume->value = 0.5;
    set->handleEvent (cc (41, 3));   // forward: 3 steps
    set->handleEvent (cc (41, 10));  // 10 steps
    set->handleEvent (cc (41, 127)); // backward: 1 step
    ASSERT_EQ (c.deck.volume->values.size(), 3u);
    EXPECT_NEAR (c.deck.volume->values[0], 0.53, 1e-6);
    EXPECT_NEAR (c.deck.volume->values[1], 0.63, 1e-6);
    EXPECT_NEAR (c.deck.volume->values[2], 0.62, 1e-6);
}

TEST_F (PresetCircuitTest, MalformedStoredRangesLoadAsTheDefault)
{
    auto* wheel = miditest::presetRef ("Pitch Wheel").preset;
    for (const auto* bad : { "64", "a b", "", "1 2 3" })
    {
        SCOPED_TRACE (bad);
        wheel->loadParameters (parameters ({ { "map", "negativeNormalRange", bad }, { "map", "positiveNormalRange", "0.6 1" } }));
        tandro::test::runPendingMessages();
        mapping::PresetParameters p;
        wheel->saveParameters (p);
        EXPECT_EQ (p.getObject ("map").at ("negativeNormalRange"), "0 0.5");
        EXPECT_EQ (p.getObject ("map").at ("positiveNormalRange"), "0.6 1");
    }
    EXPECT_TRUE (ButtonPreset::isRange ("-1 -64"));
    EXPECT_FALSE (ButtonPreset::isRange ("- 1"));
}
