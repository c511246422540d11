#include "MidiTestSupport.h"
#include <services/services_Services.h>
#include "TimerBarrier.h"

#include <gtest/gtest.h>

using namespace midi;
using miditest::cc;
using miditest::noteOff;
using miditest::noteOn;
using miditest::parameters;

namespace
{
class MappingSetTest : public ::testing::Test
{
protected:
    void add (const MidiEvent& e, const control::ControlAddress& a, const juce::String& preset,
              const mapping::PresetParameters& p = {})
    {
        set->addMapping (miditest::eventMapping (e, a), miditest::presetRef (preset, p), -1);
    }

    void press (int note) { set->handleEvent (noteOn (note)); }
    void release (int note) { set->handleEvent (noteOff (note)); }

    miditest::PluginScope plugin;
    miditest::Centre c;
    miditest::Aliases aliases;
    core::Ref<MidiEventMappingSet> set { new MidiEventMappingSet (c.centre) };
};

}

TEST_F (MappingSetTest, ButtonPresetsDriveTheirControls)
{
    struct Case
    {
        const char* preset;
        mapping::PresetParameters parameters;
        std::vector<int> presses; // 1 press, 0 release
        std::vector<int> loopValues;
        std::vector<bool> playStates;
    };
    const Case cases[] = {
        { "Direct Integer Button", parameters ({ { "action-0", "integer", "-100" } }), { 1, 0, 1, 0 }, { -100, -100 }, {} },
        { "Toggler Button", {}, { 1, 0, 1, 0 }, {}, { true, false } },
        { "Toggler Button", parameters ({ { "invert", "on", "on" } }), { 1, 0, 1, 0 }, {}, { true, false } },
        { "Holder Button", {}, { 1, 1, 0 }, {}, { true, true, false } },
        { "Holder Button", parameters ({ { "invert", "on", "on" } }), { 1, 0 }, {}, { false, true } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.preset);
        c.deck.play->value = false;
        c.deck.play->writes = 0;
        c.deck.loop->values.clear();
        set->clear();
        const auto target = k.loopValues.empty() ? miditest::playAddress : miditest::loopAddress;
        add (noteOn (0x3c), target, k.preset, k.parameters);
        const bool onRelease = k.parameters.getObject ("invert").count ("on") != 0;
        std::vector<bool> states;
        for (int p : k.presses)
        {
            const int before = c.deck.play->writes;
            if (p)
                press (0x3c);
            else
                release (0x3c);
            if (c.deck.play->writes != before)
                states.push_back (c.deck.play->value);
            if (juce::String (k.preset) == "Toggler Button")
            {
                EXPECT_EQ (c.deck.play->writes != before, onRelease ? p == 0 : p == 1);
            }
        }
        EXPECT_EQ (c.deck.loop->values, k.loopValues);
        if (! k.playStates.empty())
        {
            EXPECT_EQ (states, k.playStates);
        }
    }
}

TEST_F (MappingSetTest, AsNoteTwinUsesControllerValues)
{
    add (cc (20, 0), miditest::loopAddress, "Direct Integer Button (as Note)",
         parameters ({ { "action-0", "integer", "3" }, { "dispatch", "interpretCCasNote", "on" } }));
    for (int v : { 0, 127, 64, 0, 5 })
        set->handleEvent (cc (20, v));
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { 3, 3 }));
}

TEST_F (MappingSetTest, ModifierButtons)
{
    struct Case
    {
        const char* preset;
        mapping::PresetParameters parameters;
        std::vector<int> presses;          // 1 press, 0 release
        std::vector<juce::uint32> values;  // the selector after each
    };
    const Case cases[] = {
        { "Modifier Holder Button", parameters ({ { "modifier-value", "incoming", "3" } }), { 1, 0, 1 }, { 3, 0, 3 } },
        { "Modifier Holder Button", parameters ({ { "modifier-value", "incoming", "3" }, { "invert", "on", "on" } }),
          { 1, 0, 1, 0 }, { 0, 3, 0, 3 } },
        { "Direct Modifier Button", parameters ({ { "action-0", "modifier", "5" } }), { 1, 0 }, { 5, 5 } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.preset);
        set->clear();
        c.centre.resetModifier (2);
        add (noteOn (1), control::ControlAddress::modifier (2), k.preset, k.parameters);
        std::vector<juce::uint32> values;
        for (int p : k.presses)
        {
            if (p)
                press (1);
            else
                release (1);
            values.push_back (c.centre.getModifiers().getChannelValue (2).getModifier());
        }
        EXPECT_EQ (values, k.values);
    }
}

