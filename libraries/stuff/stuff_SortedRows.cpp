#include <stuff/stuff_SortedRows.h>
#include <stuff/stuff_RadixSort.h>
#include <stuff/stuff_RowValuesAhead.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace stuff
{
void RowOrder::clear()
{
    forward.clear();
    backward.clear();
}

void RowOrder::resize (int64_t n)
{
    const auto count = (size_t) std::max<int64_t> (n, 0);
    forward.resize (count);
    backward.resize (count);
    reset();
}

void RowOrder::reset()
{
    for (size_t i = 0; i < forward.size(); ++i)
        forward[i] = (int64_t) i;
    backward = forward;
}

void RowOrder::rebuildInverse()
{
    backward.assign (forward.size(), -1);
    for (size_t place = 0; place < forward.size(); ++place)
    {
        const auto position = forward[place];
        if (position >= 0 && position < (int64_t) backward.size())
            backward[(size_t) position] = (int64_t) place;
    }
}

FastRowAccess::FastRowAccess (const Rows& list) : madeFor (&list)
{
    const auto n = std::max<int64_t> (list.getSize().get(), 0);
    rows.reserve ((size_t) n);
    if (! list.forEachRow ([this] (int64_t, const Row* row) { rows.emplace_back (const_cast<Row*> (row)); }))
        for (int64_t i = 0; i < n; ++i)
            rows.push_back (list.getRow (lube::Index (i)));
}

SortedRows::SortedRows (Rows* s, lube::Id c, bool up) : RowsView (s), column (c), ascending (up)
{
    sort();
}

SortedRows::SortedRows (Rows* s, const RowOrder* given) : RowsView (s)
{
    const auto n = std::max<int64_t> (source->getSize().get(), 0);
    if (given != nullptr && given->size() == n)
    {
        order = given->getViewToSource();
        inverse = given->getSourceToView();
    }
    else
    {
        order.resize ((size_t) n);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = (int64_t) i;
        inverse = order;
    }
}

SortedRows::~SortedRows() = default;

void SortedRows::sortOrder (const Rows& rows, lube::Id column, bool ascending, RowOrder& order)
{
    order.resize (rows.getSize().get());
    if (sortByKeys (rows, column, ascending, order.getViewToSource()))
        order.rebuildInverse();
    else
        order.sortBy (ColumnComparator { column, ascending, new FastRowAccess (rows) });
}

void SortedRows::sort()
{
    const auto n = (size_t) std::max<int64_t> (source->getSize().get(), 0);
    order.resize (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = (int64_t) i;

    if (! sortByKeys (*source, column, ascending, order))
    {
        // Needs a strict weak order: every value type orders its values totally
        // (NaN first for the real types), rows without a row sort as void. Each
        // row's value is looked up once; the rows held keep them alive.
        std::vector<core::Ref<Row>> rows;
        rows.reserve (n);
        for (size_t i = 0; i < n; ++i)
            rows.push_back (source->getRow ((int64_t) i));
        std::vector<const lube::Value*> values (n);
        for (size_t i = 0; i < n; ++i)
            values[i] = rows[i] != nullptr ? &rows[i]->getValue (column) : &Row::getEmptyValue();

        auto valueAt = [&] (int64_t i) -> const lube::Value& { return *values[(size_t) i]; };
        if (ascending)
            std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (a) < valueAt (b); });
        else
            std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (b) < valueAt (a); });
    }

    inverse.assign (n, -1);
    for (size_t place = 0; place < n; ++place)
        inverse[(size_t) order[place]] = (int64_t) place;
}

