#include "program_Version.h"

#include <core/core_NumberText.h>

#include <optional>

namespace program
{
Version::Version (int maj, int min, int rev, const juce::String& ch)
    : major (maj), minor (min), revision (rev), channel (ch)
{
}

Version::ChannelClass Version::getChannelClass() const
{
    if (channel.startsWith ("Alpha"))   return ChannelClass::alpha;
    if (channel.startsWith ("Beta") || channel.startsWith ("Preview")) return ChannelClass::beta;
    if (channel.startsWith ("RC"))      return ChannelClass::rc;
    if (channel.startsWith ("Release")) return ChannelClass::release;
    return ChannelClass::other;
}

bool Version::isAlpha() const   { return getChannelClass() == ChannelClass::alpha; }
bool Version::isBeta() const    { return getChannelClass() == ChannelClass::beta; }
bool Version::isRC() const      { return getChannelClass() == ChannelClass::rc; }
bool Version::isRelease() const { return getChannelClass() == ChannelClass::release; }

int Version::getChannelNumber() const
{
    switch (getChannelClass())
    {
        case ChannelClass::alpha:
        case ChannelClass::beta:
        case ChannelClass::rc:
        {
            int start = channel.length();
            while (start > 0 && juce::CharacterFunctions::isDigit (channel[start - 1]))
                --start;
            const auto number = channel.substring (start).getIntValue();
            return number > 0 ? number : 0;
        }
        case ChannelClass::release:
        case ChannelClass::other:
            break;
    }
    return 0;
}

juce::String Version::getChannelName (bool keepText) const
{
    switch (getChannelClass())
    {
        case ChannelClass::alpha: return keepText ? channel : juce::String ("Alpha");
        case ChannelClass::beta:  return keepText ? channel : juce::String ("Beta");
        case ChannelClass::rc:    return keepText ? channel : juce::String ("RC");
        case ChannelClass::release:
        case ChannelClass::other:
            break;
    }
    return {};
}

juce::String Version::toString (bool withChannel, bool numeric) const
{
    auto text = juce::String (major) + "." + juce::String (minor) + "." + juce::String (revision);
    if (! withChannel)
        return text;

    const auto cls = getChannelClass();
    if (numeric)
    {
        // A channel that has no number (no channel at all, or another text)
        // adds nothing: "2.4.0", never "2.4.0.", which would read back as Alpha.
        switch (cls)
        {
            case ChannelClass::alpha:   text << ".0"; break;
            case ChannelClass::beta:    text << ".1"; break;
            case ChannelClass::rc:      text << ".2"; break;
            case ChannelClass::release: text << ".3"; break;
            case ChannelClass::other:   break;
        }
        if (cls == ChannelClass::alpha || cls == ChannelClass::beta || cls == ChannelClass::rc)
            if (const auto number = getChannelNumber(); number > 0)
                text << "." << number;
        return text;
    }

    text << " ";
    if (cls == ChannelClass::alpha || cls == ChannelClass::beta || cls == ChannelClass::rc)
        text << channel;
    return text;
}

Version Version::parse (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ".", {});

    Version v;
    // A part that is not a number counts as absent (0, or no channel).
    auto part = [&tokens] (int index) -> std::optional<int>
    {
        if (index >= tokens.size())
            return std::nullopt;
        return core::parseInt (tokens[index].trim().toStdString());
    };
    v.major = part (0).value_or (0);
    v.minor = part (1).value_or (0);
    v.revision = part (2).value_or (0);
    if (const auto channelNumber = part (3); channelNumber && *channelNumber >= 0)
    {
        switch (*channelNumber)
        {
            case 0:  v.channel = "Alpha"; break;
            case 1:  v.channel = "Beta"; break;
            case 2:  v.channel = "RC"; break;
            default: v.channel = "Release"; break;
        }
        if (const auto number = part (4); number && *number > 0)
            v.channel << juce::String (*number);
    }
    return v;
}
}