TEST_F (MappingSetTest, LaterMappingWinsAndRemovalRestores)
{
    add (noteOn (5), miditest::playAddress, "Toggler Button");
    add (noteOn (5), miditest::loopAddress, "Direct Integer Button", parameters ({ { "action-0", "integer", "7" } }));
    press (5);
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { 7 }));
    EXPECT_FALSE (c.deck.play->value);

    set->removeMapping (noteOn (5));
    EXPECT_EQ (set->getNumMappings(), 1);
    press (5);
    EXPECT_TRUE (c.deck.play->value); // the earlier mapping has its identity back
    EXPECT_EQ (c.deck.loop->values.size(), 1u);

    set->removeMapping (noteOn (5));
    press (5);
    EXPECT_TRUE (c.deck.play->value);
    EXPECT_EQ (set->getNumMappings(), 0);
}

TEST_F (MappingSetTest, GroupsAndLookups)
{
    add (noteOn (1), miditest::playAddress, "Toggler Button");
    add (noteOn (2), miditest::playAddress, "Holder Button");
    set->addMapping (miditest::eventMapping (noteOn (3), miditest::playAddress), miditest::presetRef ("Toggler Button"), 0);
    EXPECT_EQ (set->countMappings (miditest::playAddress), 3);
    control::EventMapping out;
    set->getMappingAt (miditest::playAddress, 0, out);
    ASSERT_EQ (out.getEventCount(), 1);
    EXPECT_EQ (out.getEvent (0).getKey(), noteOn (3).getKey());
    int index = -1;
    EXPECT_TRUE (set->findMapping (noteOn (2), out, &index));
    EXPECT_EQ (index, 2);
    EXPECT_FALSE (set->findMapping (noteOn (9), out, &index));
    set->setMappingName (noteOn (2), "hold");
    EXPECT_EQ (set->getMappingName (noteOn (2)), juce::String ("hold"));
    EXPECT_EQ (set->getMappingName (noteOn (9)), juce::String());
    mapping::MappingPresetRef ref;
    set->getPresetAt (miditest::eventMapping (noteOn (1), miditest::playAddress), 2, ref);
    EXPECT_EQ (ref.getName(), juce::String ("Holder Button"));
    set->removeMappingAt (miditest::playAddress, 0);
    EXPECT_EQ (set->countMappings (miditest::playAddress), 2);
    EXPECT_FALSE (set->isEventMappedToModifier (noteOn (1)));
    set->removeMappingAt (miditest::playAddress, 10); // nothing there
    EXPECT_EQ (set->countMappings (miditest::loopAddress), 0);
}

TEST_F (MappingSetTest, ShiftFallsBackToTheUnshiftedMapping)
{
    add (noteOn (1), miditest::playAddress, "Toggler Button");
    auto shifted = noteOn (1);
    control::ModifierMask mask;
    mask.setLogic (1, true);
    shifted.setModifiers (mask);
    set->handleEvent (shifted);
    EXPECT_TRUE (c.deck.play->value);

    // A jog mapping of two events whose other event has a shifted mapping
    // drops the shifted event.
    control::EventMapping jog;
    jog.addEvent (miditest::mappingEvent (noteOn (10)));
    jog.addEvent (miditest::mappingEvent (noteOn (11)));
    jog.addCommand (miditest::loopAddress, control::ControlAction());
    set->addMapping (jog, miditest::presetRef ("Direct Integer Button"), -1);
    auto shifted11 = noteOn (11);
    shifted11.setModifiers (mask);
    add (shifted11, miditest::cueAddress, "Trigger Button");
    auto shifted10 = noteOn (10);
    shifted10.setModifiers (mask);
    set->handleEvent (shifted10);
    EXPECT_TRUE (c.deck.loop->values.empty());
}

TEST_F (MappingSetTest, CommandsCarryTheEventAsTakeOverToken)
{
    struct Last : mapping::ChipPinListener
    {
        void pinValueChanged (mapping::ChipPin* p) override
        {
            command = static_cast<control::ControlCommandPin*> (p)->getCommand();
        }
        control::ControlCommand command;
    } last;
    set->commandPin->addListener (&last);
    add (noteOn (0x3c), miditest::volumeAddress, "Direct Normal Button", parameters ({ { "action-0", "normal", "0.5" } }));
    press (0x3c);
    EXPECT_EQ (last.command.action.getToken(), (int) noteOn (0x3c).getId());
    EXPECT_EQ (last.command.address, miditest::volumeAddress);
    EXPECT_EQ (c.deck.volume->value, 0.5);
    set->commandPin->removeListener (&last);
}

