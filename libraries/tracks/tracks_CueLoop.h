#pragma once

// One cue point or loop as an editable value object.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/objects/lube_Serializable.h>

namespace tracks
{
/** A start and an end in ms; -1 as start means unset, -1 as end a cue point
    without loop end. Properties "inMs" (start) and "outMs" (end). Text form
    "[start,end]". */
class CueLoop : public lube::ClonableObject,
                public lube::Comparable,
                public lube::Configurable,
                public lube::Serializable
{
public:
    CueLoop (double startMs = -1.0, double endMs = -1.0);
    CueLoop (const CueLoop& other);
    CueLoop& operator= (const CueLoop& other);
    ~CueLoop() override;

    double getStart() const noexcept { return start; }
    double getEnd() const noexcept { return end; }

    /** The end is set and differs from the start. */
    bool isLoop() const noexcept { return end != -1.0 && end != start; }

    /** "--:--:---" when unset; else ("L " for a loop) the start in whole
        milliseconds as minutes:seconds:milliseconds, "01:23:456". */
    juce::String toText() const;

    // lube::ClonableObject
    CueLoop* clone() const override { return new CueLoop (*this); }

    // lube::Comparable: 0 when start and end both differ by at most 0.1 ms.
    bool canCompare (const lube::Comparable& other) const override;
    int32_t compare (const lube::Comparable& other) const override;

    // lube::Configurable: numbers only.
    void getPropertyNames (juce::StringArray& names) const override;
    bool getProperty (const juce::String& name, lube::Value& out) const override;
    bool writeProperty (const juce::String& name, const lube::Value& value) override;

    // lube::Serializable
    juce::String serialize() const override;
    /** Reads "[", a number, ",", a number, "]"; anything else leaves the
        object unchanged (false). */
    bool parse (lube::TokenStream& stream) override;

    const juce::String& getClassName() const override;

private:
    double start, end;
};
}
