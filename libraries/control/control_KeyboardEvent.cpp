#include "control_KeyboardEvent.h"

namespace control
{
int KeyboardEvent::getKey() const
{
    const auto flags = (juce::uint32) keyPress.getModifiers().getRawFlags();
    return (int) (flags * (1u << 24) + (juce::uint32) keyPress.getKeyCode());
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