TEST_F (MappingSetTest, TakeOverTriggersChangeDirectFaders)
{
    // A stand-in for the fader preset: its parameter object is what counts.
    struct Fader : ButtonPreset
    {
        Fader() : ButtonPreset ("Direct Fader/Knob", 10, getButtonCircuitDocument ('C'), ControllerOrPitchWheelEvent,
                                NormalValue, {}, false, false) {}
    };
    auto* registry = MidiPresetRegistry::getInstance();
    if (registry->findByName ("Direct Fader/Knob") == nullptr)
        registry->addPreset (new Fader);
    add (cc (7, 0), miditest::volumeAddress, "Direct Fader/Knob");
    add (noteOn (1), miditest::playAddress, "Toggler Button");
    set->allTakeOver->trigger();
    mapping::MappingPresetRef ref;
    set->getPresetAt (miditest::eventMapping (cc (7, 0), miditest::volumeAddress), 0, ref);
    EXPECT_EQ (ref.parameters.getObject ("action-0")["action"], juce::String ("SetNormalTakeOver"));
    set->noTakeOver->trigger();
    set->getPresetAt (miditest::eventMapping (cc (7, 0), miditest::volumeAddress), 0, ref);
    EXPECT_EQ (ref.parameters.getObject ("action-0")["action"], juce::String ("SetNormal"));
    set->getPresetAt (miditest::eventMapping (noteOn (1), miditest::playAddress), 0, ref);
    EXPECT_TRUE (ref.parameters.isEmpty());
}

TEST_F (MappingSetTest, DirectFaderFollowsItsOwnSweepUnderTakeOver)
{
    // The deck's controls apply take-over through the program's centre.
    program::setControlCenter (&c.centre);
    struct Reset { ~Reset() { program::setControlCenter (nullptr); } } reset;
    c.centre.requireTakeOver();
    c.deck.volume->value = 1.0;
    add (cc (7, 0), miditest::volumeAddress, "Direct Fader/Knob");
    // 64 and 63 lie two take-over steps apart: the fader still carries the
    // value past them, down to 0 and back up.
    for (int v = 127; v >= 0; --v)
        set->handleEvent (cc (7, v));
    EXPECT_EQ (c.deck.volume->value, 0.0);
    for (int v = 0; v <= 127; ++v)
        set->handleEvent (cc (7, v));
    EXPECT_EQ (c.deck.volume->value, 1.0);

    // Another sender moved the value: the fader takes it over only on reaching it.
    c.deck.volume->value = 0.5;
    set->handleEvent (cc (7, 127));
    set->handleEvent (cc (7, 100));
    EXPECT_EQ (c.deck.volume->value, 0.5);
    set->handleEvent (cc (7, 40)); // passed over 0.5
    EXPECT_FLOAT_EQ ((float) c.deck.volume->value, 40.0f / 127.0f);
}

TEST_F (MappingSetTest, FaderPresetsDriveTheirControls)
{
    add (cc (7, 0), miditest::volumeAddress, "Direct Fader/Knob", parameters ({ { "invert", "on", "on" }, { "action-0", "action", "SetNormal" } }));
    set->handleEvent (cc (7, 127));
    EXPECT_EQ (c.deck.volume->value, 0.0);
    add (cc (8, 0), miditest::playAddress, "Logic Fader/Knob");
    set->handleEvent (cc (8, 10));
    EXPECT_TRUE (c.deck.play->value);
    set->handleEvent (cc (8, 100));
    EXPECT_FALSE (c.deck.play->value);
    add (cc (9, 0), miditest::loopAddress, "Integer Map Fader/Knob");
    set->handleEvent (cc (9, 100));
    EXPECT_EQ (c.deck.loop->value, 100);
    add (cc (10, 0), miditest::loopAddress, "Inc.-Dec. Integer Fader/Knob");
    set->handleEvent (cc (10, 3));
    EXPECT_EQ (c.deck.loop->value, 103);
    set->handleEvent (cc (10, 127));
    EXPECT_EQ (c.deck.loop->value, 102);
}

