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
