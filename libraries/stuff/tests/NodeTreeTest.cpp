#include "StuffTestModel.h"

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeTree.h>
#include <stuff/stuff_RepositoryEditor.h>
#include <stuff/stuff_RepositoryLookAndFeel.h>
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
class NumberingTreeNode final : public TestNode
{
public:
    using TestNode::TestNode;
    bool numbersChildren() const override { return true; }
};

class TreeDeleteRecorder final : public lube::Command
{
public:
    explicit TreeDeleteRecorder (juce::StringArray& log, juce::String n) : deleted (log), name (std::move (n)) {}
    juce::String getName() const override { return "delete"; }
    std::unique_ptr<lube::CommandResult> execute() override { deleted.add (name); return nullptr; }
    juce::StringArray& deleted;
    juce::String name;
};

class TreeDeleteProvider final : public NodeCommandProvider
{
public:
    std::unique_ptr<lube::Command> getDeleteCommand (Node* node) override
    {
        return std::make_unique<TreeDeleteRecorder> (deleted, node->getName());
    }
    juce::StringArray deleted;
};

using TreeTestScheme = PlaylistsTestScheme;

class NodeTreeFixture : public ::testing::Test
{
protected:
    core::Ref<Browser> browseScheme (bool tree)
    {
        static int counter = 0;
        const auto name = "nodetree-scheme-" + juce::String (++counter);
        auto* scheme = new TreeTestScheme (name, tree);
        schemes.push_back (scheme);
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme);
        core::Ref<Browser> browser (new Browser());
        EXPECT_TRUE (browser->cd (Uri (name + "://" + "/Playlists")));
        return browser;
    }
    void settle() { tandro::test::runPendingMessages (3); }
    /** The tree shows the browser's repository from its root. */
    void follow (NodeTreeComponent& tree, const core::Ref<Browser>& browser)
    {
        tree.rootPathInput.setValue (Path (Path::absolute));
        tree.browserInput.setReference (browser);
        settle();
    }

    std::vector<core::Ref<RepositoryScheme>> schemes;
};

/** Left clicks through the window's peer at times of the test's choosing:
    the framework's double-click detection and the tree's slow-click timing
    both read the events' times, so nothing sleeps. */
class TimedClicker
{
public:
    explicit TimedClicker (juce::Component& c) : target (c) {}
    void click (juce::Point<int> position, juce::int64 atMs)
    {
        send (position, {}, atMs - 2);
        send (position, juce::ModifierKeys::leftButtonModifier, atMs);
        send (position, {}, atMs + 1);
    }

private:
    void send (juce::Point<int> position, juce::ModifierKeys mods, juce::int64 at)
    {
        juce::Desktop::setMousePosition (target.localPointToGlobal (position));
        target.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                            target.getTopLevelComponent()->getLocalPoint (&target, position).toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, at);
    }
    tandro::test::PointerLock pointer;
    juce::Component& target;
};

juce::String selectedName (NodeTreeComponent& tree)
{
    auto node = tree.getSelectedNode();
    return node != nullptr ? node->getName() : juce::String ("<none>");
}
} // namespace

TEST_F (NodeTreeFixture, TheTreeFollowsTheBrowserWithoutItsHiddenRoot)
{
    auto browser = browseScheme (true);
    NodeTreeComponent tree;
    tree.setSize (200, 300);
    tandro::test::TestWindow window (tree);
    tree.rootPathInput.setValue (Path (Path::absolute));
    tree.browserInput.setReference (browser);
    settle();

    ASSERT_NE (tree.getRootNodeItem(), nullptr);
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_EQ (tree.getRootNodeItem()->getNumSubItems(), 3);
    EXPECT_EQ (selectedName (tree), "Playlists");

    auto* root = tree.getRootNodeItem();
    ASSERT_TRUE (browser->cd (Uri (browser->getRepositoryKey().getScheme() + "://" + "/Playlists/Party")));
    EXPECT_EQ (selectedName (tree), "Party");
    EXPECT_EQ (tree.getRootNodeItem(), root) << "the same repository keeps its items";

    // Selecting an item moves the browser.
    tree.getRootNodeItem()->findSubItem ("History")->setSelected (true, true);
    EXPECT_EQ (browser->getCurrentNode()->getName(), "History");
}

