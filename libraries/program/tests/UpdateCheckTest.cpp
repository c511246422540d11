#include "LocalHttpServer.h"

#include <program/program_UpdateAlertWindow.h>
#include <program/program_UpdateNotifier.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace program;

TEST (UpdateAnswerText, Decoding)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "a+b%2Bc", "a b+c" },
        { "%41", "A" },
        { "100%", "100%" },            // too short an escape stays
        { "%4", "%4" },
        { "%zz1", "%zz1" },            // not hexadecimal
        { "50%+off", "50% off" },
        { "%C3%A9t%C3%A9", "\xc3\xa9t\xc3\xa9" },   // UTF-8 bytes give one letter each
        { "", "" },
    };
    for (auto& c : cases)
        EXPECT_EQ (decodeAnswerText (c.in), juce::String::fromUTF8 (c.out)) << c.in;

    // Bytes that are no UTF-8 are read one character each.
    EXPECT_EQ (decodeAnswerText ("%E9"), juce::String::charToString ((juce::juce_wchar) 0xe9));
}

TEST (UpdateAnswerText, Document)
{
    const auto answer = parseUpdateAnswer (
        "<answer><error>Server+busy</error><message>Hello</message>"
        "<update><version>2.4.0.1.2</version><description>New%21</description></update></answer>");
    EXPECT_FALSE (answer.failed);
    EXPECT_TRUE (answer.updateAvailable);
    EXPECT_EQ (answer.error, "Server busy");
    EXPECT_EQ (answer.message, "Hello");
    EXPECT_EQ (answer.version, "2.4.0.1.2");
    EXPECT_EQ (answer.description, "New!");
    EXPECT_TRUE (answer.link.isEmpty());

    EXPECT_TRUE (parseUpdateAnswer ("not xml <<").failed);
    EXPECT_TRUE (parseUpdateAnswer ("").failed);
    EXPECT_FALSE (parseUpdateAnswer ("<answer/>").updateAvailable);
}

TEST (UpdateAnswerText, WebLinks)
{
    for (const char* good : { "http://example.org/get", "https://example.org/a?b=c" })
        EXPECT_TRUE (isWebLink (good)) << good;
    for (const char* bad : { "", "file:///etc/passwd", "javascript:alert(1)", "ftp://x.org/", "/usr/bin/xterm",
                             "http://", "https:// example.org", " http://example.org" })
        EXPECT_FALSE (isWebLink (bad)) << bad;
}

TEST (UpdateAlertWindow, TitleMessageButtonsAndKeys)
{
    UpdateAlertWindow window ("2.4.0 Beta2", "Faster and better.");
    EXPECT_EQ (window.getName(), "2.4.0 Beta2 update available");
    EXPECT_EQ (window.getDescription(), "Faster and better.");
    ASSERT_EQ (window.getNumButtons(), 3);
    juce::StringArray texts;
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());
    EXPECT_EQ (texts.joinIntoString ("|"), "Download|Forget|Later");

    // Return downloads, escape means later.
    for (auto [key, expected] : { std::pair { juce::KeyPress::escapeKey, (int) UpdateAlertWindow::later },
                                  std::pair { juce::KeyPress::returnKey, (int) UpdateAlertWindow::download } })
    {
        int result = 99;
        window.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
        EXPECT_TRUE (static_cast<juce::Component&> (window).keyPressed (juce::KeyPress (key)));
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return result != 99; }));
        EXPECT_EQ (result, expected);
    }
}

TEST (UpdateAlertWindow, ShowsTheDescriptionAsItsMessage)
{
    // The box grows with the message it lays out: a long description must make
    // it taller than an empty one.
    juce::StringArray lines;
    for (int i = 0; i < 20; ++i)
        lines.add ("Line " + juce::String (i) + " of what is new in this version.");
    UpdateAlertWindow empty ("2.4.0", {});
    UpdateAlertWindow described ("2.4.0", lines.joinIntoString ("\n"));
    EXPECT_GT (described.getHeight(), empty.getHeight() + 100);
}

TEST (UpdateAlertWindow, Title)
{
    EXPECT_EQ (UpdateAlertWindow::makeTitle ("2.4.0 Beta2"), "2.4.0 Beta2 update available");
    EXPECT_EQ (UpdateAlertWindow::makeTitle ("1.0.0 "), "1.0.0  update available");
}

