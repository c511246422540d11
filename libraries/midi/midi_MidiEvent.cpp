#include "midi_MidiEvent.h"

#include <limits>

namespace midi
{
const char* const hexPrefix = "0x";

juce::String toHexText (int value) { return juce::String (hexPrefix) + juce::String::toHexString (value).toLowerCase(); }

juce::int64 parseNumberText (const juce::String& raw)
{
    constexpr juce::int64 limit = std::numeric_limits<juce::int32>::max();
    const auto text = raw.trimStart();
    auto p = text.getCharPointer();
    if (text.startsWithIgnoreCase (hexPrefix))
    {
        p += 2;
        juce::int64 n = 0;
        for (; ! p.isEmpty(); ++p)
        {
            const int d = juce::CharacterFunctions::getHexDigitValue (*p);
            if (d < 0)
                break;
            n = juce::jmin (limit, n * 16 + d);
        }
        return n;
    }
    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    juce::int64 n = 0;
    for (; ! p.isEmpty() && juce::CharacterFunctions::isDigit (*p); ++p)
        n = juce::jmin (limit, n * 10 + (*p - '0'));
    return negative ? -n : n;
}

namespace
{
int status (const juce::MidiMessage& m) noexcept { return m.getRawDataSize() > 0 ? m.getRawData()[0] : 0; }

juce::MidiMessage makeMessage (int s, int d1, int d2, double time = 0.0)
{
    const juce::uint8 bytes[3] = { (juce::uint8) s, (juce::uint8) d1, (juce::uint8) d2 };
    if (s < 0x80)
    {
        // No status byte (the empty event): an empty message, which reads as
        // status 0. The framework's raw-bytes constructor refuses such bytes.
        int used = 0;
        return juce::MidiMessage (bytes, 3, used, 0, time);
    }
    int size = 3;
    if (s >= 0x80 && s != 0xF0 && s != 0xF7)
        size = juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte ((juce::uint8) s));
    return juce::MidiMessage (bytes, size, time);
}

int clamp7 (int v) noexcept { return v < 0 || v > 127 ? 127 : v; }
}

bool isNoteMessage (const juce::MidiMessage& m) noexcept { return status (m) >= 0x80 && status (m) <= 0x9F; }
bool isControllerMessage (const juce::MidiMessage& m) noexcept { return (status (m) & 0xF0) == 0xB0; }
bool isProgramMessage (const juce::MidiMessage& m) noexcept { return (status (m) & 0xF0) == 0xC0; }
bool isPitchWheelMessage (const juce::MidiMessage& m) noexcept { return (status (m) & 0xF0) == 0xE0; }
bool isSystemMessage (const juce::MidiMessage& m) noexcept { return status (m) >= 0xF0; }

bool isNotePress (const juce::MidiMessage& m) noexcept
{
    return (status (m) & 0xF0) == 0x90 && getDataByte (m, 2) > 0;
}

bool isNoteRelease (const juce::MidiMessage& m) noexcept
{
    return (status (m) & 0xF0) == 0x80 || ((status (m) & 0xF0) == 0x90 && getDataByte (m, 2) == 0);
}

int getChannel (const juce::MidiMessage& m) noexcept
{
    const int s = status (m);
    return s >= 0x80 && s < 0xF0 ? (s & 0x0F) + 1 : 0;
}

int getDataByte (const juce::MidiMessage& m, int n) noexcept
{
    if (m.getRawDataSize() <= n)
        return 0;
    const int b = m.getRawData()[n];
    return b > 127 ? 127 : b;
}

juce::String getMessageDescription (const juce::MidiMessage& m)
{
    auto text = "Channel " + juce::String (getChannel (m)) + " - ";
    const auto number = juce::String::toHexString (getDataByte (m, 1)).toUpperCase();
    if (isNoteMessage (m))
        text << "Note " << hexPrefix << number;
    else if (isControllerMessage (m))
        text << "Controller " << hexPrefix << number;
    else if (isPitchWheelMessage (m))
        text << "Pitch Wheel";
    else if (isProgramMessage (m))
        text << "Program Change " << hexPrefix << number;
    return text;
}

