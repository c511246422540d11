#include "StuffTestModel.h"

#include <stuff/stuff_EmptyNodeContentEditor.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_Query.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

struct NodeRecorder : NodeListener
{
    explicit NodeRecorder (juce::StringArray& l) : log (l) {}

    void nodeDeleted (Node* n) override { log.add ("deleted " + n->getName()); }
    void childrenChanged (Node* n) override { log.add ("childrenChanged " + n->getName()); }
    void childRenamed (Node* n, const juce::String& newName) override { log.add ("childRenamed " + n->getName() + " " + newName); }
    void nameChanged (Node* n, const juce::String& newName) override { log.add ("nameChanged " + n->getName() + " " + newName); }
    void nodeRefreshed (Node* n) override { log.add ("refreshed " + n->getName()); }

    juce::StringArray& log;
};

/** A repository whose root holds a, b, c; "Music" is the default node when asked. */
struct NodeTest : ::testing::Test
{
    NodeTest()
    {
        repository->root->add ("a");
        repository->root->add ("b");
        repository->root->add ("c");
        Node::setRenameAlert ([this] (const juce::String& title, const juce::String& message) {
            alerts.add (title + ": " + message);
        });
    }

    ~NodeTest() override { Node::setRenameAlert (nullptr); }

    juce::StringArray childNames (Node& node)
    {
        juce::StringArray names;
        for (int i = 0; i < node.getNumChildren(); ++i)
            names.add (node.getChild (i)->getName());
        return names;
    }

    core::Ref<TestRepository> repository { new TestRepository() };
    TestNode& root = *repository->root;
    juce::StringArray alerts, log;
    NodeRecorder recorder { log };
};

TEST_F (NodeTest, ChildrenLoadOnceAndOnlyWhenNeeded)
{
    core::Ref<TestNode> folder (new TestNode (repository.get(), "folder"));
    folder->childrenToLoad = { "y", "x" };

    EXPECT_EQ (folder->getNumChildren(), 0);
    EXPECT_FALSE (folder->hasChildNamed ("x"));
    EXPECT_FALSE (folder->areChildrenLoaded());

    EXPECT_NE (folder->findChild ("x"), nullptr);
    EXPECT_NE (folder->findChild ("y"), nullptr);
    juce::StringArray names;
    folder->getChildNames (names);
    EXPECT_EQ (names, juce::StringArray ({ "x", "y" }));
    EXPECT_EQ (folder->loads, 1);

    folder->addListener (&recorder);
    folder->refresh();
    folder->removeListener (&recorder);
    EXPECT_FALSE (folder->areChildrenLoaded());
    EXPECT_EQ (folder->getNumChildren(), 0);
    EXPECT_EQ (log, juce::StringArray ({ "childrenChanged folder", "refreshed folder" }));
    EXPECT_NE (folder->findChild ("x"), nullptr);
    EXPECT_EQ (folder->loads, 2);
}

TEST_F (NodeTest, RemovingASubtreeGoesBottomUp)
{
    auto* a = static_cast<TestNode*> (root.findChild ("a").get());
    auto* a1 = a->add ("a1");
    auto* a11 = a1->add ("a11");
    auto* a2 = a->add ("a2");

    for (Node* n : std::initializer_list<Node*> { &root, a, a1, a11, a2 })
        n->addListener (&recorder);

    EXPECT_TRUE (root.removeChild (a, true));
    EXPECT_FALSE (root.removeChild (a, true));

    // Below each node its children go together: one change of a for a1 and a2.
    EXPECT_EQ (log, juce::StringArray ({ "deleted a11", "childrenChanged a1", "deleted a1", "deleted a2", "childrenChanged a",
                                         "deleted a", "childrenChanged root" }));
    EXPECT_EQ (childNames (root), juce::StringArray ({ "b", "c" }));
    EXPECT_EQ (root.findChild ("a"), nullptr);
    root.removeListener (&recorder);
}

// A folder of a thousand lists deleted: its listeners (the tree's item of
// the folder) hear one change of its children, not one a list.
TEST_F (NodeTest, AFolderOfAThousandListsGoesAsOneChangeOfTheFolder)
{
    const auto held = root.findChild ("a");
    auto* folder = static_cast<TestNode*> (held.get());
    std::vector<core::Ref<Node>> lists;
    for (int i = 0; i < 1000; ++i)
        lists.emplace_back (folder->add ("list " + juce::String (i)));
    folder->addListener (&recorder);
    root.addListener (&recorder);

    EXPECT_TRUE (root.removeChild (folder, true));

    EXPECT_EQ (log, juce::StringArray ({ "childrenChanged a", "deleted a", "childrenChanged root" }));
    EXPECT_EQ (folder->getNumChildren(), 0);
    for (const auto& list : lists)
        EXPECT_EQ (list->getParentPointer(), nullptr);
    folder->removeListener (&recorder);
    root.removeListener (&recorder);
}