TEST_F (NodeTreeFixture, OpenPathStopsAtAComponentNamingNoChild)
{
    auto browser = browseScheme (true);
    NodeTreeComponent tree;
    tree.setSize (200, 300);
    tandro::test::TestWindow window (tree);
    tree.rootPathInput.setValue (Path (Path::absolute));
    tree.browserInput.setReference (browser);
    settle();
    ASSERT_NE (tree.getRootNodeItem(), nullptr);
    EXPECT_TRUE (tree.getRootNodeItem()->openPath (Path ("Playlists/Nowhere/Party")));
    EXPECT_EQ (selectedName (tree), "Playlists");
    EXPECT_TRUE (tree.getRootNodeItem()->openPath (Path ("Playlists/Ibiza")));
    EXPECT_EQ (selectedName (tree), "Ibiza");
}

TEST (NodeTreeItems, NumberedLabelsAndSlowClickRenaming)
{
    core::Ref<TestRepository> repository (new TestRepository());
    auto* bank = new NumberingTreeNode (repository.get(), "Banks");
    repository->root->addChild (bank, false);
    for (int i = 1; i <= 10; ++i)
        bank->add (i == 7 ? juce::String ("Ibiza") : "Bank " + juce::String (i));
    NodeTreeItem item { core::Ref<Node> (bank) };
    item.setOpen (true);
    ASSERT_EQ (item.getNumSubItems(), 10);
    EXPECT_EQ (static_cast<NodeTreeItem*> (item.getSubItem (6))->getLabel(), "07 - Ibiza");
    EXPECT_EQ (static_cast<NodeTreeItem*> (item.getSubItem (9))->getLabel(), "10 - Bank 10");

    const struct { const char* name; bool selected; juce::uint32 since; bool renames; } cases[] = {
        { "300 ms", true, 300, false },
        { "500 ms", true, 500, true },
        { "1300 ms", true, 1300, false },
        { "not selected", false, 500, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (NodeTreeItem::isRenamingClick (c.selected, 10000 + c.since, 10000), c.renames);
    }
}

TEST_F (NodeTreeFixture, ASlowSecondClickOnTheSelectedItemRenamesIt)
{
    auto browser = browseScheme (true);
    NodeTreeComponent tree;
    tree.setSize (300, 300);
    tandro::test::TestWindow window (tree);
    tree.rootPathInput.setValue (Path (Path::absolute));
    tree.browserInput.setReference (browser);
    settle();
    ASSERT_NE (tree.getRootNodeItem(), nullptr);
    auto* playlists = tree.getRootNodeItem()->findSubItem ("Playlists");
    ASSERT_NE (playlists, nullptr);
    TimedClicker input (tree);
    juce::int64 now = juce::Time::currentTimeMillis();
    const auto centreOf = [&] (const juce::String& name) {
        auto* item = name == "Playlists" ? playlists : name == "History" ? tree.getRootNodeItem()->findSubItem (name) : playlists->findSubItem (name);
        EXPECT_NE (item, nullptr);
        return item != nullptr ? item->getItemPosition (true).withTrimmedLeft (20).getCentre() : juce::Point<int>();
    };

    const struct { const char* name; const char* first; const char* second; int gap; bool renames; } cases[] = {
        { "500 ms, selected playlist", "Party", "Party", 500, true },
        { "1300 ms", "Party", "Party", 1300, false },
        { "another item selected first", "History", "Party", 500, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        now += 5000;
        input.click (centreOf (c.first), now);
        settle();
        EXPECT_EQ (selectedName (tree), juce::String (c.first));
        EXPECT_EQ (tree.getRenameEditor(), nullptr);
        now += c.gap;
        input.click (centreOf (c.second), now);
        // The click opens the editor at once, before the message loop runs.
        EXPECT_EQ (tree.getRenameEditor() != nullptr, c.renames);
        tree.cancelRename();
        settle();
    }

    // The editor covers the name, not the icon; Return renames through the
    // repository, Escape keeps the name.
    now += 5000;
    input.click (centreOf ("Party"), now);
    now += 500;
    input.click (centreOf ("Party"), now);
    auto* editor = tree.getRenameEditor();
    ASSERT_NE (editor, nullptr);
    auto* party = playlists->findSubItem ("Party");
    const int h = party->getItemHeight();
    EXPECT_EQ (editor->getBounds(), party->getItemPosition (true).withTrimmedLeft (h + 15).withHeight (h));
    EXPECT_EQ (editor->getText(), "Party");
    editor->setText ("Late Party");
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ (tree.getRenameEditor(), nullptr);
    EXPECT_NE (playlists->findSubItem ("Party"), nullptr);

    tree.showRenameEditor (*playlists->findSubItem ("Party"));
    ASSERT_NE (tree.getRenameEditor(), nullptr);
    tree.getRenameEditor()->setText ("Late Party");
    tree.getRenameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    settle();
    EXPECT_EQ (tree.getRenameEditor(), nullptr);
    EXPECT_NE (playlists->findSubItem ("Late Party"), nullptr);
    EXPECT_NE (browser->resolve (Path ("/Playlists/Late Party"), false), nullptr);
}

TEST_F (NodeTreeFixture, DeleteAndBackspaceAskTheProviderAndRenameCommits)
{
    auto browser = browseScheme (true);
    NodeTreeComponent tree;
    tree.setSize (200, 300);
    tandro::test::TestWindow window (tree);
    tree.rootPathInput.setValue (Path (Path::absolute));
    tree.browserInput.setReference (browser);
    settle();

    // No provider: consumed, nothing happens.
    NodeCommandProvider::setInstance (nullptr);
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));

    core::Ref<TreeDeleteProvider> provider (new TreeDeleteProvider());
    NodeCommandProvider::setInstance (provider.get());
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_TRUE (tree.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (provider->deleted, juce::StringArray ("Playlists", "Playlists"));
    NodeCommandProvider::setInstance (nullptr);

    auto* party = tree.getRootNodeItem()->findSubItem ("Playlists")->findSubItem ("Party");
    ASSERT_NE (party, nullptr);
    tree.showRenameEditor (*party);
    ASSERT_NE (tree.getRenameEditor(), nullptr);
    EXPECT_EQ (tree.getRenameEditor()->getText(), "Party");
    tree.getRenameEditor()->setText ("Late Party");
    tree.commitRename (tree.getRenameEditor()->getText());
    EXPECT_EQ (tree.getRenameEditor(), nullptr);
    settle();
    EXPECT_NE (tree.getRootNodeItem()->findSubItem ("Playlists")->findSubItem ("Late Party"), nullptr);
}

TEST_F (NodeTreeFixture, TheEditorShowsTheTreeOnlyForFolderRootsOfTreeSchemes)
{
    NodeEditorFactory factory;
    factory.addContentEditor (new DefaultRepositoryNodeContentEditor());
    AtomicRepositoryEditor editor (factory);
    editor.setSize (800, 400);
    tandro::test::TestWindow window (editor);

    const struct { const char* name; bool schemeTree; const char* root; bool shown; } cases[] = {
        { "tree scheme, root", true, "/", true },
        { "list scheme", false, "/", false },
        { "tree scheme, leaf root", true, "/Music", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        editor.rootPathInput.setValue (Path (c.root));
        editor.setModel (browseScheme (c.schemeTree));
        settle();
        EXPECT_EQ (editor.isTreeShown(), c.shown);
        ASSERT_NE (editor.getContentEditor(), nullptr);
        if (c.shown)
        {
            EXPECT_GE (editor.getTreeWrapper().getWidth(), 180);
            EXPECT_EQ (editor.getResizerBar().getWidth(), 4);
            EXPECT_GE (editor.getContentWrapper().getWidth(), 200);
        }
        else
            EXPECT_EQ (editor.getContentWrapper().getBounds(), juce::Rectangle<int> (2, 0, 798, 400));
    }
}

//==============================================================================
// The word an import gives the user about the files it did not add: how
// many, why, and which.

namespace
{
std::vector<lube::RefusedFile> refusedOf (std::initializer_list<std::pair<const char*, const char*>> files)
{
    std::vector<lube::RefusedFile> out;
    for (const auto& [name, reason] : files)
        out.push_back ({ juce::File ("/music/crate").getChildFile (name), reason });
    return out;
}

/** An import command as far as the report is concerned: its refused files. */
struct RefusingCommand final : MoveCommand
{
    explicit RefusingCommand (std::vector<lube::RefusedFile> refused) { refusedFiles = std::move (refused); }
    juce::String getName() const override { return "import"; }
    std::unique_ptr<lube::CommandResult> execute() override { return lube::Status::ok(); }
};

struct RefusalsTold
{
    RefusalsTold()
    {
        setQuestionFunction ([this] (const juce::String& title, const juce::String& text, const juce::StringArray& buttons)
        {
            titles.add (title);
            texts.add (text);
            lastButtons = buttons;
            return 0;
        });
    }
    ~RefusalsTold() { setQuestionFunction (nullptr); }
    juce::StringArray titles, texts, lastButtons;
};
}

TEST (RefusedFilesReport, CountsEachReasonThenNamesTheFiles)
{
    const struct { std::vector<lube::RefusedFile> refused; const char* text; } cases[] = {
        { {}, "" },
        { refusedOf ({ { "notes.mp3", "not audio" } }), "One file was not added: 1 not audio.\n\nnotes.mp3: not audio" },
        { refusedOf ({ { "notes.mp3", "not audio" }, { "gone.ogg", "unreadable" }, { "cover.flac", "not audio" } }),
          "3 files were not added: 2 not audio, 1 unreadable.\n\nnotes.mp3: not audio\ngone.ogg: unreadable\ncover.flac: not audio" },
        { refusedOf ({ { "Café Noël.ogg", "unreadable" } }), "One file was not added: 1 unreadable.\n\nCafé Noël.ogg: unreadable" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (describeRefusedFiles (c.refused), juce::String::fromUTF8 (c.text));
    }
}

TEST (RefusedFilesReport, ALongListNamesTheFirstTwentyAndCountsTheRest)
{
    std::vector<lube::RefusedFile> refused;
    for (int i = 0; i < 23; ++i)
        refused.push_back ({ juce::File ("/music/f" + juce::String (i) + ".wav"), "unreadable" });
    const auto lines = juce::StringArray::fromLines (describeRefusedFiles (refused));
    EXPECT_EQ (lines[0], "23 files were not added: 23 unreadable.");
    EXPECT_EQ (lines.size(), 2 + 20 + 1);
    EXPECT_EQ (lines[21], "f19.wav: unreadable");
    EXPECT_EQ (lines[22], "3 more");
}

TEST (RefusedFilesReport, IsAWarningWithOneButtonOnlyWhenFilesWereRefused)
{
    RefusalsTold told;
    reportRefusedFiles (RefusingCommand ({}));
    EXPECT_TRUE (told.titles.isEmpty());

    reportRefusedFiles (RefusingCommand (refusedOf ({ { "notes.mp3", "not audio" } })));
    ASSERT_EQ (told.titles.size(), 1);
    EXPECT_EQ (told.titles[0], "Files Not Added");
    EXPECT_TRUE (told.texts[0].startsWith ("One file was not added")) << told.texts[0];
    EXPECT_EQ (told.lastButtons, juce::StringArray ({ "OK" }));
}

namespace
{
struct BarRecordingLookAndFeel final : RepositoryLookAndFeel
{
    void drawRepositoryResizerBar (juce::Graphics&, int w, int h, bool vertical, bool, bool, bool collapsed) override
    {
        drawn.add (juce::String (w) + "x" + juce::String (h) + (vertical ? " vertical" : " horizontal") + (collapsed ? " collapsed" : ""));
    }
    juce::StringArray drawn;
};
}

TEST (RepositoryResizerBar, DrawnByTheLookAndFeelAndCollapsedByADoubleClickWhenAllowed)
{
    BarRecordingLookAndFeel lf;
    const auto now = juce::Time::getCurrentTime();
    const struct
    {
        const char* name;
        bool collapsible;
        int afterFirst, afterSecond;
    } cases[] = { { "collapsible: to 0 and back", true, 0, 200 }, { "the browser's own: stays", false, 200, 200 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::StretchableLayoutManager layout;
        layout.setItemLayout (0, 0, -1.0, 200);
        layout.setItemLayout (1, 4, 4, 4);
        layout.setItemLayout (2, 0, -1.0, 396);
        juce::Component a, b;
        RepositoryResizerBar bar (&layout, 1, c.collapsible);
        bar.setLookAndFeel (&lf);
        juce::Component* items[] = { &a, &bar, &b };
        layout.layOutComponents (items, 3, 0, 0, 600, 100, false, true);
        layout.setItemPosition (1, 200);
        EXPECT_EQ (layout.getItemCurrentPosition (1), 200);
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, now, {},
                                  now, 2, false);
        bar.mouseDoubleClick (e);
        EXPECT_EQ (layout.getItemCurrentPosition (1), c.afterFirst);
        EXPECT_EQ (bar.isCollapsed(), c.afterFirst == 0);
        lf.drawn.clear();
        tandro::test::paintToImage (bar);
        EXPECT_EQ (lf.drawn, juce::StringArray (juce::String ("4x100 vertical") + (c.afterFirst == 0 ? " collapsed" : "")));
        bar.mouseDoubleClick (e);
        EXPECT_EQ (layout.getItemCurrentPosition (1), c.afterSecond);
        bar.setLookAndFeel (nullptr);
    }
}

// Another program's window, or a box of the program, takes the keyboard
// while the DJ types a name: the editor waits with what was typed and the old
// name stays; once the focus moves to another part of the tree's own window,
// the typed name is stored.
TEST_F (NodeTreeFixture, TheNameEditorWaitsWhileAnotherWindowHoldsTheKeyboard)
{
    auto browser = browseScheme (true);
    juce::Component content;
    NodeTreeComponent tree;
    juce::TextEditor search;
    content.setSize (300, 330);
    search.setBounds (0, 0, 300, 30);
    tree.setBounds (0, 30, 300, 300);
    content.addAndMakeVisible (search);
    content.addAndMakeVisible (tree);
    tandro::test::TestWindow window (content);
    follow (tree, browser);
    ASSERT_NE (tree.getRootNodeItem(), nullptr);
    auto* playlists = tree.getRootNodeItem()->findSubItem ("Playlists");
    ASSERT_NE (playlists, nullptr);
    ASSERT_NE (playlists->findSubItem ("Party"), nullptr);

    tree.showRenameEditor (*playlists->findSubItem ("Party"));
    auto* editor = tree.getRenameEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (*editor));
    editor->setText ("Late Party");

    // Another program's window is active for a while, then this one again.
    window.getPeer().handleFocusLoss();
    settle();
    ASSERT_EQ (tree.getRenameEditor(), editor) << "another program's window ended the rename";
    EXPECT_EQ (editor->getText(), "Late Party");
    EXPECT_NE (playlists->findSubItem ("Party"), nullptr);
    // The tests share one display: another test program may take the X focus
    // for real meanwhile, which this window is told of as a loss of its own.
    // Its return is told again then, until the name holds the keyboard.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        if (tree.getRenameEditor() != editor)
            return true;
        if (! editor->hasKeyboardFocus (false))
            window.getPeer().handleFocusGain();
        // What the return posts runs before the next step's focus change,
        // as it would in a DJ's hands.
        settle();
        return editor->hasKeyboardFocus (false);
    })) << "the name does not have the keyboard again";
    ASSERT_EQ (tree.getRenameEditor(), editor) << "the window's return ended the rename";

    // Another part of the tree's window: the typed name is stored. Should
    // another program take the X focus just before, the search field's
    // focus reads as the window handing its focus to its first part on its
    // return, and the name takes the keyboard back: the field is given it
    // again then.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        if (tree.getRenameEditor() != nullptr && ! search.hasKeyboardFocus (false))
            tandro::test::giveKeyboardFocus (search, 1000);
        return tree.getRenameEditor() == nullptr;
    })) << "the search field's focus did not end the rename";
    ASSERT_NE (playlists->findSubItem ("Late Party"), nullptr);
    EXPECT_NE (browser->resolve (Path ("/Playlists/Late Party"), false), nullptr);

    // A box of the program takes the keyboard.
    tree.showRenameEditor (*playlists->findSubItem ("Late Party"));
    editor = tree.getRenameEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (*editor));
    editor->setText ("Later Party");
    juce::TextEditor box;
    box.setSize (120, 30);
    tandro::test::TestWindow other (box);
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (box));
    settle();
    EXPECT_EQ (tree.getRenameEditor(), editor) << "the box ended the rename";
    EXPECT_EQ (editor->getText(), "Later Party");
    EXPECT_NE (playlists->findSubItem ("Late Party"), nullptr);
    EXPECT_EQ (playlists->findSubItem ("Later Party"), nullptr);
    tree.cancelRename();
    settle();
}

