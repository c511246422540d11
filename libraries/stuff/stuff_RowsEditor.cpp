#include <stuff/stuff_RowsEditor.h>

namespace stuff
{
void RowsEditor::SelectedIds::process()
{
    lube::IdSelection found;
    if (const auto list = rows.getReference())
        list->getSourceRows()->idsFromIndices (sourceSelection.getValue(), found);
    ids.setValue (found);
}

//==============================================================================
RowsEditor::RowsEditor (settings::SettingsManager* settingsManager) : tableEditorSettings (tableEditor, settingsManager)
{
    addAndMakeVisible (tableEditor);

    nodeRowsFilter->node.connect (&nodeInput, false);
    filtersEditor.rowsInput.connect (&nodeRowsFilter->rows, false);
    rowsTable->rowsInput.connect (&filtersEditor.tableRowsPort, false);
    rowsTable->nodeInput.connect (&nodeInput, false);
    tableEditorSettings.nodeInput.connect (&nodeInput, false);
    selectionManager.selectionRows.connect (&filtersEditor.selectionRowsPort, false);
    selectionManager.tableRows.connect (&filtersEditor.tableRowsPort, false);

    // The table publishes its selection as source positions; its id ports
    // carry the ids of the rows there.
    selectedIds->rows.connect (&filtersEditor.selectionRowsPort, false);
    selectedIds->sourceSelection.connect (&tableEditor.selectedRowsPort, false);
    tableEditor.firstIdSelectionPort.connect (&selectedIds->ids, false);
    selectionManager.indexIds.connect (&tableEditor.firstIdSelectionPort, false);
    selectionManager.customIds.connect (&tableEditor.secondIdSelectionPort, false);

    tableEditor.setTable (rowsTable.get());
    tableEditor.getHeader().addListener (&filtersEditor);

    // Stages start dirty and pass no change on until read once: read every
    // end of the graph so that the first node flows through.
    nodeRowsFilter->rows.getReference();
    selectedIds->ids.getValue();
    filtersEditor.primeStages();
    rowsTable->rowsInput.getReference();
    selectionManager.selectionRows.getReference();
    selectionManager.tableRows.getReference();
    selectionManager.indexIds.getValue();
    selectionManager.customIds.getValue();
}

RowsEditor::~RowsEditor()
{
    tableEditor.getHeader().removeListener (&filtersEditor);
}

void RowsEditor::portsChanged()
{
    if (auto node = nodeInput.getReference())
        node->getRows();
}

void RowsEditor::resized() { tableEditor.setBounds (getLocalBounds()); }
}