namespace
{
/** One row's place in a sort by keys: the rank of its value's type, then a
    whole number, or the first eight bytes of its text (UTF-8, big-endian,
    zero-padded) with the rest of the text in a shared buffer. UTF-8 bytes
    compared as unsigned keep the order of the code points, and a text that
    starts another stays first. */
struct SortEntry
{
    uint64_t key;
    uint32_t start;
    uint32_t length;
    uint32_t typeRank;
    uint32_t position;
};

/** Writes the code point as UTF-8 at out (room for four bytes); the end of
    what it wrote. */
uint8_t* writeUtf8 (juce::juce_wchar c, uint8_t* out) noexcept
{
    const auto u = (uint32_t) c;
    if (u < 0x80)
        *out++ = (uint8_t) u;
    else if (u < 0x800)
    {
        *out++ = (uint8_t) (0xC0 | (u >> 6));
        *out++ = (uint8_t) (0x80 | (u & 0x3F));
    }
    else if (u < 0x10000)
    {
        *out++ = (uint8_t) (0xE0 | (u >> 12));
        *out++ = (uint8_t) (0x80 | ((u >> 6) & 0x3F));
        *out++ = (uint8_t) (0x80 | (u & 0x3F));
    }
    else
    {
        *out++ = (uint8_t) (0xF0 | (u >> 18));
        *out++ = (uint8_t) (0x80 | ((u >> 12) & 0x3F));
        *out++ = (uint8_t) (0x80 | ((u >> 6) & 0x3F));
        *out++ = (uint8_t) (0x80 | (u & 0x3F));
    }
    return out;
}
}

namespace
{
/** The sort entries of one column's values, made a value at a time.

    The same order as Value::compare, from keys read once a value: values of
    different types by their type, voids equal among themselves, then the
    type's whole-number key or the code points of its text. A column holding
    any value of a type without keys takes the general path. The entries
    are sorted themselves, so the comparisons touch neither rows nor the
    text for most pairs. */
class ColumnSortKeys
{
public:
    explicit ColumnSortKeys (size_t count) : n (count), entries (new SortEntry[count])
    {
        text.reserve (n * 16); // the tails beyond the keys of a column of titles, mostly
        // A position never added sorts as void.
        const auto voidType = typeIndexOf (&Row::getEmptyValue().getType());
        for (size_t i = 0; i < n; ++i)
            entries[i] = { 0, 0, voidMark, voidType, (uint32_t) i };
    }

    bool isKeyed() const noexcept { return keyed; }

    void add (size_t i, const lube::Value& v)
    {
        if (! keyed || i >= n)
            return;
        auto& entry = entries[i];
        entry.length = 0;

        const auto& type = v.getType();
        entry.typeRank = typeIndexOf (&type);
        if (v.isVoid())
        {
            entry.length = voidMark; // a void key is made below, once the kind is known
            return;
        }
        if (! type.canCompare (v.getData(), v.getData()))
        {
            keyed = false;
            return;
        }

        if (kind != Kind::textual)
        {
            int64_t key = 0;
            if (type.getSortKey (v.getData(), key))
            {
                kind = Kind::number;
                entry.key = (uint64_t) key ^ (uint64_t (1) << 63); // signed order as unsigned
                return;
            }
            if (kind == Kind::number)
            {
                keyed = false;
                return;
            }
        }

        codePoints.clear();
        if (! type.appendSortText (v.getData(), codePoints))
        {
            keyed = false;
            return;
        }
        kind = Kind::textual;

        const auto begin = text.size();
        text.resize (begin + 4 * codePoints.size());
        auto* out = text.data() + begin;
        for (auto c : codePoints)
        {
            if ((uint32_t) c > 0x1FFFFF)
            {
                keyed = false; // no four-byte form keeps its order
                return;
            }
            out = writeUtf8 (c, out);
        }
        const auto length = (size_t) (out - (text.data() + begin));
        text.resize (begin + length);
        if (text.size() > std::numeric_limits<uint32_t>::max())
        {
            keyed = false;
            return;
        }

        uint64_t prefix = 0;
        for (size_t b = 0; b < 8; ++b)
            prefix = (prefix << 8) | (b < length ? text[begin + b] : 0u);
        entry.key = prefix;
        if (length > 8)
        {
            entry.start = (uint32_t) (begin + 8);
            entry.length = (uint32_t) (length - 8);
        }
        else
            text.resize (begin); // all of it is in the key
    }