//==============================================================================
// Bursts of node changes: the tree item is marked and its children are built
// again once, on the next turn of the message loop, with what the immediate
// rebuild kept (openness, selection, names, order).

namespace
{
/** A folder that counts how often a tree item builds its children: each
    build asks the folder once whether it numbers them. */
class CountedFolder final : public TestNode
{
public:
    using TestNode::TestNode;
    bool numbersChildren() const override
    {
        ++builds;
        return false;
    }
    CountedFolder* addFolder (const juce::String& childName)
    {
        auto* child = new CountedFolder (getRepository(), childName);
        addChild (child, false);
        return child;
    }
    mutable int builds = 0;
};

/** /Playlists {Ibiza, Party {Warm-up, Peak}, Archive {Old}}, /History. */
class BurstScheme final : public TestScheme
{
public:
    explicit BurstScheme (const juce::String& n) : TestScheme (n)
    {
        onCreate = [this] (TestRepository& r)
        {
            auto* lists = new CountedFolder (&r, "Playlists");
            r.root->addChild (lists, false);
            lists->add ("Ibiza")->setFolder (false);
            auto* party = lists->addFolder ("Party");
            party->add ("Warm-up")->setFolder (false);
            party->add ("Peak")->setFolder (false);
            lists->addFolder ("Archive")->add ("Old")->setFolder (false);
            r.root->add ("History");
            playlists = lists;
        };
    }
    CountedFolder* playlists = nullptr;
};

/** The tree as a DJ sees it, one line per item: its label, "+" open or
    "-" closed for a folder, "*" when selected; children indented. */
juce::String shownTree (const skarn::SkarnTreeViewItem& item, int depth = 0)
{
    juce::String out;
    for (int i = 0; i < item.getNumSubItems(); ++i)
    {
        auto* sub = dynamic_cast<NodeTreeItem*> (item.getSubItem (i));
        if (sub == nullptr)
            continue;
        out << juce::String::repeatedString ("  ", depth) << sub->getLabel();
        if (sub->getNode()->isFolder())
            out << (sub->isOpen() ? " +" : " -");
        if (sub->isSelected())
            out << " *";
        out << "\n";
        if (sub->isOpen())
            out << shownTree (*sub, depth + 1);
    }
    return out;
}

class NodeTreeBurstFixture : public NodeTreeFixture
{
public:
    void SetUp() override
    {
        const auto name = "nodetree-burst-" + juce::String (juce::Random::getSystemRandom().nextInt64());
        scheme = new BurstScheme (name);
        schemes.push_back (scheme);
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme);
        browser = new Browser();
        ASSERT_TRUE (browser->cd (Uri (name + ":///Playlists/Ibiza")));
        tree.setSize (300, 600);
        window = std::make_unique<tandro::test::TestWindow> (tree);
        tree.rootPathInput.setValue (Path (Path::absolute));
        tree.browserInput.setReference (browser);
        settle();
        ASSERT_NE (tree.getRootNodeItem(), nullptr);
        lists = scheme->playlists;
        ASSERT_NE (lists, nullptr);
        playlistsItem = tree.getRootNodeItem()->findSubItem ("Playlists");
        ASSERT_NE (playlistsItem, nullptr);
        // The archive is closed by the DJ: a rebuild keeps it so.
        playlistsItem->findSubItem ("Archive")->setOpen (false);
        ASSERT_EQ (shown(), "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n  Archive -\nHistory +\n");
    }
    void TearDown() override
    {
        tree.browserInput.setReference (nullptr);
        window.reset();
    }
    juce::String shown() const { return shownTree (*tree.getRootNodeItem()); }
    TestNode* listNamed (const juce::String& name) const
    {
        return dynamic_cast<TestNode*> (lists->findChild (name).get());
    }
    CountedFolder* folderNamed (const juce::String& name) const
    {
        return dynamic_cast<CountedFolder*> (lists->findChild (name).get());
    }
    void addList (Node& folder, const juce::String& name)
    {
        auto* list = new TestNode (folder.getRepository(), name);
        list->setFolder (false);
        folder.addChild (list, true);
    }

