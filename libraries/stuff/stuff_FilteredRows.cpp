#include <stuff/stuff_FilteredRows.h>

namespace stuff
{
RowsView::RowsView (Rows* s) : source (s) {}

RowsView::~RowsView() = default;

FilteredRows::FilteredRows (Rows* s) : RowsView (s), filter (s != nullptr ? s->getSize() : lube::Index (0)) {}

FilteredRows::~FilteredRows() = default;

lube::Index FilteredRows::getSize() const
{
    return filter.getNumVisible();
}

core::Ref<Row> FilteredRows::getRow (lube::Index index) const
{
    if (index.get() < 0 || index >= getSize())
        return {};
    return source->getRow (filter.toSourceIndex (index));
}

void FilteredRows::forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const
{
    // Position by position, getRow would search the hidden ranges each time.
    const auto& hidden = filter.getHidden();
    const auto numRanges = hidden.getNumRanges().get();
    const auto size = filter.getSize().get();
    if (source->getSourceRows() == source.get())
    {
        // A bottom list hands out its rows by position at once: only the
        // passing rows are fetched.
        int64_t position = 0, index = 0;
        for (int64_t r = 0; r <= numRanges; ++r)
        {
            lube::Index start (size), length (0);
            if (r < numRanges)
                hidden.getRange (lube::Index (r), start, length);
            for (; position < start.get(); ++position)
            {
                const auto row = source->getRow (lube::Index (position));
                visit (index++, row != nullptr ? row->getValue (column) : Row::getEmptyValue());
            }
            position = start.get() + length.get();
        }
        return;
    }
    // A view below: its own walk, with the hidden ranges skipped alongside.
    int64_t r = 0, hiddenBefore = 0, start = size, end = size;
    const auto load = [&] {
        start = end = size;
        if (r < numRanges)
        {
            lube::Index first, length;
            hidden.getRange (lube::Index (r), first, length);
            start = first.get();
            end = start + length.get();
        }
    };
    load();
    source->forEachValue (column, [&] (int64_t position, const lube::Value& v) {
        if (position < 0 || position >= size)
            return;
        while (position >= end)
        {
            hiddenBefore += end - start;
            ++r;
            load();
        }
        if (position < start)
            visit (position - hiddenBefore, v);
    });
}

lube::Index FilteredRows::indexOfId (lube::Id id) const
{
    const auto position = source->indexOfId (id);
    if (position.isInvalid())
        return position;
    return filter.toFilteredIndex (position);
}

void FilteredRows::fromSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    lube::IndexSelection inSource;
    source->fromSourceIndices (selection, inSource);

    out.clear();
    out.setSize (getSize());
    forEachSelected (inSource, [&] (lube::Index position) {
        const auto place = filter.toFilteredIndex (position);
        if (place.isValid())
            out.add (place);
    });
}

void FilteredRows::toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const
{
    lube::IndexSelection inSource (source->getSize());
    const auto size = getSize();
    forEachSelected (selection, [&] (lube::Index index) {
        if (index.get() >= 0 && index < size)
            inSource.add (filter.toSourceIndex (index));
    });
    source->toSourceIndices (inSource, out);
}
}
