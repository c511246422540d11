#include <druvo/deck_panel/druvo_PlayerPanelUnit.h>

#include <druvo/deck_panel/druvo_PlayerPanelControls.h>

namespace druvo
{
PlayerPanelUnit::PlayerPanelUnit (Player& deck, juce::uint8 index, settings::SettingsManager* settings)
    : LayoutSessionUnit (SessionUnit::blockIdOf (SessionUnit::deckPanel, index - 1)),
      panel (std::make_unique<PlayerPanel> (deck, index, settings))
{
}

PlayerPanelUnit::PlayerPanelUnit (Player& deck, juce::uint8 index, settings::SettingsManager* settings, PlayerSkin& skin)
    : LayoutSessionUnit (SessionUnit::blockIdOf (SessionUnit::deckPanel, index - 1)),
      panel (std::make_unique<PlayerPanel> (deck, index, settings, skin))
{
}

PlayerPanelUnit::~PlayerPanelUnit() = default;

void PlayerPanelUnit::updateFocus (bool active, bool focused)
{
    LayoutSessionUnit::updateFocus (active, focused);
    panel->updateFocus (active);
}
} // namespace druvo
