#pragma once

// The Pioneer CDJ-400 over USB HID (product 0x0143): the shared player
// classes configured for this model, with four hot cues under a held mode
// button, loop halve and double buttons that start an auto loop when no loop
// runs, and a display of twelve characters.

#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
/** The built-in mapping of the CDJ-400, which the CDJ-350's extends.
    Message thread only. */
class CDJ400HIDSoft : public CdjHIDSoft
{
public:
    explicit CDJ400HIDSoft (CdjPlayerDevice& owner) : CDJ400HIDSoft (owner, CdjPlayerModel::cdj400) {}

    void loopIn (bool pressed) override;
    void loopHalve (bool pressed) override;
    void loopDouble (bool pressed) override;
    void hotCueMode (bool pressed) override;
    /** Hot cues 1 to 4. */
    void hotCue (int number, bool pressed) override;
    void reverseSwitch (bool on) override;

protected:
    CDJ400HIDSoft (CdjPlayerDevice& owner, CdjPlayerModel m) : CdjHIDSoft (owner, m) {}

    void autoLoopValueChanged() override;
    void loadedFeedback (const control::ControlValue&) override;
    void trackModifiedFeedback (const control::ControlValue&) override;
    void refreshBrowseList() override;
    void addModelFeedback (const FeedbackAdder& add) override;

private:
    void halveOrDouble (bool pressed, juce::uint8 inLoopControl);
};

using CDJ400InitStateMachine = CdjInitStateMachine;
using CDJ400_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-400. */
class CDJ400_Device : public CdjPlayerDevice
{
public:
    explicit CDJ400_Device (const juce::String& devicePath) : CdjPlayerDevice (CdjPlayerModel::cdj400, devicePath, false)
    {
        createParts (std::make_unique<CDJ400HIDSoft> (*this));
    }
};

/** The listener of CDJ-400 players: one device object per player. */
class CDJ400HIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x0143;

    static void install() { CdjListenerSingleton<CDJ400HIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ400HIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-400 driver of the CDJ set-up. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj400, &install, &uninstall); }
    static CDJ400HIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ400HIDHard>::holder().get(); }

    ~CDJ400HIDHard() override { deleteDevices(); }

    CDJ400_Device* getDevice (int index) const { return static_cast<CDJ400_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ400HIDHard>;
    CDJ400HIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool) override
    {
        return std::make_unique<CDJ400_Device> (path);
    }
};
} // namespace druvo
