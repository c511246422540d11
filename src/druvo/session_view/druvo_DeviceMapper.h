#pragma once

// The control target that knows the session's targets by family and instance
// index and routes a command to the one addressed, to the active one ("@",
// index 254) or to every one of a family ("*", index 255). It owns no
// controls and none of the targets.

#include <control/control_Controlled.h>

#include <map>
#include <vector>

namespace druvo
{
class DeviceMapper : public control::Controlled
{
public:
    DeviceMapper();
    ~DeviceMapper() override;

    /** Registers a target (the same one may be registered more than once);
        a control::Controlled gets the mapper as its next target. A later
        deck, effect or sampler of the same index replaces the earlier in
        its family's table. */
    void addDevice (control::Controllable* target, juce::uint8 family, juce::uint8 index);
    /** Forgets the first registration of the target, and the target in every
        family table (the video target when the family is Video). */
    void removeDevice (control::Controllable* target, juce::uint8 family);

    void setActivePlayerIndex (juce::uint8 i) noexcept { activePlayer = i; }
    void setActiveFxIndex (juce::uint8 i) noexcept { activeFx = i; }
    void setActiveSamplerIndex (juce::uint8 i) noexcept { activeSampler = i; }
    juce::uint8 getActivePlayerIndex() const noexcept { return activePlayer; }
    juce::uint8 getActiveFxIndex() const noexcept { return activeFx; }
    juce::uint8 getActiveSamplerIndex() const noexcept { return activeSampler; }

    int getNumControls() override;
    bool getControlInfo (int index, control::ControlInfo& info) override;
    bool perform (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;
    bool findControlInfo (const control::ControlAddress& address, control::ControlInfo& info) override;
    bool getControlValue (const control::ControlAddress& address, control::ControlValue& value) override;

    using control::Controllable::perform;

private:
    struct Entry
    {
        control::Controllable* target;
        juce::uint8 family, index;
    };

    std::map<juce::uint8, control::Controllable*>* familyMap (juce::uint8 family) noexcept;
    Entry* findEntry (juce::uint8 family, juce::uint8 index) noexcept;
    bool route (const control::ControlCommand& command, const control::Modifiers& modifiers, bool here);

    std::vector<Entry> entries;
    std::map<juce::uint8, control::Controllable*> players, effects, samplers;
    control::Controllable* video = nullptr;
    juce::uint8 activePlayer = 1, activeFx = 1, activeSampler = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceMapper)
};
}
