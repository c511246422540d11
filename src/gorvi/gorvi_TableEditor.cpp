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

TableEditor::TableEditor() = default;

void TableEditor::selectionChanged (lube::IndexSelector* selector, const lube::IndexSelection& newSelection)
{
    tracks::TableEditor::selectionChanged (selector, newSelection);
    if (onSelectionChanged)
        onSelectionChanged();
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
