#include <stuff/stuff_RowsFilter.h>

#include <lube/objects/lube_PropertyNames.h>

namespace stuff
{
ConcreteRowsFilter::ConcreteRowsFilter() = default;
ConcreteRowsFilter::~ConcreteRowsFilter() = default;

void ConcreteRowsFilter::passThrough()
{
    rowsOut.setReference (rowsIn.getReference());
}

RowsFilterPipeline::~RowsFilterPipeline()
{
    terminal.disconnect();
    rowsInput.disconnect();
}

//==============================================================================
RowsSortByColumnFilter::RowsSortByColumnFilter() = default;

void RowsSortByColumnFilter::process()
{
    auto rows = rowsIn.getReference();
    const auto name = columnName.getValue();
    if (rows == nullptr || ! enabled.getValue() || name.isEmpty())
        return passThrough();
    const auto id = lube::getPropertyId (name);
    if (! id.isValid() || ! rows->getColumns().contains (id))
        return passThrough();
    SortedRows::sortOrder (*rows, id, ascending.getValue(), order);
    rowsOut.setReference (new SortedRows (rows.get(), &order));
}

//==============================================================================
RowsSortByTableHeader::RowsSortByTableHeader() = default;

RowsSortByTableHeader::~RowsSortByTableHeader()
{
    setHeader (nullptr);
}

void RowsSortByTableHeader::setHeader (juce::TableHeaderComponent* newHeader)
{
    if (header.getComponent() == newHeader)
        return;
    if (auto* old = header.getComponent())
        old->removeListener (this);
    header = newHeader;
    if (newHeader != nullptr)
        newHeader->addListener (this);
}

void RowsSortByTableHeader::tableSortOrderChanged (juce::TableHeaderComponent* changed)
{
    if (changed != nullptr)
        followHeader (*changed);
}

juce::String RowsSortByTableHeader::getHeaderSortColumnName() const
{
    auto* h = header.getComponent();
    const auto column = h != nullptr ? h->getSortColumnId() : 0;
    return column == 0 ? juce::String() : lube::getPropertyName (lube::Id ((uint64_t) (uint32_t) column));
}

void RowsSortByTableHeader::followHeader (juce::TableHeaderComponent& h)
{
    followSort (h.getSortColumnId(), h.isSortedForwards());
}

void RowsSortByTableHeader::followSort (int column, bool forwards)
{
    if (column == 0)
    {
        enabled.setValue (false);
        return;
    }
    const auto name = lube::getPropertyName (lube::Id ((uint64_t) (uint32_t) column));
    if (enabled.getValue() && ascending.getValue() == forwards && columnName.getValue() == name)
        return;
    ascending.setValue (forwards);
    columnName.setValue (name);
    enabled.setValue (true);
}

//==============================================================================
RowsIdFilter::RowsIdFilter() = default;

void RowsIdFilter::process()
{
    auto rows = rowsIn.getReference();
    if (rows == nullptr)
        return passThrough();
    lube::IndexSelection keep;
    rows->indicesFromIds (ids.getValue(), keep);
    keep.setSize (rows->getSize());
    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    view->getFilter().setSelection (keep);
    rowsOut.setReference (view.get());
}
}
