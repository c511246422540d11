#include <lube/lube_Composite.h>

#include <lube/lube_Value.h>

namespace lube
{
bool Composite::compose (Composite& target) const
{
    if (getNumItems() <= 0)
        return true;

    for (int32_t i = 0; i < getNumItems(); ++i)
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