TEST_F (MappingSetTest, TriggerPresetsSendOneCommandPerNoteEvent)
{
    add (noteOn (0x20), miditest::cueAddress, "Trigger Note");
    press (0x20);
    release (0x20);
    EXPECT_EQ (c.deck.cue->times.size(), 2u); // note off included

    add (noteOn (0x21), miditest::loopAddress, "Inc.-Dec. Integer Trigger");
    press (0x21);
    release (0x21);
    EXPECT_EQ (c.deck.loop->values, (std::vector<int> { 1, 2 })); // VALUE defaults to 1

    add (noteOn (0x22), miditest::loopAddress, "Direct Integer Trigger", parameters ({ { "action-0", "integer", "7" } }));
    press (0x22);
    EXPECT_EQ (c.deck.loop->value, 7);

    c.deck.volume->value = 0.5;
    add (noteOn (0x23), miditest::volumeAddress, "Normal Dec. Trigger", parameters ({ { "sub-normal-action", "normal", "0.25" } }));
    press (0x23);
    EXPECT_DOUBLE_EQ (c.deck.volume->value, 0.25);
    add (noteOn (0x24), miditest::volumeAddress, "Normal Inc. Trigger", parameters ({ { "add-normal-action", "normal", "0.5" } }));
    press (0x24);
    EXPECT_DOUBLE_EQ (c.deck.volume->value, 0.75);
}

TEST_F (MappingSetTest, TriggerButtonRepeats)
{
    add (noteOn (2), miditest::cueAddress, "Trigger Button",
         parameters ({ { "metronom", "Repeat Time", "100" }, { "metronom", "Start Time", "500" },
                       { "metronom", "Repeat Acceleration", "0.1" } }));
    auto* metronom = dynamic_cast<mapping::Metronom*> (set->findMappingOf (noteOn (2))->getCircuit()->findChip ("metronom"));
    ASSERT_NE (metronom, nullptr);
    miditest::RepeatSchedule schedule;
    metronom->currentRepeatTime->addListener (&schedule);

    press (2);
    ASSERT_EQ (c.deck.cue->times.size(), 1u);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.deck.cue->times.size() >= 5; }, 5000));
    release (2);
    metronom->currentRepeatTime->removeListener (&schedule);

    EXPECT_TRUE (schedule.ticked (c.deck.cue->times, { 500, 100, 91, 83 }));

    const auto count = c.deck.cue->times.size();
    // Released: a further repeat would fall due within the current repeat time.
    ASSERT_TRUE (tandro::test::runTimersDueWithin (juce::roundToInt (metronom->currentRepeatTime->getValue()) + 10));
    EXPECT_EQ (c.deck.cue->times.size(), count); // released: no more repeats
}

TEST_F (MappingSetTest, FourteenBitTables)
{
    struct Collect : MidiInCallback
    {
        void handleEvent (MidiInputDevice*, const MidiEvent& e) override { kinds.push_back (e.getKind()); }
        std::vector<int> kinds;
    } out;
    core::Ref<MidiIn> in (new MidiIn ("x", &out, true));
    struct Case
    {
        const char* what;
        const char* document;
        int channel, controller;
        int kind;
    };
    const Case cases[] = {
        { "default pairs", "<input-mappings/>", 5, 7, MidiEvent::Msb },
        { "all channels", R"x(<input-mappings><fourteenBitsMidiTable><pair msb="0x10" lsb="0x30"/></fourteenBitsMidiTable></input-mappings>)x", 9, 16, MidiEvent::Msb },
        { "all channels drops defaults", R"x(<input-mappings><fourteenBitsMidiTable><pair msb="0x10" lsb="0x30"/></fourteenBitsMidiTable></input-mappings>)x", 1, 7, MidiEvent::Plain },
        { "one channel", R"x(<input-mappings><fourteenBitsMidiTable channel="3"><pair msb="20" lsb="52"/></fourteenBitsMidiTable></input-mappings>)x", 3, 20, MidiEvent::Msb },
        { "other channel", R"x(<input-mappings><fourteenBitsMidiTable channel="3"><pair msb="20" lsb="52"/></fourteenBitsMidiTable></input-mappings>)x", 4, 20, MidiEvent::Plain },
        { "reverse", R"x(<input-mappings><fourteenBitsMidiTable channel="0x3"><pair msb="20" lsb="52" reverseOrder="1"/></fourteenBitsMidiTable></input-mappings>)x", 3, 20, MidiEvent::Plain },
        { "old name", R"x(<input-mappings><14bitsMidiTable channel="2"><pair msb="1" lsb="33"/></14bitsMidiTable></input-mappings>)x", 2, 1, MidiEvent::Msb },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        juce::String error;
        ASSERT_TRUE (set->loadFromText (k.document, aliases, &error)) << error;
        set->applyFourteenBitTable (*in);
        out.kinds.clear();
        in->handleIncomingMessage (nullptr, juce::MidiMessage::controllerEvent (k.channel, k.controller, 1));
        ASSERT_EQ (out.kinds.size(), 1u);
        EXPECT_EQ (out.kinds[0], k.kind);
    }
}

