#include <quorvel/quorvel_SkinBinaryData.h>

#include <maquillage/maquillage_GuiActionManager.h>
#include <maquillage/maquillage_LayoutManager.h>

#include <gtest/gtest.h>

TEST (SkinBinaryData, ResourcesAreFoundByExactName)
{
    int size = -1;
    EXPECT_NE (quorvel::getSkinResource ("application.xml", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_EQ (quorvel::getSkinResource ("Application.xml", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_NE (quorvel::getSkinResource ("styles\\style.main.xml", size), nullptr);
    EXPECT_EQ (quorvel::getSkinResource ("styles/style.main.xml", size), nullptr);
    EXPECT_EQ (quorvel::getSkinResource ("styles", size), nullptr);
    EXPECT_TRUE (quorvel::getSkinResourceNames().contains ("images\\night\\logo\\Quorvellogo.png"));
}

TEST (SkinBinaryData, TextsAndImagesThroughTheSource)
{
    quorvel::SkinBinaryData source;
    const auto slash = source.loadText ("styles/style.main.xml");
    EXPECT_TRUE (slash.contains ("<bodyWrapper"));
    EXPECT_EQ (slash, source.loadText ("styles\\style.main.xml"));
    EXPECT_EQ (source.loadText ("styles/none.xml"), "");
    EXPECT_TRUE (source.getMainDocumentText().contains ("<application>"));

    const auto first = source.loadImage ("images/night/logo/Quorvellogo.png");
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 30);
    const auto second = source.loadImage ("images/night/logo/Quorvellogo.png");
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_TRUE (source.loadImage ("images/none.png").isNull());
}

TEST (SkinBinaryData, TheBuiltInSkinLaysOutTheMainWindow)
{
    juce::Component window;
    window.setSize (1280, 768);
    window.addToDesktop (0);
    window.setVisible (true);

    juce::Component collection;
    maquillage::LayoutManager manager;
    manager.initialise (&window, nullptr, 0, 0, false, true);
    manager.registerNativeComponent (&collection, "collection");
    ASSERT_EQ (manager.loadApplication (new quorvel::SkinBinaryData(), true, true, true), 0);

    for (const auto* id : { "toolbar", "hud", "fxLine", "session", "collection", "playerA", "playerB", "menuBar" })
    {
        SCOPED_TRACE (id);
        ASSERT_NE (manager.findComponentById (id), nullptr);
        EXPECT_TRUE (manager.findComponentById (id)->isVisible());
    }
    EXPECT_EQ (manager.findComponentById ("collection")->getContentComponent(), &collection);
    // The deck modules name the decks' widgets; the pad module, included
    // with its sampler and pad numbers, names each pad.
    ASSERT_NE (manager.findComponentById ("playPauseSlotB"), nullptr);
    EXPECT_NE (manager.findComponentById ("pad2-8"), nullptr);
    EXPECT_EQ (manager.findComponentById ("pad%samplerNo%-%padNo%"), nullptr);
    EXPECT_EQ (manager.getCurrentCase ("mixer"), "2p");
    EXPECT_EQ (manager.findComponentById ("hud")->getBounds(), juce::Rectangle<int> (0, 57, 1280, 80));
    EXPECT_EQ (manager.findComponentById ("session")->getBounds(), juce::Rectangle<int> (0, 181, 1280, 398));
    EXPECT_EQ (manager.findComponentById ("collection")->getBounds(), juce::Rectangle<int> (0, 581, 1280, 187));
    EXPECT_EQ (manager.getCurrentCase ("toolbarWin"), "window");
    EXPECT_FALSE (manager.findComponentById ("zoneFullScreen")->isVisible());
    window.removeFromDesktop();
    // The skin's script engine serves the whole process; a program deletes
    // it at its shut-down, this test at its end.
    maquillage::GuiActionManager::deleteInstance();
}
