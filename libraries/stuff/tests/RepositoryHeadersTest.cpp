// The plain header bands: the node header's title follows the node's name
// and its rows, the counts read "one track" and "n tracks".

#include "StuffTestModel.h"

#include <stuff/stuff_RepositoryHeaders.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

class HeadedListNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<Rows> createRows() override { return core::Ref<Rows> (new TestRows (this)); }
};

TEST (RepositoryHeaders, TheNodeHeaderCountsTheRowsAndFollowsTheName)
{
    struct Case { int64_t rows; const char* title; };
    for (const auto& c : { Case { 12, "Intro (12 tracks)" }, Case { 1, "Intro (one track)" }, Case { 0, "Intro" } })
        EXPECT_EQ (DefaultRepositoryNodeHeaderComponent::titleFor ("Intro", c.rows), c.title);

    NodeEditorFactory factory;
    AtomicRepositoryEditor editor (factory);
    core::Ref<HeadedListNode> node (new HeadedListNode (nullptr, "Intro"));
    auto rows = node->getRows();
    auto* list = dynamic_cast<TestRows*> (rows.get());
    ASSERT_NE (list, nullptr);
    for (uint64_t id = 1; id <= 12; ++id)
        list->addRow (id);

    DefaultCollectionRepositoryNodeHeaderComponent header { juce::Image() };
    EXPECT_EQ (header.getPreferredHeight(), 25);
    EXPECT_TRUE (header.setNode (editor, node.get()));
    EXPECT_EQ (header.getTitle(), "Intro (12 tracks)");
    EXPECT_TRUE (node->rename ("Outro"));
    EXPECT_EQ (header.getTitle(), "Outro (12 tracks)");
    list->addRow (13);
    list->notifyChanged();
    EXPECT_EQ (header.getTitle(), "Outro (13 tracks)");

    // No node: an empty title; detached: nothing heard any more.
    EXPECT_TRUE (header.setNode (editor, nullptr));
    EXPECT_EQ (header.getTitle(), "");
    EXPECT_TRUE (header.setNode (editor, node.get()));
    header.detachNode();
    EXPECT_EQ (header.getTitle(), "");
    EXPECT_TRUE (node->rename ("Again"));
    EXPECT_EQ (header.getTitle(), "");

    DefaultRepositoryHeaderComponent plain ("Library");
    EXPECT_EQ (plain.getTitle(), "Library");
    plain.setTitle ("Other");
    EXPECT_EQ (plain.getTitle(), "Other");
    EXPECT_EQ (plain.getPreferredHeight(), 25);
}
}