TEST_F (MappingSetTest, DocumentTablesReadAsWritten)
{
    struct Case
    {
        const char* what;
        const char* document;
        bool explicitTable, allChannels;
        const char* written; // the tables of the saved element
    };
    const Case cases[] = {
        { "none", "<input-mappings/>", false, false, "" },
        { "hex and decimal", R"x(<input-mappings><fourteenBitsMidiTable channel="0x2"><pair msb="7" lsb="0x27"/><pair msb="0x8" lsb="40" reverseOrder="1"/></fourteenBitsMidiTable></input-mappings>)x",
          true, false, R"x(<fourteenBitsMidiTable channel="2"><pair msb="0x7" lsb="0x27" reverseOrder="0"/><pair msb="0x8" lsb="0x28" reverseOrder="1"/></fourteenBitsMidiTable>)x" },
        { "all channels first", R"x(<input-mappings><fourteenBitsMidiTable><pair msb="1" lsb="33"/></fourteenBitsMidiTable><fourteenBitsMidiTable channel="4"><pair msb="2" lsb="34"/></fourteenBitsMidiTable></input-mappings>)x",
          true, true, R"x(<fourteenBitsMidiTable><pair msb="0x1" lsb="0x21" reverseOrder="0"/></fourteenBitsMidiTable>)x" },
        { "second table without channel stops", R"x(<input-mappings><fourteenBitsMidiTable channel="4"><pair msb="2" lsb="34"/></fourteenBitsMidiTable><fourteenBitsMidiTable><pair msb="1" lsb="33"/></fourteenBitsMidiTable></input-mappings>)x",
          true, false, R"x(<fourteenBitsMidiTable channel="4"><pair msb="0x2" lsb="0x22" reverseOrder="0"/></fourteenBitsMidiTable>)x" },
        { "bad pairs skipped", R"x(<input-mappings><fourteenBitsMidiTable channel="1"><pair msb="5" lsb="5"/><pair msb="200" lsb="1"/><pair msb="" lsb="1"/><pair lsb="1"/><pair msb="-3" lsb="1"/><pair msb="9" lsb="41"/></fourteenBitsMidiTable></input-mappings>)x",
          true, false, R"x(<fourteenBitsMidiTable channel="1"><pair msb="0x9" lsb="0x29" reverseOrder="0"/></fourteenBitsMidiTable>)x" },
        { "channel outside 1-16 refused", R"x(<input-mappings><fourteenBitsMidiTable channel="17"><pair msb="1" lsb="33"/></fourteenBitsMidiTable><fourteenBitsMidiTable channel="0"><pair msb="1" lsb="33"/></fourteenBitsMidiTable><fourteenBitsMidiTable channel="0xffffffffffff"><pair msb="1" lsb="33"/></fourteenBitsMidiTable></input-mappings>)x",
          false, false, "" },
        { "explicit but empty", R"x(<input-mappings><fourteenBitsMidiTable channel="1"/></input-mappings>)x", true, false, "" },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        ASSERT_TRUE (set->loadFromText (k.document, aliases));
        EXPECT_EQ (set->hasExplicitTable(), k.explicitTable);
        EXPECT_EQ (set->isAllChannels(), k.allChannels);
        auto saved = set->save (aliases);
        juce::String tables;
        for (auto* t : saved->getChildWithTagNameIterator ("fourteenBitsMidiTable"))
            tables << t->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        EXPECT_EQ (tables, juce::String (k.written));
    }
}

