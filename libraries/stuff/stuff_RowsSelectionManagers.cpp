#include <stuff/stuff_RowsSelectionManagers.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositoryRegistry.h>

namespace stuff
{
namespace
{
using IndexChanged = core::UnaryNotification<RowsIndexSelector, RowsIndexSelectorListener,
                                             &RowsIndexSelectorListener::indexSelectionChanged, const Uri&>;
using CustomChanged = core::BinaryNotification<RowsCustomSelector, RowsCustomSelectorListener,
                                               &RowsCustomSelectorListener::customSelectionChanged, Rows*, const Uri&>;
using CustomRowsChanged = core::UnaryNotification<RowsCustomSelector, RowsCustomSelectorListener,
                                                  &RowsCustomSelectorListener::customRowsChanged, Rows*>;

RowsSelectionManager* selectionManagerInstance = nullptr;
bool selectionManagerDeleted = false;
}

//==============================================================================
RowsEditorSelectionManager::RowsEditorSelectionManager()
{
    if (auto* singleton = RowsSelectionManager::getInstance())
    {
        RowsIndexSelector::addListener (singleton);
        RowsCustomSelector::addListener (singleton);
    }
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &indexIds, &customIds, &selectionRows, &tableRows })
        addPort (port);
    for (auto* ids : { &indexIds, &customIds })
        ids->setValue (lube::IdSelection());
}

RowsEditorSelectionManager::~RowsEditorSelectionManager()
{
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &indexIds, &customIds, &selectionRows, &tableRows })
        removePort (port);
    if (auto* singleton = RowsSelectionManager::getInstance())
    {
        RowsIndexSelector::removeListener (singleton);
        RowsCustomSelector::removeListener (singleton);
        singleton->selectorDeleted (this);
    }
}

void RowsEditorSelectionManager::portsChanged()
{
    if (hasChanged (&indexIds))
    {
        const auto uri = selectionUri (indexIds.getValue());
        RowsIndexSelector::notify (this, IndexChanged (uri));
    }
    else if (hasChanged (&customIds))
    {
        const auto uri = selectionUri (customIds.getValue());
        const auto rows = currentRows();
        RowsCustomSelector::notify (this, CustomChanged (rows.get(), uri));
    }
    else if (hasChanged (&selectionRows) || hasChanged (&tableRows))
    {
        const auto rows = currentRows();
        RowsCustomSelector::notify (this, CustomRowsChanged (rows.get()));
    }
}

Uri RowsEditorSelectionManager::selectionUri (const lube::IdSelection& ids)
{
    const auto rows = selectionRows.getReference();
    if (rows == nullptr)
        return Uri();
    auto* list = dynamic_cast<const NodeRows*> (rows->getSourceRows());
    if (list == nullptr)
        return Uri();
    // Rows may have gone since the table published its selection.
    lube::IdSelection present;
    for (int i = 0; i < ids.getNumIds(); ++i)
        if (list->containsId (ids.getId (i)))
            present.add (ids.getId (i));
    return list->makeSelectionUri (present);
}

core::Ref<Rows> RowsEditorSelectionManager::currentRows()
{
    auto rows = selectionRows.getReference();
    if (rows != nullptr && rows->getOrderColumn().isValid())
        if (auto shown = tableRows.getReference())
            return shown;
    return rows;
}

//==============================================================================
RowsSelectionManager* RowsSelectionManager::getInstance()
{
    static juce::CriticalSection lock;
    const juce::ScopedLock sl (lock);
    if (selectionManagerInstance == nullptr && ! selectionManagerDeleted)
        selectionManagerInstance = new RowsSelectionManager();
    return selectionManagerInstance;
}

RowsSelectionManager::~RowsSelectionManager()
{
    if (selectionManagerInstance == this)
    {
        selectionManagerInstance = nullptr;
        selectionManagerDeleted = true;
    }
}

void RowsSelectionManager::indexSelectionCleared (RowsIndexSelector*) { indexRows.clear(); }

void RowsSelectionManager::indexSelectionChanged (RowsIndexSelector*, const Uri& uri)
{
    indexRows.clear();
    if (uri.isValid())
        indexRows.setReference (RepositoryRegistry::getQueriedRows (uri, true));
}

void RowsSelectionManager::customSelectionChanged (RowsCustomSelector* selector, Rows* rows, const Uri& uri)
{
    RowArrayPort found;
    if (uri.isValid())
        if (auto queried = RepositoryRegistry::getQueriedRows (uri, true))
        {
            std::vector<core::Ref<Row>> list;
            for (int64_t i = 0; i < queried->getSize().get(); ++i)
                if (auto row = queried->getRow (lube::Index (i)))
                    list.push_back (row);
            found.setValue (list);
        }
    selectedRows.copyFrom (found);
    customRows.setReference (rows);
    currentCustomSelector = selector;
}

void RowsSelectionManager::customRowsChanged (RowsCustomSelector* selector, Rows* rows)
{
    if (selector == currentCustomSelector)
        customRows.setReference (rows);
}

void RowsSelectionManager::selectorDeleted (RowsCustomSelector* selector)
{
    if (selector == currentCustomSelector)
        currentCustomSelector = nullptr;
}
}
