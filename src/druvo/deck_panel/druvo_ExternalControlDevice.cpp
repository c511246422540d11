#include <druvo/deck_panel/druvo_ExternalControlDevice.h>

#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControlCommand.h>

namespace druvo
{
namespace
{
struct ExternalControlRow
{
    const char* name;
    const char* label;
    int type;
};
const ExternalControlRow externalControlRows[ExternalControlDevice::numControls] = {
    { "InvertControlDecks", "Invert Control Decks", control::ControlValue::triggerType },
    { "ControlPlayerA", "Control Player A", control::ControlValue::logicType },
    { "ControlPlayerB", "Control Player B", control::ControlValue::logicType },
};
} // namespace

ExternalControlDevice::ExternalControlDevice (settings::SettingsManager* settings)
    : Device (1, control::AudioControllerFamily, "ExtControlDevice"), settingsManager (settings)
{
    setIdentity (control::AudioControllerFamily, 1, "ExtControlDevice");
    using namespace SettingIds;
    inverted = get (leftDeckControlsB) || get (rightDeckControlsA);
    if (settingsManager != nullptr)
        settingsManager->addListener (this);
}

ExternalControlDevice::~ExternalControlDevice()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

bool ExternalControlDevice::get (int32_t id) const
{
    return settingsManager != nullptr && settingsManager->getValue (id).getBool();
}

void ExternalControlDevice::set (int32_t id, bool on)
{
    if (settingsManager != nullptr)
        settingsManager->setValue (id, settings::PropertyValue (on));
}

bool ExternalControlDevice::pageEnabled() const
{
    return settingsManager != nullptr && settingsManager->isExternalControlPageEnabled();
}

bool ExternalControlDevice::isPlayerAControlled() const
{
    return get (SettingIds::leftDeckControlsA) || get (SettingIds::rightDeckControlsA);
}

bool ExternalControlDevice::isPlayerBControlled() const
{
    return get (SettingIds::leftDeckControlsB) || get (SettingIds::rightDeckControlsB);
}

bool ExternalControlDevice::describe (const control::ControlAddress& address, control::ControlInfo& info)
{
    const int id = address.getControl();
    if (id < 1 || id > numControls)
        return false;
    const auto& row = externalControlRows[id - 1];
    info.address = address;
    info.name = row.name;
    info.label = row.label;
    info.category = "External Control";
    info.valueType = row.type;
    info.direction = id == invertControlDecks ? control::ControlInfo::Input : control::ControlInfo::InputOutput;
    info.hidden = ! pageEnabled();
    return true;
}

bool ExternalControlDevice::getControlInfo (int position, control::ControlInfo& info)
{
    if (position < 0 || position >= numControls)
        return false;
    return describe (control::ControlAddress (control::AudioControllerFamily, 1, 0, (juce::uint8) (position + 1)), info);
}

bool ExternalControlDevice::getValue (int controlId, control::ControlValue& value)
{
    if (controlId == controlPlayerA)
        value = control::ControlValue::logic (isPlayerAControlled());
    else if (controlId == controlPlayerB)
        value = control::ControlValue::logic (isPlayerBControlled());
    else
        return false;
    return true;
}

bool ExternalControlDevice::performHere (const control::ControlCommand& command, const control::Modifiers&)
{
    const auto& address = command.address;
    if (address.getFamily() != getDeviceFamily() || address.getIndex() != getDeviceIndex())
        return false;
    const int id = address.getControl();
    if (id == invertControlDecks)
    {
        invert();
        return true;
    }
    if (id == controlPlayerA || id == controlPlayerB)
    {
        auto value = control::ControlValue::logic (id == controlPlayerA ? isPlayerAControlled() : isPlayerBControlled());
        command.action.apply (value);
        if (id == controlPlayerA)
            assignPlayerA (value.getLogic());
        else
            assignPlayerB (value.getLogic());
        return true;
    }
    return false;
}

void ExternalControlDevice::invert()
{
    using namespace SettingIds;
    const bool wasInverted = inverted;
    if (get (leftDeckControlsA))
    {
        set (leftDeckControlsA, false);
        if (get (rightDeckControlsB))
        {
            set (rightDeckControlsB, false);
            set (rightDeckControlsA, true);
        }
        set (leftDeckControlsB, true);
    }
    else if (get (leftDeckControlsB))
    {
        set (leftDeckControlsB, false);
        if (get (rightDeckControlsA))
        {
            set (rightDeckControlsA, false);
            set (rightDeckControlsB, true);
        }
        set (leftDeckControlsA, true);
    }
    else if (get (rightDeckControlsA))
    {
        set (rightDeckControlsA, false);
        set (rightDeckControlsB, true);
    }
    else if (get (rightDeckControlsB))
    {
        set (rightDeckControlsB, false);
        set (rightDeckControlsA, true);
    }
    // With a control deck assigned the flag says what the settings now say
    // (a hand-edited file may have had all four on); with none it flips.
    const bool anyOn = get (leftDeckControlsA) || get (leftDeckControlsB) || get (rightDeckControlsA) || get (rightDeckControlsB);
    inverted = anyOn ? get (leftDeckControlsB) || get (rightDeckControlsA) : ! wasInverted;
}

void ExternalControlDevice::assignPlayerA (bool on)
{
    using namespace SettingIds;
    if (! on)
    {
        if (get (leftDeckControlsA))
            set (leftDeckControlsA, false);
        else if (get (rightDeckControlsA))
            set (rightDeckControlsA, false);
    }
    else if (! inverted)
        set (get (leftDeckControlsB) ? rightDeckControlsA : leftDeckControlsA, true);
    else
        set (get (rightDeckControlsB) ? leftDeckControlsA : rightDeckControlsA, true);
}

void ExternalControlDevice::assignPlayerB (bool on)
{
    using namespace SettingIds;
    if (! on)
    {
        if (get (leftDeckControlsB))
            set (leftDeckControlsB, false);
        else if (get (rightDeckControlsB))
            set (rightDeckControlsB, false);
    }
    else if (! inverted)
        set (get (rightDeckControlsA) ? leftDeckControlsB : rightDeckControlsB, true);
    else
        set (get (leftDeckControlsA) ? rightDeckControlsB : leftDeckControlsB, true);
}

void ExternalControlDevice::settingChanged (settings::SettingsManager&, int32_t id)
{
    using namespace SettingIds;
    const bool aSetting = id == leftDeckControlsA || id == rightDeckControlsA;
    const bool bSetting = id == leftDeckControlsB || id == rightDeckControlsB;
    // The control's own value: a player stays controlled while the other
    // control deck's switch for it is on.
    if (aSetting)
        sendControl (controlPlayerA, control::ControlValue::logic (isPlayerAControlled()), false);
    if (bSetting)
        sendControl (controlPlayerB, control::ControlValue::logic (isPlayerBControlled()), false);

    // The flag keeps its value while all four are off (an invert with no
    // control deck assigned only flips it).
    const bool anyOn = get (leftDeckControlsA) || get (leftDeckControlsB) || get (rightDeckControlsA) || get (rightDeckControlsB);
    if (anyOn)
        inverted = get (leftDeckControlsB) || get (rightDeckControlsA);

    if ((aSetting || bSetting || id == controlDeckLeft || id == controlDeckRight || id == inputRoutingMode) && onAssignmentChanged)
        onAssignmentChanged (pageEnabled());
}
} // namespace druvo
