// The program's About window (its texts, links, update check and the video
// plug-in's entry) and the start-up splash (the version and the banner it
// paints over the picture).

#include <quorvel/quorvel_AboutWindow.h>
#include <quorvel/quorvel_FramedSplashScreen.h>
#include <quorvel/quorvel_TandroDjKvProgram.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The pixels of a picture that are this colour, give or take a little.
int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 8)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    return count;
}

juce::Image splashPainted (const quorvel::BuildFlags& flags, const juce::String& pluginText = {})
{
    juce::Image image (juce::Image::RGB, 400, 200, true);
    juce::Graphics g (image);
    quorvel::FramedSplashScreen::paintTexts (g, 400, 200, "2.3.0", flags, pluginText);
    return image;
}

// A registry naming one video plug-in file of interface 9, which exists.
struct PluginRegistry
{
    juce::TemporaryFile folder;
    juce::File registry, plugin;

    explicit PluginRegistry (const juce::String& description)
    {
        folder.getFile().createDirectory();
        plugin = folder.getFile().getChildFile ("Ondrix.dll");
        plugin.replaceWithText ("not a library");
        registry = folder.getFile().getChildFile ("pluginLocationRegistry.xml");
        registry.replaceWithText ("<plugins><PluginEntry file=\"" + plugin.getFullPathName() + "\">" + description
                                  + "</PluginEntry></plugins>");
    }
};

// A registry file that is not there (its folder is made, and goes at exit).
juce::File noRegistry()
{
    static juce::TemporaryFile folder;
    return folder.getFile().getChildFile ("pluginLocationRegistry.xml");
}
}

TEST (FramedSplashScreen, AReleaseBuildPaintsOnlyTheVersionAtTheTopRight)
{
    const auto image = splashPainted ({});
    const juce::Colour grey (204, 204, 204);
    EXPECT_GT (pixelsNear (image, { 300, 15, 100, 30 }, grey, 4), 5);
    // Nothing else: no banner box, no plug-in text at the bottom.
    EXPECT_EQ (pixelsNear (image, { 0, 45, 400, 155 }, juce::Colours::black, 0), 400 * 155);
    EXPECT_EQ (pixelsNear (image, { 0, 0, 300, 45 }, juce::Colours::black, 0), 300 * 45);
}

TEST (FramedSplashScreen, TheBannerOfABetaBuild)
{
    // The banner texts of each channel: BuildFlags.TheBannerOfEachBuildChannel.
    quorvel::BuildFlags beta;
    beta.testBuild = true;
    const auto image = splashPainted (beta);
    // The box at x 255, y 41, 123 by 23: white at 0.5 on its outline (over
    // the fill of white at 0.1), orange text inside, 13.33 pixels high.
    EXPECT_EQ (quorvel::FramedSplashScreen::bannerBox (400), juce::Rectangle<int> (255, 41, 123, 23));
    EXPECT_NEAR (image.getPixelAt (255, 50).getRed(), 140, 1);
    EXPECT_EQ (image.getPixelAt (254, 50).getRed(), 0);
    EXPECT_NEAR (image.getPixelAt (300, 42).getRed(), 25, 1);
    EXPECT_GT (pixelsNear (image, { 256, 42, 121, 21 }, juce::Colour (240, 135, 48), 40), 5);
    EXPECT_NEAR (quorvel::FramedSplashScreen::bannerFont (200).getHeight(), 13.333f, 0.01f);
    // The version is still painted, in the banner's font.
    EXPECT_GT (pixelsNear (image, { 300, 15, 100, 26 }, juce::Colour (204, 204, 204), 4), 5);
}

TEST (FramedSplashScreen, ThePluginTextGoesAtTheBottomWhenTheBuildOffersIt)
{
    const auto image = splashPainted ({}, "1.2.3");
    EXPECT_GT (pixelsNear (image, { 300, 170, 100, 30 }, juce::Colour (204, 204, 204), 4), 5);
}

