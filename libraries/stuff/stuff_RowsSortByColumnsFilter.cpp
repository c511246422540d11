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

    if (ids.size() < 2)
        SortedRows::sortOrder (*rows, ids.empty() ? lube::Id() : ids.front(), up, order);
    else
    {
        order.resize (rows->getSize().get());
        SortKeys keys { ids, ids.size(), up, new FastRowAccess (*rows) };
        order.sortBy (keys);
    }
    rowsOut.setReference (new SortedRows (rows.get(), &order));
}
}
