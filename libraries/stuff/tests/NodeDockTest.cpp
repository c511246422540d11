#include "StuffTestModel.h"

#include <stuff/stuff_NodeDock.h>
#include <babylon/babylon_Localisation.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>

#include "CaseTable.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace stuff;
using namespace stuff::test;

namespace
{
class DropRecorder final : public lube::Command
{
public:
    DropRecorder (juce::StringArray& log, juce::String what) : drops (log), text (std::move (what)) {}
    juce::String getName() const override { return "drop"; }
    std::unique_ptr<lube::CommandResult> execute() override
    {
        drops.add (text);
        return nullptr;
    }
    juce::StringArray& drops;
    juce::String text;
};

class DropProvider final : public NodeCommandProvider
{
public:
    std::unique_ptr<lube::Command> getDropCommand (Node* target, const juce::String& dropped, int action, int position) override
    {
        return std::make_unique<DropRecorder> (drops, target->getName() + " " + dropped + " " + juce::String (action) + " "
                                                          + juce::String (position));
    }
    juce::StringArray drops;
};

class NodeDockFixture : public ::testing::Test
{
protected:
    NodeDockFixture()
    {
        static int counter = 0;
        scheme = "nodedock-scheme-" + juce::String (++counter);
        auto* made = new PlaylistsTestScheme (scheme);
        schemes.push_back (made);
        RepositorySchemeRegistry::getInstance()->registerScheme (scheme, made);
    }
    Uri uri (const juce::String& path) const { return Uri (scheme + "://" + path); }
    NodeLinkList links (std::initializer_list<std::pair<const char*, int>> entries) const
    {
        NodeLinkList list;
        for (const auto& [path, flags] : entries)
            list.add (uri (path), flags);
        return list;
    }
    void settle() { tandro::test::runPendingMessages (3); }
    juce::String currentName()
    {
        auto* browser = dock.browserOutput.getPointer();
        auto node = browser != nullptr ? browser->getCurrentNode() : core::Ref<Node>();
        return node != nullptr ? node->getName() : juce::String ("(none)");
    }

    juce::String scheme;
    std::vector<core::Ref<RepositoryScheme>> schemes;
    NodeDock dock;
};

juce::MouseEvent pointerEvent (juce::Component& c, juce::Point<float> downAt, juce::Point<float> at, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, false };
}
}

// A removed entry's button may be in its own call (a drag out of the dock),
// so it goes at the next turn of the message loop; one still waiting when the
// dock goes (at quit, when the loop turns no more) goes with the dock.
TEST_F (NodeDockFixture, ARemovedEntrysButtonGoesAtTheNextTurnOrWithTheDock)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 2 } }));
    juce::Component::SafePointer<juce::Component> first (dock.getButton (0));
    dock.removeEntry (0);
    EXPECT_NE (first, nullptr) << "not while its own call may run";
    settle();
    EXPECT_EQ (first, nullptr);

    auto other = std::make_unique<NodeDock>();
    other->setEntries (links ({ { "/Music", 3 }, { "/History", 2 } }));
    juce::Component::SafePointer<juce::Component> a (other->getButton (0)), b (other->getButton (1));
    other->clear();
    other.reset();
    EXPECT_EQ (a, nullptr);
    EXPECT_EQ (b, nullptr);
    settle();
}

