// Nodes that tell the node export about themselves: a container-only node
// whose children are copied in its place, and a destination whose lists
// hold at most a few rows. The exports run for real under their window.

#include "StuffTestModel.h"

#include <stuff/stuff_ExportTasks.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeExportTraits.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** A list or folder whose created children are of its own kind. */
template <class Self>
class KindNode : public TestNode
{
public:
    KindNode (Repository* r, const juce::String& nodeName, bool folder) : TestNode (r, nodeName) { setFolder (folder); }
    core::Ref<Rows> createRows() override { return core::Ref<Rows> (new TestRows (this)); }
    bool canCreateChild (const Node*) const override { return isFolder(); }
    core::Ref<Node> createChild (const Node* description) override
    {
        return core::Ref<Node> (new Self (getRepository(), makeUniqueChildName (description->getName()), description->isFolder()));
    }
};

class PlainNode : public KindNode<PlainNode>
{
public:
    using KindNode::KindNode;
};

/** A destination whose lists take at most three rows. */
class LimitedNode : public KindNode<LimitedNode>, public NodeExportTraits
{
public:
    using KindNode::KindNode;
    int64_t getMaxRows() const override { return 3; }
};

/** A library's root of lists. */
class ContainerNode : public KindNode<ContainerNode>, public NodeExportTraits
{
public:
    using KindNode::KindNode;
    bool isContainerOnly() const override { return true; }
};

struct NodeExportTraitsTest : ::testing::Test
{
    NodeExportTraitsTest()
    {
        static int counter = 0;
        name = "export-traits-" + juce::String (++counter);
        scheme = new TestScheme (name);
        scheme->onCreate = [] (TestRepository& r) {
            auto* library = new ContainerNode (&r, "Library", true);
            r.root->addChild (library, false);
            for (auto [listName, n] : { std::pair { "A", 2 }, std::pair { "B", 5 } })
            {
                auto* list = new PlainNode (&r, listName, false);
                library->addChild (list, false);
                for (int i = 1; i <= n; ++i)
                    static_cast<TestRows*> (list->getRows().get())->addRow ((uint64_t) (100 * n + i), listName + juce::String (i));
            }
            r.root->addChild (new LimitedNode (&r, "Limited", true), false);
            r.root->addChild (new PlainNode (&r, "Empty", true), false);
            auto* plain = new PlainNode (&r, "Plain", true);
            r.root->addChild (plain, false);
            plain->addChild (new PlainNode (&r, "A", false), false);
        };
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        // Held so that the registry keeps it open (and its nodes) meanwhile.
        repository = RepositoryRegistry::getRepository (RepositoryRoot (name, ""), true);
    }

    ~NodeExportTraitsTest() override { setQuestionFunction (nullptr); }

    Uri uri (const juce::String& path) const { return Uri (name + "://" + path); }
    core::Ref<Node> node (const juce::String& path) const { return RepositoryRegistry::getNode (uri (path)); }
    int64_t numRows (const juce::String& path) const
    {
        auto n = node (path);
        return n != nullptr ? n->getRows()->getSize().get() : -1;
    }
    juce::StringArray childNames (const juce::String& path) const
    {
        juce::StringArray names;
        auto n = node (path);
        for (int i = 0; i < n->getNumChildren(); ++i)
            names.add (n->getChild (i)->getName());
        return names;
    }

    void answer (int choice)
    {
        setQuestionFunction ([this, choice] (const juce::String&, const juce::String& text, const juce::StringArray& buttons) {
            asked.add (text);
            askedButtons.add (buttons.joinIntoString ("|"));
            return choice;
        });
    }

    static int codeOf (const std::unique_ptr<lube::CommandResult>& r) { return r == nullptr ? 0 : r->getCode(); }

    juce::String name;
    core::Ref<TestScheme> scheme;
    core::Ref<Repository> repository;
    juce::StringArray asked, askedButtons;
};

TEST_F (NodeExportTraitsTest, NodesAnswerForThemselvesAndOthersTheUsualWay)
{
    EXPECT_TRUE (isContainerOnly (*node ("/Library")));
    EXPECT_EQ (getMaxRows (*node ("/Library")), -1);
    EXPECT_FALSE (isContainerOnly (*node ("/Limited")));
    EXPECT_EQ (getMaxRows (*node ("/Limited")), 3);
    EXPECT_FALSE (isContainerOnly (*node ("/Plain")));
    EXPECT_EQ (getMaxRows (*node ("/Plain")), -1);
}

TEST_F (NodeExportTraitsTest, AContainerOnlySourceIsCopiedAsItsChildren)
{
    // Into a folder without clash nothing is asked and no "Library" is made.
    answer (1);
    EXPECT_EQ (codeOf (ExportNodeCommand (uri ("/Library"), uri ("/Empty"), -1, 0).execute()), 0);
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_EQ (childNames ("/Empty"), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (numRows ("/Empty/B"), 5);

    // A clash with one child asks once, in the plural, and Merge fills the
    // existing list.
    EXPECT_EQ (codeOf (ExportNodeCommand (uri ("/Library"), uri ("/Plain"), -1, 0).execute()), 0);
    ASSERT_EQ (asked.size(), 1);
    EXPECT_EQ (asked[0], "One or several lists with the same name already exist.\r\n"
                         "Do you want to replace or merge them with the one you're exporting?");
    EXPECT_EQ (askedButtons[0], "Replace|Merge|Cancel");
    EXPECT_EQ (childNames ("/Plain"), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (numRows ("/Plain/A"), 2);
    EXPECT_EQ (numRows ("/Plain/B"), 5);
}

TEST_F (NodeExportTraitsTest, ADestinationWithAListLimitAsksOnceAndCopiesTheFirstRows)
{
    const struct { int answer; int code; int64_t copied; } cases[] = { { 0, 0, 3 }, { 1, 7, -1 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        asked.clear();
        answer (c.answer);
        EXPECT_EQ (codeOf (ExportNodeCommand (uri ("/Library/B"), uri ("/Limited"), -1, 0).execute()), c.code);
        ASSERT_EQ (asked.size(), 1);
        EXPECT_EQ (asked[0], "Up to 1000 tracks can be saved in one playlist\r\nDo you want to continue exporting?");
        EXPECT_EQ (askedButtons[0], "OK|Cancel");
        EXPECT_EQ (numRows ("/Limited/B"), c.copied);
        if (auto made = node ("/Limited/B"))
            DeleteNodeCommand (made->getUri(), false, {}).execute();
    }

    // A list within the limit, and a destination without one, ask nothing.
    asked.clear();
    EXPECT_EQ (codeOf (ExportNodeCommand (uri ("/Library/A"), uri ("/Limited"), -1, 0).execute()), 0);
    EXPECT_EQ (codeOf (ExportNodeCommand (uri ("/Library/B"), uri ("/Plain"), -1, 0).execute()), 0);
    EXPECT_TRUE (asked.isEmpty());
    EXPECT_EQ (numRows ("/Limited/A"), 2);
    EXPECT_EQ (numRows ("/Plain/B"), 5);
}
}
