#include <druvo/widgets/druvo_DruvoButton.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** What a panel does with its skin: asks for widgets during construction,
    goes on without those it does not get, and owns the rest. */
struct SkinnedTestPanel : juce::Component
{
    explicit SkinnedTestPanel (druvo::PlayerSkin& skin)
    {
        take (skin.createPlayPauseButton (true));
        take (skin.createEmptyWidget (true));
        take (skin.createSyncButton (false));
        take (skin.createPitchSlider (true));
    }
    void take (std::unique_ptr<juce::Component> widget)
    {
        if (widget == nullptr)
            return;
        addAndMakeVisible (*widget);
        widgets.push_back (std::move (widget));
    }
    std::vector<std::unique_ptr<juce::Component>> widgets;
};
}

TEST (PanelSkins, APanelGoesOnWithoutAWidgetTheSkinDoesNotGive)
{
    std::unique_ptr<SkinnedTestPanel> panel;
    {
        druvo::DefaultPlayerSkin skin;
        panel = std::make_unique<SkinnedTestPanel> (skin);
    } // the skin goes; the widgets stay the panel's
    ASSERT_EQ (panel->widgets.size(), 3u);
    EXPECT_EQ (panel->getNumChildComponents(), 3);
    EXPECT_EQ (panel->widgets[0]->getName(), "PlayPause");
    auto* sync = dynamic_cast<juce::Button*> (panel->widgets[1].get());
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->getTooltip(), "Match BPM and Synchronize with Player A");
    auto* pitch = dynamic_cast<druvo::DruvoSlider*> (panel->widgets[2].get());
    ASSERT_NE (pitch, nullptr);
    EXPECT_EQ (pitch->getVerticalTrackCap(), 4);
    EXPECT_EQ (pitch->getWidthAdjustment(), -10);
}

TEST (PanelSkins, DefaultDeckTextsByOperation)
{
    druvo::DefaultPlayerSkin skin;
    struct Case { const char* name; std::unique_ptr<juce::Component> widget; const char* text; };
    std::vector<Case> cases;
    cases.push_back ({ "cue stop", skin.createCuePauseButton (true), "Cue\nStop" });
        cases.push_back ({ "reset locator 8", skin.createDelocatorButton (7, false), "Delocator 7" });
    cases.push_back ({ "track gain A", skin.createTrackGainKnob (true), "Left Track GainA" });
    cases.push_back ({ "track gain label B", skin.createTrackGainLabel (false), "RightTrackGain" });
    cases.push_back ({ "auto-loop 1/8", skin.createAutoLoopSizeButton ("1/8", true), "1/8" });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.widget, nullptr);
        EXPECT_EQ (c.widget->getName(), c.text);
    }
    auto size = skin.createAutoLoopSizeButton ("4", false);
    EXPECT_EQ (size->getTooltip(), "Create a 4 beats Auto-Loop");
    EXPECT_EQ (skin.createAutoLoopSizeButton ("1", false)->getTooltip(), "Create a 1 beat Auto-Loop");
    EXPECT_EQ (skin.createAutoLoopSizeButton ("3", false)->getTooltip(), "");
    EXPECT_EQ (skin.createMatchButton (true)->getTooltip(), "Match BPM with Player B");

    int w = 0, h = 0;
    skin.getPreferredSize (w, h);
    EXPECT_EQ (w, 468);
    EXPECT_EQ (h, 250);
}

TEST (PanelSkins, EffectBoxesNumberEnabledEntriesAndDisableTheOthers)
{
    druvo::DefaultPlayerSkin skin;
    const druvo::PlayerSkin::Entries entries { { "Master", true }, { "Player A", false }, { "Player B", true } };
    auto select = skin.createMiniFxSelector (entries);
    ASSERT_EQ (select->getNumItems(), 3);
    EXPECT_EQ (select->getItemId (0), 1);
    EXPECT_EQ (select->getItemId (1), 3 + 1);
    EXPECT_FALSE (select->isItemEnabled (4));
    EXPECT_EQ (select->getItemId (2), 2);

    auto input = skin.createMiniFxInputSelector (entries, { 1, 2, 3 });
    EXPECT_EQ (input->getItemId (0), 1);
    EXPECT_EQ (input->getItemId (1), 4);
    EXPECT_EQ (input->getItemId (2), 3);
}

TEST (PanelSkins, DefaultMixerNamesAndTooltips)
{
    druvo::DefaultMixerSkin skin;
    struct Case { const char* name; std::unique_ptr<juce::Component> widget; const char* componentName; const char* tooltip; };
    std::vector<Case> cases;
    cases.push_back ({ "crossfader", skin.createCrossfader(), "crossFader", "Crossfader" });
    cases.push_back ({ "fader B", skin.createChannelFader (1), "volume B", "Volume B" });
    cases.push_back ({ "mute A", skin.createChannelButton (0, 0), "muteA", "Mute A" });
    cases.push_back ({ "treble kill D", skin.createChannelButton (4, 3), "killTrebleD", "Treble Kill D" });
    cases.push_back ({ "gain knob C", skin.createKnob (0, 2), "gainC", "Gain C" });
    cases.push_back ({ "master volume", skin.createKnob (5, -1), "masterGain", "Master Volume" });
    cases.push_back ({ "cue mix", skin.createKnob (7, -1), "cueMix", "Cue Mix" });
    cases.push_back ({ "quantize", skin.createQuantizeButton(), "Quantize", "Enable/Disable Quantize" });
    cases.push_back ({ "cue monitor A", skin.createCueMonitorButton (0), "cue A", "Cue Monitor A" });
    cases.push_back ({ "input mode B", skin.createInputModeSelector (1), "inputModeSelector B", "Input Mode B" });
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.widget, nullptr);
        EXPECT_EQ (c.widget->getName(), c.componentName);
        auto* tip = dynamic_cast<juce::SettableTooltipClient*> (c.widget.get());
        ASSERT_NE (tip, nullptr);
        EXPECT_EQ (tip->getTooltip(), c.tooltip);
    }
    auto cueMix = skin.createKnob (7, -1);
    EXPECT_DOUBLE_EQ (dynamic_cast<druvo::DruvoSlider&> (*cueMix).getDefaultValue(), 0.5);
    EXPECT_EQ (skin.createKnob (8, 0), nullptr);
    EXPECT_EQ (skin.createChannelButton (5, 0), nullptr);

    juce::ComponentBoundsConstrainer limits;
    skin.applySizeLimits (limits);
    EXPECT_EQ (limits.getMinimumWidth(), 180);
    EXPECT_EQ (limits.getMaximumHeight(), 300);
}
