#include <stuff/stuff_SortedRows.h>

#include <algorithm>
#include <limits>

namespace stuff
{
SortedRows::SortedRows (Rows* s, lube::Id c, bool up) : RowsView (s), column (c), ascending (up)
{
    sort();
}

SortedRows::~SortedRows() = default;

void SortedRows::sort()
{
    const auto n = source->getSize().get();
    std::vector<core::Ref<Row>> rows;
    rows.reserve ((size_t) std::max<int64_t> (n, 0));
    for (int64_t i = 0; i < n; ++i)
        rows.push_back (source->getRow (i));

    order.resize ((size_t) std::max<int64_t> (n, 0));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int64_t) i;

    // Needs a strict weak order: every value type orders its values totally
    // (NaN first for the real types), rows without a row sort as void. Each
    // row's value is looked up once; the rows held above keep them alive.
    std::vector<const lube::Value*> values (order.size());
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = rows[i] != nullptr ? &rows[i]->getValue (column) : &Row::getEmptyValue();

    if (! sortByKeys (values))
    {
        auto valueAt = [&] (int64_t i) -> const lube::Value& { return *values[(size_t) i]; };
        if (ascending)
            std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (a) < valueAt (b); });
        else
            std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (b) < valueAt (a); });
    }

    inverse.assign (order.size(), -1);
    for (size_t place = 0; place < order.size(); ++place)
        inverse[(size_t) order[place]] = (int64_t) place;
}

bool SortedRows::sortByKeys (const std::vector<const lube::Value*>& values)
{
    // The same order as Value::compare, from keys read once a value: values of
    // different types by their type, voids equal among themselves, then the
    // type's whole-number key or the code points of its text. A column holding
    // any value of a type without keys takes the general path. The keys of all
    // rows lie in a few flat arrays, so the comparisons touch no row.
    const size_t n = values.size();
    std::vector<const lube::Type*> types (n);
    std::vector<int64_t> numbers;
    std::vector<uint32_t> textStart, textLength;
    std::vector<juce::juce_wchar> text;
    enum class Kind { none, number, text } kind = Kind::none;

    for (size_t i = 0; i < n; ++i)
    {
        const auto& v = *values[i];
        const auto& type = v.getType();
        types[i] = &type;
        if (v.isVoid())
        {
            if (kind == Kind::number)
                numbers.push_back (0);
            else if (kind == Kind::text)
            {
                textStart.push_back ((uint32_t) text.size());
                textLength.push_back (0);
            }
            continue;
        }
        if (! type.canCompare (v.getData(), v.getData()))
            return false;

        if (kind != Kind::text)
        {
            int64_t key = 0;
            if (type.getSortKey (v.getData(), key))
            {
                if (kind == Kind::none)
                {
                    kind = Kind::number;
                    numbers.assign (i, 0); // the voids before
                }
                numbers.push_back (key);
                continue;
            }
            if (kind == Kind::number)
                return false;
        }

        const auto start = text.size();
        if (! type.appendSortText (v.getData(), text) || text.size() > std::numeric_limits<uint32_t>::max())
            return false;
        if (kind == Kind::none)
        {
            kind = Kind::text;
            textStart.assign (i, 0);
            textLength.assign (i, 0);
        }
        textStart.push_back ((uint32_t) start);
        textLength.push_back ((uint32_t) (text.size() - start));
    }
    if (kind == Kind::none)
        return false; // all void: any order is the same

    auto less = [&] (int64_t a, int64_t b) -> bool {
        const auto* ta = types[(size_t) a];
        const auto* tb = types[(size_t) b];
        if (ta != tb)
            return std::less<const lube::Type*>() (ta, tb);
        if (kind == Kind::number)
            return numbers[(size_t) a] < numbers[(size_t) b];
        const auto* pa = text.data() + textStart[(size_t) a];
        const auto* pb = text.data() + textStart[(size_t) b];
        return std::lexicographical_compare (pa, pa + textLength[(size_t) a], pb, pb + textLength[(size_t) b]);
    };
    if (ascending)
        std::sort (order.begin(), order.end(), less);
    else
        std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return less (b, a); });
    return true;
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