    /** Sorts the entries, equal ones in position order, and writes the
        positions to order (descending: the ascending order backwards), and
        each position's rank to ranks when asked. False, with nothing
        written, when some value has no key or every value is void. */
    bool finish (bool ascending, std::vector<int64_t>* order, std::vector<uint32_t>* ranks)
    {
        if (! keyed || kind == Kind::none)
            return false; // all void: any order is the same

        // Voids count as 0 or as the empty text.
        for (size_t i = 0; i < n; ++i)
            if (auto& entry = entries[i]; entry.length == voidMark)
            {
                entry.key = kind == Kind::number ? uint64_t (1) << 63 : 0;
                entry.length = 0;
            }

        // Types rank as their addresses do.
        if (types.size() > 1)
        {
            std::vector<const lube::Type*> byAddress (types);
            std::sort (byAddress.begin(), byAddress.end());
            std::vector<uint32_t> rankOf (types.size());
            for (size_t t = 0; t < types.size(); ++t)
                rankOf[t] = (uint32_t) (std::lower_bound (byAddress.begin(), byAddress.end(), types[t]) - byAddress.begin());
            for (size_t i = 0; i < n; ++i)
                entries[i].typeRank = rankOf[entries[i].typeRank];
        }

        // By key, then by type, each pass keeping the order of the one before,
        // so equal entries stay in the order of their positions. Entries whose
        // keys tie and that have more text are then sorted by that text.
        auto* first = entries.get();
        radixSortByKey (first, n, [] (const SortEntry& e) { return e.key; });
        if (types.size() > 1)
            radixSortByKey (first, n, [] (const SortEntry& e) { return (uint64_t) e.typeRank; });
        for (size_t start = 0; start < n;)
        {
            auto end = start + 1;
            bool tails = first[start].length != 0;
            for (; end < n && first[end].key == first[start].key && first[end].typeRank == first[start].typeRank; ++end)
                tails = tails || first[end].length != 0;
            if (tails && end - start > 1)
                std::sort (first + start, first + end, [this] (const SortEntry& a, const SortEntry& b) {
                    return less (a, b) || (! less (b, a) && a.position < b.position);
                });
            start = end;
        }

        if (order != nullptr)
            for (size_t place = 0; place < n; ++place)
                (*order)[ascending ? place : n - 1 - place] = (int64_t) first[place].position;
        if (ranks != nullptr)
        {
            // Equal keys and texts share a rank.
            ranks->assign (n, 0);
            uint32_t rank = 0;
            for (size_t place = 0; place < n; ++place)
            {
                if (place > 0 && less (first[place - 1], first[place]))
                    ++rank;
                (*ranks)[first[place].position] = rank;
            }
        }
        return true;
    }

private:
    static constexpr auto voidMark = std::numeric_limits<uint32_t>::max();
    enum class Kind { none, number, textual };

    uint32_t typeIndexOf (const lube::Type* type)
    {
        if (type != lastType)
        {
            lastType = type;
            lastTypeIndex = (uint32_t) (std::find (types.begin(), types.end(), type) - types.begin());
            if (lastTypeIndex == types.size())
                types.push_back (type);
        }
        return lastTypeIndex;
    }

    bool less (const SortEntry& a, const SortEntry& b) const noexcept
    {
        if (a.typeRank != b.typeRank)
            return a.typeRank < b.typeRank;
        if (a.key != b.key)
            return a.key < b.key;
        if (a.length == 0 || b.length == 0)
            return a.length < b.length;
        const auto common = std::min (a.length, b.length);
        const auto c = std::memcmp (text.data() + a.start, text.data() + b.start, common);
        return c != 0 ? c < 0 : a.length < b.length;
    }

    size_t n;
    // Every entry is written in the constructor, so the array is made uninitialised.
    std::unique_ptr<SortEntry[]> entries;
    std::vector<const lube::Type*> types; // the types met, by first meeting
    const lube::Type* lastType = nullptr;
    uint32_t lastTypeIndex = 0;
    std::vector<uint8_t> text;
    std::vector<juce::juce_wchar> codePoints;
    Kind kind = Kind::none;
    bool keyed = true;
};
} // namespace

