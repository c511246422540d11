#include "control_ModifierMask.h"

#include <atomic>

namespace control
{
namespace
{
constexpr int numKindChannels = 10;
constexpr int maskBits = 12;

// The program's declaration: channels 1 to 9 logic, channel 10 a selector.
std::atomic<int> channelKinds[numKindChannels] = { 1, 1, 1, 1, 1, 1, 1, 1, 1, 2 };

int widthOfKind (int kind) noexcept { return kind == NoModifierChannel ? 0 : (kind == LogicModifierChannel ? 1 : 3); }
}

bool setModifierChannelKind (int channel, int kind)
{
    if (channel < 1 || channel > numKindChannels || kind < 0 || kind > 2)
        return false;
    int total = 0;
    for (int c = 1; c <= numKindChannels; ++c)
        total += widthOfKind (c == channel ? kind : channelKinds[c - 1].load());
    if (total > maskBits)
        return false;
    channelKinds[channel - 1] = kind;
    return true;
}

int getModifierChannelKind (int channel)
{
    return (channel >= 1 && channel <= numKindChannels) ? channelKinds[channel - 1].load() : NoModifierChannel;
}

int ModifierMask::getChannelWidth (int channel) noexcept
{
    return getModifierChannelKind (channel) == LogicModifierChannel ? 1 : 3;
}

int ModifierMask::getChannelOffset (int channel) noexcept
{
    int offset = 0;
    for (int c = 1; c < channel; ++c)
        offset += getChannelWidth (c);
    return offset;
}

void ModifierMask::setLogic (int channel, bool on) noexcept
{
    const int offset = getChannelOffset (channel);
    if (channel < 1 || offset >= maskBits)
        return;
    const auto bit = 1u << offset;
    mask = (on ? (mask | bit) : (mask & ~bit)) & 0xFFFu;
}

void ModifierMask::setSelector (int channel, int value) noexcept
{
    const int offset = getChannelOffset (channel);
    if (channel < 1 || offset >= maskBits)
        return;
    mask = ((mask & ~(7u << offset)) | (((juce::uint32) value & 7u) << offset)) & 0xFFFu;
}

bool ModifierMask::getLogic (int channel) const noexcept
{
    const int offset = getChannelOffset (channel);
    return channel >= 1 && offset < maskBits && (mask & (1u << offset)) != 0;
}

int ModifierMask::getSelector (int channel) const noexcept
{
    const int offset = getChannelOffset (channel);
    return (channel >= 1 && offset < maskBits) ? (int) ((mask >> offset) & 7u) : 0;
}

juce::String ModifierMask::toString() const
{
    juce::StringArray items;
    for (int c = 1; c <= numKindChannels; ++c)
    {
        const int kind = getModifierChannelKind (c);
        if (kind == LogicModifierChannel)
        {
            if (getLogic (c))
                items.add ("ML" + juce::String (c));
        }
        else if (const int v = getSelector (c); v != 0)
            items.add ("MS" + juce::String (c) + "=" + juce::String (v));
    }
    return items.joinIntoString (", ");
}

bool ModifierMask::readXml (const juce::XmlElement& element)
{
    mask = 0;
    const auto text = element.getStringAttribute ("modifiers");
    if (text.isEmpty())
        return true;

    juce::StringArray items;
    items.addTokens (text, ", ", "");
    items.removeEmptyStrings();
    for (const auto& item : items)
    {
        if (item.length() < 3 || ! item.startsWithChar ('M'))
            return false;
        const auto numberText = item.substring (2).upToFirstOccurrenceOf ("=", false, false);
        if (numberText.isEmpty() || ! numberText.containsOnly ("0123456789"))
            return false;
        const int channel = numberText.getIntValue();
        if (channel < 1 || channel > numKindChannels)
            return false;

        if (item[1] == 'L' && item.length() == 3)
            setLogic (channel, true);
        else if (item[1] == 'S' && item.containsChar ('='))
        {
            const auto valueText = item.fromFirstOccurrenceOf ("=", false, false);
            if (valueText.length() != 1 || valueText[0] < '0' || valueText[0] > '7')
                return false;
            setSelector (channel, valueText[0] - '0');
        }
        else
            return false;
    }
    return true;
}

void ModifierMask::writeXml (juce::XmlElement& element) const
{
    const auto text = toString();
    if (text.isNotEmpty())
        element.setAttribute ("modifiers", text);
}
}
