#pragma once

// One pass over the values of a few columns of every row of a list, with the
// memory of later rows asked for early.

#include <stuff/stuff_Rows.h>

#include <lube/types/lube_StringType.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace stuff
{
/** Walks a list position by position and hands out the values of some
    columns of each row. A large list's rows, their values and the characters
    of their texts lie apart in memory; reading them one after the other waits
    on memory for each in turn. This walk asks for the rows and texts of a few
    positions ahead first, so that their memory arrives while the earlier
    positions are handled.

    Rows of a list that holds them in one array (Rows::getHeldRows) are read
    in place; those of a view are taken once with getRow. The visit must not
    change the list nor its rows' values. One thread, as the list's own. */
class RowValuesAhead
{
public:
    RowValuesAhead (const Rows& rows, const std::vector<lube::Id>& columns);

    int64_t size() const noexcept { return (int64_t) pointers.size(); }
    /** The row at the position; null where the list has none. */
    const Row* rowAt (int64_t position) const noexcept { return pointers[(size_t) position]; }

    /** Calls visit (position, values) for each position in order; values[k]
        is the row's value of the k-th column, the empty value where there is
        no row. The values live during the call. */
    template <class Visit>
    void forEach (Visit&& visit)
    {
        const auto n = pointers.size();
        const auto m = columns.size();
        slots.assign (valuesAhead * std::max<size_t> (m, 1), &Row::getEmptyValue());
        for (size_t i = 0; i < std::min (n, rowsAhead); ++i)
            fetchRow (i);
        for (size_t i = 0; i < std::min (n, guessAhead); ++i)
            guessValues (i);
        for (size_t i = 0; i < std::min (n, valuesAhead); ++i)
            fetchValues (i);
        for (size_t i = 0; i < n; ++i)
        {
            if (i + rowsAhead < n)
                fetchRow (i + rowsAhead);
            if (i + guessAhead < n)
                guessValues (i + guessAhead);
            visit ((int64_t) i, (const lube::Value* const*) &slots[(i % valuesAhead) * m]);
            if (i + valuesAhead < n)
                fetchValues (i + valuesAhead);
        }
    }

private:
    // The steps, each some positions ahead of the visit: the row object
    // (a track of the collection spans several cache lines, its values
    // reached through members near its end); then its first column's value
    // and, at the distances from it where the row before held them, the
    // other columns' values; then all its values and the characters of
    // their texts.
    static constexpr size_t rowsAhead = 12, guessAhead = 6, valuesAhead = 3;
    static constexpr size_t rowBytes = 640;

    /** The text that a value of a text type holds in place, read to fetch
        its characters early; null for other values. */
    const juce::String* textOf (size_t column, const lube::Value& value) noexcept
    {
        auto& known = types[column];
        const auto* type = &value.getType();
        if (type != known.type)
            known = { type, dynamic_cast<const lube::StringType*> (type) };
        return known.text != nullptr ? &known.text->read (value.getData()) : nullptr;
    }

    void fetchRow (size_t i)
    {
        if (const auto* bytes = reinterpret_cast<const char*> (pointers[i]))
            for (size_t offset = 0; offset < rowBytes; offset += 64)
                __builtin_prefetch (bytes + offset);
    }

    void guessValues (size_t i)
    {
        const auto* row = pointers[i];
        if (row == nullptr || columns.size() < 2)
            return;
        // Only a guess: a prefetch never faults, and the values are read
        // through the row in the next step.
        const auto first = reinterpret_cast<uintptr_t> (&row->getValue (columns[0]));
        for (size_t k = 1; k < columns.size(); ++k)
            __builtin_prefetch (reinterpret_cast<const void*> (first + distances[k]));
    }

    void fetchValues (size_t i)
    {
        const auto* row = pointers[i];
        auto* slot = &slots[(i % valuesAhead) * columns.size()];
        for (size_t k = 0; k < columns.size(); ++k)
            slot[k] = row != nullptr ? &row->getValue (columns[k]) : &Row::getEmptyValue();
        for (size_t k = 0; k < columns.size(); ++k)
        {
            distances[k] = reinterpret_cast<uintptr_t> (slot[k]) - reinterpret_cast<uintptr_t> (slot[0]); // modulo 2^64
            if (const auto* text = textOf (k, *slot[k]))
                __builtin_prefetch (text->getCharPointer().getAddress());
        }
    }

    struct KnownType
    {
        const lube::Type* type = nullptr;
        const lube::StringType* text = nullptr;
    };

    std::vector<lube::Id> columns;
    std::vector<const Row*> pointers;
    std::vector<core::Ref<Row>> held; // a view's rows
    std::vector<const lube::Value*> slots;
    std::vector<KnownType> types;
    std::vector<uintptr_t> distances; // of each column's value from the first column's, in the row before
};
}
