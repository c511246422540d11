// The small text functions of the displays, and the About box's parts: the
// web links, the update check against a local server, the credits scroll
// and the window that goes on a key or a press beside its buttons.

#include <druvo/base/druvo_TextFunctions.h>
#include <druvo/widgets/druvo_AboutBox.h>

#include <LocalHttpServer.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
// Runs the message loop until the condition holds (at most the time given).
template <class Condition>
bool runUntil (Condition condition, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

// Records the addresses the links open instead of starting a browser.
struct OpenedLinks
{
    std::vector<juce::String> addresses;
    OpenedLinks()
    {
        druvo::HyperlinkComponent::setLinkOpener ([this] (const juce::URL& url)
        {
            addresses.push_back (url.toString (true));
            return true;
        });
    }
    ~OpenedLinks() { druvo::HyperlinkComponent::setLinkOpener ({}); }
};

struct CountingListener : druvo::HyperlinkComponentListener
{
    int told = 0;
    void hyperlinkClicked (druvo::HyperlinkComponent&) override { ++told; }
};

juce::Image picture (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}
}

TEST (TextFunctions, ZeroPadded)
{
    struct Case { uint64_t value; int digits; const char* text; };
    const Case cases[] = {
        { 7, 3, "007" },
        { 1234, 3, "1234" },
        { 5, 20, "00000000000000005" },   // sixteen zeros at most
        { 0, 0, "0" },
        { 0, 2, "00" },
        { 42, -4, "42" },
        { 18446744073709551615ull, 25, "0000018446744073709551615" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (druvo::toZeroPaddedString (c.value, c.digits), c.text);
    }
}

TEST (TextFunctions, TextFromUtf8)
{
    struct Case { std::vector<unsigned char> bytes; const char* text; };
    const Case cases[] = {
        { { 0xef, 0xbb, 0xbf }, "" },                               // a mark alone
        { { 0xef, 0xbb, 0xbf, 'a', 'b' }, "ab" },
        { { 'a', 'b' }, "ab" },
        { { 0xef, 0xbb }, "\xc3\xaf\xc2\xbb" },                    // two bytes are no mark
        { { 'e', 0xcc, 0x81 }, "e\xcc\x81" },
        { {}, "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (druvo::textFromUtf8 (c.bytes.data(), c.bytes.size()), juce::String::fromUTF8 (c.text));
    }
}

TEST (TextFunctions, DisplayTextIsPlainAscii)
{
    struct Case { const char* text; const char* ascii; };
    const Case cases[] = {
        { "", "" },
        { "DECK A 120.00", "DECK A 120.00" },
        { "Caf\xc3\xa9 \xc3\x9c" "ber", "Caf\x1a \x1a" "ber" },           // accents: the substitution character
        { "\xe2\x99\xab mix", "\x1a mix" },
        { "\xf0\x9f\x8e\xa7!", "\x1a!" },                               // beyond 16 bits: one character still
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (druvo::encodeDisplayText (juce::String::fromUTF8 (c.text)), juce::String (c.ascii));
    }

    // Longer than the old shared buffers, and from several threads at once.
    const auto longText = juce::String::repeatedString ("\xc3\xa9" "a", 1500);
    const auto expected = juce::String::repeatedString ("\x1a" "a", 1500);
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t]
        {
            const auto mine = juce::String (t) + juce::String::fromUTF8 ("\xc3\xa9");
            for (int i = 0; i < 200; ++i)
                if (druvo::encodeDisplayText (mine) != juce::String (t) + "\x1a"
                    || druvo::encodeDisplayText (juce::String::fromUTF8 (longText.toRawUTF8())) != expected)
                    ++wrong;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}

TEST (AboutBox, HyperlinkTooltipAndOpening)
{
    OpenedLinks opened;
    CountingListener listener;
    druvo::HyperlinkComponent link (juce::URL ("https://www.quorvel.example/page").withParameter ("a", "1"), true);
    link.addListener (&listener);
    EXPECT_EQ (link.getTooltip(), "Double click to go to https://www.quorvel.example/page");
    link.setSingleClick (true);
    EXPECT_EQ (link.getTooltip(), "Click to go to https://www.quorvel.example/page");
    link.openLink();
    ASSERT_EQ (opened.addresses.size(), 1u);
    EXPECT_EQ (opened.addresses[0], "https://www.quorvel.example/page?a=1");
    EXPECT_EQ (listener.told, 1);

    druvo::HyperlinkComponent plain (juce::URL ("https://www.quorvel.example"), false);
    plain.setTooltip ("own text");
    EXPECT_EQ (plain.getTooltip(), "own text");

    // Only web addresses open; the listeners hear of every attempt.
    for (const char* address : { "file:///etc/passwd", "javascript:alert(1)", "", "ftp://host.example/x", "https://" })
    {
        druvo::HyperlinkComponent other ((juce::URL (address)), true);
        other.addListener (&listener);
        other.openLink();
    }
    EXPECT_EQ (opened.addresses.size(), 1u);
    EXPECT_EQ (listener.told, 6);
}

TEST (AboutBox, PictureLinkSizeAndImages)
{
    OpenedLinks opened;
    druvo::ImageHyperlinkComponent link (juce::URL ("https://forum.quorvel.example"), picture (116, 116), "FORUM",
                                         juce::Colours::red, false);
    EXPECT_EQ (link.getWidth(), 116);
    EXPECT_EQ (link.getHeight(), 116);
    EXPECT_EQ (link.getButton().getStyle(), juce::DrawableButton::ImageAboveTextLabel);
    EXPECT_EQ (link.getButton().getButtonText(), "FORUM");
    EXPECT_FALSE (link.getButton().getWantsKeyboardFocus());
    ASSERT_NE (link.getButton().getOverImage(), nullptr);
    EXPECT_EQ (dynamic_cast<const juce::DrawableImage*> (link.getButton().getOverImage())->getOverlayColour(),
               juce::Colours::black.withAlpha (0.12f));
    EXPECT_EQ (dynamic_cast<const juce::DrawableImage*> (link.getButton().getDownImage())->getOverlayColour(),
               juce::Colours::black.withAlpha (0.25f));
    link.getButton().triggerClick();
    EXPECT_TRUE (runUntil ([&] { return ! opened.addresses.empty(); }));

    druvo::ImageHyperlinkComponent stretched (juce::URL(), picture (49, 100), "Update to 2.4.0 ", juce::Colours::grey, true);
    EXPECT_EQ (stretched.getButton().getStyle(), juce::DrawableButton::ImageStretched);
    EXPECT_EQ (stretched.getButton().getTooltip(), "Update to 2.4.0 ");
}

TEST (AboutBox, UpdateCheckerShowsTheServersAnswer)
{
    struct Case
    {
        juce::String body;
        int height;
        bool offered;
        const char* label;
        const char* linkText;
        const char* linkAddress;
    };
    const Case cases[] = {
        { "<answer/>", 100, false, "I'm up to date!", "", "" },
        { "<answer><update><version>2.4.0.1.2</version><link>https://www.quorvel.example/get</link></update></answer>", 100, true,
          "", "Update\nto 2.4.0 Beta2", "https://www.quorvel.example/get" },
        { "<answer><update><version>2.4.0.3</version><link>https://www.quorvel.example/get</link></update></answer>", 20, true,
          "", "Update to 2.4.0 ", "https://www.quorvel.example/get" },
        // A link that is not a web address is dropped.
        { "<answer><update><version>2.4.0.3</version><link>file:///bin/sh</link></update></answer>", 20, true,
          "", "Update to 2.4.0 ", "" },
        { "<answer", 100, false, "Enable your internet connection\nto check for new version.", "", "" },
        { "", 100, false, "Enable your internet connection\nto check for new version.", "", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        program::test::LocalHttpServer server (juce::StringArray (c.body));
        druvo::UpdateCheckerComponent checker;
        checker.setRequest ("TANDRO-DJ_KV", "2.3.0.3");
        checker.setEndpoint (server.getAddress());
        checker.setSize (390, c.height);
        checker.setVisible (false);
        tandro::test::TestWindow window (checker);
        checker.setVisible (true);
        EXPECT_TRUE (checker.isBusy());
        ASSERT_TRUE (runUntil ([&] { return ! checker.isBusy(); }));
        EXPECT_EQ (server.getNumRequests(), 1);
        EXPECT_EQ (server.getLastRequestBody(), "action=version&applicationId=TANDRO-DJ_KV&version=2.3.0.3");
        EXPECT_EQ (checker.getLabel().isVisible(), ! c.offered);
        if (! c.offered)
        {
            EXPECT_EQ (checker.getLabel().getText(), c.label);
            EXPECT_EQ (checker.getLabel().getBounds(), checker.getLocalBounds());
            continue;
        }
        auto* link = checker.getLink();
        ASSERT_NE (link, nullptr);
        EXPECT_TRUE (link->isVisible());
        EXPECT_TRUE (link->isSingleClick());
        EXPECT_EQ (link->getButton().getButtonText(), c.linkText);
        EXPECT_EQ (link->getUrl().toString (true), c.linkAddress);
        // Without a link picture the link takes the whole area.
        EXPECT_EQ (link->getBounds(), checker.getLocalBounds());
    }
}

TEST (AboutBox, UpdateCheckerWithoutServerAndHidingCancels)
{
    // Nobody listens on the port: the offline text, at once.
    juce::String closedAddress;
    {
        program::test::LocalHttpServer gone (juce::StringArray ("<answer/>"));
        closedAddress = gone.getAddress();
    }
    druvo::UpdateCheckerComponent offline;
    offline.setEndpoint (closedAddress);
    offline.setRequest ("TANDRO-DJ_KV", "2.3.0.3");
    offline.setSize (390, 100);
    tandro::test::TestWindow offlineWindow (offline);
    ASSERT_TRUE (runUntil ([&] { return ! offline.isBusy(); }));
    EXPECT_EQ (offline.getLabel().getText(), "Enable your internet connection\nto check for new version.");

    // A server that never answers: hiding ends the request without waiting for it.
    program::test::LocalHttpServer silent (juce::StringArray ("<answer/>"), true);
    druvo::UpdateCheckerComponent checker;
    checker.setEndpoint (silent.getAddress());
    checker.setRequest ("TANDRO-DJ_KV", "2.3.0.3");
    checker.setSize (390, 100);
    tandro::test::TestWindow window (checker);
    ASSERT_TRUE (runUntil ([&] { return silent.getNumRequests() == 1; }));
    EXPECT_TRUE (checker.isBusy());
    const auto before = juce::Time::getMillisecondCounter();
    checker.setVisible (false);
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 3000u);
    EXPECT_FALSE (checker.isBusy());
    // Showing again asks again (the server, busy with the first, takes no second).
    checker.setVisible (true);
    EXPECT_EQ (checker.getNumRequests(), 2);
    EXPECT_TRUE (checker.isBusy());
}

TEST (AboutBox, CreditsCentreAShortTextAndScrollALongOne)
{
    const juce::String shortText ("one\ntwo");
    druvo::Credits credits (shortText, juce::Colours::white);
    credits.setClock ([] { return 0.0; });
    credits.setBounds (0, 0, 200, 100);
    const int lineHeight = (int) std::ceil (credits.getTextBounds().getHeight() / 2.0);
    EXPECT_EQ (credits.getTextHeight(), 2 * lineHeight);
    EXPECT_FALSE (credits.needsScrolling());
    EXPECT_FALSE (credits.isRefreshing());
    EXPECT_EQ (credits.getTextBounds(), juce::Rectangle<int> (4, (100 - 2 * lineHeight) / 2, 192, 2 * lineHeight));
    EXPECT_FALSE (credits.isSecondCopyShown());

    // Taller than the box: 20 px a second upwards, a second copy right below.
    juce::StringArray lines;
    for (int i = 0; i < 20; ++i)
        lines.add ("line " + juce::String (i));
    druvo::Credits scrolling (lines.joinIntoString ("\n"), juce::Colours::white);
    double now = 1000.0;
    scrolling.setClock ([&now] { return now; });
    scrolling.setBounds (0, 0, 200, 100);
    const int height = scrolling.getTextHeight();
    ASSERT_GT (height, 100);
    EXPECT_TRUE (scrolling.needsScrolling());
    EXPECT_TRUE (scrolling.isRefreshing());
    EXPECT_TRUE (scrolling.isSecondCopyShown());
    scrolling.refresh (1000.0);
    EXPECT_EQ (scrolling.getOffset(), 0);
    scrolling.refresh (2000.0);
    EXPECT_EQ (scrolling.getOffset(), 20);
    EXPECT_EQ (scrolling.getTextBounds().getY(), -20);
    scrolling.refresh (1000.0 + 1000.0 * height / 20.0 + 500.0);   // wrapped round: one cycle per text height
    EXPECT_EQ (scrolling.getOffset(), 10);

    // Mode 1 with a text exactly as tall as the box stays put.
    druvo::Credits exact (shortText, juce::Colours::white);
    exact.setMode (1);
    exact.setClock ([] { return 0.0; });
    exact.setBounds (0, 0, 200, exact.getTextHeight());
    for (const double t : { 0.0, 250.0, 777.0, 5000.0 })
    {
        exact.refresh (t);
        EXPECT_EQ (exact.getOffset(), 0) << t;
    }
}

TEST (AboutBox, TheContentPlacesItsParts)
{
    druvo::AboutComponent about ("credits", { 10, 130, 380, 180 }, "2.3.0", juce::Colour (0xFFD3D3D3));
    about.addImageLink (juce::URL ("https://www.quorvel.example"), picture (116, 116), "WEBSITE", { 8, 306, 70, 70 });
    about.addLabel ("Ondrix 1.0", { 250, 400, 140, 32 });
    about.addLabel ("Ondrix 1.0", { 0, 0, 10, 10 });   // one label per text
    about.addPluginUpdateCheck ({}, "1.0", { 0, 416, 392, 19 });
    about.setSize (400, 400);
    EXPECT_EQ (about.getVersionLabel().getBounds().getPosition(), juce::Point<int> (10, 6));
    EXPECT_EQ (about.getVersionLabel().getName(), "about comp version label");
    EXPECT_EQ (about.getCredits().getBounds(), juce::Rectangle<int> (10, 130, 380, 180));
    EXPECT_EQ (about.getImageLink (0).getBounds(), juce::Rectangle<int> (8, 306, 70, 70));
    EXPECT_TRUE (about.getImageLink (0).isSingleClick());
    ASSERT_NE (about.findLabel ("Ondrix 1.0"), nullptr);
    EXPECT_EQ (about.findLabel ("Ondrix 1.0")->getBounds(), juce::Rectangle<int> (250, 400, 140, 32));
    // Without a program's update id, and without a plug-in id, no check shows.
    EXPECT_FALSE (about.getUpdateChecker().isVisible());
    EXPECT_FALSE (about.getPluginUpdateChecker().isVisible());
    about.addPluginUpdateCheck ("ONDRIX", "1.0.0.3", { 0, 416, 392, 19 });
    EXPECT_TRUE (about.getPluginUpdateChecker().isVisible());
    EXPECT_EQ (about.getPluginUpdateChecker().getBounds(), juce::Rectangle<int> (0, 416, 392, 19));
}

TEST (AboutBox, TheWindowGoesOnAKeyOrAPressBesideItsButtons)
{
    OpenedLinks opened;
    auto* content = new druvo::AboutComponent ("credits", { 10, 130, 380, 180 }, "2.3.0", juce::Colour (0xFFD3D3D3));
    content->addImageLink (juce::URL ("https://www.quorvel.example"), picture (116, 116), "WEBSITE", { 8, 306, 70, 70 });
    druvo::AboutWindow window (content, {});
    EXPECT_EQ (window.getName(), "About");
    EXPECT_EQ (window.getWidth(), 420);
    EXPECT_EQ (window.getHeight(), 420);
    EXPECT_FALSE (window.isOnDesktop());

    // Without a picture: the gradient and the light grey frame.
    const auto painted = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (painted.getPixelAt (0, 200), juce::Colour (0xFFD3D3D3));
    EXPECT_LT (painted.getPixelAt (200, 2).getBrightness(), painted.getPixelAt (200, 417).getBrightness());

    EXPECT_EQ (druvo::AboutWindow::desktopStyle, 0x802);
    window.addToDesktop (0x802);
    juce::Desktop::getInstance().addGlobalMouseListener (&window);
    window.setVisible (true);
    ASSERT_TRUE (runUntil ([&] { return window.isShowing(); }));
    tandro::test::PeerInput input (window);
    input.click ({ 8 + 35, 306 + 35 });
    EXPECT_TRUE (runUntil ([&] { return ! opened.addresses.empty(); }));
    EXPECT_TRUE (window.isVisible()) << "a picture link leaves the window open";

    input.click ({ 300, 380 });
    EXPECT_FALSE (window.isVisible()) << "a press beside the links hides it";

    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        window.setVisible (true);
        EXPECT_TRUE (window.keyPressed (juce::KeyPress (key)));
        EXPECT_FALSE (window.isVisible());
    }
    window.setVisible (true);
    EXPECT_FALSE (window.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (window.isVisible());

    // A press in another window hides it too.
    juce::Component other;
    other.setSize (50, 50);
    tandro::test::TestWindow otherWindow (other);
    tandro::test::PeerInput otherInput (other);
    otherInput.click ({ 10, 10 });
    EXPECT_FALSE (window.isVisible());
    tandro::test::saveSnapshot (painted);
}

// The About box's text lines stack within its text area, each as tall as its
// text: none overlaps another, nor the program's name a picture draws below,
// in English and in a translation far longer.
TEST (AboutBox, TheTextLinesNeverOverlap)
{
    juce::String closedAddress;
    {
        program::test::LocalHttpServer gone (juce::StringArray ("<answer/>"));
        closedAddress = gone.getAddress();
    }
    const juce::Rectangle<int> textArea (10, 4, 380, 54), pictureTitle (96, 62, 208, 28);
    const juce::String longAnswer = "Schalten Sie bitte Ihre Internetverbindung ein, damit das Programm im Netz nachsehen kann, "
                                    "ob es eine neuere Fassung gibt, und wiederholen Sie danach die Abfrage noch einmal ganz von vorn.";
    struct Case
    {
        const char* language;
        juce::String translation;
        juce::String versionText;
    };
    const Case cases[] = {
        { "English", {}, "2.3.0 " },
        { "long", longAnswer, "2.3.0 Beta2" },
        { "very long", longAnswer + " " + longAnswer + " " + longAnswer, juce::String::repeatedString ("2.3.0 Beta2 ", 40) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        if (c.translation.isNotEmpty())
            juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (
                "language: Test\n\"Enable your internet connection\\nto check for new version.\" = \"" + c.translation + "\"\n", false));
        druvo::AboutComponent about ("credits", { 10, 130, 380, 180 }, c.versionText, juce::Colour (0xFFD3D3D3));
        about.setTextArea (textArea);
        about.setProgramUpdateCheck ("TANDRO-DJ_KV", "2.3.0.3");
        about.getUpdateChecker().setEndpoint (closedAddress);
        about.setSize (400, 400);
        tandro::test::TestWindow window (about);
        ASSERT_TRUE (runUntil ([&] { return about.getUpdateChecker().getNumRequests() > 0 && ! about.getUpdateChecker().isBusy(); }));
        auto& answer = about.getUpdateChecker().getLabel();
        EXPECT_EQ (answer.getText(), c.translation.isNotEmpty() ? c.translation : "Enable your internet connection\nto check for new version.");

        const auto version = about.getVersionLabel().getBounds();
        const auto answerBounds = about.getLocalArea (&answer, answer.getLocalBounds());
        EXPECT_FALSE (version.intersects (answerBounds)) << version.toString() << " / " << answerBounds.toString();
        for (const auto& line : { version, answerBounds })
        {
            EXPECT_FALSE (line.isEmpty()) << line.toString();
            EXPECT_TRUE (textArea.contains (line)) << line.toString();
            EXPECT_FALSE (line.intersects (pictureTitle)) << line.toString();
        }
        EXPECT_GE (answer.getFont().getHeight(), 8.0f);
        if (c.translation.isEmpty())
        {
            // The usual font, both lines whole, right-aligned under the version.
            EXPECT_EQ (answer.getFont().getHeight(), 12.0f);
            EXPECT_GE (answerBounds.getHeight(), 2 * (int) answer.getFont().getHeight());
            EXPECT_GE (answerBounds.getY(), version.getBottom());
        }
        if (c.translation.isNotEmpty())
            juce::LocalisedStrings::setCurrentMappings (nullptr);
    }
}
