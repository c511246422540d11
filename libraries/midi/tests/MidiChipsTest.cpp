#include "MidiTestSupport.h"

#include <gtest/gtest.h>

using namespace midi;
using miditest::cc;
using miditest::noteOff;
using miditest::noteOn;

namespace
{
struct Fired : mapping::ChipPinListener
{
    void pinValueChanged (mapping::ChipPin*) override { ++count; }
    int count = 0;
};

MidiEvent lsbEvent (int msbValue, int lsbValue)
{
    const MidiEvent msb (juce::MidiMessage::controllerEvent (1, 7, msbValue), MidiEvent::Msb);
    return MidiEvent (juce::MidiMessage::controllerEvent (1, 39, lsbValue), msb);
}
}

TEST (MidiEventDispatch, NormalsLogicAndTriggers)
{
    struct Case
    {
        const char* what;
        MidiEvent event;
        bool centred;
        juce::String range;
        float normal;
        int logic; // -1: not set
    };
    const Case cases[] = {
        { "64 centred", cc (7, 64), true, "64 64", 0.5f, -1 },
        { "63 centred", cc (7, 63), true, "64 64", 63.0f / 127.0f, -1 },
        { "63 in a wider centre", cc (7, 63), true, "60 70", 0.5f, -1 },
        { "14-bit 8192 centred", lsbEvent (64, 0), true, "64 64", 0.5f, -1 },
        { "14-bit 8191 centred", lsbEvent (63, 127), true, "64 64", 8191.0f / 16383.0f, -1 },
        { "plain 100", cc (7, 100), false, "64 64", 100.0f / 127.0f, -1 },
        { "as note, 0", cc (7, 0), false, "64 64", 0.25f, 0 },
        { "as note, 5", cc (7, 5), false, "64 64", 0.25f, 1 },
        { "note on", noteOn (60), false, "64 64", 0.25f, 1 },
        { "note on, velocity 0", noteOn (60, 0), false, "64 64", 0.25f, 0 },
        { "note off", noteOff (60), false, "64 64", 0.25f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        core::Ref<MidiEventDispatch> d (new MidiEventDispatch);
        d->normal->parse ("0.25", false);
        d->useCentered->parse (c.centred ? "on" : "off", false);
        d->centerRange->parse (c.range, false);
        const bool asNote = c.logic >= 0 && ! isNoteMessage (c.event.getMessage());
        d->interpretCCasNote->parse (asNote ? "on" : "off", false);
        d->logic->parse ("off", false);
        Fired logic;
        d->logic->addListener (&logic);
        d->incoming->setEvent (c.event);
        EXPECT_FLOAT_EQ (d->normal->getValue(), c.normal);
        if (c.logic >= 0)
        {
            EXPECT_EQ (logic.count, 1);
            EXPECT_EQ (d->logic->getValue(), c.logic == 1);
        }
        d->logic->removeListener (&logic);
    }

    core::Ref<MidiEventDispatch> d (new MidiEventDispatch);
    Fired trigger;
    d->trigger->addListener (&trigger);
    d->incoming->setEvent (MidiEvent (juce::MidiMessage::programChange (1, 3)));
    EXPECT_EQ (trigger.count, 1);
    d->trigger->removeListener (&trigger);

    // Changing the centring alone sends the last event's outputs again.
    d->incoming->setEvent (cc (7, 64));
    EXPECT_FLOAT_EQ (d->normal->getValue(), 64.0f / 127.0f);
    d->useCentered->setValue (true);
    EXPECT_FLOAT_EQ (d->normal->getValue(), 0.5f);
}

TEST (MidiEventFilter, PassesByKindNumberAndValue)
{
    core::Ref<MidiEventFilter> f (new MidiEventFilter);
    Fired out;
    f->outgoing->addListener (&out);
    f->command->parse ("CC", false);
    f->id->parse ("7", false);
    f->ignoreValue->parse ("on", false);
    f->incoming->setEvent (MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 3), MidiEvent::Msb));
    f->incoming->setEvent (lsbEvent (3, 4));
    f->incoming->setEvent (cc (8, 1));
    f->incoming->setEvent (noteOn (7));
    EXPECT_EQ (out.count, 2);

    f->ignoreValue->parse ("off", false);
    f->value->parse ("388", false);
    f->incoming->setEvent (lsbEvent (3, 4)); // 3 * 128 + 4
    f->incoming->setEvent (lsbEvent (3, 5));
    EXPECT_EQ (out.count, 3);

    f->command->parse ("Note OFF", false);
    f->ignoreValue->parse ("on", false);
    f->incoming->setEvent (noteOn (7, 0));
    f->incoming->setEvent (noteOn (7, 9));
    f->incoming->setEvent (noteOff (7));
    EXPECT_EQ (out.count, 5);
    f->outgoing->removeListener (&out);
}

TEST (MidiEventValueRetriever, SevenAndFourteenBits)
{
    core::Ref<MidiEventValueRetriever> r (new MidiEventValueRetriever);
    Fired seven, fourteen;
    r->midiValue->addListener (&seven);
    r->hiResMidiValue->addListener (&fourteen);
    r->incoming->setEvent (MidiEvent (juce::MidiMessage::controllerEvent (1, 7, 3), MidiEvent::Msb));
    EXPECT_EQ (seven.count + fourteen.count, 0);
    r->incoming->setEvent (lsbEvent (3, 4));
    EXPECT_EQ (r->hiResMidiValue->getValue(), 388);
    r->incoming->setEvent (noteOn (1, 77));
    EXPECT_EQ (r->midiValue->getValue(), 77);
    r->incoming->setEvent (MidiEvent (juce::MidiMessage::pitchWheel (1, 5000)));
    EXPECT_EQ (r->midiValue->getValue(), 0);
    r->midiValue->removeListener (&seven);
    r->hiResMidiValue->removeListener (&fourteen);
}

