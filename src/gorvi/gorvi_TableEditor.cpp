#include "gorvi_TableEditor.h"
#include "gorvi_TracksRack.h"

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>
#include <tracks/tracks_TrackProperties.h>

namespace gorvi
{
namespace
{
void performTrackerControl (int controlId, const control::ControlAction& action)
{
    if (auto* centre = program::getControlCenter())
    {
        const control::Modifiers none;
        centre->perform (control::ControlCommand (control::ControlAddress (control::TrackerFamily, trackerIndex, (juce::uint8) controlId), action), none);
    }
}
} // namespace

TableEditor::TableEditor() = default;

void TableEditor::selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection)
{
    tracks::TableEditor::selectionChanged (selector, newSelection);
    if (onSelectionChanged)
        onSelectionChanged();
}

void TableEditor::getItems (juce::StringArray& lines, int& index, int)
{
    const int count = lines.isEmpty() ? 6 : lines.size();
    lines.clear();
    auto* rowsTable = getTable();
    const auto rows = rowsTable != nullptr ? (int64_t) getNumRows() : 0;
    const auto& current = getSelection();
    const int64_t selectedRow = current.getNumSelected().get() > 0 ? current.getFirst().get() : -1;
    const int64_t wanted = juce::jlimit<int64_t> (0, count - 1, index);
    const int64_t first = juce::jlimit<int64_t> (0, juce::jmax<int64_t> (0, rows - count),
                                                 selectedRow >= 0 ? selectedRow - wanted : 0);
    // The tracks are named by their name unless the list browses by another column.
    const auto column = getBrowseColumnId().isValid() ? getBrowseColumnId() : lube::Id (tracks::property::name);
    for (int64_t row = first; row < rows && row < first + count; ++row)
        lines.add (rowsTable->getValue (lube::Index (row), column).getPresentationText());
    index = selectedRow >= first && selectedRow < first + count ? (int) (selectedRow - first) : -1;
}

void TableEditor::performPrimaryAction()
{
    performTrackerControl (28, control::ControlAction (control::ControlAction::ToggleLogic));
}

void TableEditor::performActionB()
{
    performTrackerControl (5, control::ControlAction (control::ControlAction::Trigger));
}

bool TableEditor::performActionC (int type)
{
    if (type == 1)
        performTrackerControl (13, control::ControlAction (control::ControlAction::Trigger));
    else if (type == 2)
        performTrackerControl (14, control::ControlAction (control::ControlAction::Trigger));
    return true;
}
} // namespace gorvi
