// The search box: the delayed text, Escape, the clear button and the column
// menu that reopens after every choice.

#include <stuff/stuff_AdvancedSpotlightEditor.h>
#include <stuff/stuff_ColumnKinds.h>

#include <lube/objects/lube_PropertyNames.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;

struct SpotlightCounter : pipes::ConnectionPortBaseListener
{
    explicit SpotlightCounter (pipes::ConnectionPortBase& p) : port (p) { port.addListener (this); }
    ~SpotlightCounter() override { port.removeListener (this); }
    void portChanged (pipes::ConnectionPortBase*) override { ++count; }
    pipes::ConnectionPortBase& port;
    int count = 0;
};

struct SpotlightViewListener : lube::ColumnsViewListener
{
    void columnsChanged (lube::ColumnsView*) override { ++changed; }
    void resetToDefault (lube::ColumnsView*) override { ++resets; }
    int changed = 0, resets = 0;
};

core::Ref<lube::ColumnsView> makeSpotlightView (std::initializer_list<std::tuple<uint64_t, const char*, const char*, bool>> columns)
{
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    for (auto [id, name, label, active] : columns)
    {
        lube::PropertyNames::getInstance()->add (name, lube::Id (id));
        auto c = std::make_unique<SpotlightColumn>();
        c->id = lube::Id (id);
        c->label = label;
        c->active = active;
        view->addColumn (std::move (c));
    }
    return view;
}

/** The menu's items in order: id, text, enabled, ticked. */
struct MenuItemSeen
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

std::vector<MenuItemSeen> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItemSeen> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID != 0)
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return items;
}

class SpotlightEditorTest : public ::testing::Test
{
protected:
    SpotlightEditorTest()
    {
        registerColumnKinds();
        viewSource.setReference (makeSpotlightView ({ { 9001, "sp_title", "Title", true },
                                                      { 9002, "sp_artist", "Artist", false },
                                                      { 9003, "sp_album", "Album", false } }));
    }

    AdvancedSpotlightEditor editor;
    bool sized = (editor.setSize (240, 22), true);
    tandro::test::TestWindow window { editor };
    ColumnsViewPort viewSource;
};

TEST_F (SpotlightEditorTest, ThreeQuickLettersPublishOnceAfterThePause)
{
    SpotlightCounter published (editor.getLiveSearch().textOutput);
    const auto start = juce::Time::getMillisecondCounter();
    for (auto letter : { "k", "a", "l" })
    {
        SCOPED_TRACE (letter);
        editor.getTextBox().insertTextAtCaret (letter);
        tandro::test::runMessageLoopFor (50); // the typing pace is the input here
    }
    EXPECT_TRUE (editor.getLiveSearch().isWaiting());
    EXPECT_EQ (published.count, 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return published.count > 0; }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) TextEditorLiveSearch::delayMs);
    // The pause is over and no other has begun: nothing more is published.
    EXPECT_FALSE (editor.getLiveSearch().isWaiting());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (published.count, 1);
    EXPECT_EQ (editor.searchTextInput.getValue(), "kal");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getClearButton()->isVisible(); }));
}

TEST_F (SpotlightEditorTest, EscapeEmptiesTheBoxPublishesTheEmptyTextAndHidesTheClearButton)
{
    editor.getTextBox().insertTextAtCaret ("abc");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.searchTextInput.getValue() == "abc"; }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getClearButton()->isVisible(); }));

    editor.getTextBox().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getTextBox().isEmpty(); }));
    EXPECT_TRUE (editor.getLiveSearch().isWaiting());
    EXPECT_EQ (editor.searchTextInput.getValue(), "abc") << "published only after the pause";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.searchTextInput.getValue().isEmpty(); }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getClearButton()->isVisible(); }));
}

TEST_F (SpotlightEditorTest, ReturnAndEscapeTakeTheKeyboardFocusAway)
{
    // The box's losses of focus are counted as they happen: on a display
    // that other tests' windows share, the test window can lose the X focus
    // and get it back meanwhile, and the framework then gives the box its
    // focus again.
    struct FocusLosses : juce::TextEditor::Listener
    {
        explicit FocusLosses (juce::TextEditor& b) : box (b) { box.addListener (this); }
        ~FocusLosses() override { box.removeListener (this); }
        void textEditorFocusLost (juce::TextEditor&) override { ++count; }
        juce::TextEditor& box;
        int count = 0;
    } losses (editor.getTextBox());
    editor.getTextBox().insertTextAtCaret ("abc");
    for (auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (key);
        window.getPeer().toFront (true);
        editor.getTextBox().grabKeyboardFocus();
        if (! tandro::test::runMessageLoopUntil ([&] { return editor.getTextBox().hasKeyboardFocus (false); }))
            GTEST_SKIP() << "the display gave the test window no keyboard focus";
        losses.count = 0;
        editor.getTextBox().keyPressed (juce::KeyPress (key)); // the box tells its listeners by a message
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return losses.count > 0; }));
        if (! editor.getTextBox().hasKeyboardFocus (false))
        {
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), nullptr);
        }
        if (key == juce::KeyPress::returnKey)
        {
            EXPECT_EQ (editor.getTextBox().getText(), "abc");
        }
    }
    EXPECT_TRUE (editor.getTextBox().isEmpty()) << "Escape also empties the box";
}

