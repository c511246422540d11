#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/session_parts/druvo_QuantizeWrapper.h>
#include <druvo/session_parts/druvo_SystemMonitor.h>
#include <druvo/session_view/druvo_MaquillageLayoutSettings.h>
#include <druvo/widgets/druvo_DigitalClock.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <control/control_ControlCenter.h>
#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_LayoutComponent.h>
#include <maquillage/maquillage_SkinSource.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

namespace druvo
{
namespace
{
// The parts the word names, a toggler button for the locators, and the skin
// functions the word calls, which note their calls and show or hide the
// parts as the built-in skin does.
const char* const flagSkin = R"(<application>
  <head>
    <style><part width='100' height='20'/></style>
    <script>
      var calls = [];
      function setLocatorsVisible(v) { calls.push('locators ' + v); getComponent('extendedLineA').visible = v; }
      function setCoversVisible(v) { calls.push('covers ' + v); getComponent('controlDeckA').visible = v == 1; getComponent('controlDeckB').visible = v == 1; }
      function setSamplersVisible(v) { calls.push('samplers ' + v); getComponent('samplerLineA').visible = v; }
      function toggleLocators() { setLocatorsVisible(! getComponent('extendedLineA').visible); }
    </script>
  </head>
  <body>
    <block id='hud' class='part'/><block id='fxLine' class='part'/><block id='session' class='part'/>
    <block id='syncZone' class='part'/><block id='samplerLineA' class='part'/><block id='extendedLineA' class='part'/>
    <block id='controlDeckA' class='part'/><block id='controlDeckB' class='part'/>
    <button id='memoryToggler1' class='part' onClick='toggleLocators();'>LOC</button>
  </body>
</application>)";

class TextSkinSource : public maquillage::SkinSource
{
public:
    explicit TextSkinSource (const char* textToUse) : text (textToUse) {}
    juce::String getMainDocumentText() override { return text; }
    juce::String loadText (const juce::String& path) override { return path == "application.xml" ? text : juce::String(); }
    juce::Image loadImage (const juce::String&) override { return {}; }

private:
    juce::String text;
};

struct LayoutFlags : ::testing::Test
{
    LayoutFlags()
    {
        program::setControlCenter (&centre);
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, QuorvelSettingsProvider::Options());
        manager.addProvider (*provider);
        content.setSize (400, 300);
        window = std::make_unique<tandro::test::TestWindow> (content);
        layout.initialise (&content, nullptr, 0, 0, false, true);
        flags = std::make_unique<MaquillageLayoutSettings> (&manager, [this] (const juce::String& id, bool& shown)
        {
            auto* part = layout.findComponentById (id);
            if (part == nullptr)
                return false;
            shown = part->getDescribedStyle().visible.get();
            return true;
        }, layout);
    }

    ~LayoutFlags() override
    {
        flags.reset();
        layout.clearLayout (true, true, true);
        maquillage::GuiActionManager::deleteInstance();
        window.reset();
        manager.removeProvider (*provider);
        program::setControlCenter (nullptr);
    }

    void load (const char* skin = flagSkin)
    {
        ASSERT_EQ (layout.loadApplication (new TextSkinSource (skin), true, true, true), 0);
        tandro::test::runPendingMessages();
    }
    bool shown (const char* id) { return layout.findComponentById (id)->getDescribedStyle().visible.get(); }
    int storedWord() { return manager.getValue (MaquillageLayoutSettings::settingId).getInt(); }
    void store (int word) { manager.setValue (MaquillageLayoutSettings::settingId, settings::PropertyValue ((int32_t) word)); }

    control::ControlCenter centre;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
    juce::Component content;
    std::unique_ptr<tandro::test::TestWindow> window;
    maquillage::LayoutManager layout;
    std::unique_ptr<MaquillageLayoutSettings> flags;
};
} // namespace