    BurstScheme* scheme = nullptr;
    core::Ref<Browser> browser;
    NodeTreeComponent tree;
    std::unique_ptr<tandro::test::TestWindow> window;
    CountedFolder* lists = nullptr;
    NodeTreeItem* playlistsItem = nullptr;
};
} // namespace

TEST_F (NodeTreeBurstFixture, AThousandAddsRebuildTheOpenFolderOnceOnTheNextTurn)
{
    const int before = lists->builds;
    auto* ibiza = playlistsItem->findSubItem ("Ibiza");
    for (int i = 0; i < 1000; ++i)
        addList (*lists, "Set " + juce::String (i).paddedLeft ('0', 4));
    EXPECT_EQ (lists->builds, before) << "nothing is built while the adds come";
    EXPECT_TRUE (playlistsItem->isRebuildPending());
    EXPECT_EQ (playlistsItem->getNumSubItems(), 3);
    EXPECT_EQ (playlistsItem->findSubItem ("Ibiza"), ibiza);

    settle();
    EXPECT_EQ (lists->builds, before + 1) << "one rebuild for the burst";
    EXPECT_FALSE (playlistsItem->isRebuildPending());
    ASSERT_EQ (playlistsItem->getNumSubItems(), 1003);
    juce::String expected = "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n  Archive -\n";
    for (int i = 0; i < 1000; ++i)
        expected << "  Set " << juce::String (i).paddedLeft ('0', 4) << "\n";
    EXPECT_EQ (shown(), expected + "History +\n");
    EXPECT_EQ (tree.getSelectedNode().get(), listNamed ("Ibiza"));
    EXPECT_EQ (browser->getCurrentNode().get(), listNamed ("Ibiza"));
}

