#pragma once

// The Pioneer CDJ-850 over USB HID (product 0x0157): the shared player
// classes configured for this model, with four auto loop buttons in two
// banks, a start/brake knob, a reverse switch that toggles, an inverted tempo
// slider and a display of three scrolling lines.

#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
/** The built-in mapping of the CDJ-850. Message thread only. */
class CDJ850HIDSoft : public CdjHIDSoft
{
public:
    explicit CDJ850HIDSoft (CdjPlayerDevice& owner) : CdjHIDSoft (owner, CdjPlayerModel::cdj850) {}

    /** The value of auto loop button k + 1 (k 0 to 3) in a bank. */
    static int bankValue (int bank, int k) noexcept { return (bank == 0 ? 6 : 2) + k; }

    void loopIn (bool pressed) override;
    void locatorPrevious (bool pressed) override;
    void locatorNext (bool pressed) override;
    /** 0 flips the bank; 1 to 4 trigger their loop in the current bank. */
    void autoLoopButton (int number, bool pressed) override;
    void reverseSwitch (bool on) override;
    void tempoSlider (double position, bool initial) override;

    int getBank() const noexcept { return bank; }
    int getSteadyIndex() const noexcept { return steadyIndex; }
    int getBlinkingIndex() const noexcept { return blinkingIndex; }

private:
    bool modelTimer (Timer role) override;
    void autoLoopValueChanged() override { refreshAutoLoopLights(); }
    void loopBlinkChanged (bool running, bool phase) override;
    void trackModifiedFeedback (const control::ControlValue&) override { sendTrackLength(); }
    void refreshBrowseList() override;
    void refreshAutoLoopLights();
    void setLight (int index, bool on);

    int bank = 0;
    int steadyIndex = -1, blinkingIndex = -1;
    bool lightPhases[4] {};
};

using CDJ850InitStateMachine = CdjInitStateMachine;
using CDJ850_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-850. */
class CDJ850_Device : public CdjPlayerDevice
{
public:
    explicit CDJ850_Device (const juce::String& devicePath) : CdjPlayerDevice (CdjPlayerModel::cdj850, devicePath, false)
    {
        createParts (std::make_unique<CDJ850HIDSoft> (*this));
    }
    CDJ850HIDSoft& getSoft850() noexcept { return static_cast<CDJ850HIDSoft&> (getSoft()); }
};

/** The listener of CDJ-850 players: one device object per player. */
class CDJ850HIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x0157;

    static void install() { CdjListenerSingleton<CDJ850HIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ850HIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-850 driver of the CDJ set-up. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj850, &install, &uninstall); }
    static CDJ850HIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ850HIDHard>::holder().get(); }

    ~CDJ850HIDHard() override { deleteDevices(); }

    CDJ850_Device* getDevice (int index) const { return static_cast<CDJ850_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ850HIDHard>;
    CDJ850HIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool) override
    {
        return std::make_unique<CDJ850_Device> (path);
    }
};
} // namespace druvo
