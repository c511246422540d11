#pragma once

// An ordered list of values held by value: the distinct values of a column,
// the classes that a classifier learnt, the selected values of a selector.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Serializable.h>
#include <lube/types/lube_Value.h>

#include <vector>

namespace lube
{
class Values : public Serializable,
               public ClonableObject
{
public:
    Values() = default;
    Values (const Values& other);
    Values& operator= (const Values& other);
    ~Values() override;

    int size() const noexcept { return (int) values.size(); }
    bool isEmpty() const noexcept { return values.empty(); }

    /** The value at the index; one shared void value for any index outside
        the list. */
    const Value& get (int index) const;
    Value& get (int index);

    /** Appends a copy; always true. */
    bool add (const Value& value);
    /** Inserts a copy before the first value; always true. */
    bool insertFirst (const Value& value);
    /** Removes every value; always true. */
    bool clear();

    /** Ascending by Value::compare. Equal values keep their order. */
    void sort();
    /** Removes every value equal to the one just before it. */
    void removeDuplicates();

    /** "{}" when empty, else "{ a, b, c }" of the values' text forms. */
    juce::String serialize() const override;
    /** A list is never read from text: always false, the list unchanged. */
    bool parse (TokenStream&) override { return false; }

    ClonableObject* clone() const override { return new Values (*this); }
    Values* cloneValues() const { return new Values (*this); }

    const juce::String& getClassName() const override;

private:
    std::vector<Value> values;
};

/** Learns the classes of values (for the column browser) and later tells
    whether a value falls into one of the classes it holds. */
class Classifier
{
public:
    virtual ~Classifier() = default;

    /** Learns the class of the value. */
    virtual void addValue (const Value& value) = 0;

    /** One value per learnt class, in the classifier's order; owned by the
        classifier and rebuilt on each call. */
    virtual const Values& getClasses() = 0;

    /** Replaces the classes by those of the given values. */
    virtual void setClasses (const Values& classes) = 0;

    /** True when the value falls into one of the classes. */
    virtual bool contains (const Value& value) const = 0;
};
}
