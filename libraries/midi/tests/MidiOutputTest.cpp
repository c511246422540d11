// The output side of a MIDI controller: sequences and their modes, the burst
// pin, display text lines and the output mapping set.

#include "MidiTestSupport.h"

#include <midi/midi_MidiOutMappingSet.h>

using namespace midi;
using miditest::Aliases;
using miditest::Centre;

namespace
{
/** Every burst the pin hands on, as lists of raw messages. */
struct Bursts : mapping::ChipPinListener
{
    explicit Bursts (MidiBufferPin* p) : pin (p) { pin->addListener (this); }
    ~Bursts() override { pin->removeListener (this); }
    void pinValueChanged (mapping::ChipPin*) override
    {
        std::vector<juce::MidiMessage> burst;
        for (const auto metadata : pin->getBuffer())
            burst.push_back (metadata.getMessage());
        bursts.push_back (burst);
    }
    /** All messages of all bursts, as "90 10 7f" texts. */
    std::vector<juce::String> texts() const
    {
        std::vector<juce::String> out;
        for (const auto& burst : bursts)
            for (const auto& m : burst)
                out.push_back (juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        return out;
    }
    MidiBufferPin* pin;
    std::vector<std::vector<juce::MidiMessage>> bursts;
};

std::unique_ptr<juce::XmlElement> parsed (const juce::String& text)
{
    auto element = juce::parseXML (text);
    EXPECT_NE (element, nullptr) << text;
    return element;
}

juce::String steps (int n, const char* type = "CC", int parameter = 0x50)
{
    juce::String t;
    for (int i = 0; i < n; ++i)
        t << "<midi type=\"" << type << "\" parameter=\"" << toHexText (parameter + i) << "\" channel=\"1\" value=\"127\"/>";
    return t;
}

/** The parameters of the messages with a non-zero value. */
std::vector<int> lit (const Bursts& b)
{
    std::vector<int> on;
    for (const auto& burst : b.bursts)
        for (const auto& m : burst)
            if (getDataByte (m, 2) != 0)
                on.push_back (getDataByte (m, 1));
    return on;
}

class SequenceTest : public ::testing::Test
{
protected:
    core::Ref<MidiBufferPin> out { new MidiBufferPin };
    Bursts bursts { out.get() };
};
}

TEST_F (SequenceTest, APlainSequenceSendsAllItsStepsInOneBurst)
{
    MidiSequence s (out.get());
    ASSERT_TRUE (s.load (*parsed ("<m>" + steps (3) + "</m>")));
    s.start (false);
    EXPECT_TRUE (bursts.bursts.empty()) << "without sync the burst waits for the message loop";
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (bursts.bursts.size(), 1u);
    EXPECT_EQ (bursts.texts(), (std::vector<juce::String> { "b0507f", "b0517f", "b0527f" }));

    bursts.bursts.clear();
    s.start (true);
    EXPECT_EQ (bursts.bursts.size(), 1u) << "with sync the burst is out before start returns";
}

TEST_F (SequenceTest, MapModesPickTheirStepsByValue)
{
    struct Case
    {
        const char* mode;
        int steps;
        double value;
        std::vector<int> on;
    };
    const Case cases[] = {
        { "fillingMap", 20, 0.5, { 0x50, 0x51, 0x52, 0x53, 0x54 } },
        { "fillingMap", 20, 0.0, {} },
        { "fillingMap", 20, 1.0, { 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59 } },
        { "map", 8, 1.0, { 0x53 } },
        { "map", 8, 0.0, {} },
        { "simpleMap", 4, 0.3, { 0x51 } },
        { "simpleMap", 4, 1.0, {} },
    };
    for (const auto& c : cases)
    {
        bursts.bursts.clear();
        MidiSequence s (out.get());
        // "on" steps with 127, then "off" steps with 0 for the halved modes.
        juce::String body = "<midi " + juce::String (c.mode) + "=\"true\"/>";
        const bool halved = juce::String (c.mode) != "simpleMap";
        body << steps (halved ? c.steps / 2 : c.steps);
        if (halved)
            body << steps (c.steps / 2).replace ("value=\"127\"", "value=\"0\"");
        ASSERT_TRUE (s.load (*parsed ("<m>" + body + "</m>"))) << c.mode;
        EXPECT_TRUE (s.needsValue());
        s.setValue (c.value);
        s.start (true);
        EXPECT_EQ (lit (bursts), c.on) << c.mode << " " << c.steps << " at " << c.value;
        if (halved)
        {
            // Every element gets exactly one message: its "on" or its "off".
            size_t sent = 0;
            for (const auto& burst : bursts.bursts)
                sent += burst.size();
            EXPECT_EQ (sent, (size_t) c.steps / 2) << c.mode;
        }
    }
}

TEST_F (SequenceTest, LoadRefusesWhatDoesNotFitItsMode)
{
    MidiSequence odd (out.get());
    EXPECT_FALSE (odd.load (*parsed ("<m><midi fillingMap=\"true\"/>" + steps (9) + "</m>")));
    EXPECT_EQ (odd.getNumSteps(), 8);

    MidiSequence durations (out.get());
    EXPECT_TRUE (durations.load (*parsed (R"(<m><midi type="CC" parameter="1" channel="1" value="1" duration="500"/></m>)")));
    EXPECT_EQ (durations.getNumSteps(), 0) << "a duration needs a preceding loop";

    MidiSequence bad (out.get());
    EXPECT_FALSE (bad.load (*parsed ("<m>" + steps (1) + "<midi/>" + steps (1) + "</m>")));
    EXPECT_EQ (bad.getNumSteps(), 1) << "the steps read before the failure stay";
}

TEST_F (SequenceTest, TwoStepsOf500MsBlinkWithTheSlowBlinker)
{
    MidiSequence s (out.get());
    ASSERT_TRUE (s.load (*parsed (R"(<m><midi loop="true"/><midi type="CC" parameter="0x2e" channel="1" value="127" duration="500"/>)"
                               R"(<midi type="CC" parameter="0x2e" channel="1" value="0" duration="500"/></m>)")));
    s.start (true);
    auto* slow = skarn::SlowBlinker::getInstance();
    ASSERT_NE (slow, nullptr);
    EXPECT_TRUE (s.isAttached());
    EXPECT_EQ (s.getBlinker(), slow);
    EXPECT_FALSE (s.isTimerRunning());
    // Attaching turned the shared blinker's phase on and asked for a frame;
    // the refresh manager hands that phase on at its next frame, which comes
    // at once when the manager has been running since an earlier test. That
    // frame is let through first, and the blinker's own turns are held, so
    // that only the two phases below reach the sequence.
    slow->stopTimer();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! slow->isDirty(); }, 10000));
    ASSERT_TRUE (tandro::test::runPendingMessages());
    bursts.bursts.clear();
    s.blink (true);
    s.blink (false);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (bursts.texts(), (std::vector<juce::String> { "b02e7f", "b02e00" })) << "step 0 on the on phase, step 1 on the off phase";
    s.stop();
    EXPECT_FALSE (s.isAttached());
    EXPECT_EQ (slow->getNumElements(), 0);
}