TEST_F (LayoutFlags, AFirstLoadAppliesTheDefaultWord)
{
    ASSERT_EQ (storedWord(), 150);
    load();
    EXPECT_EQ (layout.evaluateScript ("calls.join(',')"), "locators false,covers 1,samplers false");
    EXPECT_FALSE (shown ("hud"));
    EXPECT_FALSE (shown ("samplerLineA"));
    EXPECT_FALSE (shown ("extendedLineA"));
    EXPECT_TRUE (shown ("controlDeckA"));
    EXPECT_TRUE (shown ("fxLine"));
    EXPECT_TRUE (shown ("session"));
    EXPECT_TRUE (shown ("syncZone"));
}

TEST_F (LayoutFlags, WhatTheDjHidKeepsAcrossReloads)
{
    store (150 | MaquillageLayoutSettings::fxLine | MaquillageLayoutSettings::extendedLineA);
    load();
    EXPECT_FALSE (shown ("fxLine"));
    EXPECT_TRUE (shown ("extendedLineA"));

    ASSERT_EQ (layout.reloadLayoutAndStyle(), 0);
    tandro::test::runPendingMessages();
    EXPECT_FALSE (shown ("fxLine"));
    EXPECT_TRUE (shown ("extendedLineA"));
    // Unknown bits stay in the word.
    store (150 | 1024);
    load();
    EXPECT_EQ (storedWord() & 1024, 1024);
}

TEST_F (LayoutFlags, OnlyOneBitFromOneTo128IsStored)
{
    load();
    layout.findComponentById ("fxLine")->getDescribedStyle().visible.assign (false);
    for (int value : { 0, 3, 256, -32 })
    {
        flags->storeLayoutState (value);
        EXPECT_EQ (storedWord(), 150) << value;
    }
    flags->storeLayoutState (32);
    EXPECT_EQ (storedWord(), 150 | 32);
    EXPECT_TRUE (flags->hasFlag (32 | 1));
}

TEST_F (LayoutFlags, TheLocatorTogglerRecordsWhatItsClickShows)
{
    load();
    auto* toggler = layout.findComponentById ("memoryToggler1");
    ASSERT_NE (toggler, nullptr);
    juce::Button* button = nullptr;
    for (juce::Component* c = toggler; c != nullptr && button == nullptr; c = c->getNumChildComponents() > 0 ? c->getChildComponent (0) : nullptr)
        button = dynamic_cast<juce::Button*> (c);
    ASSERT_NE (button, nullptr);

    button->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return (storedWord() & 1) != 0; }));
    EXPECT_TRUE (shown ("extendedLineA"));
}

//==============================================================================
namespace
{
// The sync zone's quantize line: the toggle's slot and the size chooser.
const char* const quantizeSkin = R"(<application>
  <head><style><part width='100' height='20'/></style></head>
  <body>
    <native id='toggleQuantize' class='part'/>
    <button id='quantizeSelector' class='part'><param name='selectable' value='true'/><param name='displayCurrentValue' value='true'/></button>
  </body>
</application>)";
const char* const noSelectorSkin = R"(<application>
  <head><style><part width='100' height='20'/></style></head>
  <body><native id='toggleQuantize' class='part'/></body>
</application>)";

struct QuantizeBinding : LayoutFlags
{
    QuantizeBinding()
    {
        DefaultMixerSkin skin;
        quantize = std::make_unique<QuantizeWrapper> (skin, &manager, layout);
    }
    ~QuantizeBinding() override { quantize.reset(); }

    /** How often each quantize setting was written, from now on. */
    struct Writes : settings::SettingsListener
    {
        void settingChanged (settings::SettingsManager&, int32_t id) override
        {
            active += id == SettingIds::quantizeActive ? 1 : 0;
            mode += id == SettingIds::quantizeMode ? 1 : 0;
        }
        int active = 0, mode = 0;
    };
    int storedMode() { return manager.getValue (SettingIds::quantizeMode).getInt(); }
    bool storedActive() { return manager.getValue (SettingIds::quantizeActive).getBool(); }

