#pragma once

// The Pioneer CDJ-900 over USB HID (product 0x014B): the shared player
// classes of druvo_CdjPlayer.h configured for this model, with its four auto
// loop buttons in three banks, its start/brake knob, its reverse switch that
// toggles and its inverted tempo slider.

#include <druvo/controllers/druvo_CdjPlayer.h>

namespace druvo
{
/** The built-in mapping of the CDJ-900. Message thread only. */
class CDJ900HIDSoft : public CdjHIDSoft
{
public:
    explicit CDJ900HIDSoft (CdjPlayerDevice& owner) : CdjHIDSoft (owner, CdjPlayerModel::cdj900) {}

    /** The values of auto loop buttons 1 to 4 in banks 0 to 2. */
    static constexpr int bankValues[3][4] = { { 6, 7, 8, 9 }, { 2, 3, 4, 5 }, { 4, 12, 5, 13 } };

    void loopIn (bool pressed) override;
    void locatorPrevious (bool pressed) override;
    void locatorNext (bool pressed) override;
    /** 0 is the bank button; 1 to 4 trigger their loop in the current bank. */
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
    void refreshAutoLoopLights();
    void setLight (int index, bool on);

    int bank = 0, lastTriggerBank = 0;
    int steadyIndex = -1, blinkingIndex = -1;
    bool lightPhases[4] {};
    bool bankLongPress = false, bankChangedOnPress = false;
};

using CDJ900InitStateMachine = CdjInitStateMachine;
using CDJ900_DeviceCommitter = CdjDeviceCommitter;

/** One connected CDJ-900. */
class CDJ900_Device : public CdjPlayerDevice
{
public:
    CDJ900_Device (const juce::String& devicePath, bool isExtended) : CdjPlayerDevice (CdjPlayerModel::cdj900, devicePath, isExtended)
    {
        createParts (std::make_unique<CDJ900HIDSoft> (*this));
    }
    CDJ900HIDSoft& getSoft900() noexcept { return static_cast<CDJ900HIDSoft&> (getSoft()); }
};

/** The listener of CDJ-900 players: one device object per player. */
class CDJ900HIDHard : public CdjHIDHardBase
{
public:
    static constexpr int vendorId = 2276;
    static constexpr int productId = 0x014B;

    static void install() { CdjListenerSingleton<CDJ900HIDHard>::install(); }
    static void uninstall() { CdjListenerSingleton<CDJ900HIDHard>::uninstall(); }
    /** Names install and uninstall as the CDJ-900 driver of the CDJ set-up. */
    static void registerDriver() { setCdjDriverFunctions (CdjModel::cdj900, &install, &uninstall); }
    static CDJ900HIDHard* getInstance() noexcept { return CdjListenerSingleton<CDJ900HIDHard>::holder().get(); }

    ~CDJ900HIDHard() override { deleteDevices(); }

    CDJ900_Device* getDevice (int index) const { return static_cast<CDJ900_Device*> (getDeviceObject (index)); }

private:
    friend struct CdjListenerSingleton<CDJ900HIDHard>;
    CDJ900HIDHard() = default;
    std::unique_ptr<CdjPlayerDevice> makeDevice (const juce::String& path, bool extended) override
    {
        return std::make_unique<CDJ900_Device> (path, extended);
    }
};
} // namespace druvo
