#include <tracks/tracks_TempoRange.h>

#include <lube/types/lube_Range.h>

#include <cmath>

namespace tracks
{
TempoRange::TempoRange (const lube::NumberRange& r) : range (r) {}

TempoRange::TempoRange (double lower, double upper) : range (lower, false, upper, true) {}

TempoRange::TempoRange (const TempoRange& other)
    : lube::Object (other), lube::ClonableObject (other), lube::Comparable (other), lube::PrettyPrintable (other),
      lube::Enumerable (other), range (other.range)
{
}

bool TempoRange::canCompare (const lube::Comparable& other) const
{
    return dynamic_cast<const TempoRange*> (&other) != nullptr;
}

int32_t TempoRange::compare (const lube::Comparable& other) const
{
    const auto* o = dynamic_cast<const TempoRange*> (&other);
    if (o == nullptr)
        return 0;
    const auto order = [] (double a, double b) { return a < b ? -1 : (b < a ? 1 : 0); };
    if (const int c = order (range.getLowerBound(), o->range.getLowerBound()); c != 0)
        return c;
    return order (range.getUpperBound(), o->range.getUpperBound());
}

juce::String TempoRange::prettyPrint() const
{
    return juce::String (range.getLowerBound(), 2) + " < " + juce::String (range.getUpperBound(), 2);
}

const juce::String& TempoRange::getClassName() const
{
    static const juce::String name ("TempoRange");
    return name;
}

//==============================================================================
namespace
{
bool tempoOf (const lube::Value& value, double& tempo)
{
    lube::NumericRange range;
    value.getNumericRange (range);
    tempo = value.getNumeric();
    return range.contains (tempo);
}
}

void TempoClassifier::addValue (const lube::Value& value)
{
    double tempo = 0;
    if (! tempoOf (value, tempo))
        return;
    const double lower = std::floor (tempo / 10.0) * 10.0;
    found.insert ({ lower, lower + 10.0 });
}

const lube::Values& TempoClassifier::getClasses()
{
    classes.clear();
    for (const auto& [lower, upper] : found)
    {
        const TempoRange range (lower, upper);
        lube::Value value;
        value.set<TempoRangeType> (&range);
        classes.add (value);
    }
    return classes;
}

void TempoClassifier::setClasses (const lube::Values& values)
{
    classes = values;
    classes.sort();
}

bool TempoClassifier::contains (const lube::Value& value) const
{
    double tempo = 0;
    if (! tempoOf (value, tempo))
        return false;
    for (int i = 0; i < classes.size(); ++i)
    {
        const auto& v = classes.get (i);
        if (v.is<TempoRangeType>())
            if (const auto* range = v.get<TempoRangeType>(); range != nullptr && range->contains (tempo))
                return true;
    }
    return false;
}
}
