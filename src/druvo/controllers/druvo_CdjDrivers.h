#pragma once

// The set-up and tear-down of the CDJ players' HID drivers: each model's
// driver is installed and its two MIDI port names are withdrawn from the MIDI
// inputs (the player is driven over HID), and the setting
// "PioneerHotCuesFor2000series" is followed into the drivers' hot-cue flags.
//
// A model's driver is known here once its install and uninstall functions
// are set (setCdjDriverFunctions); a model without them is skipped. Message
// thread.

#include <settings/settings_SettingsManager.h>

#include <array>
#include <atomic>

namespace druvo
{
enum class CdjModel
{
    cdj350,
    cdj400,
    cdj850,
    cdj900,
    cdj2000,
    cdj2000Nexus
};

constexpr int numCdjModels = 6;

struct CdjDriver
{
    using Function = void (*)();

    const char* modelName;    // "CDJ-350"
    const char* portName;     // "PIONEER CDJ-350"
    const char* midiPortName; // "PIONEER CDJ-350 MIDI"
    Function install = nullptr;
    Function uninstall = nullptr;
};

/** The six models in set-up order: 350, 400, 850, 900, 2000, 2000nexus. */
const std::array<CdjDriver, numCdjModels>& getCdjDrivers() noexcept;
/** Names the model's driver functions (null for a model that has no driver). */
void setCdjDriverFunctions (CdjModel model, CdjDriver::Function install, CdjDriver::Function uninstall) noexcept;

/** The drivers' two hot-cue flags, copies of "PioneerHotCuesFor2000series"
    (any thread may read them). */
/** True until the hot-cue setting has first been read. */
struct CdjHotCueFlags
{
    std::atomic<bool> cdj2000 { true };
    std::atomic<bool> cdj2000Nexus { true };
};
CdjHotCueFlags& getCdjHotCueFlags() noexcept;

/** Copies "PioneerHotCuesFor2000series" into the hot-cue flags; other ids are ignored. */
class HIDSettingsListener : public settings::SettingsListener
{
public:
    void settingChanged (settings::SettingsManager& manager, int32_t id) override;
};

/** Installs each model's driver in order and hands its two MIDI port names
    to midi::MidiInputs::setDeviceEnabled, then registers the hot-cue
    listener with the manager (the program's when none is given; none at all:
    no listener) and tells it the current values. */
void registerCdjMidiPortNames (settings::SettingsManager* manager = nullptr);
/** Uninstalls the drivers of the models, in the same order. */
void unregisterCdjDrivers();
/** Shut-down: unregisters the hot-cue listener, then unregisterCdjDrivers. */
void removeShutdownSettingsListener();
} // namespace druvo