TEST_F (NodeDockFixture, AddEntryRefusesWhatDoesNotResolveAndDuplicates)
{
    const struct
    {
        const char* name;
        juce::String path;
        bool added;
        int count;
    } cases[] = { { "a playlist", "/Playlists/Party", true, 1 },
                  { "the same again", "/Playlists/Party", false, 1 },
                  { "a node that is not there", "/Playlists/Gone", false, 1 },
                  { "another node", "/History", true, 2 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (dock.addEntry (uri (c.path), -1, NodeDock::shownEntry), c.added);
        EXPECT_EQ (dock.getNumEntries(), c.count);
    }
    EXPECT_FALSE (dock.addEntry (Uri ("unknown-scheme:///x"), -1, 2)) << "no repository";
    EXPECT_FALSE (dock.addEntry (Uri(), -1, 2)) << "a null Uri";
    EXPECT_EQ (dock.getNumEntries(), 2);
    EXPECT_EQ (dock.getEntryTitle (0), "root - Playlists/Party");
}

TEST_F (NodeDockFixture, SetEntriesActivatesTheFirstShownAndClearLeavesNothingCurrent)
{
    dock.setEntries (links ({ { "/Music", 1 }, { "/Playlists/Ibiza", 3 }, { "/History", 2 } }));
    EXPECT_EQ (dock.getSelectedIndex(), 1) << "the hidden first entry is passed over";
    EXPECT_EQ (currentName(), "Ibiza");
    EXPECT_EQ (dock.rootPathOutput.getValue().toString(), uri ("/Playlists/Ibiza").getPath().toString());
    dock.activateEntry (2);
    EXPECT_EQ (currentName(), "History");
    EXPECT_EQ (dock.getEntries()[0].flags, 1);
    dock.clear();
    EXPECT_EQ (dock.getNumEntries(), 0);
    EXPECT_EQ (dock.browserOutput.getPointer(), nullptr);
    EXPECT_EQ (dock.rootPathOutput.getValue().toString(), "/");
}

TEST_F (NodeDockFixture, WithEveryEntryHiddenNothingIsFoundAndNothingLoops)
{
    dock.setEntries (links ({ { "/Music", 1 }, { "/History", 1 } }));
    EXPECT_EQ (dock.getSelectedIndex(), -1);
    EXPECT_EQ (dock.findNextShown (0, true), -1);
    EXPECT_FALSE (dock.selectNext (0, true));
    EXPECT_EQ (dock.browserOutput.getPointer(), nullptr);
    EXPECT_EQ (dock.rootPathOutput.getValue().toString(), "/");
    NodeDockView view (dock);
    view.setSize (52, 300);
    view.browse (3);
    view.keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    view.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (dock.getSelectedIndex(), -1) << "keys and browsing change nothing";
}

TEST_F (NodeDockFixture, AFixedEntryHidesAndShowsFromTheMenuAnotherGoes)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 }, { "/Playlists/Party", 2 } }));
    juce::PopupMenu menu;
    dock.fillMenu (menu);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? "-" : item.text + (item.isTicked ? " (ticked)" : ""));
    }
    EXPECT_EQ (items, juce::StringArray ({ "root - Music (ticked)", "root - History (ticked)", "-", "root - Playlists/Party" }));

    ASSERT_EQ (dock.getSelectedIndex(), 0);
    dock.menuItemChosen (1); // Music, current: hidden, the next shown takes over
    EXPECT_FALSE (dock.getButton (0)->hasFlag (LayoutItem::shownFlag));
    EXPECT_EQ (dock.getEntries()[0].flags, 1);
    EXPECT_EQ (currentName(), "History");
    dock.menuItemChosen (1); // shown again, once its place has opened
    for (juce::uint32 t = 1; t <= 10; ++t)
        dock.getLayoutManager().advance (juce::Time::getMillisecondCounter() + t * 100);
    EXPECT_TRUE (dock.getButton (0)->hasFlag (LayoutItem::shownFlag));
    EXPECT_EQ (dock.getEntries()[0].flags, 3);
    dock.menuItemChosen (3); // the user's entry goes
    EXPECT_EQ (dock.getNumEntries(), 2);
    dock.menuItemChosen (9); // no such entry: nothing
    EXPECT_EQ (dock.getNumEntries(), 2);
    settle();
}

TEST_F (NodeDockFixture, DropsOntoButtonsAndBetweenThem)
{
    auto provider = core::Ref<DropProvider> (new DropProvider());
    NodeCommandProvider::setInstance (provider.get());
    dock.setButtonSize (48, 300);
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 } }));
    auto& pool = DragAndDropDataPool::instance();
    const auto nodeKey = pool.add (valueOfUri (uri ("/Playlists/Ibiza")));
    const Uri rows (scheme + ":///Playlists/Party?all");
    ASSERT_TRUE (rows.hasValidQuery());
    const auto rowsKey = pool.add (valueOfUri (rows));
    const int base = NodeDockLayoutManager::noTarget;
    const struct
    {
        const char* name;
        juce::var description;
        int kinds;
    } cases[] = { { "a node: onto a button or between", nodeKey, base | 0x100 | 0x3050 },
                  { "rows: onto a button only", rowsKey, base | 0x100 },
                  { "plain text: nothing", "hello", base },
                  { "nothing at all", juce::var(), base } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (dock.getAllowedDropKinds (c.description, nullptr), c.kinds);
        EXPECT_EQ (dock.isInterestedInDragSource ({ c.description, nullptr, {} }), c.kinds != base);
    }

    // Rows onto the middle of the second button go to its node, action 16.
    const juce::DragAndDropTarget::SourceDetails ontoHistory (rowsKey, nullptr, { 20, 72 });
    dock.itemDragEnter (ontoHistory);
    dock.itemDropped (ontoHistory);
    EXPECT_EQ (provider->drops, juce::StringArray ({ "History " + rowsKey + " 16 -1" }));
    EXPECT_EQ (dock.getNumEntries(), 2);

    // Rows between the buttons add nothing.
    const juce::DragAndDropTarget::SourceDetails between (rowsKey, nullptr, { 20, 50 });
    dock.itemDragEnter (between);
    dock.itemDropped (between);
    EXPECT_EQ (dock.getNumEntries(), 2) << "rows never become an entry";

    // A node already docked dropped between buttons is not added twice.
    const auto musicKey = pool.add (valueOfUri (uri ("/Music")));
    for (int i = 0; i < 5; ++i)
    {
        dock.itemDragMove ({ musicKey, nullptr, { 20, 50 } });
        dock.getLayoutManager().advance (juce::Time::getMillisecondCounter() + (juce::uint32) (200 * (i + 1)));
    }
    dock.itemDropped ({ musicKey, nullptr, { 20, 50 } });
    EXPECT_EQ (dock.getNumEntries(), 2) << "a duplicate drop adds nothing";
    NodeCommandProvider::setInstance (nullptr);
}