// Every child of a node at once ("Delete All"): the storage takes them in
// one call, they leave bottom-up with one change of the node; a storage
// that refuses keeps them all, and the tree with it.
TEST_F (NodeTest, AllChildrenGoTogetherOrStayWhenTheStorageRefuses)
{
    auto* a = static_cast<TestNode*> (root.findChild ("a").get());
    a->add ("a1");
    root.refusal = "The disk is full";
    EXPECT_FALSE (root.deleteAllChildren());
    EXPECT_EQ (childNames (root), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_FALSE (root.moveChild (root.getChild (2).get(), 0));
    EXPECT_EQ (childNames (root), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_TRUE (root.storedMoves.isEmpty());

    root.refusal = {};
    for (Node* n : std::initializer_list<Node*> { &root, a })
        n->addListener (&recorder);
    EXPECT_TRUE (root.deleteAllChildren());
    EXPECT_EQ (root.storedDeletes, juce::StringArray ({ "a", "b", "c" }));
    root.removeAllChildren();
    EXPECT_EQ (log, juce::StringArray ({ "childrenChanged a", "deleted a", "childrenChanged root" }));
    EXPECT_EQ (root.getNumChildren(), 0);
    root.removeListener (&recorder);
}

// The words of a refused change: the storage's, or a general one.
TEST_F (NodeTest, ARefusedChangeIsDescribedInTheStoragesWords)
{
    root.refusal = "The disk is full";
    EXPECT_EQ (describeRefusedChange (root, "the folder was not deleted."), "The disk is full: the folder was not deleted.");
    root.refusal = {};
    EXPECT_EQ (describeRefusedChange (root, "the list was not moved."), "The change could not be saved: the list was not moved.");
}

TEST_F (NodeTest, MovesWithinAndBetweenParents)
{
    auto b = root.findChild ("b");
    root.moveChild (root.getChild (0).get(), 2);
    EXPECT_EQ (childNames (root), juce::StringArray ({ "b", "a", "c" }));

    root.moveChild (root.getChild (2).get(), 0);
    EXPECT_EQ (childNames (root), juce::StringArray ({ "c", "b", "a" }));
    EXPECT_EQ (root.storedMoves, juce::Array<int> ({ 2, 0 }));

    auto* other = root.add ("other");
    other->add ("o1");
    other->addListener (&recorder);
    root.addListener (&recorder);
    other->moveChild (b.get(), 1);
    EXPECT_EQ (childNames (*other), juce::StringArray ({ "o1", "b" }));
    EXPECT_EQ (childNames (root), juce::StringArray ({ "c", "a", "other" }));
    EXPECT_EQ (b->getParentPointer(), other);
    EXPECT_EQ (other->findChild ("b"), b);
    EXPECT_EQ (root.findChild ("b"), nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "childrenChanged other", "childrenChanged root" }));
    EXPECT_EQ (b->getPath().toString(), "/other/b");
    other->removeListener (&recorder);
    root.removeListener (&recorder);
}

TEST_F (NodeTest, RenameRulesAndPlaceAmongSiblings)
{
    auto b = root.findChild ("b");
    b->addListener (&recorder);
    root.addListener (&recorder);

    EXPECT_TRUE (b->rename ("b"));
    EXPECT_TRUE (log.isEmpty());

    EXPECT_FALSE (b->rename ("c"));
    EXPECT_EQ (alerts, juce::StringArray ({ "Cannot rename: An item with the same name already exists!" }));
    EXPECT_EQ (b->getName(), "b");

    EXPECT_TRUE (b->rename ("bee"));
    EXPECT_EQ (childNames (root), juce::StringArray ({ "a", "bee", "c" })); // keeps its place
    EXPECT_EQ (root.findChild ("bee"), b);
    EXPECT_EQ (root.findChild ("b"), nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "nameChanged bee bee", "childRenamed bee bee" }));

    static_cast<TestNode*> (b.get())->acceptsNames = false;
    EXPECT_FALSE (b->rename ("other"));
    EXPECT_EQ (root.findChild ("bee"), b);

    b->setRenamable (false);
    EXPECT_FALSE (b->rename ("x"));
    b->removeListener (&recorder);
    root.removeListener (&recorder);
}