TEST_F (MappingSetTest, MappingDocumentRoundTrip)
{
    const char* document = R"x(<input-mappings>
  <mapping name="play">
    <events><midi type="Note" parameter="60" channel="1"/></events>
    <controls><control alias="fam(Player)[0x1].PlayPause"/></controls>
    <preset name="Toggler Button"><parameters><parameter object="invert" key="on" value="off"/></parameters></preset>
  </mapping>
  <mapping>
    <events><midi type="Note" parameter="0x3d" channel="0x1"/></events>
    <controls><control alias="mod(ShiftLogic1)"/></controls>
    <preset name="Direct Integer Button"><parameters><parameter object="action-0" key="integer" value="1"/></parameters></preset>
  </mapping>
</input-mappings>)x";
    ASSERT_TRUE (set->loadFromText (document, aliases));
    ASSERT_EQ (set->getNumMappings(), 2);
    EXPECT_EQ (set->getMappingName (noteOn (60)), juce::String ("play"));
    auto* modifierMapping = set->findMappingOf (noteOn (0x3d));
    ASSERT_NE (modifierMapping, nullptr);
    EXPECT_EQ (modifierMapping->getPresetRef().getName(), juce::String ("Direct Modifier Button"));
    EXPECT_EQ (modifierMapping->getPresetRef().parameters.getObject ("action-0")["modifier"], juce::String ("1"));
    press (60);
    EXPECT_TRUE (c.deck.play->value);

    auto saved = set->save (aliases);
    const auto text = saved->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (text, juce::String (
        R"x(<input-mappings><mapping name="play"><events><midi type="Note" parameter="0x3c" channel="0x1"/></events>)x"
        R"x(<controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters>)x"
        R"x(<parameter object="invert" key="on" value="off"/></parameters></preset></mapping><mapping><events>)x"
        R"x(<midi type="Note" parameter="0x3d" channel="0x1"/></events><controls><control alias="mod(ShiftLogic1)"/></controls>)x"
        R"x(<preset name="Direct Modifier Button"><parameters><parameter object="action-0" key="modifier" value="1"/>)x"
        R"x(</parameters></preset></mapping></input-mappings>)x"));

    core::Ref<MidiEventMappingSet> again (new MidiEventMappingSet (c.centre));
    ASSERT_TRUE (again->load (*saved, aliases));
    auto resaved = again->save (aliases);
    EXPECT_TRUE (resaved->isEquivalentTo (saved.get(), false));
}

TEST_F (MappingSetTest, PendingAliasesAreResolvedLater)
{
    const char* document = R"x(<main><controller><mappings><input-mappings>
  <mapping name="later">
    <events><midi type="Note" parameter="0x10" channel="0x1"/></events>
    <controls><control alias="fam(Player)[0x1].Loop"/><control alias="fam(Skin)[0x1].Button"/></controls>
    <preset name="Direct Integer Button"><parameters><parameter object="action-0" key="integer" value="4"/></parameters></preset>
  </mapping>
</input-mappings></mappings></controller></main>)x";
    ASSERT_TRUE (set->loadFromText (document, aliases));
    ASSERT_EQ (set->getNumMappings(), 1);
    ASSERT_EQ (set->getPendingControls().size(), 1u);
    EXPECT_EQ (set->getPendingControls()[0].commands.size(), 1u);

    set->retranslateAliases (3, aliases); // still unknown
    EXPECT_EQ (set->getPendingControls()[0].state, -1);

    aliases.addAlias ("fam(Skin)[0x1].Button", miditest::playAddress);
    set->retranslateAliases (3, aliases);
    EXPECT_EQ (set->getPendingControls()[0].state, 3);
    EXPECT_EQ (set->getNumMappings(), 2);
    auto* mapping = set->findMappingOf (noteOn (0x10));
    ASSERT_NE (mapping, nullptr);
    EXPECT_EQ (mapping->getCommands().size(), 2u);
    EXPECT_EQ (mapping->getName(), juce::String ("later"));
    set->retranslateAliases (4, aliases); // resolved ones stay resolved
    EXPECT_EQ (set->getNumMappings(), 2);
}

