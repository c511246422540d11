#include <stuff/stuff_SortedRows.h>

#include <algorithm>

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
    auto valueAt = [&] (int64_t i) -> const lube::Value& { return *values[(size_t) i]; };

    if (ascending)
        std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (a) < valueAt (b); });
    else
        std::sort (order.begin(), order.end(), [&] (int64_t a, int64_t b) { return valueAt (b) < valueAt (a); });

    inverse.assign (order.size(), -1);
    for (size_t place = 0; place < order.size(); ++place)
        inverse[(size_t) order[place]] = (int64_t) place;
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