namespace
{
// Records what the user would see instead of showing it.
class RecordingNotifier : public UpdateNotifier
{
public:
    explicit RecordingNotifier (int choice = UpdateAlertWindow::later) : UpdateNotifier (nullptr), offerChoice (choice) {}
    ~RecordingNotifier() override { stop(); }

    juce::StringArray shown;       // in order: "error:...", "offer:title|description", "info:..."
    juce::StringArray launched;
    int offerChoice;
    bool minimised = false;
    std::atomic<int> handled { 0 };

protected:
    void showError (const juce::String& text) override { shown.add ("error:" + text); }
    void showInformation (const juce::String& text) override { shown.add ("info:" + text); }
    int showUpdateOffer (const juce::String& title, const juce::String& description) override
    {
        shown.add ("offer:" + UpdateAlertWindow::makeTitle (title) + "|" + description);
        return offerChoice;
    }
    bool isMainWindowMinimised() const override { return minimised; }
    bool launchBrowser (const juce::String& link) override { launched.add (link); return true; }
    void answerHandled() override { ++handled; }
};

bool runCheck (RecordingNotifier& notifier, const test::LocalHttpServer& server, const char* id = "TANDRO-DJ_KV")
{
    notifier.setEndpoint (server.getAddress());
    if (! notifier.start (id, "2.3.0.3"))
        return false;
    const int before = notifier.handled.load();
    return tandro::test::runMessageLoopUntil ([&] { return notifier.handled.load() > before; }, 10000);
}

const char* offer = "<answer><update><version>2.4.0.1.2</version><description>Faster+and+better.</description>"
                    "<link>https%3A%2F%2Fexample.org%2Fdownload</link></update></answer>";
}

TEST (UpdateNotifier, NoEndpointNoRequest)
{
    RecordingNotifier notifier;
    EXPECT_FALSE (notifier.start ("TANDRO-DJ_KV", "2.3.0.3"));
    notifier.setEndpoint ("http://127.0.0.1:1/request.php");
    EXPECT_FALSE (notifier.start ("", "2.3.0.3"));
    EXPECT_FALSE (notifier.start ("TANDRO-DJ_KV", ""));
}

TEST (UpdateNotifier, NoUpdate)
{
    test::LocalHttpServer server ({ "<answer/>" });
    RecordingNotifier notifier;
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_TRUE (notifier.shown.isEmpty());
    EXPECT_FALSE (notifier.getResult().failed);
    EXPECT_FALSE (notifier.getResult().updateAvailable);
    EXPECT_EQ (server.getNumRequests(), 1);
    EXPECT_EQ (server.getLastRequestBody(), "action=version&applicationId=TANDRO-DJ_KV&version=2.3.0.3");
}

TEST (UpdateNotifier, OfferThenDownload)
{
    test::LocalHttpServer server ({ offer });
    RecordingNotifier notifier (UpdateAlertWindow::download);
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_EQ (notifier.shown.joinIntoString ("\n"), "offer:2.4.0 Beta2 update available|Faster and better.");
    EXPECT_EQ (notifier.launched.joinIntoString ("\n"), "https://example.org/download");
    EXPECT_EQ (notifier.getResult().applicationId, "TANDRO-DJ_KV");
}

TEST (UpdateNotifier, ErrorComesFirstThenOfferThenMessage)
{
    test::LocalHttpServer server ({ "<answer><error>Bad+request</error><message>See+you</message>"
                                    "<update><version>2.4.0.3</version></update></answer>" });
    RecordingNotifier notifier;
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_EQ (notifier.shown.joinIntoString ("\n"), "error:Bad request\noffer:2.4.0  update available|\ninfo:See you");
}

TEST (UpdateNotifier, UnreadableAnswerIsAskedTwiceMoreThenDropped)
{
    test::LocalHttpServer server ({ "<<< not xml" });
    RecordingNotifier notifier;
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_TRUE (notifier.shown.isEmpty());
    EXPECT_TRUE (notifier.getResult().failed);
    EXPECT_EQ (notifier.getRetries(), 2);
    EXPECT_EQ (server.getNumRequests(), 3);
}