TEST_F (MappingSetTest, BadDocumentsLoadWhatIsValid)
{
    const juce::String valid = R"x(<mapping><events><midi type="Note" parameter="0x1" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters/></preset></mapping>)x";
    struct Case
    {
        const char* what;
        juce::String mapping;
    };
    const Case cases[] = {
        { "unknown preset", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Nope"><parameters/></preset></mapping>)x" },
        { "no parameters", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"/></mapping>)x" },
        { "no events", R"x(<mapping><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters/></preset></mapping>)x" },
        { "events that fail", R"x(<mapping><events><midi type="X"/><midi/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters/></preset></mapping>)x" },
        { "no controls", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/></events><preset name="Toggler Button"><parameters/></preset></mapping>)x" },
        { "huge numbers", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="999999999999999999999" value="-99999999999999"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters><parameter object="invert" key="on" value="999999999999999999"/><parameter object="nothing" key="x"/><parameter/></parameters></preset></mapping>)x" },
        { "jog preset on a button's control", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/><midi type="CC" parameter="0x21" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Touch"><parameters/></preset></mapping>)x" },
        { "jog preset on the jog", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/><midi type="CC" parameter="0x21" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].ScratchJog"/></controls><preset name="Touch"><parameters/></preset></mapping>)x" },
        { "unknown object and chip", R"x(<mapping><events><midi type="Note" parameter="0x2" channel="0x1"/></events><controls><control alias="fam(Player)[0x1].PlayPause"/></controls><preset name="Toggler Button"><parameters><parameter object="command" key="prototype" value="x"/></parameters></preset></mapping>)x" },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.what);
        const auto document = "<input-mappings>" + valid + k.mapping + "</input-mappings>";
        ASSERT_TRUE (set->loadFromText (document, aliases));
        EXPECT_NE (set->findMappingOf (noteOn (1)), nullptr);
        const bool loadsToo = juce::String (k.what) == "huge numbers" || juce::String (k.what) == "unknown object and chip"
                              || juce::String (k.what) == "jog preset on the jog";
        EXPECT_EQ (set->getNumMappings(), loadsToo ? 2 : 1);
        press (2);
        press (1);
    }

    // Broken texts: a clear error, and the set keeps what it had.
    const char* broken[] = { "", "<input-mappings>", "<input-mappings><mapping>", "not xml at all", "<other/>",
                             "<input-mappings><mapping name=\"a></input-mappings>" };
    for (const auto* text : broken)
    {
        SCOPED_TRACE (text);
        juce::String error;
        EXPECT_FALSE (set->loadFromText (text, aliases, &error));
        EXPECT_TRUE (error.isNotEmpty());
        EXPECT_NE (set->findMappingOf (noteOn (1)), nullptr);
    }

    // Random cuts of a valid document never crash and load a prefix of it.
    const auto full = "<input-mappings>" + valid + valid.replace ("0x1", "0x5") + "</input-mappings>";
    for (int cut = 0; cut < full.length(); cut += 7)
        set->loadFromText (full.substring (0, cut), aliases);
    juce::Random random (7);
    for (int round = 0; round < 200; ++round)
    {
        auto text = full;
        for (int n = 0; n < 5; ++n)
        {
            const int at = random.nextInt (text.length());
            text = text.replaceSection (at, 1, juce::String::charToString ((juce::juce_wchar) (32 + random.nextInt (95))));
        }
        set->loadFromText (text, aliases);
        press (1);
        press (5);
    }
}

