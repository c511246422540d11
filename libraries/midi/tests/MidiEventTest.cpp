#include "MidiTestSupport.h"

#include <midi/midi_MidiIn.h>
#include <midi/midi_MidiEventPin.h>

#include <gtest/gtest.h>

using namespace midi;
using miditest::cc;
using miditest::noteOff;
using miditest::noteOn;

namespace
{
struct Collect : MidiInCallback
{
    void handleEvent (MidiInputDevice*, const MidiEvent& e) override { events.push_back (e); }
    std::vector<MidiEvent> events;
};

juce::MidiMessage ccMessage (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

std::unique_ptr<juce::XmlElement> xml (const char* text) { return juce::parseXML (juce::String (text)); }
}

TEST (MidiIn, PairsFourteenBitControllers)
{
    struct Case
    {
        const char* what;
        bool hiRes;
        bool reverse;
        std::vector<std::pair<int, int>> messages; // controller, value
        std::vector<int> kinds, hiResValues, parameters;
    };
    const Case cases[] = {
        { "MSB then LSB", true, false, { { 7, 100 }, { 39, 5 } }, { MidiEvent::Msb, MidiEvent::Lsb }, { 12800, 12805 }, { 7, 7 } },
        { "LSB first", true, false, { { 39, 5 } }, { MidiEvent::Lsb }, { 5 }, { 7 } },
        { "hiRes off", false, false, { { 7, 100 }, { 39, 5 } }, { MidiEvent::Plain, MidiEvent::Plain }, { 12800, 640 }, { 7, 39 } },
        { "reverse flag", true, true, { { 7, 100 }, { 39, 5 } }, { MidiEvent::Plain, MidiEvent::Lsb }, { 12800, 5 }, { 7, 7 } },
        { "undeclared controller", true, false, { { 80, 3 } }, { MidiEvent::Plain }, { 384 }, { 80 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Collect out;
        core::Ref<MidiIn> in (new MidiIn ("x", &out, c.hiRes));
        if (c.reverse)
        {
            in->clearPairs();
            in->setPair (1, 7, 39, true);
        }
        for (auto [controller, value] : c.messages)
            in->handleIncomingMessage (nullptr, ccMessage (controller, value));
        ASSERT_EQ (out.events.size(), c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i)
        {
            EXPECT_EQ (out.events[i].getKind(), c.kinds[i]);
            EXPECT_EQ (out.events[i].getHiResValue(), c.hiResValues[i]);
            EXPECT_EQ (out.events[i].getParameter(), c.parameters[i]);
            EXPECT_EQ (out.events[i].getId(), 0xB0000u | (juce::uint32) c.parameters[i]);
        }
    }
}

TEST (MidiIn, StoredValuesFollowWhileHiResIsOff)
{
    Collect out;
    core::Ref<MidiIn> in (new MidiIn ("x", &out));
    in->handleIncomingMessage (nullptr, ccMessage (7, 100));
    in->setHiRes (true);
    in->handleIncomingMessage (nullptr, ccMessage (39, 5));
    ASSERT_EQ (out.events.size(), 2u);
    EXPECT_EQ (out.events[1].getHiResValue(), 12805);
}

TEST (MidiIn, RefusedPairCombinesWithController127)
{
    Collect out;
    core::Ref<MidiIn> in (new MidiIn ("x", &out, true));
    in->clearPairs();
    in->setPair (1, 7, 39, false);
    in->setPair (1, 8, 39, false); // 39 is taken: refused, but its value is kept
    in->setPair (1, 7, 40, false); // 7 is taken: refused
    in->handleIncomingMessage (nullptr, ccMessage (40, 9));
    ASSERT_EQ (out.events.size(), 1u);
    EXPECT_EQ (out.events[0].getKind(), MidiEvent::Lsb);
    ASSERT_NE (out.events[0].getMsbEvent(), nullptr);
    EXPECT_EQ (out.events[0].getMsbEvent()->getParameter(), 127);
    EXPECT_EQ (out.events[0].getHiResValue(), 9);
    // Bad channels and controller numbers are ignored.
    in->setPair (0, 1, 2, false);
    in->setPair (17, 1, 2, false);
    in->setPair (1, 200, 2, false);
}

TEST (MidiEvent, Identities)
{
    EXPECT_EQ (noteOn (60).getId(), noteOff (60).getId());
    EXPECT_EQ (noteOn (60).getId(), 0x9003Cu);
    EXPECT_EQ (noteOn (60, 100, 3).getId(), 0x9023Cu);
    const MidiEvent pitch (juce::MidiMessage::pitchWheel (2, 9000));
    EXPECT_TRUE (pitch.isHiRes());
    EXPECT_EQ (pitch.getHiResValue(), 9000);
    EXPECT_EQ (pitch.getId(), 0xE0100u);
    const juce::uint8 clock = 0xF8;
    EXPECT_EQ (MidiEvent (juce::MidiMessage (&clock, 1)).getId(), 0xF8u);

    auto shifted = cc (7, 1);
    control::ModifierMask mask;
    mask.setLogic (1, true);
    shifted.setModifiers (mask);
    EXPECT_EQ (shifted.getId() >> 20, mask.getBits());
    const auto back = MidiEvent::fromId (shifted.getId());
    EXPECT_EQ (back.getId(), shifted.getId());
    EXPECT_TRUE (back.matchesAnyValue());
    EXPECT_TRUE (isControllerMessage (back.getMessage()));

    // The empty event: no bytes, id 0, and its modifiers survive the id.
    EXPECT_EQ (MidiEvent().getId(), 0u);
    EXPECT_EQ (MidiEvent().getMessage().getRawDataSize(), 0);
    const auto modifiersOnly = MidiEvent::fromId (mask.getBits() << 20);
    EXPECT_EQ (modifiersOnly.getId(), mask.getBits() << 20);
}

TEST (MidiEvent, CopiesAreDeep)
{
    const MidiEvent msb (ccMessage (7, 100), MidiEvent::Msb);
    MidiEvent lsb (ccMessage (39, 5), msb);
    MidiEvent copy (lsb);
    lsb = MidiEvent();
    ASSERT_NE (copy.getMsbEvent(), nullptr);
    EXPECT_EQ (copy.getHiResValue(), 12805);
    copy = copy;
    EXPECT_EQ (copy.getHiResValue(), 12805);
}

TEST (MidiEvent, SetValueClamps)
{
    auto c = cc (7, 1);
    c.setValue (300);
    EXPECT_EQ (c.getValue(), 127);
    MidiEvent p (juce::MidiMessage::pitchWheel (1, 0));
    p.setValue (20000);
    EXPECT_EQ (p.getHiResValue(), 16383);
    p.setValue (129);
    EXPECT_EQ (p.getHiResValue(), 129);
}

TEST (MidiEvent, ReadsTheMidiElement)
{
    struct Case
    {
        const char* text;
        bool ok;
        int status, parameter, value;
        bool hasValue;
    };
    const Case cases[] = {
        { R"(<midi type="CC" parameter="0x7" channel="0x1"/>)", true, 0xB0, 7, 0, false },
        { R"(<midi type="CC" parameter="7" channel="0"/>)", true, 0xB0, 7, 0, false },
        { R"(<midi type="CC" parameter="7" channel="17"/>)", true, 0xBF, 7, 0, false },
        { R"(<midi type="Note" parameter="0X3C" channel="0x2" value="%"/>)", true, 0x91, 60, 0, false },
        { R"(<midi type="Note" parameter="0x3c" channel="1" value="0x40"/>)", true, 0x90, 60, 64, true },
        { R"(<midi type="CC" parameter="99999999999999999999" channel="-4" value="99999"/>)", true, 0xB0, 127, 127, true },
        { R"(<midi type="PG" parameter="0x" channel="0x1"/>)", true, 0xC0, 0, 0, false },
        { R"(<midi type="PW" channel="0x1" value="16383"/>)", true, 0xE0, 127, 127, true },
        { R"(<midi type="cc" parameter="0x7" channel="0x1"/>)", false, 0, 0, 0, false },
        { R"(<midi parameter="0x7" channel="0x1"/>)", false, 0, 0, 0, false },
        { R"(<midi type="SysEx" channel="0x1"/>)", false, 0, 0, 0, false },
        { R"(<midi type="CC" modifiers="MX9" channel="0x1"/>)", false, 0, 0, 0, false },
        { R"(<event type="CC" parameter="0x7" channel="0x1"/>)", false, 0, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto element = xml (c.text);
        ASSERT_NE (element, nullptr);
        MidiEvent e;
        EXPECT_EQ (e.fromXml (element.get()), c.ok);
        if (! c.ok)
        {
            EXPECT_EQ (e.getMessage().getRawDataSize(), MidiEvent().getMessage().getRawDataSize()); // unchanged
            EXPECT_EQ (e.getId(), MidiEvent().getId());
            continue;
        }
        EXPECT_EQ (e.getMessage().getRawData()[0], c.status);
        EXPECT_EQ (getDataByte (e.getMessage(), 1), c.parameter);
        EXPECT_EQ (getDataByte (e.getMessage(), 2), c.value);
        EXPECT_EQ (e.matchesAnyValue(), ! c.hasValue);
    }
    MidiEvent e;
    EXPECT_FALSE (e.fromXml (nullptr));
}

TEST (MidiEvent, WritesTheMidiElement)
{
    auto shifted = noteOn (0x3c, 100, 2);
    control::ModifierMask mask;
    mask.setLogic (1, true);
    shifted.setModifiers (mask);
    struct Case
    {
        MidiEvent event;
        const char* text;
    };
    const Case cases[] = {
        { cc (7, 3), R"(<midi type="CC" parameter="0x7" channel="0x1"/>)" },
        { shifted, R"(<midi type="Note" parameter="0x3c" modifiers="ML1" channel="0x2"/>)" },
        { MidiEvent (juce::MidiMessage::pitchWheel (16, 3)), R"(<midi type="PW" channel="0x10"/>)" },
        { MidiEvent (juce::MidiMessage::programChange (1, 12)), R"(<midi type="PG" parameter="0xc" channel="0x1"/>)" },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<juce::XmlElement> element (c.event.toXml());
        const auto text = element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        EXPECT_EQ (text, juce::String (c.text));
        MidiEvent back;
        EXPECT_TRUE (back.fromXml (element.get()));
        EXPECT_EQ (back.getId(), c.event.getId());
    }
}

TEST (MidiEvent, Descriptions)
{
    const juce::uint8 clock = 0xF8;
    struct Case
    {
        juce::MidiMessage message;
        const char* shortText;
        const char* longText;
    };
    const Case cases[] = {
        { juce::MidiMessage::controllerEvent (1, 7, 0), "CC7 CH1", "Channel 1 - Controller 0x7" },
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1), "N3C CH1", "Channel 1 - Note 0x3C" },
        { juce::MidiMessage::noteOn (2, 60, (juce::uint8) 1), "N3C CH2", "Channel 2 - Note 0x3C" },
        { juce::MidiMessage::pitchWheel (16, 0), "PW CH16", "Channel 16 - Pitch Wheel" },
        { juce::MidiMessage::programChange (3, 10), "PGA CH3", "Channel 3 - Program Change 0xA" },
        { juce::MidiMessage (&clock, 1), " CH0", "Channel 0 - " },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (getMessageShortDescription (c.message), juce::String (c.shortText));
        EXPECT_EQ (getMessageDescription (c.message), juce::String (c.longText));
    }
    auto shifted = cc (7, 1);
    control::ModifierMask mask;
    mask.setLogic (1, true);
    shifted.setModifiers (mask);
    EXPECT_EQ (shifted.getShortDescription(), juce::String ("ML1 + CC7 CH1"));
}

TEST (MidiEventPin, DescribesNotesAndControllers)
{
    core::Ref<MidiEventPin> pin (new MidiEventPin);
    juce::String text;
    pin->setEvent (noteOn (60));
    EXPECT_TRUE (pin->describe (text));
    EXPECT_EQ (text, juce::String ("C4ON"));
    pin->setEvent (noteOn (61, 0));
    EXPECT_TRUE (pin->describe (text));
    EXPECT_EQ (text, juce::String ("C#4OFF"));
    pin->setEvent (cc (7, 0));
    EXPECT_TRUE (pin->describe (text));
    EXPECT_EQ (text, juce::String ("Volume (coarse)"));
    pin->setEvent (MidiEvent (juce::MidiMessage::pitchWheel (1, 0)));
    EXPECT_FALSE (pin->describe (text));

    core::Ref<mapping::LogicPin> logic (new mapping::LogicPin);
    EXPECT_FALSE (pin->accepts (*logic));
}

//==============================================================================
namespace
{
struct Parsed : MidiByteParser::Receiver
{
    void message (const juce::MidiMessage& m) override
    {
        messages.push_back (juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
    }
    void partialSysex (const juce::uint8*, int size, double) override { partial.push_back (size); }
    std::vector<juce::String> messages;
    std::vector<int> partial;
};
}

TEST (MidiByteParser, TurnsBytesIntoMessages)
{
    struct Case
    {
        const char* what;
        std::vector<juce::uint8> bytes;
        std::vector<const char*> messages;
        std::vector<int> partial;
    };
    const Case cases[] = {
        { "running status", { 0x90, 60, 100, 61, 101, 62, 0 }, { "90 3c 64", "90 3d 65", "90 3e 00" }, {} },
        { "clock between data bytes", { 0xB0, 7, 0xF8, 100 }, { "f8", "b0 07 64" }, {} },
        { "data without status", { 1, 2, 3, 0xC0, 5 }, { "c0 05" }, {} },
        { "complete sysex", { 0xF0, 1, 2, 3, 0xF7, 0x80, 1, 2 }, { "f0 01 02 03 f7", "80 01 02" }, {} },
        { "cut sysex", { 0xF0, 1, 2, 0x90, 1, 2 }, { "90 01 02" }, { 3 } },
        { "system common ends running status", { 0x90, 1, 2, 0xF2, 3, 4, 5, 6 }, { "90 01 02", "f2 03 04" }, {} },
        { "stray end of block", { 0xF7, 0xFE }, { "fe" }, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MidiByteParser parser;
        Parsed out;
        parser.push (c.bytes.data(), (int) c.bytes.size(), 0.0, out);
        ASSERT_EQ (out.messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ (out.messages[i], juce::String (c.messages[i]));
        EXPECT_EQ (out.partial, c.partial);
    }
}

TEST (MidiByteParser, RandomBytesNeverBreakIt)
{
    juce::Random random (42);
    MidiByteParser parser;
    Parsed out;
    std::vector<juce::uint8> bytes (20000);
    for (auto& b : bytes)
        b = (juce::uint8) random.nextInt (256);
    for (size_t at = 0; at < bytes.size(); at += 37)
        parser.push (bytes.data() + at, (int) juce::jmin ((size_t) 37, bytes.size() - at), 0.0, out);
    std::vector<juce::uint8> longSysex (MidiByteParser::maxSysexSize * 2 + 10, 0x11);
    longSysex.front() = 0xF0;
    parser.push (longSysex.data(), (int) longSysex.size(), 0.0, out);
    EXPECT_FALSE (out.messages.empty());
    EXPECT_GE (out.partial.size(), 2u);

    // Every message an input builds from them is safe to ask about. The
    // framework's raw-bytes constructor asserts on bytes that are no message,
    // which is what these are made of.
    Collect events;
    core::Ref<MidiIn> in (new MidiIn ("x", &events, true));
    tandro::test::ScopedFrameworkAssertionAllowance rawBytes ("juce_MidiMessage.cpp:");
    for (size_t at = 0; at + 3 <= bytes.size(); at += 3)
    {
        juce::MidiMessage m (bytes.data() + at, juce::jmax (1, (int) (bytes[at] % 4)));
        const auto e = in->buildEvent (m);
        (void) e.getId();
        (void) e.getHiResValue();
        (void) e.getShortDescription();
        std::unique_ptr<juce::XmlElement> x (e.toXml());
    }
}
