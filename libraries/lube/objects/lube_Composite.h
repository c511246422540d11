#pragma once

// Objects that are an ordered list of items exchanged as values (a list of
// strings, a palette of colours).

#include <lube/objects/lube_Object.h>

#include <cstdint>

namespace lube
{
class Composite;
class Value;

/** Can copy its items into another composite. */
class Composer : public ObjectInterface
{
public:
    virtual bool compose (Composite& target) const = 0;
};

/** An ordered list of items. Implementations refuse (false) an index outside
    0 .. getNumItems() - 1 and an item of the wrong type. The defaults have no
    items and refuse every change. */
class Composite : public Composer
{
public:
    /** Appends every item of this composite to the target, in order; true when
        there was nothing to copy. Stops with false at the first item that
        cannot be read or that the target refuses; items already appended stay
        in the target. */
    bool compose (Composite& target) const override;

    virtual int32_t getNumItems() const { return 0; }
    virtual bool getItem (int32_t index, Value& out) const;
    virtual bool setItem (int32_t index, const Value& item);

    /** Puts the empty item (an empty string, a default colour) in place of
        item index. */
    virtual bool resetItem (int32_t index);

    virtual bool addItem (const Value& item);

    /** Removes every item, or resets every item of a fixed-size composite. */
    virtual bool clear();

    bool isValidIndex (int32_t index) const { return index >= 0 && index < getNumItems(); }
};
}