TEST_F (NodeDockFixture, APressMovedByTwelvePixelsIsAClickThirteenStartsADrag)
{
    dock.setButtonSize (48, 300);
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 } }));
    auto& second = *dock.getButton (1);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const struct
    {
        const char* name;
        float moved;
        int selectedAfter;
    } cases[] = { { "12 pixels: a click", 12.0f, 1 }, { "13 pixels: a drag, no click", 13.0f, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        dock.activateEntry (0);
        const juce::Point<float> down (10.0f, 10.0f), moved (10.0f + c.moved, 10.0f);
        dock.buttonPressed (second, pointerEvent (second, down, down, left));
        dock.buttonDragged (second, pointerEvent (second, down, moved, left));
        EXPECT_TRUE (dock.buttonReleased (second, pointerEvent (second, down, moved, left)));
        EXPECT_EQ (dock.getSelectedIndex(), c.selectedAfter);
        EXPECT_TRUE (second.hasFlag (LayoutItem::shownFlag)) << "outside a drag container the button stays";
    }
}

TEST_F (NodeDockFixture, TheStylesArePassedOnAsTheyAre)
{
    dock.setEntries (links ({ { "/Music", 3 } }));
    const struct
    {
        const char* name;
        int value;
        juce::DrawableButton::ButtonStyle style;
    } cases[] = { { "ImageFitted", 0, juce::DrawableButton::ImageFitted },
                  { "ImageRawAboveTextLabel", 3, juce::DrawableButton::ImageAboveTextLabel },
                  { "ImageOnButtonBackground", 5, juce::DrawableButton::ImageOnButtonBackground },
                  { "ImageAboveTextLabel", 2, juce::DrawableButton::ImageAboveTextLabel } };
    juce::Component parent;
    parent.addAndMakeVisible (dock);
    parent.setSize (100, 100);
    tandro::test::TestWindow window (parent);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        dock.buttonStyleInput.setValue (c.value);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return dock.getButton (0)->getStyle() == c.style; }));
    }
    parent.removeChildComponent (&dock);
}

TEST_F (NodeDockFixture, TheViewScrollsOnceAtOnceThenEveryNinthTickAndStopsAtTheEnd)
{
    NodeLinkList list;
    for (auto* path : { "/Music", "/History", "/Playlists", "/Playlists/Ibiza", "/Playlists/Party" })
        list.add (uri (path), 3);
    dock.setEntries (list);
    NodeDockView view (dock);
    view.setButtonSize (48);
    view.setSize (52, 24 + 48 * 2); // two entries in view
    auto& controller = view.getDockController();
    controller.setContinuousDirection (NodeDockViewController::towardsLast);
    controller.tick();
    EXPECT_EQ (controller.getFirstEntry(), 1) << "one entry at once";
    for (int i = 0; i < 8; ++i)
        controller.tick();
    EXPECT_EQ (controller.getFirstEntry(), 1) << "nothing for eight ticks (320 ms)";
    controller.tick();
    EXPECT_EQ (controller.getFirstEntry(), 2) << "the next at the ninth (360 ms)";
    for (int i = 0; i < 200; ++i)
        controller.tick();
    EXPECT_TRUE (controller.isAtEnd());
    EXPECT_LE (controller.getFirstEntry(), 3) << "stops where the last entry is in view";
    EXPECT_EQ (controller.getViewPosition().y, 48 * 5 - 96) << "the last entry's end at the view's end";
    controller.setContinuousDirection (NodeDockViewController::none);

    // A wheel step up: one entry towards the first, gliding 10 pixels a tick.
    const int before = controller.getViewPosition().y;
    const int first = controller.getFirstEntry();
    view.mouseWheelMove (pointerEvent (view, {}, {}, {}), juce::MouseWheelDetails { 0.0f, 0.5f, false, false, false });
    EXPECT_EQ (controller.getFirstEntry(), first - 1);
    controller.tick();
    EXPECT_EQ (controller.getViewPosition().y, before - 10);
}

