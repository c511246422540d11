#include <lube/objects/lube_Composite.h>

#include <lube/types/lube_Value.h>

namespace lube
{
bool Composite::compose (Composite& target) const
{
    if (getNumItems() <= 0)
        return true;

    // Into itself, the items to copy are those there were at the start;
    // otherwise the count is read again after every item.
    const bool intoItself = &target == this;
    const auto itemsAtStart = getNumItems();

    for (int32_t i = 0; i < (intoItself ? itemsAtStart : getNumItems()); ++i)
    {
        Value item;
        if (! getItem (i, item))
            return false;
        if (! target.addItem (item))
            return false;
    }

    return true;
}

bool Composite::getItem (int32_t, Value&) const { return false; }
bool Composite::setItem (int32_t, const Value&) { return false; }
bool Composite::resetItem (int32_t) { return false; }
bool Composite::addItem (const Value&) { return false; }
bool Composite::clear() { return false; }
}
