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

    /** Called after every change of the selection. */
    std::function<void()> onSelectionChanged;
    void selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection) override;
};
} // namespace gorvi
