#include "StuffTestModel.h"

#include <stuff/stuff_NodeRelease.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

/** Notes its name when it is freed. */
struct NotedNode : TestNode
{
    NotedNode (Repository* in, const juce::String& called, juce::StringArray& freedTo) : TestNode (in, called), freed (freedTo) {}
    ~NotedNode() override { freed.add (shownName); }
    NotedNode* add (const juce::String& childName)
    {
        auto* child = new NotedNode (getRepository(), childName, freed);
        addChild (child, false);
        return child;
    }

    juce::StringArray& freed;
    const juce::String shownName = getName();
};

/** r holds f1 (f1a, f1b) and f2 (f2a, f2b). */
struct NodeReleaseTest : ::testing::Test
{
    NodeReleaseTest()
    {
        for (const auto* folder : { "f1", "f2" })
        {
            auto* f = root->add (folder);
            f->add (juce::String (folder) + "a");
            f->add (juce::String (folder) + "b");
        }
    }

    core::Ref<TestRepository> repository { new TestRepository() };
    juce::StringArray freed;
    core::Ref<NotedNode> root { new NotedNode (repository.get(), "r", freed) };
};
} // namespace

TEST_F (NodeReleaseTest, ATreeGoesFromItsLastLeafBackInLaterTurnsOfTheMessageQueue)
{
    releaseTreeInSlices (std::move (root), 0.0);
    // Nothing goes within the call: the caller's turn ends first.
    EXPECT_TRUE (freed.isEmpty());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return freed.size() == 7; })) << freed.joinIntoString (" ");
    EXPECT_EQ (freed.joinIntoString (" "), "f2b f2a f2 f1b f1a f1 r");
}

TEST_F (NodeReleaseTest, ANodeSomeoneElseHoldsStaysWithoutItsParent)
{
    auto kept = root->getChild (0)->getChild (1);
    releaseTreeInSlices (std::move (root));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return freed.contains ("r"); }));
    EXPECT_EQ (freed.size(), 6) << freed.joinIntoString (" ");
    EXPECT_FALSE (freed.contains ("f1b"));
    EXPECT_EQ (kept->getParentPointer(), nullptr);
    EXPECT_EQ (kept->getName(), "f1b");
}
