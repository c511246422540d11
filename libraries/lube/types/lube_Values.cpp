#include <lube/types/lube_Values.h>

#include <algorithm>

namespace lube
{
Values::Values (const Values& other) : Object (other), Serializable (other), ClonableObject (other), values (other.values)
{
}

Values& Values::operator= (const Values& other)
{
    if (this != &other)
        values = other.values;
    return *this;
}

Values::~Values() = default;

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
        return values[(size_t) index];
    auto& empty = sharedVoidValue();
    if (! empty.isVoid())
        empty = Value();
    return empty;
}

Value& Values::get (int index)
{
    return const_cast<Value&> (static_cast<const Values&> (*this).get (index));
}

bool Values::add (const Value& value)
{
    values.push_back (value);
    return true;
}

bool Values::insertFirst (const Value& value)
{
    values.insert (values.begin(), value);
    return true;
}

bool Values::clear()
{
    values.clear();
    return true;
}

void Values::sort()
{
    // Sorts positions, then moves the values into place by exchanging them
    // along the permutation's cycles: no value is copied.
    std::vector<size_t> order (values.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;

    // Values of one type that has sort keys: each key is computed once.
    std::vector<int64_t> keys;
    if (! values.empty())
    {
        const Type& type = values.front().getType();
        keys.resize (values.size());
        for (size_t i = 0; i < values.size(); ++i)
            if (&values[i].getType() != &type || ! type.canCompare (values[i].getData(), values[i].getData())
                || ! type.getSortKey (values[i].getData(), keys[i]))
            {
                keys.clear();
                break;
            }
    }
    if (! keys.empty())
        std::stable_sort (order.begin(), order.end(), [&keys] (size_t a, size_t b) { return keys[a] < keys[b]; });
    else
        std::stable_sort (order.begin(), order.end(), [this] (size_t a, size_t b) { return values[a].compare (values[b]) < 0; });

    std::vector<bool> placed (order.size(), false);
    for (size_t start = 0; start < order.size(); ++start)
    {
        if (placed[start])
            continue;
        size_t target = start;
        while (order[target] != start)
        {
            values[target].swap (values[order[target]]);
            placed[target] = true;
            target = order[target];
        }
        placed[target] = true;
    }
}

void Values::removeDuplicates()
{
    if (values.empty())
        return;
    size_t kept = 1;
    for (size_t i = 1; i < values.size(); ++i)
    {
        if (values[i].compare (values[kept - 1]) != 0)
        {
            if (i != kept)
                values[kept] = values[i];
            ++kept;
        }
    }
    values.erase (values.begin() + (std::ptrdiff_t) kept, values.end());
}

juce::String Values::serialize() const
{
    if (values.empty())
        return "{}";
    juce::String text ("{ ");
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0)
            text << ", ";
        text << values[i].serialize();
    }
    return text + " }";
}

const juce::String& Values::getClassName() const
{
    static const juce::String name ("Values");
    return name;
}
}
