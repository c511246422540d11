#include <stuff/stuff_CachedRows.h>
#include <stuff/stuff_SortedRows.h>

namespace stuff
{
std::vector<int64_t> CachedRows::rootPositionsOf (const Rows& list)
{
    const auto n = std::max<int64_t> (list.getSize().get(), 0);
    std::vector<int64_t> out;
    out.reserve ((size_t) n);
    if (list.getSourceRows() == &list)
    {
        for (int64_t i = 0; i < n; ++i)
            out.push_back (i);
        return out;
    }
    if (auto* cached = dynamic_cast<const CachedRows*> (&list))
        return cached->rootIndex;
    if (auto* sorted = dynamic_cast<const SortedRows*> (&list))
    {
        const auto below = rootPositionsOf (*sorted->getSource());
        for (int64_t i = 0; i < n; ++i)
        {
            const auto p = sorted->sourcePositionOf (i);
            out.push_back (p >= 0 && p < (int64_t) below.size() ? below[(size_t) p] : -1);
        }
        return out;
    }
    if (auto* filtered = dynamic_cast<const FilteredRows*> (&list))
    {
        // The passing positions in one walk along the hidden ranges.
        const auto below = rootPositionsOf (*filtered->getSource());
        const auto& hidden = filtered->getFilter().getHidden();
        const auto size = filtered->getFilter().getSize().get();
        const auto ranges = hidden.getNumRanges().get();
        int64_t position = 0;
        for (int64_t r = 0; r <= ranges; ++r)
        {
            lube::Index start (size), length (0);
            if (r < ranges)
                hidden.getRange (lube::Index (r), start, length);
            for (; position < start.get(); ++position)
                out.push_back (position < (int64_t) below.size() ? below[(size_t) position] : -1);
            position = start.get() + length.get();
        }
        out.resize ((size_t) n, -1);
        return out;
    }
    // Another kind of view: one position at a time.
    for (int64_t i = 0; i < n; ++i)
    {
        lube::IndexSelection one { lube::Index (n) }, root;
        one.add (lube::Index (i));
        list.toSourceIndices (one, root);
        out.push_back (root.getFirst().get());
    }
    return out;
}

CachedRows::CachedRows (Rows* s) : RowsView (s)
{
    lube::IndexSelection none, root;
    source->toSourceIndices (none, root);
    const auto* bottom = source->getSourceRows();
    numRootRows = std::max<int64_t> (root.getSize().get(), bottom != nullptr ? bottom->getSize().get() : 0);

    rootIndex = rootPositionsOf (*source);
    rows.reserve (rootIndex.size());
    const bool isBottom = bottom == source.get();
    if (const auto* held = isBottom ? source->getHeldRows() : nullptr; held != nullptr)
    {
        // Taking a reference writes to the row; the rows lie apart in memory,
        // so the next ones are fetched while one is taken.
        constexpr size_t ahead = 16;
        const auto n = rootIndex.size();
        for (size_t i = 0; i < n; ++i)
        {
            if (i + ahead < n && held[i + ahead] != nullptr)
                __builtin_prefetch (held[i + ahead].get(), 1);
            rows.push_back (held[i]);
        }
    }
    else if (! isBottom || ! source->forEachRow ([this] (int64_t, const Row* row) { rows.emplace_back (const_cast<Row*> (row)); }))
        for (size_t i = 0; i < rootIndex.size(); ++i)
        {
            const auto r = rootIndex[i];
            rows.push_back (bottom != nullptr && r >= 0 ? bottom->getRow (lube::Index (r)) : source->getRow (lube::Index ((int64_t) i)));
        }
    rows.resize (rootIndex.size());
    for (auto r : rootIndex)
        numRootRows = std::max (numRootRows, r + 1);
    placeOfRoot.assign ((size_t) numRootRows, -1);
    for (size_t i = rootIndex.size(); i-- > 0;)
        if (rootIndex[i] >= 0)
            placeOfRoot[(size_t) rootIndex[i]] = (int64_t) i;
}

CachedRows::~CachedRows()
{
    // Releasing a reference writes to the row; the rows lie apart in memory,
    // so the next ones are fetched while one is released.
    constexpr size_t ahead = 16;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (i + ahead < rows.size() && rows[i + ahead] != nullptr)
            __builtin_prefetch (rows[i + ahead].get(), 1);
        rows[i] = nullptr;
    }
}

core::Ref<Row> CachedRows::getRow (lube::Index index) const
{
    const auto i = index.get();
    if (i < 0 || i >= (int64_t) rows.size())
        return {};
    return rows[(size_t) i];
}

lube::Index CachedRows::indexOfId (lube::Id id) const
{
    if (! idsIndexed)
    {
        placeOfId.reserve (rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] != nullptr)
                placeOfId.emplace (rows[i]->getId().get(), (int64_t) i); // the first index of an id stays
        idsIndexed = true;
    }
    const auto found = placeOfId.find (id.get());
    return lube::Index (found != placeOfId.end() ? found->second : -1);
}

core::Ref<Row> CachedRows::getRowById (lube::Id id) const
{
    const auto i = indexOfId (id);
    return i.isValid() ? rows[(size_t) i.get()] : core::Ref<Row>();
}

bool CachedRows::forEachRow (const std::function<void (int64_t, const Row*)>& visit) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        visit ((int64_t) i, rows[i].get());
    return true;
}

void CachedRows::fromSourceIndices (const lube::IndexSelection& root, lube::IndexSelection& out) const
{
    out.clear();
    out.setSize (getSize());
    forEachSelected (root, [&] (lube::Index r) {
        if (r.get() >= 0 && r.get() < (int64_t) placeOfRoot.size() && placeOfRoot[(size_t) r.get()] >= 0)
            out.add (lube::Index (placeOfRoot[(size_t) r.get()]));
    });
}

void CachedRows::toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& root) const
{
    root.clear();
    root.setSize (lube::Index (numRootRows));
    forEachSelected (selection, [&] (lube::Index i) {
        if (i.get() >= 0 && i.get() < (int64_t) rootIndex.size() && rootIndex[(size_t) i.get()] >= 0)
            root.add (lube::Index (rootIndex[(size_t) i.get()]));
    });
}
}