TEST_F (NodeTest, UniqueNamesAndDisplayNames)
{
    root.add ("N");
    root.add ("N (1)");
    EXPECT_EQ (root.makeUniqueChildName ("N"), "N (2)");
    EXPECT_EQ (root.makeUniqueChildName ("N (1)"), "N (1) (1)");

    core::Ref<TestNode> only (new TestNode (repository.get(), "only"));
    only->add ("N (1)");
    EXPECT_EQ (only->makeUniqueChildName ("N"), "N");

    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n\"Music\" = \"Musik\"\n", false));
    core::Ref<TestNode> music (new TestNode (repository.get(), "Music"));
    EXPECT_EQ (music->getDisplayName(), "Music"); // renamable: as stored
    music->setRenamable (false);
    EXPECT_EQ (music->getDisplayName(), "Musik");
    juce::LocalisedStrings::setCurrentMappings (nullptr);

    lube::Value name;
    EXPECT_TRUE (music->getProperty ("name", name));
    EXPECT_EQ (name.serialize().unquoted(), "Music");
    EXPECT_FALSE (music->getProperty ("other", name));
    EXPECT_FALSE (music->setProperty ("name", lube::Value ("x")));
    EXPECT_TRUE (music->isFolder());
    EXPECT_FALSE (music->isHidden());
}

TEST_F (NodeTest, PathsAreAnchoredByTheRootAndTheDefaultNode)
{
    auto* music = root.add ("Music");
    auto* all = music->add ("AllMusic");
    auto* playlist = static_cast<TestNode*> (root.findChild ("a").get())->add ("list");

    EXPECT_EQ (root.getPath().toString(), "/");
    EXPECT_EQ (all->getPath().toString(), "/Music/AllMusic");

    repository->defaultPath = Path ("/Music");
    EXPECT_EQ (all->getPath().toString(), "~/AllMusic");
    EXPECT_EQ (music->getPath().toString(), "~");
    EXPECT_EQ (playlist->getPath().toString(), "/a/list");

    ASSERT_TRUE (repository->open (RepositoryRoot ("test", "")));
    EXPECT_EQ (all->getUri().toString(), "test://~/AllMusic");
    EXPECT_EQ (all->getRowsUri().toString(), "test://~/AllMusic?all");
    EXPECT_EQ (repository->getNode (Path ("~/AllMusic")).get(), all);
    EXPECT_EQ (repository->getNode (Path ("~")).get(), music);
    EXPECT_EQ (repository->getNode (Path ("/")).get(), &root);
    EXPECT_EQ (repository->getNode (Path ("AllMusic")), nullptr);
    repository->close();
}

TEST_F (NodeTest, ResolveWalksDotsParentsAndChildren)
{
    auto* a = static_cast<TestNode*> (root.findChild ("a").get());
    auto* deep = a->add ("deep");

    struct Case
    {
        const char* path;
        bool keepDeepest;
        Node* expected;
    };
    const Case cases[] = {
        { "a/deep", false, deep },
        { "a/./deep/../deep", false, deep },
        { "a/missing", false, nullptr },
        { "a/missing", true, a },
        { "..", false, nullptr },
        { "../x", true, nullptr },
        { "", false, &root },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        Path path (Path::relative);
        for (const auto& component : juce::StringArray::fromTokens (c.path, "/", ""))
            path.addComponent (component);
        EXPECT_EQ (root.resolve (path, c.keepDeepest).get(), c.expected);
    }

    EXPECT_TRUE (deep->isWithin (a));
    EXPECT_TRUE (deep->isWithin (deep));
    EXPECT_FALSE (a->isWithin (deep));
    EXPECT_EQ (deep->getRootNode().get(), &root);
}

TEST_F (NodeTest, DefaultRowsAndContentEditor)
{
    auto rows = root.getRows();
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (root.getRows(), rows);
    EXPECT_EQ (rows->getSize(), lube::Index (0));
    juce::String plural, singular;
    rows->getTypeNames (plural, singular);
    EXPECT_EQ (plural, "Tracks");

    std::unique_ptr<juce::Component> editor (root.createContentEditor());
    auto* empty = dynamic_cast<EmptyNodeContentEditor*> (editor.get());
    ASSERT_NE (empty, nullptr);
    EXPECT_EQ (empty->getTitleText(), "root");
    EXPECT_EQ (root.getTypeFlags(), 512u);
    EXPECT_EQ (root.getRowLimit(), lube::Index (-1));
}

TEST_F (NodeTest, DestroyingANodeTellsItsChildren)
{
    juce::StringArray childLog;
    NodeRecorder childRecorder (childLog);
    core::Ref<TestNode> parent (new TestNode (repository.get(), "parent"));
    core::Ref<Node> child (parent->add ("child"));
    child->addListener (&childRecorder);
    parent = nullptr;
    EXPECT_EQ (childLog, juce::StringArray ({ "deleted child" }));
    EXPECT_EQ (child->getParentPointer(), nullptr);
    child->removeListener (&childRecorder);
}
}
