#include <druvo/druvo_Device.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <services/services_Services.h>

namespace druvo
{
void sendControlValue (const control::ControlAddress& address, const control::ControlValue& value, bool alsoActive)
{
    auto* centre = program::getControlCenter();
    if (centre == nullptr)
        return;
    centre->broadcastState (control::ControlState (address, value));
    if (alsoActive)
    {
        auto active = address;
        active.setIndex (control::ControlAddress::currentByte);
        centre->broadcastState (control::ControlState (active, value));
    }
}

Device::Device (juce::uint8 deviceIndex, juce::uint8 deviceFamily, const juce::String&)
    : control::LegacyDevice (deviceFamily, deviceIndex), index (deviceIndex), family (deviceFamily)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

Device::~Device()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Device::sendControl (juce::uint8 controlId, const control::ControlValue& value, bool alsoActive)
{
    sendControlValue (control::ControlAddress (family, index, 0, controlId), value, alsoActive);
}
}