    std::unique_ptr<QuantizeWrapper> quantize;
};
} // namespace

TEST_F (QuantizeBinding, TheSkinsWidgetsFollowTheSettingsAndWriteThemWithoutEcho)
{
    manager.setValue (SettingIds::quantizeMode, settings::PropertyValue ((int32_t) 4));
    load (quantizeSkin);
    auto* selector = quantize->getSelector();
    ASSERT_NE (selector, nullptr);
    auto* button = quantize->getButton();
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (layout.findComponentById ("toggleQuantize")->getContentComponent(), button);
    juce::StringArray texts;
    for (const auto& option : selector->getOptions())
        texts.add (juce::String (option->id) + ":" + option->text);
    EXPECT_EQ (texts.joinIntoString (" "), "1:1/8 2:1/4 3:1/2 4:1 5:2 6:4 7:16");
    EXPECT_EQ (selector->getSelectedId(), 5) << "the stored size shows";
    EXPECT_TRUE (button->getToggleState()) << "quantize is on by default";

    Writes writes;
    manager.addListener (&writes);
    selector->setSelectedId (5, false);
    tandro::test::runPendingMessages();
    EXPECT_EQ (writes.mode, 0) << "the stored size chosen again writes nothing";
    selector->setSelectedId (3, false);
    tandro::test::runPendingMessages();
    EXPECT_EQ (storedMode(), 2);
    EXPECT_EQ (writes.mode, 1);

    button->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (storedActive());
    EXPECT_EQ (writes.active, 1);

    // Written elsewhere (a controller, the preferences): the widgets follow.
    manager.setValue (SettingIds::quantizeActive, settings::PropertyValue (true));
    manager.setValue (SettingIds::quantizeMode, settings::PropertyValue ((int32_t) 6));
    tandro::test::runPendingMessages();
    EXPECT_TRUE (button->getToggleState());
    EXPECT_EQ (selector->getSelectedId(), 7);
    EXPECT_EQ (writes.mode, 2) << "moving the selector did not write back";
    EXPECT_EQ (writes.active, 2);

    // A size outside the list selects nothing and is not written back.
    manager.setValue (SettingIds::quantizeMode, settings::PropertyValue ((int32_t) 9));
    tandro::test::runPendingMessages();
    EXPECT_EQ (selector->getSelectedId(), 0);
    EXPECT_EQ (storedMode(), 9);
    manager.removeListener (&writes);
}

TEST_F (QuantizeBinding, ASkinWithoutTheSelectorStillBindsTheToggle)
{
    manager.setValue (SettingIds::quantizeActive, settings::PropertyValue (false));
    load (noSelectorSkin);
    EXPECT_EQ (quantize->getSelector(), nullptr);
    ASSERT_NE (quantize->getButton(), nullptr);
    EXPECT_FALSE (quantize->getButton()->getToggleState()) << "the stored state shows";
    quantize->getButton()->triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (storedActive());

    // A reload with the selector finds it; going back drops it again.
    load (quantizeSkin);
    EXPECT_NE (quantize->getSelector(), nullptr);
    load (noSelectorSkin);
    EXPECT_EQ (quantize->getSelector(), nullptr);
}

TEST (SystemMonitor, TheClockFillsTheMonitorInSmallGreyLetters)
{
    SystemMonitor monitor;
    monitor.setBounds (0, 0, 90, 24);
    auto& clock = monitor.getClock();
    EXPECT_EQ (clock.getParentComponent(), &monitor);
    EXPECT_TRUE (clock.isVisible());
    EXPECT_EQ (clock.getBounds(), monitor.getLocalBounds());
    EXPECT_EQ (clock.getFont().getTypefaceName(), "Arial");
    EXPECT_EQ (clock.getFont().getHeight(), 10.0f);
    EXPECT_EQ (clock.findColour (juce::Label::textColourId), juce::Colour (0xffcccccc));
}
} // namespace druvo
