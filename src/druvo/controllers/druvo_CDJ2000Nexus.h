#pragma once

// The Pioneer CDJ-2000nexus over USB HID (product 0x0162): its listener,
// device object, committer, dialogue and soft side, the shared ones of
// druvo_CdjPlayer.h configured for this model.

#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
class CDJ2000Nexus_Device;

/** The built-in mapping of the CDJ-2000nexus. Message thread only. */
class CDJ2000NexusHIDSoft : public CdjHIDSoft
{
public:
    explicit CDJ2000NexusHIDSoft (CdjPlayerDevice& owner) : CdjHIDSoft (owner, CdjPlayerModel::cdj2000Nexus) {}
};

using CDJ2000NexusInitStateMachine = CdjInitStateMachine;
using CDJ2000Nexus_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-2000nexus. */
class CDJ2000Nexus_Device : public CdjPlayerDevice
{
public:
    CDJ2000Nexus_Device (const juce::String& devicePath, bool isExtended)
        : CdjPlayerDevice (CdjPlayerModel::cdj2000Nexus, devicePath, isExtended)
    {
        createParts (std::make_unique<CDJ2000NexusHIDSoft> (*this));
    }
};

/** The listener of CDJ-2000nexus players: one device object per player. */
class CDJ2000NexusHIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x0162;

    static void install() { CdjListenerSingleton<CDJ2000NexusHIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ2000NexusHIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-2000nexus driver of the CDJ
        set-up (registerCdjMidiPortNames); call it before that. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj2000Nexus, &install, &uninstall); }
    static CDJ2000NexusHIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ2000NexusHIDHard>::holder().get(); }

    ~CDJ2000NexusHIDHard() override { deleteDevices(); }

    CDJ2000Nexus_Device* getDevice (int index) const { return static_cast<CDJ2000Nexus_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ2000NexusHIDHard>;
    CDJ2000NexusHIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool extended) override
    {
        return std::make_unique<CDJ2000Nexus_Device> (path, extended);
    }
};
} // namespace druvo