juce::String getMessageShortDescription (const juce::MidiMessage& m)
{
    juce::String text;
    const auto number = juce::String::toHexString (getDataByte (m, 1)).toUpperCase();
    if (isNoteMessage (m))
        text << "N" << number;
    else if (isControllerMessage (m))
        text << "CC" << number;
    else if (isPitchWheelMessage (m))
        text << "PW";
    else if (isProgramMessage (m))
        text << "PG" << number;
    return text + " CH" + juce::String (getChannel (m));
}

//==============================================================================
MidiEvent::MidiEvent() : message (makeMessage (0, 0, 0)) {}

MidiEvent::MidiEvent (const juce::MidiMessage& m, int k) : message (m), kind (k) {}

MidiEvent::MidiEvent (const juce::MidiMessage& m, const MidiEvent& msb)
    : message (m), kind (Lsb), msbEvent (std::make_unique<MidiEvent> (msb))
{
}

MidiEvent::MidiEvent (const MidiEvent& o)
    : control::Event (o), message (o.message), modifiers (o.modifiers), kind (o.kind),
      msbEvent (o.msbEvent != nullptr ? std::make_unique<MidiEvent> (*o.msbEvent) : nullptr), hasValue (o.hasValue)
{
}

MidiEvent& MidiEvent::operator= (const MidiEvent& o)
{
    if (this != &o)
    {
        message = o.message;
        modifiers = o.modifiers;
        kind = o.kind;
        msbEvent = o.msbEvent != nullptr ? std::make_unique<MidiEvent> (*o.msbEvent) : nullptr;
        hasValue = o.hasValue;
    }
    return *this;
}

MidiEvent::~MidiEvent() = default;

MidiEvent MidiEvent::fromId (juce::uint32 id)
{
    const int s = (int) (((id >> 12) & 0xF0) | ((id >> 8) & 0x0F));
    MidiEvent e (makeMessage (s, (int) (id & 0xFF), 0));
    e.modifiers = control::ModifierMask (id >> 20);
    e.hasValue = false;
    return e;
}

juce::uint32 MidiEvent::getId() const noexcept
{
    const int s = status (message);
    // The empty event (no bytes) is parameter, channel and class 0 with its
    // modifiers, so an id without a status byte survives fromId.
    if (message.getRawDataSize() == 0)
        return modifiers.getBits() << 20;
    if (message.getRawDataSize() < 2)
        return (juce::uint32) s;
    juce::uint32 parameter;
    if (isPitchWheelMessage (message))
        parameter = 0;
    else if (isControllerMessage (message))
        parameter = (juce::uint32) getParameter();
    else
        parameter = message.getRawData()[1];
    const juce::uint32 cls = isNoteMessage (message) ? 9u : (juce::uint32) (s >> 4);
    return (parameter & 0xFF) | ((juce::uint32) (s & 0x0F) << 8) | (cls << 16) | (modifiers.getBits() << 20);
}

int MidiEvent::getParameter() const noexcept
{
    if (kind < 0)
        return 0;
    if (kind == Lsb)
        return msbEvent != nullptr ? msbEvent->getParameter() : 0;
    return getDataByte (message, 1);
}

int MidiEvent::getHiResValue() const noexcept
{
    switch (kind)
    {
        case Plain:
            if (isPitchWheelMessage (message))
                return getDataByte (message, 1) + (getDataByte (message, 2) << 7);
            if (isControllerMessage (message))
                return getDataByte (message, 2) << 7;
            return 0;
        case Msb:
            return getDataByte (message, 2) << 7;
        case Lsb:
            return (msbEvent != nullptr ? msbEvent->getHiResValue() : 0) | getDataByte (message, 2);
        default:
            return 0;
    }
}

bool MidiEvent::isHiRes() const noexcept { return kind == Msb || kind == Lsb || isPitchWheelMessage (message); }