TEST (MidiEventGenerator, RepeatsItsSequence)
{
    core::Ref<MidiEventGenerator> g (new MidiEventGenerator);
    g->input->trigger();
    const auto& m = g->output->getEvent().getMessage();
    EXPECT_TRUE (isControllerMessage (m));
    EXPECT_EQ (getDataByte (m, 1), 1);
    EXPECT_LE (getDataByte (m, 2), 127);
}

TEST (JogHandlerTick, TurnsIncrementsIntoMilliseconds)
{
    struct Case
    {
        int value;
        double ms;
    };
    const Case cases[] = { { 65, 10.0 / 128 }, { 63, -10.0 / 128 }, { 64, 0.0 }, { 127, 63 * 10.0 / 128 }, { 0, -64 * 10.0 / 128 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        core::Ref<JogHandlerTick> jog (new JogHandlerTick);
        Fired commit;
        jog->commit->addListener (&commit);
        jog->midi->setEvent (cc (16, c.value)); // untouched: nothing
        EXPECT_EQ (commit.count, 0);
        jog->touchOnTimeStamp->setValue (1000.0);
        jog->sensitivity->parse ("2", false);
        jog->midi->setEvent (cc (16, c.value));
        EXPECT_DOUBLE_EQ (jog->position->getValue(), 2 * c.ms);
        EXPECT_TRUE (jog->move->getValue());
        EXPECT_EQ (commit.count, 2);
        jog->touchOff->trigger();
        EXPECT_FALSE (jog->touch->getValue());
        EXPECT_FALSE (jog->move->getValue());
        jog->commit->removeListener (&commit);
    }

    core::Ref<JogHandlerTick> jog (new JogHandlerTick);
    jog->hasNullValue->parse ("on", false);
    jog->nullValue->parse ("65", false);
    EXPECT_EQ (jog->ticksFor (65), 0.0);
    EXPECT_EQ (jog->forwardTicksFor (66), 2 * 10.0 / 128);
    jog->ticksPerTurn->parse ("0", false);
    EXPECT_EQ (jog->ticksFor (70), 0.0); // no division by zero
}

TEST (JogHandlerPosition, WrapsAround)
{
    struct Case
    {
        const char* what;
        std::vector<int> values;
        double lastDelta;
    };
    const Case cases[] = {
        { "upward wrap", { 120, 126, 2 }, 4.0 },
        { "downward wrap", { 10, 5, 125 }, -8.0 },
        { "small reversal", { 10, 20, 5 }, -15.0 },
        { "same direction", { 10, 20, 30 }, 10.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        core::Ref<JogHandlerPosition> jog (new JogHandlerPosition);
        double delta = 0;
        for (int v : c.values)
            delta = jog->deltaFor (v, false);
        EXPECT_EQ (delta, c.lastDelta);
    }

    // Untouched turns are followed, so the first touched turn does not jump.
    core::Ref<JogHandlerPosition> jog (new JogHandlerPosition);
    jog->midi->setEvent (cc (16, 100));
    jog->touchOnTimeStamp->setValue (5.0);
    jog->midi->setEvent (cc (16, 102));
    EXPECT_EQ (jog->position->getValue(), 2.0);
    jog->midi->setEvent (MidiEvent (juce::MidiMessage::controllerEvent (1, 16, 1), MidiEvent::Msb));
    EXPECT_EQ (jog->position->getValue(), 2.0); // MSB halves are skipped
}

TEST (JogHandler, TouchlessTurnBendsForTwentyMilliseconds)
{
    core::Ref<JogHandlerTick> jog (new JogHandlerTick);
    jog->pitchBendWhenNoTouch->parse ("on", false);
    Fired commit;
    jog->commit->addListener (&commit);
    jog->midi->setEvent (cc (16, 65));
    EXPECT_TRUE (jog->touch->getValue());
    EXPECT_TRUE (jog->shouldPitchBend->getValue());
    const int before = commit.count;
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! jog->shouldPitchBend->getValue(); }, 2000));
    EXPECT_FALSE (jog->touch->getValue());
    EXPECT_EQ (commit.count, before + 1);
    jog->commit->removeListener (&commit);
}

TEST (MidiChips, JoinTheCatalogue)
{
    miditest::PluginScope scope;
    for (const auto* name : { "MidiEventGenerator", "MidiEventDispatch", "MidiEventFilter", "MidiEventValueRetriever",
                              "MidiEventSource", "MidiEventQueue", "MidiEventToTrigger", "JogHandlerTick", "JogHandlerPosition" })
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (mapped::getCatalogueNames().contains (name));
        core::Ref<mapped::Chip> chip (scope.plugin->create (name));
        ASSERT_NE (chip, nullptr);
        EXPECT_EQ (chip->getClassName(), juce::String (name));
        EXPECT_NE (chip->getMappingChip(), nullptr);
    }
    core::Ref<mapped::Chip> toTrigger (scope.plugin->create ("MidiEventToTrigger"));
    auto* chip = dynamic_cast<mapped::MidiEventToTrigger*> (toTrigger->getMappingChip());
    ASSERT_NE (chip, nullptr);
    Fired fired;
    chip->output->addListener (&fired);
    chip->input->setEvent (noteOn (1));
    chip->input->setEvent (noteOn (1));
    EXPECT_EQ (fired.count, 2);
    chip->output->removeListener (&fired);
}