TEST_F (SequenceTest, FourStepsOf250MsRunOnTheirOwnTimer)
{
    MidiSequence s (out.get());
    juce::String body = "<midi loop=\"true\"/>";
    for (int i = 0; i < 4; ++i)
        body << "<midi type=\"Note\" parameter=\"" << (0x40 + i) << "\" channel=\"1\" value=\"127\" duration=\"250\"/>";
    ASSERT_TRUE (s.load (*parsed ("<m>" + body + "</m>")));
    s.start (true);
    EXPECT_TRUE (s.isTimerRunning());
    EXPECT_FALSE (s.isAttached());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return bursts.texts().size() >= 6; }, 10000));
    const auto t = bursts.texts();
    EXPECT_EQ (std::vector<juce::String> (t.begin(), t.begin() + 6),
               (std::vector<juce::String> { "90407f", "90417f", "90427f", "90437f", "90407f", "90417f" }));
}

//==============================================================================
TEST (MidiTextElement, HelloOnTheFirstHC4500Line)
{
    core::Ref<MidiBufferPin> out (new MidiBufferPin);
    MidiSequence s (out.get());
    getDenonHC4500_1Element()->render ("HELLO", s, 1);
    ASSERT_EQ (s.getNumSteps(), 24);
    auto message = [&] (int i) { return juce::String::toHexString (s.getEvent (i).getMessage().getRawData(), 3); };
    EXPECT_EQ (message (0), "b0 01 04");
    EXPECT_EQ (message (1), "b0 21 08");
    EXPECT_EQ (message (2), "b0 02 04");
    EXPECT_EQ (message (3), "b0 22 05");
    EXPECT_EQ (message (10), "b0 07 02") << "position 6: a space";
    EXPECT_EQ (message (11), "b0 27 00");
    EXPECT_EQ (message (22), "b0 0d 02");
    EXPECT_EQ (message (23), "b0 2d 00");
}

