#pragma once

// Small objects that say whether a value passes a test: equality with a held
// value, or a text search run by the value's type.

#include <core/core_Clonable.h>
#include <lube/objects/lube_Serializable.h>
#include <lube/text/lube_TextSearch.h>
#include <lube/types/lube_Value.h>

namespace lube
{
/** A test on values. Criteria have a text form but are not read from text:
    the query language builds them from its own conditions. */
class ValueCriterion : public core::Clonable<ValueCriterion>, public Serializable
{
public:
    ~ValueCriterion() override = default;

    /** A new criterion of the same class with a copy of what it holds. */
    ValueCriterion* clone() const override = 0;

    virtual bool matches (const Value& value) const = 0;

    /** Criteria are not read back from text. */
    bool parse (TokenStream& stream) override;
};

/** Passes the values equal to the held value, when their type can compare
    them at all. Text form: "==" followed by the held value's text form as a
    quoted string. */
class EqualityValueCriterion : public ValueCriterion
{
public:
    explicit EqualityValueCriterion (const Value& valueToMatch);
    EqualityValueCriterion (const EqualityValueCriterion& other);

    EqualityValueCriterion* clone() const override { return new EqualityValueCriterion (*this); }

    bool matches (const Value& value) const override;
    juce::String serialize() const override;

    const Value& getValue() const noexcept { return value; }

private:
    Value value;
};

/** Passes the values whose type is searchable and finds the held search in
    them. Text form: that of the search. */
class TextSearchValueCriterion : public ValueCriterion
{
public:
    explicit TextSearchValueCriterion (const TextSearch& searchToRun);
    TextSearchValueCriterion (const TextSearchValueCriterion& other);

    TextSearchValueCriterion* clone() const override { return new TextSearchValueCriterion (*this); }

    bool matches (const Value& value) const override;
    juce::String serialize() const override;

    const TextSearch& getSearch() const noexcept { return search; }

private:
    TextSearch search;
};
}