bool SortedRows::sortByKeys (const Rows& rows, lube::Id column, bool ascending, std::vector<int64_t>& order)
{
    const size_t n = order.size();
    if (n > std::numeric_limits<uint32_t>::max())
        return false;
    ColumnSortKeys keys (n);
    RowValuesAhead ahead (rows, { column });
    ahead.forEach ([&] (int64_t position, const lube::Value* const* values) { keys.add ((size_t) position, *values[0]); });
    return keys.finish (ascending, &order, nullptr);
}

void SortedRows::rankValues (const Rows& rows, lube::Id column, std::vector<uint32_t>& ranks)
{
    std::vector<std::vector<uint32_t>> all;
    rankValues (rows, { column }, all);
    ranks = std::move (all.front());
}

void SortedRows::rankValues (const Rows& rows, const std::vector<lube::Id>& columns, std::vector<std::vector<uint32_t>>& ranks)
{
    // Every column's keys from one walk over the rows.
    const auto n = (size_t) std::max<int64_t> (rows.getSize().get(), 0);
    ranks.assign (columns.size(), {});
    std::vector<std::unique_ptr<ColumnSortKeys>> keys;
    if (n <= std::numeric_limits<uint32_t>::max())
    {
        for (size_t k = 0; k < columns.size(); ++k)
            keys.push_back (std::make_unique<ColumnSortKeys> (n));
        RowValuesAhead ahead (rows, columns);
        ahead.forEach ([&] (int64_t position, const lube::Value* const* values) {
            for (size_t k = 0; k < keys.size(); ++k)
                keys[k]->add ((size_t) position, *values[k]);
        });
    }
    for (size_t k = 0; k < columns.size(); ++k)
        if (k >= keys.size() || ! keys[k]->finish (true, nullptr, &ranks[k]))
            rankByComparison (rows, columns[k], ranks[k]);
}

void SortedRows::rankByComparison (const Rows& rows, lube::Id column, std::vector<uint32_t>& ranks)
{
    // Values without keys: sorted with their own comparison, equal ones
    // (neither less than the other) sharing a rank.
    const auto n = (size_t) std::max<int64_t> (rows.getSize().get(), 0);
    std::vector<int64_t> order (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = (int64_t) i;
    core::Ref<FastRowAccess> access (new FastRowAccess (rows));
    std::sort (order.begin(), order.end(), ColumnComparator { column, true, access });
    ranks.assign (n, 0);
    uint32_t rank = 0;
    for (size_t place = 0; place < n; ++place)
    {
        if (place > 0 && access->valueAt (order[place - 1], column) < access->valueAt (order[place], column))
            ++rank;
        ranks[(size_t) order[place]] = rank;
    }
}

core::Ref<Row> SortedRows::getRow (lube::Index index) const
{
    const auto i = index.get();
    if (i < 0 || i >= (int64_t) order.size())
        return {};
    return source->getRow (order[(size_t) i]);
}

lube::Index SortedRows::indexOfId (lube::Id id) const
{
    const auto position = source->indexOfId (id).get();
    if (position < 0 || position >= (int64_t) inverse.size())
        return lube::Index (-1);
    return lube::Index (inverse[(size_t) position]);
}

void SortedRows::fromSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    lube::IndexSelection inSource;
    source->fromSourceIndices (selection, inSource);

    out.clear();
    out.setSize (getSize());
    forEachSelected (inSource, [&] (lube::Index position) {
        const auto p = position.get();
        if (p >= 0 && p < (int64_t) inverse.size())
            out.add (inverse[(size_t) p]);
    });
}

void SortedRows::toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    lube::IndexSelection inSource (source->getSize());
    forEachSelected (selection, [&] (lube::Index index) {
        const auto i = index.get();
        if (i >= 0 && i < (int64_t) order.size())
            inSource.add (order[(size_t) i]);
    });
    source->toSourceIndices (inSource, out);
}
}
