#pragma once

// The generic view of a node's rows: the filters strip (its title bar, for
// the host to show), a sortable table whose column layout is kept per kind
// of node, and the table's selection published as repository Uris.

#include <stuff/stuff_FiltersEditor.h>
#include <stuff/stuff_NodeContentEditor.h>
#include <stuff/stuff_RowsSelectionManagers.h>
#include <stuff/stuff_RowsTable.h>
#include <stuff/stuff_TableEditor.h>
#include <stuff/stuff_TableEditorSettings.h>

namespace stuff
{
class RowsEditor : public NodeContentEditor, public juce::DragAndDropContainer
{
public:
    /** The ids of the rows at the table's selected source positions. */
    class SelectedIds : public pipes::Filter
    {
    public:
        juce::String getFilterName() const override { return "SelectedIds"; }
        void process() override;

        pipes::Input<RowsPort> rows { *this };
        pipes::Input<lube::IndexSelectionPort> sourceSelection { *this };
        pipes::Output<lube::IdSelectionPort> ids { *this };
    };

    explicit RowsEditor (settings::SettingsManager* settingsManager = nullptr);
    ~RowsEditor() override;

    juce::String getPortHolderName() const override { return "RowsEditor"; }
    void portsChanged() override;

    /** The filters editor; never this editor's child. */
    juce::Component* getTitleBar() override { return &filtersEditor; }
    void resized() override;

    FiltersEditor& getFiltersEditor() noexcept { return filtersEditor; }
    TableEditor& getTableEditor() noexcept { return tableEditor; }
    TableEditorSettings& getTableEditorSettings() noexcept { return tableEditorSettings; }
    RowsTable& getRowsTable() noexcept { return *rowsTable; }
    RowsEditorSelectionManager& getSelectionManager() noexcept { return selectionManager; }

private:
    core::Ref<ExtractNodeRows> nodeRowsFilter { new ExtractNodeRows() };
    FiltersEditor filtersEditor;
    TableEditor tableEditor;
    TableEditorSettings tableEditorSettings;
    core::Ref<RowsTable> rowsTable { new RowsTable() };
    core::Ref<SelectedIds> selectedIds { new SelectedIds() };
    RowsEditorSelectionManager selectionManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowsEditor)
};
}
