#include <tracks/tracks_CueLoop.h>

#include <lube/text/lube_TokenStream.h>
#include <lube/types/lube_Value.h>
#include <lube/text/lube_ValueScanner.h>

#include <skarn_text/skarn_Strings.h>

#include <cmath>

namespace tracks
{
namespace
{
/** A number token, with an optional leading minus sign. */
bool readNumber (lube::TokenStream& stream, double& out)
{
    bool negative = false;
    if (stream.peek() == lube::ValueScanner::Minus)
    {
        const int kind = stream.peek (2);
        if (kind != lube::ValueScanner::IntegerNumber && kind != lube::ValueScanner::DecimalNumber)
            return false;
        stream.next();
        negative = true;
    }

    const int kind = stream.peek();
    if (kind != lube::ValueScanner::IntegerNumber && kind != lube::ValueScanner::DecimalNumber)
        return false;

    juce::String text;
    stream.next (text);
    out = negative ? -text.getDoubleValue() : text.getDoubleValue();
    return true;
}
}

CueLoop::CueLoop (double startMs, double endMs) : start (startMs), end (endMs) {}

CueLoop::CueLoop (const CueLoop& other)
    : lube::Object (other), lube::ClonableObject (other), lube::Comparable (other), lube::Configurable (other),
      lube::Serializable (other), start (other.start), end (other.end)
{
}

CueLoop& CueLoop::operator= (const CueLoop& other)
{
    start = other.start;
    end = other.end;
    return *this;
}

CueLoop::~CueLoop() = default;

const juce::String& CueLoop::getClassName() const
{
    static const juce::String name ("CueLoop");
    return name;
}

juce::String CueLoop::toText() const
{
    if (start == -1.0)
        return "--:--:---";

    // Whole milliseconds: 1001 ms must not come out as 00:01:000.
    const auto text = skarn::formatMinutesSecondsFromMilliseconds ((int64_t) std::llround (start));
    return isLoop() ? "L " + text : text;
}

bool CueLoop::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const CueLoop*> (&other) != nullptr;
}

int32_t CueLoop::compare (const lube::Comparable& other) const
{
    const auto* o = dynamic_cast<const CueLoop*> (&other);
    if (o == nullptr)
        return 1;
    return std::abs (start - o->start) <= 0.1 && std::abs (end - o->end) <= 0.1 ? 0 : 1;
}

void CueLoop::getPropertyNames (juce::StringArray& names) const
{
    names.clearQuick();
    names.add ("inMs");
    names.add ("outMs");
}

bool CueLoop::getProperty (const juce::String& name, lube::Value& out) const
{
    if (name == "inMs")
        out = lube::Value (start);
    else if (name == "outMs")
        out = lube::Value (end);
    else
        return false;
    return true;
}

bool CueLoop::writeProperty (const juce::String& name, const lube::Value& value)
{
    if (! value.isNumeric() || (name != "inMs" && name != "outMs"))
        return false;

    (name == "inMs" ? start : end) = value.getNumeric();
    return true;
}

juce::String CueLoop::serialize() const
{
    return "[" + juce::String (start) + "," + juce::String (end) + "]";
}

bool CueLoop::parse (lube::TokenStream& stream)
{
    double a = 0, b = 0;
    if (stream.peek() != lube::ValueScanner::OpenBracket)
        return false;
    stream.next();

    if (! readNumber (stream, a) || ! stream.accept (lube::ValueScanner::Comma) || ! readNumber (stream, b)
        || ! stream.accept (lube::ValueScanner::CloseBracket))
        return false;

    start = a;
    end = b;
    return true;
}
}
