#include "control_KeyboardEvent.h"

namespace control
{
juce::uint32 KeyboardEvent::foldKeyCode (int keyCode) noexcept
{
    // The framework marks cursor and function keys with a flag bit above the
    // modifier byte and keeps only the low byte of their key symbol: move
    // them into the 24 bits, above every character code.
    constexpr juce::uint32 extendedFlag = 0x10000000u, extendedBase = 0x800000u;
    const auto code = (juce::uint32) keyCode;
    if ((code & extendedFlag) != 0)
        return extendedBase | (code & 0xFFFFu);
    // A letter comes as its lower case while ctrl is held (or without shift)
    // and as its upper case otherwise; the framework's description, and so
    // a mapping, names it in upper case.
    return (juce::uint32) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) (code & 0xFFFFFFu)) & 0xFFFFFFu;
}

int KeyboardEvent::getKey() const
{
    const auto flags = (juce::uint32) keyPress.getModifiers().getRawFlags();
    return (int) (flags * (1u << 24) + foldKeyCode (keyPress.getKeyCode()));
}

juce::String KeyboardEvent::makePretty (const juce::String& text)
{
    const int last = text.lastIndexOfChar ('+');
    if (last <= 0 || text.indexOfChar (1, '+') < 0)
        return text;

    juce::StringArray parts;
    parts.addTokens (text.substring (0, last), "+", "");
    juce::StringArray out;
    for (auto& p : parts)
        out.add (juce::translate (p.trim()));
    out.add (text.substring (last + 1).trimStart());
    return out.joinIntoString (" + ");
}

juce::String KeyboardEvent::getDescription (bool pretty) const
{
    const auto text = keyPress.getTextDescription();
    return pretty ? makePretty (text) : text;
}

juce::XmlElement* KeyboardEvent::toXml() const
{
    auto* e = new juce::XmlElement ("keyboard");
    e->setAttribute ("keys", keyPress.getTextDescription());
    return e;
}

bool KeyboardEvent::fromXml (const juce::XmlElement* element)
{
    if (element == nullptr || ! element->hasTagName ("keyboard"))
        return false;
    const auto keys = element->getStringAttribute ("keys");
    if (keys.isEmpty())
        return false;
    keyPress = juce::KeyPress::createFromDescription (keys);
    return keyPress.isValid();
}
}