TEST_F (NodeTreeBurstFixture, WhatABurstLeavesIsWhatTheNodesHoldWithTheOpennessKept)
{
    const struct
    {
        const char* name;
        std::function<void (NodeTreeBurstFixture&)> burst;
        const char* shown;
        int playlistsBuilds; // rebuilds of the playlists folder the burst caused
    } cases[] = {
        { "two adds and one removed again before the turn",
          [] (NodeTreeBurstFixture& f)
          {
              f.addList (*f.lists, "Sunrise");
              f.addList (*f.lists, "Sunset");
              f.lists->removeChild (f.listNamed ("Sunrise"), true);
          },
          "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n  Archive -\n  Sunset\nHistory +\n", 1 },
        { "a list beside the open folder removed",
          [] (NodeTreeBurstFixture& f)
          {
              f.addList (*f.lists, "Sunset");
              f.lists->removeChild (f.folderNamed ("Archive"), true);
          },
          "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n  Sunset\nHistory +\n", 1 },
        { "the selected list removed: the browser goes up to its folder",
          [] (NodeTreeBurstFixture& f) { f.lists->removeChild (f.listNamed ("Ibiza"), true); },
          "Playlists + *\n  Party +\n    Warm-up\n    Peak\n  Archive -\nHistory +\n", 1 },
        { "three renames: their places kept",
          [] (NodeTreeBurstFixture& f)
          {
              f.listNamed ("Ibiza")->rename ("Ibiza 2026");
              f.folderNamed ("Party")->rename ("Party Night");
              f.folderNamed ("Archive")->rename ("Archive 2025");
          },
          "Playlists +\n  Ibiza 2026 *\n  Party Night +\n    Warm-up\n    Peak\n  Archive 2025 -\nHistory +\n", 1 },
        { "a list into the open inner folder and one beside it",
          [] (NodeTreeBurstFixture& f)
          {
              f.addList (*f.folderNamed ("Party"), "Closing");
              f.addList (*f.lists, "Sunset");
          },
          "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n    Closing\n  Archive -\n  Sunset\nHistory +\n", 1 },
        { "a list into the closed folder: it stays closed",
          [] (NodeTreeBurstFixture& f) { f.addList (*f.folderNamed ("Archive"), "Older"); },
          "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n  Archive -\nHistory +\n", 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        TearDown();
        schemes.clear();
        tree.rootPathInput.setValue (Path (Path::absolute));
        SetUp();
        const int before = lists->builds;
        c.burst (*this);
        settle();
        EXPECT_EQ (shown(), juce::String (c.shown));
        EXPECT_EQ (lists->builds - before, c.playlistsBuilds);
    }
}

TEST_F (NodeTreeBurstFixture, AMarkedItemDeletedBeforeItsTurnIsForgotten)
{
    auto* party = folderNamed ("Party");
    const int partyBefore = party->builds;
    addList (*party, "Closing");
    ASSERT_TRUE (playlistsItem->findSubItem ("Party")->isRebuildPending());
    // Its parent rebuilt at once (as a drop does): the marked item is gone.
    addList (*lists, "Sunset");
    tree.rebuildPendingItems();
    EXPECT_FALSE (playlistsItem->isRebuildPending());
    EXPECT_EQ (party->builds, partyBefore + 1) << "built once, by its new item";
    settle();
    EXPECT_EQ (party->builds, partyBefore + 1) << "the deleted item's turn does nothing";
    EXPECT_EQ (shown(), "Playlists +\n  Ibiza *\n  Party +\n    Warm-up\n    Peak\n    Closing\n  Archive -\n  Sunset\nHistory +\n");

    // Marked, then its folder closed and the tree torn down before the turn.
    addList (*party, "After Hours");
    playlistsItem->setOpen (false);
    settle();
    EXPECT_EQ (shown(), "Playlists -\nHistory +\n");
    addList (*lists, "Dawn");
    tree.browserInput.setReference (nullptr);
    settle();
    EXPECT_EQ (tree.getRootNodeItem(), nullptr);
}

TEST_F (NodeTreeBurstFixture, ANewListIsReachedAtOnceWhenTheBrowserGoesToIt)
{
    // A made list becomes the browser's node before the loop turns: the tree
    // builds its folder to select it.
    addList (*lists, "Fresh");
    ASSERT_TRUE (browser->cd (Uri (browser->getRepositoryKey().getScheme() + ":///Playlists/Fresh")));
    EXPECT_EQ (selectedName (tree), "Fresh");
    EXPECT_FALSE (playlistsItem->isRebuildPending());
    settle();
    EXPECT_EQ (shown(), "Playlists +\n  Ibiza\n  Party +\n    Warm-up\n    Peak\n  Archive -\n  Fresh *\nHistory +\n");
}

TEST_F (NodeTreeBurstFixture, AnItemWhoseNodeWasDeletedShowsNothingOfItUntilItsFolderIsBuiltAgain)
{
    // A repository may let go of what a deleted node's names point into
    // (an iTunes library read again): its item reads nothing of it meanwhile.
    auto* party = playlistsItem->findSubItem ("Party");
    ASSERT_NE (party, nullptr);
    auto* warmUp = party->findSubItem ("Warm-up");
    ASSERT_NE (warmUp, nullptr);
    lists->removeChild (folderNamed ("Party"), true);
    ASSERT_EQ (playlistsItem->findSubItem ("Party"), nullptr) << "left out by its name";
    ASSERT_EQ (playlistsItem->getNumSubItems(), 3) << "still there until the next turn";
    const struct { const char* name; NodeTreeItem* item; } cases[] = { { "the deleted folder", party }, { "a list inside it", warmUp } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_TRUE (c.item->isDeleted());
        EXPECT_EQ (c.item->getLabel(), "");
        EXPECT_EQ (c.item->getUniqueName(), "");
        EXPECT_FALSE (c.item->canBeSelected());
        EXPECT_TRUE (c.item->getDragSourceDescription().isVoid());
    }
    EXPECT_FALSE (playlistsItem->findSubItem ("Ibiza")->isDeleted());
    // Painted before the turn, as a repaint may come first.
    juce::Image picture (juce::Image::ARGB, 300, 600, true);
    juce::Graphics g (picture);
    tree.paintEntireComponent (g, false);
    settle();
    EXPECT_EQ (shown(), "Playlists +\n  Ibiza *\n  Archive -\nHistory +\n");
}
