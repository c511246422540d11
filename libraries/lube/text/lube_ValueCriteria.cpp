#include <lube/text/lube_ValueCriteria.h>

#include <skarn_text/skarn_Strings.h>

namespace lube
{
bool ValueCriterion::parse (TokenStream&)
{
    return false;
}

EqualityValueCriterion::EqualityValueCriterion (const Value& valueToMatch) : value (valueToMatch)
{
}

EqualityValueCriterion::EqualityValueCriterion (const EqualityValueCriterion& other)
    : Object (other), ValueCriterion (other), value (other.value)
{
}

bool EqualityValueCriterion::matches (const Value& candidate) const
{
    if (! candidate.isComparable())
        return false;
    return candidate == value;
}

juce::String EqualityValueCriterion::serialize() const
{
    return "==" + skarn::encodeString (value.serialize(), '"', '\\');
}

TextSearchValueCriterion::TextSearchValueCriterion (const TextSearch& searchToRun) : search (searchToRun)
{
}

TextSearchValueCriterion::TextSearchValueCriterion (const TextSearchValueCriterion& other)
    : Object (other), ValueCriterion (other), search (other.search)
{
}

bool TextSearchValueCriterion::matches (const Value& candidate) const
{
    if (! candidate.isSearchable())
        return false;
    return candidate.matches (search);
}

juce::String TextSearchValueCriterion::serialize() const
{
    return search.serialize();
}
}