TEST_F (NodeDockFixture, BrowsingThreeStepsWithoutSelectionSelectsTheFirstThenTheThird)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 }, { "/Playlists", 3 }, { "/Playlists/Ibiza", 3 } }));
    NodeDockView view (dock);
    view.setSize (52, 300);
    dock.deselect();
    view.browse (3);
    EXPECT_EQ (dock.getSelectedIndex(), 2);
    const struct
    {
        const char* name;
        int key, selected;
    } cases[] = { { "up", juce::KeyPress::upKey, 1 },
                  { "page up", juce::KeyPress::pageUpKey, 0 },
                  { "up on the first: wraps to the last", juce::KeyPress::upKey, 3 },
                  { "down on the last: wraps to the first", juce::KeyPress::downKey, 0 },
                  { "end", juce::KeyPress::endKey, 3 },
                  { "home", juce::KeyPress::homeKey, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_TRUE (view.keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (dock.getSelectedIndex(), c.selected);
    }
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    dock.deselect();
    view.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (dock.getSelectedIndex(), -1) << "no selection: down does nothing";
}

TEST_F (NodeDockFixture, AnEntryWhoseNodeWentIsRemovedWhenActivated)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/Playlists/Party", 2 } }));
    auto party = RepositoryRegistry::getNode (uri ("/Playlists/Party"));
    ASSERT_NE (party, nullptr);
    ASSERT_TRUE (party->getParent()->removeChild (party.get(), true));
    dock.activateEntry (1);
    EXPECT_EQ (dock.getNumEntries(), 1) << "the entry goes";
    EXPECT_EQ (currentName(), "Music") << "the current entry stays";
    auto* warning = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    if (warning == nullptr)
        tandro::test::runMessageLoopUntil ([&] { return (warning = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent())) != nullptr; });
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getNumButtons(), 1) << "OK";
    warning->exitModalState (0);
    settle();
}

TEST_F (NodeDockFixture, BrowseLinesFollowTheCurrentEntryAndSkipHiddenOnes)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 1 }, { "/Playlists", 3 }, { "/Playlists/Ibiza", 3 }, { "/Playlists/Party", 2 } }));
    dock.activateEntry (3);
    const struct
    {
        const char* name;
        int wanted, indexIn;
        juce::StringArray texts;
        int indexOut;
    } cases[] = { { "the current entry second", 3, 1, { "Playlists", "Ibiza", "Party" }, 1 },
                  { "the window moves back at the end", 3, 0, { "Playlists", "Ibiza", "Party" }, 1 },
                  { "more lines than entries: the hidden one is left out", 6, 3, { "Music", "Playlists", "Ibiza", "Party" }, 2 },
                  { "one line", 1, 0, { "Ibiza" }, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        std::vector<skarn::BrowseLine> lines ((size_t) c.wanted);
        int index = c.indexIn;
        dock.getLines (lines, index, 0);
        juce::StringArray texts;
        for (const auto& line : lines)
        {
            texts.add (line.text);
            EXPECT_EQ (line.first, 512) << "the node's type flags";
        }
        EXPECT_EQ (texts, c.texts);
        EXPECT_EQ (index, c.indexOut);
    }

    std::vector<skarn::BrowseLine> two (2);
    int index = 0;
    dock.getLines (two, index, 1);
    ASSERT_EQ (two.size(), 2u);
    EXPECT_EQ (two[0].first, NodeDock::programLineFlags) << "the program's line";
    EXPECT_EQ (two[1].text, "Ibiza");
    juce::StringArray texts { "", "" };
    dock.getItems (texts, index, 0);
    EXPECT_EQ (texts.size(), 2) << "the plain texts of the same lines";

    dock.deselect();
    dock.getLines (two, index, 1);
    EXPECT_EQ (two.size(), 1u) << "no current entry: the program's line alone";
}