TEST (MidiTextElement, CharacterTablesAndChannels)
{
    struct Case
    {
        DenonMidiTextElement* line;
        juce::juce_wchar c;
        int code;
    };
    const Case cases[] = {
        { getDenonHC4500_1Element(), '$', 0xab }, { getDenonS3700_1Element(), '$', 0x24 },
        { getDenonHC4500_2Element(), 'z', 0x7a }, { getDenonS3700_2Element(), 'Z', 0x5a },
        { getDenonHC4500_1Element(), '~', 0x10 }, { getDenonS3700_1Element(), '~', 0x10 },
        { getDenonHC4500_1Element(), 'i', 0x9e },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.line->getDisplayCode (c.c), c.code) << (char) c.c;

    MidiEvent high, low;
    getDenonS3700_2Element()->getMessages ('A', 15, 16, high, low);
    EXPECT_EQ (high.getMessage().getRawData()[0], 0xbf);
    EXPECT_EQ (low.getMessage().getRawData()[1], 0x77);
    EXPECT_EQ (getDenonS3700_1Element()->getNumPositions(), 16);
    EXPECT_EQ (findMidiTextElement ("DENONHC4500_2"), getDenonHC4500_2Element());
    EXPECT_EQ (findMidiTextElement ("denonhc4500_2"), nullptr);
}

//==============================================================================
namespace
{
const char* const lightsDocument = R"(<output-mappings>
  <mapping><control alias="fam(Player)[0x1].PlayPause" value="true"/>
    <midi type="Note" parameter="0x10" channel="0x1" value="127"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Loop" value="2"/>
    <midi loop="true"/><midi type="CC" parameter="0x2e" channel="0x1" value="127" duration="500"/>
    <midi type="CC" parameter="0x2e" channel="0x1" value="0" duration="500"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Volume" value="%"/>
    <midi fillingMap="true"/><midi type="CC" parameter="0x50" channel="1" value="1"/><midi type="CC" parameter="0x51" channel="1" value="1"/>
    <midi type="CC" parameter="0x50" channel="1" value="0"/><midi type="CC" parameter="0x51" channel="1" value="0"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Cue" value="true"/><midi type="Note" parameter="0x20" channel="1" value="1"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Unknown" value="true"/><midi type="Note" parameter="0x21" channel="1" value="1"/></mapping>
  <mapping><control alias="fam(Player)[0x1].PlayPause" value=""/><midi type="Note" parameter="0x22" channel="1" value="1"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Loop" value="bad"/><midi type="Note" parameter="0x23" channel="1" value="1"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Loop" value="3"/><midi fillingMap="true"/>)" R"(<midi type="Note" parameter="0x24" channel="1"/></mapping>
  <mapping><control alias="fam(Player)[0x1].Loop" value="miditext"/>
    <miditext kind="DENONHC4500_1" channel="1"/><miditext kind="DENONHC4500_2" channel="17"/><miditext kind="OTHER" channel="1"/></mapping>
  <device-event name="StateRequest"><midi type="Note" parameter="0x7f" channel="1" value="1"/></device-event>
  <device-event name="Other"><midi type="Note" parameter="0x7e" channel="1" value="1"/></device-event>
</output-mappings>)";

class OutSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (set->load (*parsed (lightsDocument), aliases)); }
    void enable()
    {
        set->enablingInput->setValue (true);
        tandro::test::runPendingMessages();
        bursts.bursts.clear();
    }
    void state (const control::ControlAddress& a, const control::ControlValue& v)
    {
        set->input->setState (control::ControlState (a, v));
        tandro::test::runPendingMessages();
    }
    static control::ControlValue logic (bool b) { control::ControlValue v; v.setLogic (b); return v; }
    static control::ControlValue integer (int i) { control::ControlValue v; v.setInteger (i); return v; }
    static control::ControlValue normal (double d) { control::ControlValue v; v.setNormal (d); return v; }

    Centre c;
    Aliases aliases;
    core::Ref<MidiOutMappingSet> set { new MidiOutMappingSet (c.centre) };
    Bursts bursts { set->output };
};
}

