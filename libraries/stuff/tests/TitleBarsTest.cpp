#include <stuff/stuff_TitleBars.h>

#include "StuffTestModel.h"

#include <babylon/babylon_Localisation.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

class TitleBarsTest : public ::testing::Test
{
protected:
    void SetUp() override { babylon::Localisation::deleteInstance(); }
    void TearDown() override
    {
        juce::LocalisedStrings::setCurrentMappings (nullptr);
        babylon::Localisation::deleteInstance();
    }

    static void switchToFrench()
    {
        static const char text[] = "language: French\ncountries: fr\n\n\"Music\" = \"Musique\"\n\"Crates\" = \"Caisses\"\n";
        auto& l = *babylon::Localisation::getInstance();
        l.registerLanguage (9, text, (int32_t) sizeof (text) - 1);
        l.setLanguage (9);
        ASSERT_EQ (juce::translate ("Crates"), "Caisses");
    }

    static void showNode (DefaultNodeTitleBar& bar, Node* node)
    {
        bar.nodeInput.setReference (node);
        bar.handleUpdateNowIfNeeded();
    }
};
}

TEST_F (TitleBarsTest, SkinManagerDefaults)
{
    auto* skins = SkinManager::getInstance();
    ASSERT_NE (skins, nullptr);
    EXPECT_EQ (skins, SkinManager::getInstance());

    struct Case { std::unique_ptr<juce::Button> button; const char* name; const char* text; };
    Case cases[] = {
        { skins->createNavigationButton(), "DefaultNavigationButton", "F" },
        { skins->createRefreshButton(), "DefaultRefreshButton", "R" },
        { skins->createSpotlightButton(), "SpotlightButton", "S" },
        { skins->createPaneCloseButton ({}), "PaneCloseButton", "C" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.button, nullptr);
        EXPECT_EQ (c.button->getName(), c.name);
        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->getTooltip(), "");
    }
    EXPECT_TRUE (cases[0].button->getClickingTogglesState());
    EXPECT_FALSE (cases[1].button->getClickingTogglesState());

    // A factory that gives no button falls back to the default.
    skins->setButtonFactory (SkinManager::refreshSlot, [] () -> juce::Button* { return nullptr; });
    EXPECT_EQ (skins->createRefreshButton()->getName(), "DefaultRefreshButton");
    skins->setButtonFactory (SkinManager::refreshSlot, [] () -> juce::Button* { return new juce::TextButton ("Skinned"); });
    EXPECT_EQ (skins->createRefreshButton()->getName(), "Skinned");
    skins->setButtonFactory (SkinManager::refreshSlot, nullptr);
}

TEST_F (TitleBarsTest, TitleBarMakesRoomForTheApplicationTitleOnlyInASwitchBox)
{
    struct Case { int width; bool inSwitchBox; bool shown; int labelWidth; };
    const Case cases[] = {
        { 285, true, true, 137 - 10 },
        { 284, true, false, 284 - 10 },
        { 400, false, false, 400 - 10 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        lube::SwitchBox box;
        juce::Component plain;
        DefaultTitleBar bar ("Title");
        (c.inSwitchBox ? static_cast<juce::Component&> (box) : plain).addAndMakeVisible (bar);
        bar.setBounds (0, 0, c.width, 25);
        EXPECT_EQ (bar.getApplicationTitle().isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ (bar.getApplicationTitle().getBounds(), juce::Rectangle<int> (137, 0, 0, 25));
        }
        EXPECT_EQ (bar.getLabel().getBounds(), juce::Rectangle<int> (5, 0, c.labelWidth, 25));
    }
    DefaultTitleBar bar ("Title");
    EXPECT_EQ (bar.getLabel().getName(), "defaultTitleBar");
    EXPECT_EQ (bar.getLabel().getFont().getHeight(), 18.0f);
    EXPECT_TRUE (bar.getLabel().getFont().isBold());
}

TEST_F (TitleBarsTest, RenamableNodeKeepsItsNameBuiltInNodeIsTranslated)
{
    core::Ref<TestRepository> repository (new TestRepository());
    auto* playlist = repository->root->add ("Music");
    playlist->setRenamable (true);
    auto* builtIn = repository->root->add ("Crates");
    builtIn->setRenamable (false);

    juce::Component parent;
    parent.setSize (300, 100);
    DefaultNodeTitleBar bar;
    parent.addAndMakeVisible (bar);
    switchToFrench();

    showNode (bar, playlist);
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "Music");
    EXPECT_FALSE (bar.getTitle().isTranslated());

    showNode (bar, builtIn);
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "Caisses");
    EXPECT_EQ (bar.getTitle().getName(), "Crates");
    babylon::Localisation::getInstance()->setLanguage (0);
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "Crates");
    switchToFrench();
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "Caisses");

    // A rename shows at once, untranslated.
    showNode (bar, playlist);
    ASSERT_TRUE (playlist->rename ("Crates 2"));
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "Crates 2");
    EXPECT_GT (bar.getTitleWidth(), 0);

    showNode (bar, nullptr);
    EXPECT_EQ (bar.getTitle().getLabel().getText(), "");
}

TEST_F (TitleBarsTest, NodeTitleBarHidesItsCloseButtonInASwitchBox)
{
    core::Ref<TestRepository> repository (new TestRepository());
    auto* node = repository->root->add ("Music");

    juce::Component parent;
    parent.setSize (300, 100);
    DefaultNodeTitleBar bar;
    parent.addAndMakeVisible (bar);
    EXPECT_EQ (bar.getCloseButton(), nullptr);
    showNode (bar, node);
    ASSERT_NE (bar.getCloseButton(), nullptr);
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 300, 25));
    EXPECT_TRUE (bar.getCloseButton()->isVisible());
    EXPECT_EQ (bar.getCloseButton()->getBounds(), juce::Rectangle<int> (5, 2, 35, 22));
    EXPECT_EQ (bar.getTitle().getBounds(), juce::Rectangle<int> (45, 0, 255, 25));

    lube::SwitchBox box;
    box.setSize (200, 100);
    DefaultNodeTitleBar boxed;
    box.addChoice (boxed);
    showNode (boxed, node);
    ASSERT_NE (boxed.getCloseButton(), nullptr);
    EXPECT_FALSE (boxed.getCloseButton()->isVisible());
    EXPECT_EQ (boxed.getTitle().getBounds(), juce::Rectangle<int> (0, 0, 200, 25));
}
