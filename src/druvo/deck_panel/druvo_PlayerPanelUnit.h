#pragma once

// A deck panel as one of the session's focus units: it finds its deck's block
// in the layout, and the session's focus choice makes its deck the active one.

#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/session_parts/druvo_SessionUnit.h>

#include <memory>

namespace druvo
{
class PlayerPanelUnit : public LayoutSessionUnit
{
public:
    /** The panel of deck (index 1 or 2), on the block "playerA" or "playerB",
        without widgets. */
    PlayerPanelUnit (Player& deck, juce::uint8 index, settings::SettingsManager* settings);
    /** The same with the deck's widgets, made through the skin (used only
        while the unit is made) and registered under the deck's skin ids, so
        that the next layout built places them. */
    PlayerPanelUnit (Player& deck, juce::uint8 index, settings::SettingsManager* settings, PlayerSkin& skin);
    ~PlayerPanelUnit() override;

    /** Keeps the indicator state; on a change of the active side the panel
        publishes IsActivePlayer. */
    void updateFocus (bool active, bool focused) override;
    control::Controllable* getControllable() override { return panel.get(); }

    PlayerPanel& getPanel() const noexcept { return *panel; }

private:
    std::unique_ptr<PlayerPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerPanelUnit)
};
} // namespace druvo