TEST (UpdateNotifier, UnreadableThenGoodAnswer)
{
    test::LocalHttpServer server ({ "garbage", "<answer><message>Hi</message></answer>" });
    RecordingNotifier notifier;
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_EQ (notifier.shown.joinIntoString ("\n"), "info:Hi");
    EXPECT_EQ (notifier.getRetries(), 1);
}

TEST (UpdateNotifier, LinkThatIsNoWebAddressIsRefused)
{
    for (const char* link : { "file%3A%2F%2F%2Fetc%2Fpasswd", "%2Fusr%2Fbin%2Fxterm", "" })
    {
        test::LocalHttpServer server (juce::StringArray (juce::String ("<answer><update><version>2.4.0.3</version><link>") + link + "</link></update></answer>"));
        RecordingNotifier notifier (UpdateAlertWindow::download);
        ASSERT_TRUE (runCheck (notifier, server));
        EXPECT_EQ (notifier.shown.size(), 1);
        EXPECT_TRUE (notifier.launched.isEmpty()) << link;
    }
}

TEST (UpdateNotifier, ForgottenOfferIsNotShownAgainForThatIdOnly)
{
    test::LocalHttpServer server ({ offer });
    RecordingNotifier notifier (UpdateAlertWindow::forget);
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_EQ (notifier.shown.size(), 1);
    EXPECT_TRUE (notifier.isOfferForgotten ("2.4.0.1.2"));

    notifier.shown.clear();
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_TRUE (notifier.shown.isEmpty());

    // Another id keeps its offers; the key is the id followed by the version.
    EXPECT_EQ (notifier.getOfferKey ("2.4.0.1.2"), "TANDRO-DJ_KV2.4.0.1.2");
    ASSERT_TRUE (runCheck (notifier, server, "OTHER"));
    EXPECT_EQ (notifier.shown.size(), 1);
}

TEST (UpdateNotifier, MinimisedWindowHoldsBackOfferAndMessageButNotError)
{
    test::LocalHttpServer server ({ "<answer><error>E</error><message>M</message><update><version>2.4.0.3</version></update></answer>" });
    RecordingNotifier notifier;
    notifier.minimised = true;
    ASSERT_TRUE (runCheck (notifier, server));
    EXPECT_EQ (notifier.shown.joinIntoString ("\n"), "error:E");
}

TEST (UpdateNotifier, RequestStillRunningIsAbortedAtStop)
{
    test::LocalHttpServer server ({ "<answer/>" }, true);
    auto notifier = std::make_unique<RecordingNotifier>();
    notifier->setEndpoint (server.getAddress());
    ASSERT_TRUE (notifier->start ("TANDRO-DJ_KV", "2.3.0.3"));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return server.getNumRequests() == 1; }));

    const auto started = juce::Time::getMillisecondCounter();
    notifier->stop (1000);
    EXPECT_FALSE (notifier->isThreadRunning());
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 5000u);
    notifier.reset();
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (server.getNumRequests(), 1);   // an aborted request is not repeated
}

TEST (UpdateCheck, AWebLinkReachesTheBrowserAsOneArgumentAndNothingElseDoes)
{
    // A stand-in browser first on the PATH notes the arguments it is given.
    tandro::test::TempFolder folder;
    const auto noted = folder.getFile().getChildFile ("noted");
    const auto browser = folder.getFile().getChildFile ("xdg-open");
    browser.replaceWithText ("#!/bin/sh\nprintf '%s|' \"$@\" >\"" + noted.getFullPathName() + "\"\n", false, false, "\n");
    ASSERT_TRUE (browser.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    setenv ("PATH", (folder.getFile().getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    const juce::String tricky ("https://www.quorvel.example/get;touch${IFS}x$(id)`id`");
    EXPECT_TRUE (program::openWebLink (tricky));
    for (int i = 0; i < 500 && ! noted.existsAsFile(); ++i)
        juce::Thread::sleep (10);
    juce::Thread::sleep (50);
    EXPECT_EQ (noted.loadFileAsString(), tricky + "|");

    noted.deleteFile();
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "-h", "", "https:// spaced.example" })
        EXPECT_FALSE (program::openWebLink (refused)) << refused;
    juce::Thread::sleep (100);
    EXPECT_FALSE (noted.existsAsFile());
    setenv ("PATH", oldPath.toRawUTF8(), 1);
}
