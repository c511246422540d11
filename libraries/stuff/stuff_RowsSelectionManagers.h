#pragma once

// The selections of a rows editor's table as repository addresses: each
// editor's manager turns its table's id selections into Uris that name the
// selected rows of the node and tells its listeners (on the message thread,
// after the change); one process-wide manager keeps the latest selections as
// rows for the rest of the interface.

#include <stuff/stuff_RowsFilter.h>
#include <stuff/stuff_Uri.h>
#include <stuff/stuff_UriPort.h>

#include <core/core_Notifier.h>
#include <lube/selections/lube_IdSelectionPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>

namespace stuff
{
class RowsIndexSelector;
class RowsCustomSelector;

class RowsIndexSelectorListener
{
public:
    virtual void indexSelectionCleared (RowsIndexSelector* selector) = 0;
    virtual void indexSelectionChanged (RowsIndexSelector* selector, const Uri& uri) = 0;

protected:
    ~RowsIndexSelectorListener() = default;
};

class RowsCustomSelectorListener
{
public:
    virtual void customSelectionChanged (RowsCustomSelector* selector, Rows* rows, const Uri& uri) = 0;
    virtual void customRowsChanged (RowsCustomSelector* selector, Rows* rows) = 0;

protected:
    ~RowsCustomSelectorListener() = default;
};

class RowsIndexSelector : public core::Notifier<RowsIndexSelector, RowsIndexSelectorListener>
{
};

class RowsCustomSelector : public core::Notifier<RowsCustomSelector, RowsCustomSelectorListener>
{
};

/** One per rows editor: the index ids (the table's selection) and the custom
    ids, each published as the Uri of the node's rows that still hold them. */
class RowsEditorSelectionManager : public pipes::PortHolder, public RowsIndexSelector, public RowsCustomSelector
{
public:
    RowsEditorSelectionManager();
    ~RowsEditorSelectionManager() override;

    juce::String getPortHolderName() const override { return "RowsEditorSelectionManager"; }
    void portsChanged() override;

    /** The node's Uri with a query of those ids that its rows still hold; the
        null Uri without selection rows. */
    Uri selectionUri (const lube::IdSelection& ids);
    /** The table rows when the selection rows keep a manual order (and
        there are table rows), else the selection rows. */
    core::Ref<Rows> currentRows();

    pipes::Input<lube::IdSelectionPort> indexIds;
    pipes::Input<lube::IdSelectionPort> customIds;
    pipes::Input<RowsPort> selectionRows;
    pipes::Input<RowsPort> tableRows;
};

/** The latest selections of every rows editor, as rows. */
class RowsSelectionManager : public RowsIndexSelectorListener, public RowsCustomSelectorListener, public juce::DeletedAtShutdown
{
public:
    /** Made on first use (under a lock); null once shut-down deleted it. */
    static RowsSelectionManager* getInstance();

    void indexSelectionCleared (RowsIndexSelector* selector) override;
    void indexSelectionChanged (RowsIndexSelector* selector, const Uri& uri) override;
    void customSelectionChanged (RowsCustomSelector* selector, Rows* rows, const Uri& uri) override;
    void customRowsChanged (RowsCustomSelector* selector, Rows* rows) override;

    /** Forgets the selector when it goes. */
    void selectorDeleted (RowsCustomSelector* selector);

    RowsPort indexRows;
    RowsPort customRows;
    pipes::Input<RowArrayPort> selectedRows;

    RowsCustomSelector* getCurrentCustomSelector() const noexcept { return currentCustomSelector; }

private:
    RowsSelectionManager() = default;
    ~RowsSelectionManager() override;

    RowsCustomSelector* currentCustomSelector = nullptr;
};
}
