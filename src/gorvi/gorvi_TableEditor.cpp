#include "gorvi_TableEditor.h"
#include "gorvi_TracksRack.h"

#include <control/control_ControlCenter.h>
#include <control/control_ControlCommand.h>
#include <control/control_Modifiers.h>
#include <services/services_Services.h>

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

TableEditor::TableEditor() : skarn::BrowsableComponent (static_cast<juce::Component&> (*this)) {}

void TableEditor::selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection)
{
    tracks::TableEditor::selectionChanged (selector, newSelection);
    if (onSelectionChanged)
        onSelectionChanged();
}

void TableEditor::browse (int step)
{
    const auto rows = (int64_t) getNumRows();
    if (rows <= 0 || step == 0)
        return;
    const auto& current = getSelection();
    const int64_t first = current.getNumSelected().get() > 0 ? current.getFirst().get() : -1;
    const int64_t from = first < 0 ? (step > 0 ? -1 : rows) : first;
    const int64_t target = ((from + step) % rows + rows) % rows;
    lube::IndexSelection one { lube::Index (rows) };
    one.add (lube::Index (target));
    setSelection (one);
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
