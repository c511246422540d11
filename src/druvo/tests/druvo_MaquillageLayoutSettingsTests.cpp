#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <druvo/session_view/druvo_MaquillageLayoutSettings.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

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

class FlagSkinSource : public maquillage::SkinSource
{
public:
    juce::String getMainDocumentText() override { return flagSkin; }
    juce::String loadText (const juce::String& path) override { return path == "application.xml" ? juce::String (flagSkin) : juce::String(); }
    juce::Image loadImage (const juce::String&) override { return {}; }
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

    void load() { ASSERT_EQ (layout.loadApplication (new FlagSkinSource(), true, true, true), 0); tandro::test::runPendingMessages(); }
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
} // namespace druvo
