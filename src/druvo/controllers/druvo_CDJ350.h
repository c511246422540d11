#pragma once

// The Pioneer CDJ-350 over USB HID (product 0x0156): the CDJ-400's mapping
// without hot cues, slip and reverse, with a match button and a display of
// two scrolling lines.

#include <druvo/controllers/druvo_CDJ400.h>

namespace druvo
{
/** The built-in mapping of the CDJ-350. Message thread only. */
class CDJ350HIDSoft : public CDJ400HIDSoft
{
public:
    explicit CDJ350HIDSoft (CdjPlayerDevice& owner) : CDJ400HIDSoft (owner, CdjPlayerModel::cdj350) {}

    void match (bool pressed) override;

private:
    void trackModifiedFeedback (const control::ControlValue&) override;
    void refreshBrowseList() override;
    void addModelFeedback (const FeedbackAdder& add) override;
};

using CDJ350InitStateMachine = CdjInitStateMachine;
using CDJ350_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-350. */
class CDJ350_Device : public CdjPlayerDevice
{
public:
    explicit CDJ350_Device (const juce::String& devicePath) : CdjPlayerDevice (CdjPlayerModel::cdj350, devicePath, false)
    {
        createParts (std::make_unique<CDJ350HIDSoft> (*this));
    }
};

/** The listener of CDJ-350 players: one device object per player. */
class CDJ350HIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x0156;

    static void install() { CdjListenerSingleton<CDJ350HIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ350HIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-350 driver of the CDJ set-up. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj350, &install, &uninstall); }
    static CDJ350HIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ350HIDHard>::holder().get(); }

    ~CDJ350HIDHard() override { deleteDevices(); }

    CDJ350_Device* getDevice (int index) const { return static_cast<CDJ350_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ350HIDHard>;
    CDJ350HIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool) override
    {
        return std::make_unique<CDJ350_Device> (path);
    }
};
} // namespace druvo
