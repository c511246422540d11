#include <stuff/stuff_RadixSort.h>
#include <stuff/stuff_RowsSortByColumnsFilter.h>

#include <lube/objects/lube_PropertyNames.h>

namespace stuff
{
RowsSortByColumnsFilter::RowsSortByColumnsFilter() = default;
RowsSortByColumnsFilter::~RowsSortByColumnsFilter() = default;

void RowsSortByColumnsFilter::collectSortColumns (juce::StringArray& names)
{
    names.add (columnName.getValue());
}

bool RowsSortByColumnsFilter::compareRows (const SortKeys& keys, int64_t a, int64_t b)
{
    size_t k = 0;
    for (; k + 1 < keys.numIds; ++k)
        if (! (keys.access->valueAt (a, keys.ids[k]) == keys.access->valueAt (b, keys.ids[k])))
            break;
    const auto& va = keys.access->valueAt (a, keys.ids[k]);
    const auto& vb = keys.access->valueAt (b, keys.ids[k]);
    return keys.ascending ? va < vb : vb < va;
}

void RowsSortByColumnsFilter::sortOrder (const Rows& rows, const std::vector<lube::Id>& ids, bool ascending, RowOrder& order)
{
    if (ids.size() < 2)
        return SortedRows::sortOrder (rows, ids.empty() ? lube::Id() : ids.front(), ascending, order);

    // Each column's values become ranks; the columns are folded in from the
    // first, each fold sorting (rank so far, next rank) pairs into new ranks.
    const auto n = (size_t) std::max<int64_t> (rows.getSize().get(), 0);
    std::vector<std::vector<uint32_t>> ranks;
    SortedRows::rankValues (rows, ids, ranks);
    auto& combined = ranks.front();
    std::vector<std::pair<uint64_t, uint32_t>> keyed (n);
    for (size_t k = 1; k < ids.size(); ++k)
    {
        const auto& next = ranks[k];
        for (size_t i = 0; i < n; ++i)
            keyed[i] = { ((uint64_t) combined[i] << 32) | next[i], (uint32_t) i };
        // Stable by the pair's key: equal pairs stay in position order.
        radixSortByKey (keyed.data(), n, [] (const std::pair<uint64_t, uint32_t>& e) { return e.first; });
        if (k + 1 == ids.size())
            break;
        uint32_t rank = 0;
        for (size_t place = 0; place < n; ++place)
        {
            if (place > 0 && keyed[place - 1].first != keyed[place].first)
                ++rank;
            combined[keyed[place].second] = rank;
        }
    }

    order.resize ((int64_t) n);
    auto& forward = order.getViewToSource();
    for (size_t place = 0; place < n; ++place)
        forward[ascending ? place : n - 1 - place] = (int64_t) keyed[place].second;
    order.rebuildInverse();
}

void RowsSortByColumnsFilter::process()
{
    auto rows = rowsIn.getReference();
    if (rows == nullptr || ! enabled.getValue())
        return passThrough();

    juce::StringArray names;
    collectSortColumns (names);
    std::vector<lube::Id> ids;
    for (const auto& name : names)
        ids.push_back (name.isEmpty() ? lube::Id() : lube::getPropertyId (name));
    const bool up = ascending.getValue();

    sortOrder (*rows, ids, up, order);
    rowsOut.setReference (new SortedRows (rows.get(), &order));
}
}
