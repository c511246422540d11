#include <stuff/stuff_TableHeaderColumnsView.h>

#include <stuff/stuff_ColumnKinds.h>

namespace stuff
{
namespace
{
/** The view's id whose low 32 bits are the header's column id; null when none. */
lube::Id viewIdOf (const lube::ColumnsView& view, int columnId)
{
    lube::Id found;
    if (columnId != 0)
        for (auto candidate : view.getColumnIds())
            if ((uint32_t) candidate.get() == (uint32_t) columnId)
                found = candidate;
    return found;
}
}

TableHeaderColumnsView::TableHeaderColumnsView (lube::TableEditor& tableEditor)
    : pipes::ComponentPortHolder (tableEditor), editor (tableEditor)
{
    getHeader().addListener (this);
    if (auto* header = dynamic_cast<TableEditorHeader*> (&getHeader()))
        header->columnsViewInput.connect (&columnsViewInput, true);
    addPort (&columnsViewInput);
}

TableHeaderColumnsView::~TableHeaderColumnsView()
{
    removePort (&columnsViewInput);
    getHeader().removeListener (this);
    if (auto* header = dynamic_cast<TableEditorHeader*> (&getHeader()))
        header->columnsViewInput.disconnect();
    columnsViewInput.disconnect();
}

void TableHeaderColumnsView::portsChanged()
{
    auto mark = std::make_shared<bool> (true);
    applying = mark;
    juce::MessageManager::callAsync ([mark] { *mark = false; });
    auto& header = getHeader();
    auto view = columnsViewInput.getReference();
    if (view == nullptr)
    {
        header.removeAllColumns();
        return;
    }

    const ColumnsViewRef ref (view);
    for (int i = 0; i < view->getNumColumns(); ++i)
    {
        const auto id = view->getColumnId (i);
        const auto columnId = (int) (uint32_t) id.get();
        int flags = juce::TableHeaderComponent::defaultFlags;
        if (! ref.isHeaderResizable (id))
            flags &= ~juce::TableHeaderComponent::resizable;
        if (! ref.isHeaderSortable (id))
            flags &= ~juce::TableHeaderComponent::sortable;

        if (header.getIndexOfColumnId (columnId, false) < 0)
            header.addColumn ({}, columnId, newColumnWidth, newColumnMinimumWidth, -1, flags, -1);

        header.setColumnName (columnId, juce::translate (view->getColumnLabel (i)));
        if (ref.getHeaderSize (id) > 0)
            header.setColumnWidth (columnId, ref.getHeaderSize (id));
        header.setColumnVisible (columnId, ref.isColumnVisible (id));
        header.moveColumn (columnId, i);
    }

    header.setSortColumnId ((int) (uint32_t) view->getSortId().get(), view->isSortForwards());
}

void TableHeaderColumnsView::tableColumnsResized (juce::TableHeaderComponent* header)
{
    if (isApplying())
        return;
    auto view = columnsViewInput.getReference();
    if (view == nullptr)
        return;

    ColumnsViewRef ref (view);
    bool changed = false;
    for (int i = 0; i < header->getNumColumns (false); ++i)
    {
        const auto columnId = header->getColumnIdOfIndex (i, false);
        const auto viewId = viewIdOf (*view, columnId);
        if (viewId.isNull())
            continue;
        if (view->indexOf (viewId) != i)
        {
            view->moveColumn (viewId, i);
            changed = true;
        }
        const auto width = header->getColumnWidth (columnId);
        const auto visible = header->isColumnVisible (columnId);
        if (ref.getHeaderSize (viewId) != width || ref.isColumnVisible (viewId) != visible)
        {
            ref.setHeaderSize (viewId, width);
            ref.setColumnVisible (viewId, visible);
            changed = true;
        }
    }

    if (changed)
        notifyColumnsChanged (view.get());
}

void TableHeaderColumnsView::tableSortOrderChanged (juce::TableHeaderComponent* header)
{
    if (isApplying())
        return;
    auto view = columnsViewInput.getReference();
    if (view == nullptr)
        return;
    const auto sortId = viewIdOf (*view, header->getSortColumnId());
    if (sortId == view->getSortId() && header->isSortedForwards() == view->isSortForwards())
        return;
    view->setSort (sortId, header->isSortedForwards());
    notifyColumnsChanged (view.get());
}
}
