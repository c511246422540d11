// A deck's notice (its disk stopped it) blocks nothing: the main window keeps
// its clicks while it shows, and a click on the notice takes it away.

#include <druvo/widgets/druvo_DeckNoticeWindow.h>

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
template <class Condition>
bool messagesUntil (Condition condition, int timeoutMs = 20000)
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

juce::Component* shownDesktopWindowNamed (const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->isShowing() && c->getName() == name)
            return c;
    return nullptr;
}
} // namespace

TEST (DeckNoticeWindow, TheMainWindowKeepsItsClicksWhileTheNoticeShowsAndAClickOnTheNoticeTakesItAway)
{
    // The main window, with the other deck's button away from the notice's place at its top.
    juce::Component window;
    window.setSize (900, 300);
    juce::TextButton otherDeck ("Play B");
    window.addAndMakeVisible (otherDeck);
    otherDeck.setBounds (700, 240, 120, 40);
    int presses = 0;
    otherDeck.onClick = [&] { ++presses; };
    tandro::test::TestWindow main (window);

    const juce::String text = "The disk of \"Gone FLAC\" cannot be read: deck A stopped.";
    druvo::showDeckNoticeWindow ("Track Reading Error", text);
    ASSERT_TRUE (messagesUntil ([] { return shownDesktopWindowNamed ("Track Reading Error") != nullptr; }));
    auto* notice = shownDesktopWindowNamed ("Track Reading Error");
    EXPECT_EQ (druvo::getNumDeckNoticeWindows(), 1);
    EXPECT_TRUE (notice->isAlwaysOnTop());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (notice->getWantsKeyboardFocus());
    ASSERT_EQ (notice->getNumChildComponents(), 1);
    EXPECT_EQ (notice->getChildComponent (0)->getName(), text);

    {
        tandro::test::PeerInput input (otherDeck);
        input.click ({ 60, 20 });
    }
    EXPECT_TRUE (messagesUntil ([&] { return presses == 1; }, 5000)) << "the other deck's button took no click while the notice showed";
    EXPECT_EQ (druvo::getNumDeckNoticeWindows(), 1) << "the notice went before it was clicked";

    {
        tandro::test::PeerInput input (*notice);
        input.click (notice->getLocalBounds().getCentre());
    }
    EXPECT_TRUE (messagesUntil ([] { return druvo::getNumDeckNoticeWindows() == 0 && shownDesktopWindowNamed ("Track Reading Error") == nullptr; }));
}

TEST (DeckNoticeWindow, NoticesShownTogetherStackBelowOneAnother)
{
    druvo::showDeckNoticeWindow ("Track Reading Error", "The disk of \"One\" cannot be read: deck A stopped.");
    druvo::showDeckNoticeWindow ("Track Reading Error", "The disk of \"Two\" cannot be read: deck B stopped.");
    EXPECT_EQ (druvo::getNumDeckNoticeWindows(), 2);
    juce::Array<juce::Rectangle<int>> places;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "Track Reading Error")
            places.add (c->getScreenBounds());
    ASSERT_EQ (places.size(), 2);
    EXPECT_FALSE (places[0].intersects (places[1]));
    druvo::closeDeckNoticeWindows();
    EXPECT_EQ (druvo::getNumDeckNoticeWindows(), 0);
}