TEST_F (NodeDockFixture, TheBrowsingPictureIsTheCurrentIconInEightyPixels)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 } }));
    auto music = RepositoryRegistry::getNode (uri ("/Music"));
    ASSERT_NE (music, nullptr);
    auto square = std::make_unique<juce::DrawableRectangle>();
    square->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f)));
    square->setFill (juce::Colours::red);
    music->setIcon (0, new pipes::RefCountedDrawable (std::move (square)));
    dock.activateEntry (0);
    const auto picture = dock.getBrowsingPicture();
    ASSERT_TRUE (picture.isValid());
    EXPECT_EQ (picture.getWidth(), NodeDock::pictureSize);
    EXPECT_EQ (picture.getHeight(), NodeDock::pictureSize);
    EXPECT_EQ (picture.getPixelAt (40, 40).getRed(), 255) << "the icon, centred";
    EXPECT_EQ (picture.getPixelAt (40, 40).getAlpha(), 255) << "at full opacity";
    dock.activateEntry (1);
    EXPECT_FALSE (dock.getBrowsingPicture().isValid()) << "an entry without an icon";
    dock.deselect();
    EXPECT_FALSE (dock.getBrowsingPicture().isValid()) << "no current entry";
}

TEST_F (NodeDockFixture, ALanguageChangeRebuildsTheButtonsAndKeepsTheCurrentOne)
{
    babylon::Localisation::deleteInstance();
    NodeDock translated;
    auto list = links ({ { "/Music", 3 }, { "/History", 1 }, { "/Playlists/Party", 2 } });
    translated.setEntries (list);
    translated.activateEntry (2);
    auto* before = translated.getButton (0);
    static const char text[] = "language: French\ncountries: fr\n\n\"OK\" = \"D'accord\"\n";
    auto& l = *babylon::Localisation::getInstance();
    l.registerLanguage (9, text, (int32_t) sizeof (text) - 1);
    l.setLanguage (9);
    EXPECT_NE (translated.getButton (0), before) << "made again";
    EXPECT_EQ (translated.getNumEntries(), 3);
    EXPECT_EQ (translated.getSelectedIndex(), 2);
    EXPECT_FALSE (translated.getButton (1)->hasFlag (LayoutItem::shownFlag)) << "the hidden entry stays hidden";
    EXPECT_EQ (translated.getButton (2)->getButtonText(), "Party");
    EXPECT_EQ (translated.getLayoutManager().getItem (0), translated.getButton (0));
    l.setLanguage (0);
    // The replaced buttons go once the message loop has run.
    settle();
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    babylon::Localisation::deleteInstance();
}

TEST_F (NodeDockFixture, TheViewIsBrowsedAsTheDockInAContainer)
{
    dock.setEntries (links ({ { "/Music", 3 }, { "/History", 3 }, { "/Playlists", 3 } }));
    NodeDockView view (dock);
    juce::Component window;
    window.setSize (100, 300);
    window.addAndMakeVisible (view);
    view.setBounds (0, 0, 52, 300);
    tandro::test::TestWindow shown (window);
    skarn::BrowsableContainer container;
    struct Other : skarn::Browsable
    {
        void browse (int) override {}
    } other;
    container.addBrowsable (&other);
    container.addBrowsable (&view);
    EXPECT_TRUE (view.canBeActivated());
    container.browse (1);
    EXPECT_EQ (container.getActive(), &view);
    EXPECT_TRUE (dock.isActive()) << "the dock is activated with its view";
    container.getActive()->browse (1);
    EXPECT_EQ (dock.getSelectedIndex(), 1);
    std::vector<skarn::BrowseLine> lines (1);
    int index = 0;
    container.getActive()->getLines (lines, index, 0);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0].text, "History");
    EXPECT_EQ (container.getActive()->getTitle(), "Dock");
    container.activate (&other, false);
    EXPECT_FALSE (dock.isActive());
    // The activation gave the dock the focus: another part takes it first.
    juce::Component elsewhere;
    elsewhere.setWantsKeyboardFocus (true);
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (60, 0, 40, 40);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (elsewhere));
    dock.setWantsKeyboardFocus (true);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (dock));
    EXPECT_EQ (container.getActive(), &view) << "focus in the dock makes its view active";
    container.removeBrowsable (&view);
    container.removeBrowsable (&other);
}