TEST_F (OutSetTest, LoadKeepsUsableMappingsOnly)
{
    EXPECT_EQ (set->getNumStateMappings(), 4) << "play, loop 2, volume %, the text (not the input-only cue, the unknown alias, "
                                                 "the empty and bad values, the odd fillingMap)";
    EXPECT_NE (set->findSequence ("@ctl[0x1][0x1][][0x1] == true"), nullptr);
    EXPECT_NE (set->findSequence (miditest::volumeAddress.toString() + " == %"), nullptr);
    auto* text = set->findText (miditest::loopAddress.toString() + " == ");
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getNumLines(), 1) << "channel 17 and an unknown kind leave their lines out";
    // Startup and Shutdown: every light of the mappings off and the line
    // blanked, in identity order, without duplicates.
    auto* allOff = set->getAllOff();
    ASSERT_NE (allOff, nullptr);
    EXPECT_EQ (set->getDeviceEvent ("Startup"), allOff);
    EXPECT_EQ (set->getDeviceEvent ("Shutdown"), allOff);
    EXPECT_NE (set->getDeviceEvent ("StateRequest"), allOff);
    EXPECT_EQ (allOff->getNumSteps(), 1 + 1 + 2 + 24);
    for (int i = 1; i < allOff->getNumSteps(); ++i)
        EXPECT_LT (allOff->getEvent (i - 1).getId(), allOff->getEvent (i).getId());
}

TEST_F (OutSetTest, StatesLightTheirMappingsWhileEnabled)
{
    state (miditest::playAddress, logic (true));
    EXPECT_TRUE (bursts.bursts.empty()) << "states are ignored while output is off";

    set->enablingInput->setValue (true);
    EXPECT_TRUE (set->enabledPin->getValue());
    tandro::test::runPendingMessages();
    ASSERT_EQ (bursts.bursts.size(), 1u) << "Startup";
    EXPECT_EQ (bursts.bursts[0].size(), 28u);
    bursts.bursts.clear();
    set->enablingInput->setValue (true);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (bursts.bursts.empty()) << "switched on twice plays Startup once";

    state (miditest::playAddress, logic (true));
    EXPECT_EQ (bursts.texts(), (std::vector<juce::String> { "90107f" }));
    bursts.bursts.clear();
    state (miditest::playAddress, logic (false));
    EXPECT_TRUE (bursts.bursts.empty()) << "a state without mapping sends nothing";
    state (miditest::playAddress, integer (1));
    EXPECT_TRUE (bursts.bursts.empty()) << "another value type matches nothing";

    state (miditest::volumeAddress, normal (1.0));
    EXPECT_EQ (bursts.texts(), (std::vector<juce::String> { "b05001", "b05101" }));

    // A blinking light stops when another value of its address comes.
    state (miditest::loopAddress, integer (2));
    auto* blink = set->findSequence (miditest::loopAddress.toString() + " == 2");
    ASSERT_NE (blink, nullptr);
    EXPECT_TRUE (blink->isAttached());
    state (miditest::loopAddress, integer (1));
    EXPECT_FALSE (blink->isAttached());

    bursts.bursts.clear();
    set->playSequence ("StateRequest", 1);
    EXPECT_EQ (bursts.texts(), (std::vector<juce::String> { "907f01" }));
    set->playSequence ("Other", 1);
    EXPECT_EQ (bursts.texts().size(), 1u);

    bursts.bursts.clear();
    set->enablingInput->setValue (false);
    EXPECT_TRUE (set->enabledPin->getValue()) << "cleared after the Shutdown burst went out";
    tandro::test::runPendingMessages();
    EXPECT_FALSE (set->enabledPin->getValue());
    ASSERT_EQ (bursts.bursts.size(), 1u);
    EXPECT_EQ (bursts.bursts[0].size(), 28u);
}