TEST (FramedSplashScreen, ShowsThePictureAsTheWindowSplashScreen)
{
    TandroDjKvReleaseProgram release;
    auto* splash = new quorvel::FramedSplashScreen ("Quorvel", "Tandro DJ Kv", "2.3.0", "", release.getSplashImage());
    EXPECT_EQ (splash->getName(), "SplashScreen");
    EXPECT_TRUE (splash->isOnDesktop());
    EXPECT_EQ (splash->getWidth(), 400);
    EXPECT_EQ (splash->getHeight(), 200);
    const auto painted = splash->createComponentSnapshot (splash->getLocalBounds());
    EXPECT_GT (pixelsNear (painted, { 300, 15, 100, 30 }, juce::Colour (204, 204, 204), 4), 5);
    tandro::test::saveSnapshot (painted);
    delete splash;
}

// On a slow start the splash's time to go can come while it waits for its
// first paint: it is deleted in one of the loop's turns and says so, and
// nothing of it is touched after.
TEST (FramedSplashScreen, PaintingNowWhileItsTimeToGoComesSaysItWent)
{
    TandroDjKvReleaseProgram release;
    // A window off the desktop is never painted, as one not yet mapped: the
    // loop turns until the splash's time has come (or half a second passed).
    for (const int delayMs : { 0, 5, 20, 2000 })
    {
        SCOPED_TRACE (delayMs);
        auto* splash = new quorvel::FramedSplashScreen ("Quorvel", "Tandro DJ Kv", "2.3.0", "", release.getSplashImage());
        juce::Component::SafePointer<juce::Component> watched (splash);
        splash->removeFromDesktop();
        splash->deleteAfterDelay (juce::RelativeTime::milliseconds (delayMs), true);
        const bool there = splash->paintNow();
        EXPECT_EQ (there, watched != nullptr);
        EXPECT_EQ (there, delayMs >= 2000);
        delete watched.getComponent();
    }
}

TEST (QuorvelAboutWindow, TheReleaseBuildsWindowAndItsContent)
{
    TandroDjKvReleaseProgram release;
    std::unique_ptr<juce::Component> window (release.createAboutWindow());
    auto* about = dynamic_cast<quorvel::QuorvelAboutWindow*> (window.get());
    ASSERT_NE (about, nullptr);
    EXPECT_EQ (about->getName(), "About");
    EXPECT_EQ (about->getWidth(), 400);
    EXPECT_EQ (about->getHeight(), 400);
    EXPECT_FALSE (about->isOnDesktop());

    auto* content = about->getAboutComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getVersionLabel().getText(), "2.3.0");
    EXPECT_EQ (content->getCredits().getBounds(), juce::Rectangle<int> (10, 130, 380, 180));
    ASSERT_EQ (content->getNumImageLinks(), 2);
    EXPECT_EQ (content->getImageLink (0).getBounds(), juce::Rectangle<int> (8, 306, 70, 70));
    EXPECT_EQ (content->getImageLink (0).getButton().getButtonText(), "WEBSITE");
    EXPECT_EQ (content->getImageLink (0).getUrl().toString (false), quorvel::AboutComponent::websiteAddress);
    EXPECT_EQ (content->getImageLink (1).getBounds(), juce::Rectangle<int> (78, 306, 70, 70));
    EXPECT_EQ (content->getImageLink (1).getButton().getButtonText(), "FORUM");
    EXPECT_TRUE (content->getImageLink (1).isSingleClick());
    EXPECT_EQ (content->getUpdateChecker().getApplicationId(), "TANDRO-DJ_KV");
    EXPECT_EQ (content->getUpdateChecker().getVersion(), "2.3.0.3");
    // The version and the answer stand in the band above the picture's
    // program name (from y 62 down), the answer under the version.
    EXPECT_EQ (content->getTextArea(), quorvel::AboutComponent::textArea());
    EXPECT_LE (quorvel::AboutComponent::textArea().getBottom(), 62);
    EXPECT_TRUE (quorvel::AboutComponent::textArea().contains (content->getVersionLabel().getBounds()));
    EXPECT_TRUE (quorvel::AboutComponent::textArea().contains (content->getUpdateChecker().getBounds()));
    EXPECT_GE (content->getUpdateChecker().getY(), content->getVersionLabel().getBottom());
    EXPECT_EQ (content->getUpdateChecker().getLinkImage().getWidth(), 49);
    EXPECT_EQ (content->getUpdateChecker().getLinkImage().getHeight(), 100);

}

