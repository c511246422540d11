#pragma once

// The control target "ExtControlDevice" (AudioController 1): which control
// deck drives player A and which player B, as controls that mappings and
// skin buttons read and switch, and the swap of the two ("invert") for a DJ
// standing the other way round. All writes go through the settings manager,
// whose other listeners (the engine's exclusion rule among them) hear each.

#include <druvo/session_parts/druvo_Device.h>

#include <settings/settings_SettingsManager.h>

#include <functional>

namespace druvo
{
class ExternalControlDevice : public Device, public settings::SettingsListener
{
public:
    enum ControlIds
    {
        invertControlDecks = 1,
        controlPlayerA = 2,
        controlPlayerB = 3
    };
    static constexpr int numControls = 3;

    explicit ExternalControlDevice (settings::SettingsManager* settings);
    ~ExternalControlDevice() override;

    int getNumControls() override { return numControls; }
    bool getControlInfo (int position, control::ControlInfo& info) override;
    bool describe (const control::ControlAddress& address, control::ControlInfo& info) override;
    bool getValue (int controlId, control::ControlValue& value) override;
    bool performHere (const control::ControlCommand& command, const control::Modifiers& modifiers) override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** Swaps the control decks' players. */
    void invert();
    void assignPlayerA (bool on);
    void assignPlayerB (bool on);

    bool isInverted() const noexcept { return inverted; }
    /** A player is externally controlled while either control deck's switch for it is on. */
    bool isPlayerAControlled() const;
    bool isPlayerBControlled() const;

    /** Called after an assignment setting changed, with whether the
        external-control page is on: the overlays' buttons follow. */
    std::function<void (bool)> onAssignmentChanged;

private:
    bool get (int32_t id) const;
    void set (int32_t id, bool on);
    bool pageEnabled() const;

    settings::SettingsManager* settingsManager;
    bool inverted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalControlDevice)
};
} // namespace druvo