TEST_F (OutSetTest, StoppingAnAddressLeavesLongerNamesAlone)
{
    // "…Play" must not stop "…PlayPause": keys match the address plus " == ".
    aliases.addAlias ("fam(Player)[0x1].Play", control::ControlAddress (control::PlayerFamily, 1, 0x10));
    aliases.addAlias ("fam(Player)[0x1].PlayMore", control::ControlAddress (control::PlayerFamily, 1, 0x11));
    set->clear();
    ASSERT_TRUE (set->load (*parsed (R"(<output-mappings>
      <mapping><control alias="fam(Player)[0x1].Play" value="true"/><midi loop="true"/>
        <midi type="Note" parameter="1" channel="1" value="1" duration="500"/><midi type="Note" parameter="1" channel="1" value="0" duration="500"/></mapping>
      <mapping><control alias="fam(Player)[0x1].PlayMore" value="true"/><midi loop="true"/>
        <midi type="Note" parameter="2" channel="1" value="1" duration="500"/><midi type="Note" parameter="2" channel="1" value="0" duration="500"/></mapping>
    </output-mappings>)"), aliases));
    enable();
    const control::ControlAddress play (control::PlayerFamily, 1, 0x10), more (control::PlayerFamily, 1, 0x11);
    state (play, logic (true));
    state (more, logic (true));
    auto* playBlink = set->findSequence (play.toString() + " == true");
    auto* moreBlink = set->findSequence (more.toString() + " == true");
    ASSERT_TRUE (playBlink != nullptr && moreBlink != nullptr);
    ASSERT_TRUE (moreBlink->isAttached());
    state (play, logic (false));
    EXPECT_FALSE (playBlink->isAttached());
    EXPECT_TRUE (moreBlink->isAttached());
}

TEST_F (OutSetTest, DisplayTextScrollsAndKeepsItsLastText)
{
    enable();
    control::ControlValue text;
    text.setString ("HELLO");
    state (miditest::loopAddress, text);
    EXPECT_EQ (bursts.texts().size(), 24u);
    bursts.bursts.clear();
    state (miditest::loopAddress, text);
    EXPECT_TRUE (bursts.bursts.empty()) << "the same text is not sent again";

    text.setString ("A LONGER TEXT THAN TWELVE");
    state (miditest::loopAddress, text);
    auto* shown = set->findText (miditest::loopAddress.toString() + " == ");
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->isScrolling());
    bursts.bursts.clear();
    // The first tick repeats the first window, the second moves by one.
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return bursts.bursts.size() >= 2; }, 10000));
    auto firstChar = [&] (size_t burst)
    {
        const auto& b = bursts.bursts[burst];
        return (getDataByte (b[0], 2) << 4) | getDataByte (b[1], 2);
    };
    EXPECT_EQ (firstChar (0), 'A');
    EXPECT_EQ (firstChar (1), ' ');
}

TEST_F (OutSetTest, HostileDocumentsLoadWhatTheyCan)
{
    const char* documents[] = {
        "<output-mappings/>",
        "<output-mappings><mapping/><mapping><control/></mapping><device-event/><device-event name=\"\"/></output-mappings>",
        "<output-mappings><mapping><control alias=\"fam(Player)[0x1].PlayPause\" value=\"true\"/><midi type=\"Bogus\"/></mapping></output-mappings>",
        "<output-mappings><device-event name=\"Startup\" loop=\"true\"><midi type=\"Note\" parameter=\"999999999999999999\" channel=\"-5\" value=\"0xFFFFFFFFFFFF\"/></device-event></output-mappings>",
        "<output-mappings><mapping><control alias=\"fam(Player)[0x1].Loop\" value=\"miditext\"/><miditext kind=\"DENONS3700_1\" channel=\"0x\"/><miditext kind=\"DENONS3700_1\" channel=\"0x10\"/></mapping></output-mappings>",
    };
    for (const auto* d : documents)
    {
        EXPECT_TRUE (set->load (*parsed (d), aliases)) << d;
        enable();
        set->playSequence ("Startup", 1);
        set->playSequence ("Shutdown", 1);
    }
    auto* text = set->findText (miditest::loopAddress.toString() + " == ");
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getNumLines(), 1) << "\"0x\" is channel 0 (left out), \"0x10\" channel 16";
}