TEST_F (MappingSetTest, PresetCatalogue)
{
    struct Row
    {
        int id;
        const char* name;
        int editors;
        std::vector<const char*> objects; // what its saved parameters hold
    };
    const std::vector<const char*> button { "metronom", "action-0", "dispatch" }, modifier { "action-0", "invert", "dispatch" },
        jog { "jog", "stop timer" }, range { "invert", "range" };
    const Row rows[] = {
        { 1, "Trigger", 0, {} }, { 2, "Trigger Button", 1, { "metronom" } }, { 3, "Holder Button", 1, { "invert" } },
        { 4, "Toggler Button", 1, { "invert" } }, { 5, "Inc.-Dec. Button", 2, button }, { 6, "Direct Normal Button", 1, { "action-0" } },
        { 7, "Normal Inc. Button", 2, { "add-normal-action", "metronom", "sub-normal", "use-polar" } },
        { 8, "Normal Dec. Button", 2, { "sub-normal-action", "metronom", "sub-normal", "use-polar" } },
        { 9, "Direct Integer Button", 1, { "action-0", "dispatch" } }, { 10, "Direct Fader/Knob", 4, { "invert", "dispatch", "action-0" } },
        { 11, "Trigger Fader/Knob", 3, { "invert", "range", "on-the-edge" } }, { 12, "Logic Fader/Knob", 2, range },
        { 13, "Basic", 5, jog }, { 14, "Bidirectional", 5, jog }, { 15, "Position", 3, jog }, { 16, "Touch", 7, jog },
        { 17, "Bidirectional Touch", 7, jog }, { 18, "Touch Position", 5, jog },
        { 19, "Inc.-Dec. Normal Fader/Knob", 4, { "map", "step", "invert" } }, { 20, "Holder Fader/Knob", 2, range },
        { 21, "Toggler Fader/Knob", 2, range }, { 22, "Trigger Note", 0, {} }, { 23, "Pitch Wheel", 4, { "map", "factor", "timeout" } },
        { 24, "Polar Inc.-Dec. Button", 2, { "polar-action", "metronom", "use-polar" } }, { 33, "Polar Wheel", 2, { "map" } },
        { 34, "Inc.-Dec. Integer Trigger", 1, { "action-0" } }, { 35, "Direct Integer Trigger", 1, { "action-0" } },
        { 36, "Inc.-Dec. Integer Fader/Knob", 3, { "map", "step" } },
        { 37, "Normal Inc. Trigger", 1, { "add-normal-action", "sub-normal", "use-polar" } },
        { 38, "Normal Dec. Trigger", 1, { "sub-normal-action", "sub-normal", "use-polar" } },
        { 39, "Polar Inc.-Dec. Trigger", 1, { "polar-action", "use-polar" } },
        { 40, "Relative Integer Fader/Knob", 3, { "sensitivity-gate", "invert" } }, { 41, "Inc.-Dec. Button (as Note)", 2, button },
        { 42, "Direct Integer Button (as Note)", 1, { "action-0", "dispatch" } }, { 43, "Integer Map Fader/Knob", 1, { "map" } },
        { 44, "Inc.-Dec. Modifier Button", 2, button }, { 45, "Direct Modifier Button", 1, { "action-0", "dispatch" } },
        { 46, "Modifier Holder Button", 2, { "modifier-value", "invert", "dispatch" } }, { 47, "Modifier Toggler Button", 2, modifier },
        { 48, "Inc.-Dec. Modifier Button (as Note)", 2, button }, { 49, "Direct Modifier Button (as Note)", 1, { "action-0", "dispatch" } },
        { 50, "Modifier Holder Button (as Note)", 2, { "modifier-value", "invert", "dispatch" } },
        { 51, "Modifier Toggler Button (as Note)", 2, modifier },
    };
    MidiPresetListAdaptor adaptor;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto* preset = adaptor.getPreset (row.id);
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->getName(), juce::String (row.name));
        // Every circuit builds and has its roles.
        mapping::Circuit circuit;
        ASSERT_TRUE (circuit.load (preset->getGraphDocument())) << circuit.getError();
        for (const auto* role : { "action-0", "command" })
            EXPECT_NE (circuit.findChip (role), nullptr) << role;
        graph::SingleGraphPluginFactory factory (plugin.plugin.get());
        graph::GraphDocumentReader reader (factory);
        ASSERT_TRUE (reader.read (preset->getGraphDocument()));
        EXPECT_EQ (reader.getProblems().joinIntoString ("; "), juce::String());

        // Its editors, made on demand, and a save and load round trip.
        EXPECT_EQ (preset->getNumOptionEditors(), row.editors);
        for (int i = 0; i < row.editors; ++i)
        {
            auto* editor = preset->getOrCreateOptionEditor (i);
            ASSERT_NE (editor, nullptr) << i;
            EXPECT_TRUE (editor->getTitle().isNotEmpty());
        }
        EXPECT_EQ (preset->getOrCreateOptionEditor (row.editors), nullptr);
        mapping::PresetParameters saved;
        preset->saveParameters (saved);
        juce::StringArray objects;
        for (const auto& [object, ports] : saved.getObjects())
            objects.add (object);
        juce::StringArray expected;
        for (const auto* object : row.objects)
            expected.add (object);
        objects.sort (false);
        expected.sort (false);
        EXPECT_EQ (objects.joinIntoString (", "), expected.joinIntoString (", "));
        if (saved.getObject ("dispatch").count ("interpretCCasNote") != 0)
        {
            EXPECT_EQ (saved.getObject ("dispatch")["interpretCCasNote"],
                       juce::String (juce::String (row.name).contains ("(as Note)") ? "on" : "off"));
        }

        preset->loadParameters (saved);
        tandro::test::runPendingMessages();
        mapping::PresetParameters again;
        preset->saveParameters (again);
        EXPECT_EQ (again, saved);
        // Through a document's "parameters" element.
        juce::XmlElement holder ("preset");
        holder.addChildElement (saved.writeXml().release());
        mapping::PresetParameters read;
        ASSERT_TRUE (read.readXml (holder));
        EXPECT_EQ (read, saved);
    }
    EXPECT_EQ (adaptor.getPreset (25), nullptr);
    EXPECT_EQ (adaptor.getPreset (-1), nullptr);
    EXPECT_EQ (adaptor.getPreset (1000), nullptr);
}
