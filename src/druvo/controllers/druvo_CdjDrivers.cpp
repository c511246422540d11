#include <druvo/controllers/druvo_CdjDrivers.h>
#include <druvo/base/druvo_SettingIds.h>

#include <midi/midi_MidiInputs.h>
#include <services/services_Services.h>

namespace druvo
{
namespace
{
std::array<CdjDriver, numCdjModels> drivers { {
    { "CDJ-350", "PIONEER CDJ-350", "PIONEER CDJ-350 MIDI" },
    { "CDJ-400", "PIONEER CDJ-400", "PIONEER CDJ-400 MIDI" },
    { "CDJ-850", "PIONEER CDJ-850", "PIONEER CDJ-850 MIDI" },
    { "CDJ-900", "PIONEER CDJ-900", "PIONEER CDJ-900 MIDI" },
    { "CDJ-2000", "PIONEER CDJ-2000", "PIONEER CDJ-2000 MIDI" },
    { "CDJ-2000nexus", "PIONEER CDJ-2000nexus", "PIONEER CDJ-2000nexus MIDI" },
} };

HIDSettingsListener hotCueListener;
settings::SettingsManager* listenedManager = nullptr;
} // namespace

const std::array<CdjDriver, numCdjModels>& getCdjDrivers() noexcept
{
    return drivers;
}

void setCdjDriverFunctions (CdjModel model, CdjDriver::Function install, CdjDriver::Function uninstall) noexcept
{
    auto& driver = drivers[(size_t) model];
    driver.install = install;
    driver.uninstall = uninstall;
}

CdjHotCueFlags& getCdjHotCueFlags() noexcept
{
    static CdjHotCueFlags flags;
    return flags;
}

void HIDSettingsListener::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != SettingIds::pioneerHotCuesFor2000series)
        return;
    const bool on = manager.getValue (id).getBool();
    auto& flags = getCdjHotCueFlags();
    flags.cdj2000 = on;
    flags.cdj2000Nexus = on;
}

void registerCdjMidiPortNames (settings::SettingsManager* manager)
{
    for (const auto& driver : drivers)
    {
        if (driver.install == nullptr)
            continue;
        driver.install();
        auto& inputs = midi::MidiInputs::getInstance();
        inputs.setDeviceEnabled (driver.portName);
        inputs.setDeviceEnabled (driver.midiPortName);
    }

    if (manager == nullptr)
        manager = program::getSettings();
    if (manager == nullptr || manager == listenedManager)
        return;
    if (listenedManager != nullptr)
        listenedManager->removeListener (&hotCueListener);
    listenedManager = manager;
    manager->addListener (&hotCueListener);
    manager->sendAllSettings (hotCueListener);
}

void unregisterCdjDrivers()
{
    for (const auto& driver : drivers)
        if (driver.uninstall != nullptr)
            driver.uninstall();
}

void removeShutdownSettingsListener()
{
    if (listenedManager != nullptr)
        listenedManager->removeListener (&hotCueListener);
    listenedManager = nullptr;
    unregisterCdjDrivers();
}
} // namespace druvo