void MidiEvent::setValue (int v)
{
    const int s = status (message);
    const double t = message.getTimeStamp();
    if (isControllerMessage (message) || isNoteMessage (message))
        message = makeMessage (s, getDataByte (message, 1), clamp7 (v), t);
    else if (isPitchWheelMessage (message))
    {
        const int p = juce::jlimit (0, 16383, v);
        message = makeMessage (s, p & 0x7F, (p >> 7) & 0x7F, t);
    }
}

juce::String MidiEvent::getShortDescription() const
{
    const auto mask = modifiers.toString();
    return (mask.isNotEmpty() ? mask + " + " : juce::String()) + getMessageShortDescription (message);
}

juce::String MidiEvent::getLongDescription() const
{
    const auto mask = modifiers.toString();
    return (mask.isNotEmpty() ? mask + " + " : juce::String()) + getMessageDescription (message);
}

juce::XmlElement* MidiEvent::toXml() const
{
    auto* e = new juce::XmlElement ("midi");
    const char* type = nullptr;
    if (isNoteMessage (message))
        type = "Note";
    else if (isControllerMessage (message))
        type = "CC";
    else if (isPitchWheelMessage (message))
        type = "PW";
    else if (isProgramMessage (message))
        type = "PG";
    if (type != nullptr)
    {
        e->setAttribute ("type", type);
        if (! isPitchWheelMessage (message))
            e->setAttribute ("parameter", toHexText (getDataByte (message, 1)));
    }
    modifiers.writeXml (*e);
    e->setAttribute ("channel", toHexText (getChannel (message)));
    return e;
}

bool MidiEvent::fromXml (const juce::XmlElement* element)
{
    if (element == nullptr || ! element->hasTagName ("midi"))
        return false;
    const auto type = element->getStringAttribute ("type");
    if (type.isEmpty())
        return false;

    const auto parameter = parseNumberText (element->getStringAttribute ("parameter"));
    const auto channel = parseNumberText (element->getStringAttribute ("channel"));
    const auto valueText = element->getStringAttribute ("value");
    juce::int64 value = 0;
    bool valued = false;
    if (valueText.startsWithIgnoreCase (hexPrefix))
    {
        value = parseNumberText (valueText);
        valued = true;
    }
    else if (valueText.containsChar ('%'))
        valued = false;
    else if (valueText.isNotEmpty())
    {
        value = parseNumberText (valueText);
        valued = true;
    }

    control::ModifierMask mask;
    if (! mask.readXml (*element))
        return false;

    const int ch = (int) juce::jlimit ((juce::int64) 1, (juce::int64) 16, channel);
    const int p = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, parameter);
    juce::MidiMessage built;
    if (type == "Note")
        built = makeMessage (0x90 | (ch - 1), p, (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, value));
    else if (type == "CC")
        built = makeMessage (0xB0 | (ch - 1), p, (int) juce::jlimit ((juce::int64) 0, (juce::int64) 127, value));
    else if (type == "PW")
    {
        const int v = (int) juce::jlimit ((juce::int64) 0, (juce::int64) 16383, value);
        built = makeMessage (0xE0 | (ch - 1), v & 0x7F, v >> 7);
    }
    else if (type == "PG")
        built = makeMessage (0xC0 | (ch - 1), p, 0);
    else
        return false;

    message = built;
    modifiers = mask;
    hasValue = valued;
    return true;
}

//==============================================================================
static const MidiEvent* asMidi (const control::Event& e) { return dynamic_cast<const MidiEvent*> (&e); }

bool MidiEventModifierDecorator::isModifiable (const control::Event& e)
{
    auto* m = asMidi (e);
    return m != nullptr && isNoteMessage (m->getMessage());
}

bool MidiEventModifierDecorator::isPress (const control::Event& e)
{
    auto* m = asMidi (e);
    return m != nullptr && isNotePress (m->getMessage());
}

bool MidiEventModifierDecorator::isRelease (const control::Event& e)
{
    auto* m = asMidi (e);
    return m != nullptr && isNoteRelease (m->getMessage());
}

void MidiEventModifierDecorator::applyModifiers (control::Event& e, const control::ModifierMask& mask)
{
    if (auto* m = dynamic_cast<MidiEvent*> (&e))
        m->setModifiers (mask);
}
}
