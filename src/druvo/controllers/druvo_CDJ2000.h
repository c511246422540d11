#pragma once

// The Pioneer CDJ-2000 over USB HID (product 0x014A): the shared player
// classes of druvo_CdjPlayer.h configured for this model, with its auto loop
// button, its plain loop in and locator step buttons and its needle search
// strip that only seeks.

#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
/** The built-in mapping of the CDJ-2000. Message thread only. */
class CDJ2000HIDSoft : public CdjHIDSoft
{
public:
    explicit CDJ2000HIDSoft (CdjPlayerDevice& owner) : CdjHIDSoft (owner, CdjPlayerModel::cdj2000) {}

    void loopIn (bool pressed) override;
    void locatorPrevious (bool pressed) override;
    void locatorNext (bool pressed) override;
    void autoLoopButton (int number, bool pressed) override;
    void needleSearchStrip (bool touched, double position) override;

private:
    bool modelTimer (Timer role) override;
};

using CDJ2000InitStateMachine = CdjInitStateMachine;
using CDJ2000_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-2000. */
class CDJ2000_Device : public CdjPlayerDevice
{
public:
    CDJ2000_Device (const juce::String& devicePath, bool isExtended) : CdjPlayerDevice (CdjPlayerModel::cdj2000, devicePath, isExtended)
    {
        createParts (std::make_unique<CDJ2000HIDSoft> (*this));
    }
};

/** The listener of CDJ-2000 players: one device object per player. */
class CDJ2000HIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x014A;

    static void install() { CdjListenerSingleton<CDJ2000HIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ2000HIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-2000 driver of the CDJ set-up. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj2000, &install, &uninstall); }
    static CDJ2000HIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ2000HIDHard>::holder().get(); }

    ~CDJ2000HIDHard() override { deleteDevices(); }

    CDJ2000_Device* getDevice (int index) const { return static_cast<CDJ2000_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ2000HIDHard>;
    CDJ2000HIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool extended) override
    {
        return std::make_unique<CDJ2000_Device> (path, extended);
    }
};
} // namespace druvo
