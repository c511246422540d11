#pragma once

// An ordered list of values held by value: the distinct values of a column,
// the classes that a classifier learnt, the selected values of a selector.
// Copies share one stored list until either side changes it, so a list
// handed from port to port is not copied value by value.

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Serializable.h>
#include <lube/types/lube_Value.h>

#include <memory>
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

    /** A list that shows values its keeper holds, without copying them: the
        keeper is held while any list shows them and must leave them as they
        are. A change to the list copies them first. */
    static Values showing (std::shared_ptr<const void> keeper, std::vector<const Value*> shownValues);

    int size() const noexcept
    {
        return values != nullptr ? (int) values->size() : (shown != nullptr ? (int) shown->values.size() : 0);
    }
    bool isEmpty() const noexcept { return size() == 0; }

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
    /** Makes room for the number of values, so that adding them copies no
        value again. */
    void reserve (int numValues);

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
    using List = std::vector<Value>;

    struct Shown
    {
        std::shared_ptr<const void> keeper;
        std::vector<const Value*> values;
    };

    /** The list to change: a list of its own first, when shared or shown. */
    List& own();

    std::shared_ptr<List> values;
    std::shared_ptr<const Shown> shown; // when values is null
    // A value handed out for writing may change after a copy: such a list
    // is copied value by value from then on.
    bool shareable = true;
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
