#pragma once

// Tempo classes of the column browser: the tempo column is grouped into
// classes of 10 BPM, [lower, lower + 10[, within the tempo type's range.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Enumerable.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/text/lube_PrettyPrintable.h>
#include <lube/types/lube_Range.h>
#include <lube/types/lube_Values.h>

#include <set>
#include <utility>

namespace tracks
{
/** One tempo class: a range closed at its lower and open at its upper tempo.
    Shown as "120.00 < 130.00". */
class TempoRange : public lube::ClonableObject,
                   public lube::Comparable,
                   public lube::PrettyPrintable,
                   public lube::Enumerable
{
public:
    TempoRange() = default;
    explicit TempoRange (const lube::NumberRange& range);
    TempoRange (double lower, double upper);
    TempoRange (const TempoRange& other);

    const lube::NumberRange& getRange() const noexcept { return range; }
    bool contains (double tempo) const noexcept { return range.contains (tempo); }

    lube::ClonableObject* clone() const override { return new TempoRange (*this); }

    bool canCompare (const lube::Comparable& other) const override;
    /** By lower, then upper bound, ascending: -1, 0 or 1. */
    int32_t compare (const lube::Comparable& other) const override;

    juce::String prettyPrint() const override;

    lube::Index getNumItems() const override { return lube::Index (0); }
    lube::Index getItemIndex() const override { return lube::Index (-1); }
    void setItemIndex (lube::Index) override {}

    const juce::String& getClassName() const override;

private:
    lube::NumberRange range;
};

/** Values hold tempo classes by value (copying clones). */
using TempoRangeType = lube::ObjectValType<TempoRange>;

/** Groups tempo values into classes of 10 BPM. */
class TempoClassifier : public lube::Classifier
{
public:
    TempoClassifier() = default;

    /** Counts in the class of a tempo inside the value's range; anything else
        (below 40, from 500 up, not a number) is ignored. */
    void addValue (const lube::Value& value) override;

    /** The found classes in ascending order, one tempo-class value each. */
    const lube::Values& getClasses() override;

    /** The class list becomes a sorted copy of the given values; the found
        classes are kept. */
    void setClasses (const lube::Values& classes) override;

    /** True when the value's tempo lies in the range and in one of the
        classes of the class list. */
    bool contains (const lube::Value& value) const override;

private:
    std::set<std::pair<double, double>> found;
    lube::Values classes;
};
}
