#pragma once

// A program version: three numbers and a release channel ("Alpha", "Beta2",
// "Preview3", "RC1", "Release"), with the text forms shown to the user and
// sent to the update server, and the reader of the numeric form.

#include <juce_core/juce_core.h>

namespace program
{
class Version
{
public:
    Version() = default;
    Version (int major, int minor, int revision, const juce::String& channel = {});

    /** major.minor.revision, then the channel: numeric (".3" for Release,
        ".1.2" for Beta2) or as text (" Beta2"; " " alone for Release). */
    juce::String toString (bool withChannel = false, bool numeric = false) const;

    /** "Alpha", "Beta" or "RC" (the channel text itself when keepText is set);
        empty for Release and unknown channels. */
    juce::String getChannelName (bool keepText = false) const;

    bool isAlpha() const;
    bool isBeta() const;     // Beta or Preview
    bool isRC() const;
    bool isRelease() const;

    /** The number at the end of an Alpha, Beta or RC channel (Beta2 gives 2);
        0 when there is none. */
    int getChannelNumber() const;

    /** Reads the numeric form back: "2.1.0.1.2" is 2.1.0 Beta2. Missing parts
        stay 0 and the channel empty. */
    static Version parse (const juce::String& text);

    int major = 0;
    int minor = 0;
    int revision = 0;
    juce::String channel;

private:
    enum class ChannelClass { alpha, beta, rc, release, other };
    ChannelClass getChannelClass() const;
};
}
