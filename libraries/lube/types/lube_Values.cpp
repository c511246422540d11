#include <lube/types/lube_Values.h>

#include <algorithm>

namespace lube
{
Values::Values (const Values& other) : Object (other), Serializable (other), ClonableObject (other)
{
    operator= (other);
}

Values& Values::operator= (const Values& other)
{
    if (this == &other)
        return *this;
    if (other.shareable || other.values == nullptr)
        values = other.values;
    else
        values = std::make_shared<List> (*other.values);
    shown = other.shown;
    shareable = true;
    return *this;
}

Values::~Values() = default;

Values Values::showing (std::shared_ptr<const void> keeper, std::vector<const Value*> shownValues)
{
    Values list;
    if (! shownValues.empty())
        list.shown = std::make_shared<const Shown> (Shown { std::move (keeper), std::move (shownValues) });
    return list;
}

Values::List& Values::own()
{
    if (values == nullptr)
    {
        values = std::make_shared<List>();
        if (shown != nullptr)
        {
            // The shown values are copied into a list of this one's own.
            values->reserve (shown->values.size());
            for (const auto* v : shown->values)
                values->push_back (*v);
            shown.reset();
        }
    }
    else if (values.use_count() > 1)
        values = std::make_shared<List> (*values);
    return *values;
}

namespace
{
Value& sharedVoidValue()
{
    // Handed out for reads outside the list; a caller that writes into it
    // writes into its own copy next time, since get() resets it.
    static thread_local Value empty;
    return empty;
}
}

const Value& Values::get (int index) const
{
    if (index >= 0 && index < size())
        return values != nullptr ? (*values)[(size_t) index] : *shown->values[(size_t) index];
    auto& empty = sharedVoidValue();
    if (! empty.isVoid())
        empty = Value();
    return empty;
}

Value& Values::get (int index)
{
    if (index < 0 || index >= size())
        return const_cast<Value&> (static_cast<const Values&> (*this).get (index));
    shareable = false;
    return own()[(size_t) index];
}

bool Values::add (const Value& value)
{
    own().push_back (value);
    return true;
}

bool Values::insertFirst (const Value& value)
{
    auto& items = own();
    items.insert (items.begin(), value);
    return true;
}

bool Values::clear()
{
    values.reset();
    shown.reset();
    shareable = true;
    return true;
}

void Values::reserve (int numValues)
{
    if (numValues > size())
        own().reserve ((size_t) numValues);
}

void Values::sort()
{
    // Sorts positions, then moves the values into place by exchanging them
    // along the permutation's cycles: no value is copied.
    if (size() < 2)
        return;
    auto& items = own();
    std::vector<size_t> order (items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    // Values of one type that has sort keys: each key is computed once.
    std::vector<int64_t> keys;
    if (! items.empty())
    {
        const Type& type = items.front().getType();
        keys.resize (items.size());
        for (size_t i = 0; i < items.size(); ++i)
            if (&items[i].getType() != &type || ! type.canCompare (items[i].getData(), items[i].getData())
                || ! type.getSortKey (items[i].getData(), keys[i]))
            {
                keys.clear();
                break;
            }
    }
    if (! keys.empty())
        std::stable_sort (order.begin(), order.end(), [&keys] (size_t a, size_t b) { return keys[a] < keys[b]; });
    else
        std::stable_sort (order.begin(), order.end(), [&items] (size_t a, size_t b) { return items[a].compare (items[b]) < 0; });

    std::vector<bool> placed (order.size(), false);
    for (size_t start = 0; start < order.size(); ++start)
    {
        if (placed[start])
            continue;
        size_t target = start;
        while (order[target] != start)
        {
            items[target].swap (items[order[target]]);
            placed[target] = true;
            target = order[target];
        }
        placed[target] = true;
    }
}

void Values::removeDuplicates()
{
    if (size() < 2)
        return;
    auto& items = own();
    size_t kept = 1;
    for (size_t i = 1; i < items.size(); ++i)
    {
        if (items[i].compare (items[kept - 1]) != 0)
        {
            if (i != kept)
                items[kept] = items[i];
            ++kept;
        }
    }
    items.erase (items.begin() + (std::ptrdiff_t) kept, items.end());
}

juce::String Values::serialize() const
{
    if (isEmpty())
        return "{}";
    juce::String text ("{ ");
    for (int i = 0; i < size(); ++i)
    {
        if (i > 0)
            text << ", ";
        text << get (i).serialize();
    }
    return text + " }";
}

const juce::String& Values::getClassName() const
{
    static const juce::String name ("Values");
    return name;
}
}
