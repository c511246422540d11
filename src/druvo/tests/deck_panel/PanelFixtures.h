#pragma once

// The deck panel tests' fixtures: two decks on processors rendered by the
// test, each with its panel, a control centre and the deck settings; one
// panel made through the default skin.

#include "PlayerTestSupport.h"

#include <druvo/deck_panel/druvo_ButtonFlashers.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/deck_panel/druvo_PlayerJogSlots.h>
#include <druvo/deck_panel/druvo_PlayerDropZone.h>
#include <druvo/deck_panel/druvo_PlayerPanel.h>
#include <druvo/deck_panel/druvo_PlayerPanelControls.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <services/services_Services.h>
#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_Blinker.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include <druvo/session_parts/druvo_Skin.h>

namespace
{
using namespace druvo;
namespace ids = druvo::PlayerControlIds;
using control::ControlAction;
using control::ControlAddress;
using control::ControlCommand;
using control::ControlValue;
using P = druvo::PlayerAudioProcessor;

//==============================================================================
struct StateLog : control::StateChangeListener
{
    void stateChanged (const control::ControlState& s) override { states.push_back (s); }
    std::vector<control::ControlState> of (juce::uint8 index, juce::uint8 id) const
    {
        std::vector<control::ControlState> r;
        for (auto& s : states)
            if (s.address.getFamily() == control::PlayerFamily && s.address.getIndex() == index && s.address.getControl() == id)
                r.push_back (s);
        return r;
    }
    std::vector<control::ControlState> states;
};

/** Two decks on processors rendered here, each with its panel, a control
    centre and the settings of the start and brake times. */
struct PanelFixture : ::testing::Test
{
    PanelFixture() : provider (0, false)
    {
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&log);
        manager.addProvider (provider);
        // The decks resample (exact positions): the panels apply the stored pitch mode.
        manager.setValue (SettingIds::pitchModePlayerA, settings::PropertyValue ((int32_t) 0));
        manager.setValue (SettingIds::pitchModePlayerB, settings::PropertyValue ((int32_t) 0));
        deckA = new Player (1);
        deckB = new Player (2);
        deckA->setAudioProcessor (&engineA.deck);
        deckB->setAudioProcessor (&engineB.deck);
        deckA->setOtherDeck (deckB.get());
        deckB->setOtherDeck (deckA.get());
        panelA = std::make_unique<PlayerPanel> (*deckA, 1, &manager);
        panelB = std::make_unique<PlayerPanel> (*deckB, 2, &manager);
        panelA->setNextControllable (panelB.get());
        centre.setRootTarget (panelA.get());
    }

    ~PanelFixture() override
    {
        centre.setRootTarget (nullptr);
        panelA = nullptr;
        panelB = nullptr;
        deckA->setAudioProcessor (nullptr);
        deckB->setAudioProcessor (nullptr);
        deckA = nullptr;
        deckB = nullptr;
        manager.removeProvider (provider);
        centre.removeStateChangeListener (&log);
        program::setControlCenter (nullptr);
    }

    static ControlCommand command (juce::uint8 index, int id, int kind, const ControlValue& v)
    {
        return ControlCommand (ControlAddress (control::PlayerFamily, index, 0, (juce::uint8) id), ControlAction (kind, v));
    }

    bool perform (PlayerPanel& panel, int id, int kind, const ControlValue& v)
    {
        return panel.performHere (command (panel.getDeviceIndex(), id, kind, v), centre.getModifiers());
    }

    ControlValue read (PlayerPanel& panel, int id)
    {
        ControlValue v;
        EXPECT_TRUE (panel.readControlValue (id, v)) << id;
        return v;
    }

    void flushStates()
    {
        tandro::test::runPendingMessages();
    }

    /** The engine takes the source, and its deck the length, as a track load gives both. */
    static bool load (test::DeckFixture& engine, Player& deck, MediaSource* source, double gridLengthMs = 0.0)
    {
        const double length = source != nullptr ? source->getLengthMs() : 0.0;
        if (! engine.load (source, gridLengthMs))
            return false;
        deck.setValue (nullptr, length);
        return true;
    }

    control::ControlCenter centre;
    StateLog log;
    settings::SettingsManager manager;
    QuorvelSettingsProvider provider;
    test::DeckFixture engineA, engineB;
    core::Ref<Player> deckA, deckB;
    std::unique_ptr<PlayerPanel> panelA, panelB;
};

struct SkinnedPanelFixture : PanelFixture
{
    SkinnedPanelFixture()
    {
        druvo::DefaultPlayerSkin skin;
        skinned = std::make_unique<druvo::PlayerPanel> (*deckA, 1, &manager, skin);
        // The skinned panel answers deck A's addresses first.
        skinned->setNextControllable (panelB.get());
        centre.setRootTarget (skinned.get());
    }
    ~SkinnedPanelFixture() override
    {
        centre.setRootTarget (nullptr);
        skinned = nullptr;
    }
    std::unique_ptr<druvo::PlayerPanel> skinned;
};
} // namespace
