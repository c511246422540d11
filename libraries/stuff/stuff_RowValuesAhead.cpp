#include <stuff/stuff_RowValuesAhead.h>

namespace stuff
{
RowValuesAhead::RowValuesAhead (const Rows& rows, const std::vector<lube::Id>& c) : columns (c), types (c.size()), distances (c.size(), 0)
{
    const auto n = std::max<int64_t> (rows.getSize().get(), 0);
    pointers.reserve ((size_t) n);
    if (const auto* inPlace = rows.getHeldRows())
    {
        for (int64_t i = 0; i < n; ++i)
            pointers.push_back (inPlace[i].get());
        return;
    }
    held.reserve ((size_t) n);
    for (int64_t i = 0; i < n; ++i)
    {
        held.push_back (rows.getRow (lube::Index (i)));
        pointers.push_back (held.back().get());
    }
}
}