TEST_F (SpotlightEditorTest, ClearPublishesAtOnceAndTheClearButtonEmptiesTheBox)
{
    editor.getTextBox().insertTextAtCaret ("abc");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.searchTextInput.getValue() == "abc"; }));
    editor.clear();
    EXPECT_TRUE (editor.getTextBox().isEmpty());
    EXPECT_TRUE (editor.searchTextInput.getValue().isEmpty());
    EXPECT_FALSE (editor.getLiveSearch().isWaiting());

    editor.getTextBox().insertTextAtCaret ("xy");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getClearButton()->isVisible(); }));
    editor.getClearButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.searchTextInput.getValue().isEmpty(); }));
}

TEST_F (SpotlightEditorTest, TheMenuListsColumnsByLabelAndKeepsTheLastActiveOne)
{
    editor.columnsInput.connect (&viewSource, true);
    const auto items = itemsOf (editor.getLauncher().buildMenu());
    ASSERT_EQ (items.size(), 5u);
    const std::vector<MenuItemSeen> expected { { 9003, "Album", true, false },
                                               { 9002, "Artist", true, false },
                                               { 9001, "Title", false, true },
                                               { PopupMenuLauncher::allItemId, "All", true, false },
                                               { PopupMenuLauncher::defaultItemId, "Default", true, false } };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].text);
        EXPECT_EQ (items[i].id, expected[i].id);
        EXPECT_EQ (items[i].text, expected[i].text);
        EXPECT_EQ (items[i].enabled, expected[i].enabled);
        EXPECT_EQ (items[i].ticked, expected[i].ticked);
    }
    EXPECT_EQ ((uint32_t) PopupMenuLauncher::allItemId, 0xFFABFFCCu);
    EXPECT_EQ ((uint32_t) PopupMenuLauncher::defaultItemId, 0xFFABFFCDu);
}

TEST_F (SpotlightEditorTest, AllActivatesEveryColumnAndDefaultAsksTheListeners)
{
    editor.columnsInput.connect (&viewSource, true);
    SpotlightViewListener heard;
    editor.getLauncher().addColumnsViewListener (&heard);
    EXPECT_EQ (editor.searchColumnsInput.getValue(), std::vector<juce::String> { "sp_title" });

    editor.getLauncher().menuChosen (PopupMenuLauncher::allItemId);
    for (const auto& item : itemsOf (editor.getLauncher().buildMenu()))
        if (item.id != PopupMenuLauncher::allItemId && item.id != PopupMenuLauncher::defaultItemId)
        {
            SCOPED_TRACE (item.text);
            EXPECT_TRUE (item.ticked);
            EXPECT_TRUE (item.enabled);
        }
    EXPECT_EQ (heard.changed, 1);
    EXPECT_EQ (editor.searchColumnsInput.getValue(), (std::vector<juce::String> { "sp_title", "sp_artist", "sp_album" }));

    editor.getLauncher().menuChosen (PopupMenuLauncher::defaultItemId);
    EXPECT_EQ (heard.resets, 1);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getLauncher().isMenuShowing(); }));
    ASSERT_TRUE (tandro::test::runPendingMessages()); // the dismissed menus' answers
    editor.getLauncher().removeColumnsViewListener (&heard);
}

TEST_F (SpotlightEditorTest, APickTogglesTheColumnAndReopensTheMenuUntilDismissed)
{
    editor.columnsInput.connect (&viewSource, true);
    SpotlightViewListener heard;
    editor.getLauncher().addColumnsViewListener (&heard);
    editor.getMenuButton()->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return editor.getLauncher().isMenuShowing(); }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getLauncher().isMenuShowing(); }));
    EXPECT_EQ (heard.changed, 0) << "dismissing changes nothing";

    // What the shown menu hands back when the artist is picked.
    editor.getLauncher().menuChosen (9002);
    EXPECT_TRUE (editor.getLauncher().isMenuShowing()) << "the menu opens again";
    EXPECT_EQ (heard.changed, 1);
    EXPECT_TRUE (ColumnsViewRef (viewSource.getReference()).isActive (lube::Id (9002)));
    const auto items = itemsOf (editor.getLauncher().buildMenu());
    EXPECT_TRUE (items[1].ticked && items[1].enabled) << "the new tick state";
    EXPECT_TRUE (items[2].ticked && items[2].enabled) << "two active: the title may go now";
    EXPECT_EQ (editor.searchColumnsInput.getValue(), (std::vector<juce::String> { "sp_title", "sp_artist" }));

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! editor.getLauncher().isMenuShowing(); }));
    editor.getLauncher().removeColumnsViewListener (&heard);
}

TEST_F (SpotlightEditorTest, WithoutAViewTheMenuButtonOpensNothing)
{
    editor.getMenuButton()->triggerClick();
    // The click, then the launcher's trigger: each arrives by a message.
    ASSERT_TRUE (tandro::test::runPendingMessages (3));
    EXPECT_FALSE (editor.getLauncher().isMenuShowing());
    EXPECT_EQ (editor.getLauncher().buildMenu().getNumItems(), 0);
    EXPECT_TRUE (editor.searchColumnsInput.getValue().empty());
}
}