TEST (QuorvelAboutWindow, TheEditionHasNoneAndTheFamilysPaintsItsOwnBackground)
{
    TandroDjKvProgram edition ("Tandro DJ Kv", program::Version (2, 3, 0, "Release"));
    EXPECT_EQ (edition.createAboutWindow(), nullptr);
    quorvel::QuorvelAboutWindow plain ({}, noRegistry());
    EXPECT_EQ (plain.getWidth(), 420);
    EXPECT_EQ (plain.getHeight(), 420);
}

TEST (QuorvelAboutWindow, TheBodyTextNamesTheProgram)
{
    const auto body = quorvel::AboutComponent::makeBodyText ("Tandro DJ Kv 2.3.0");
    EXPECT_FALSE (body.contains ("%AppName%"));
    EXPECT_TRUE (body.startsWith ("Tandro DJ Kv 2.3.0\n")) << body;
    EXPECT_TRUE (body.contains ("\n\nThanks to")) << body;
    EXPECT_TRUE (body.contains ("Quorvel Corporation")) << body;
    // The byte-order mark of a text is not part of it.
    EXPECT_FALSE (body.containsChar (0xfeff));

    struct Case { program::Version version; const char* label; };
    const Case cases[] = {
        { { 2, 3, 0, "Release" }, "2.3.0" },
        { { 2, 3, 0, "Beta2" }, "2.3.0Beta2" },
        { { 2, 1, 4, "RC1" }, "2.1.4RC1" },
        { { 2, 1, 4, "Preview3" }, "2.1.4Preview3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (quorvel::AboutComponent::makeVersionLabelText (c.version), c.label) << c.label;
}

TEST (QuorvelAboutWindow, TheVideoPluginsEntry)
{
    TandroDjKvReleaseProgram release;
    struct Case { const char* description; bool label; bool check; };
    const Case cases[] = {
        { "<d name=\"Ondrix\" productId=\"ONDRIX\" version=\"1.0.0.3\" versionString=\"Ondrix 1.0\" api=\"9\"/>", true, true },
        // Without a product id: the label, no check.
        { "<d name=\"Ondrix\" version=\"1.0.0.3\" versionString=\"Ondrix 1.0\" api=\"9\"/>", true, false },
        // Another interface: no video plug-in of this program.
        { "<d name=\"Ondrix\" productId=\"ONDRIX\" versionString=\"Ondrix 1.0\" api=\"8\"/>", false, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        PluginRegistry registry (c.description);
        quorvel::QuorvelAboutWindow about ({}, registry.registry);
        auto* content = about.getAboutComponent();
        ASSERT_NE (content, nullptr);
        auto* label = content->findLabel ("Ondrix 1.0");
        EXPECT_EQ (label != nullptr, c.label);
        if (label != nullptr)
        {
            EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (250, 400, 140, 32));
        }
        EXPECT_EQ (content->getPluginUpdateChecker().isVisible(), c.check);
        if (c.check)
        {
            EXPECT_EQ (content->getPluginUpdateChecker().getBounds(), juce::Rectangle<int> (0, 416, 392, 19));
            EXPECT_EQ (content->getPluginUpdateChecker().getApplicationId(), "ONDRIX");
            EXPECT_EQ (content->getPluginUpdateChecker().getVersion(), "1.0.0.3");
        }
    }

    // No registry at all: the program's texts, the two links and its own check only.
    quorvel::QuorvelAboutWindow about ({}, noRegistry());
    EXPECT_EQ (about.getAboutComponent()->findLabel ("Ondrix 1.0"), nullptr);
    EXPECT_FALSE (about.getAboutComponent()->getPluginUpdateChecker().isVisible());
    EXPECT_EQ (about.getAboutComponent()->getNumImageLinks(), 2);
}

TEST (QuorvelAboutWindow, PluginVersionText)
{
    PluginRegistry registered ("<d versionString=\"Ondrix 1.0\" api=\"9\"/>");
    EXPECT_EQ (quorvel::pluginVersionText (registered.plugin, registered.registry), "Ondrix 1.0");
    PluginRegistry withoutText ("<d api=\"9\"/>");
    EXPECT_EQ (quorvel::pluginVersionText (withoutText.plugin, withoutText.registry), "No Plugin Found");
    EXPECT_EQ (quorvel::pluginVersionText (registered.plugin.getSiblingFile ("Other.dll"), registered.registry), "No Plugin Found");
    EXPECT_EQ (quorvel::pluginVersionText (registered.plugin, noRegistry()), "No Plugin Found");
}
