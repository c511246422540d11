#pragma once

// The collection's track table: the repository table whose browsable
// actions perform the browser's controls, so the rack's buttons act on it
// as they act on the panel.

#include <tracks/tracks_TrackTable.h>

#include <functional>

namespace gorvi
{
class TableEditor : public tracks::TableEditor
{
public:
    TableEditor();

    /** "PreviewOnOff" (28), toggled. */
    void performPrimaryAction() override;
    /** "FocusSpotlight" (5). */
    void performActionB() override;
    /** 1: "LoadInPlayerAByForce" (13); 2: "LoadInPlayerBByForce" (14). Always handled. */
    bool performActionC (int type) override;
    juce::String getTitle() override { return "Tracks"; }
    /** As many row titles as lines holds (six when it is empty), from a row
        that puts the selected one on the wanted line where the list allows;
        index comes back as the selected line, -1 when none is selected. */
    void getItems (juce::StringArray& lines, int& index, int flags) override;

    /** Called after every change of the selection. */
    std::function<void()> onSelectionChanged;
    void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection) override;
};
} // namespace gorvi
