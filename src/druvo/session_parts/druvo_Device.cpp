#include <druvo/session_parts/druvo_Device.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <core/core_MessageThread.h>
#include <services/services_Services.h>

namespace druvo
{
void sendControlValue (const control::ControlAddress& address, const control::ControlValue& value, bool alsoActive)
{
    CORE_ASSERT_MESSAGE_THREAD;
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

Device::Device (juce::uint8 indexToUse, juce::uint8 familyToUse, const juce::String&)
    : control::LegacyDevice (familyToUse, indexToUse), index (indexToUse), family (familyToUse)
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
