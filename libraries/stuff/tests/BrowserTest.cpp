#include "StuffTestModel.h"

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeLink.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

struct HeardNodes : BrowserListener
{
    void currentNodeChanged (Browser*, const core::Ref<Node>& node) override
    {
        nodes.push_back (node);
        if (onChange)
            onChange();
    }
    std::vector<core::Ref<Node>> nodes;
    std::function<void()> onChange;
};

struct Refreshes : NodeListener
{
    void nodeRefreshed (Node*) override { ++count; }
    int count = 0;
};

/** A repository with /Music/Rock/Live and /Other under a scheme of its own;
    "~" is /Music. */
struct BrowserTest : ::testing::Test
{
    BrowserTest()
    {
        static int counter = 0;
        name = "browser-scheme-" + juce::String (++counter);
        scheme = new TestScheme (name);
        scheme->onCreate = [] (TestRepository& r) {
            r.root->add ("Music")->add ("Rock")->add ("Live");
            r.root->add ("Other");
            r.defaultPath = Path ("/Music");
        };
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        browser->addListener (&heard);
    }

    ~BrowserTest() override { browser->removeListener (&heard); }

    Uri uri (const juce::String& path) const { return Uri (name + "://" + path); }
    TestRepository& repository() const { return *static_cast<TestRepository*> (browser->getRepository().get()); }
    juce::String currentPath() const { return browser->getCurrentPath().toString(); }

    juce::String name;
    core::Ref<TestScheme> scheme;
    core::Ref<Browser> browser { new Browser() };
    HeardNodes heard;
};

TEST_F (BrowserTest, CdAndAFailedCdThatChangesNothing)
{
    EXPECT_EQ (browser->getRepositoryKey(), RepositoryRoot());
    EXPECT_EQ (currentPath(), "");
    EXPECT_FALSE (browser->cd (Uri()));

    ASSERT_TRUE (browser->cd (uri ("/Music/Rock")));
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Rock");
    EXPECT_EQ (browser->getRepositoryKey(), RepositoryRoot (name, ""));
    EXPECT_EQ (browser->getCurrentAbsolutePath().toString(), "/Music/Rock");
    EXPECT_EQ (heard.nodes.size(), 1u);

    const auto before = browser->getCurrentNode();
    EXPECT_FALSE (browser->cd (uri ("/Music/Jazz")));
    EXPECT_FALSE (browser->cd (Uri ("no-such-scheme:///Music")));
    EXPECT_FALSE (browser->cd (Uri (RepositoryRoot (name, ""), Path ("Rock"))));
    EXPECT_EQ (browser->getCurrentNode(), before);
    EXPECT_EQ (heard.nodes.size(), 1u);

    // Still listening to the node it shows: deleting it moves to the parent.
    auto rock = browser->getCurrentNode();
    rock->getParent()->removeChild (rock.get(), true);
    ASSERT_EQ (heard.nodes.size(), 2u);
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Music");
    EXPECT_EQ (heard.nodes.back(), browser->getCurrentNode());
}

TEST_F (BrowserTest, PathsOfEveryKind)
{
    ASSERT_TRUE (browser->cd (uri ("~/Rock")));
    EXPECT_EQ (currentPath(), "~/Rock");

    struct Case
    {
        const char* path;
        bool nearest;
        const char* reached; // empty: none
    };
    const Case cases[] = {
        { "Live", false, "Live" },
        { "..", false, "Music" },
        { "../../Other", false, "Other" },
        { "/Other", false, "Other" },
        { "~", false, "Music" },
        { "Missing", false, "" },
        { "Missing/Deeper", true, "Rock" },
        { "Live/Missing", true, "Live" },
        { "/Music/Rock/Live/..", false, "Rock" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        auto node = browser->resolve (Path (c.path), c.nearest);
        EXPECT_EQ (node != nullptr ? node->getName() : juce::String(), c.reached);
    }

    EXPECT_TRUE (browser->cdPath (Path (".."), false));
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Music");

    ASSERT_TRUE (browser->cdPath (Path ("/"), false));
    EXPECT_FALSE (browser->cdPath (Path (".."), false));
    EXPECT_FALSE (browser->cdPath (Path (".."), true));
    EXPECT_EQ (browser->getCurrentNode(), browser->getRootNode());
}

TEST_F (BrowserTest, TheSameNodeNotifiesNobodyAndClosingEmptiesTheBrowser)
{
    ASSERT_TRUE (browser->cd (uri ("/Other")));
    browser->setCurrentNode (browser->getCurrentNode());
    EXPECT_EQ (heard.nodes.size(), 1u);

    auto repositoryHeld = browser->getRepository();
    repositoryHeld->close();
    ASSERT_EQ (heard.nodes.size(), 2u);
    EXPECT_EQ (heard.nodes.back(), nullptr);
    EXPECT_EQ (browser->getRepository(), nullptr);
    EXPECT_EQ (browser->getRepositoryKey(), RepositoryRoot());
    EXPECT_EQ (currentPath(), "");
}

TEST_F (BrowserTest, CdCommandCodes)
{
    ASSERT_TRUE (browser->cd (uri ("/Music")));

    auto found = CdBrowserCommand (browser.get(), Path ("Rock"), false).execute();
    ASSERT_NE (found, nullptr);
    EXPECT_EQ (found->getCode(), 0);
    EXPECT_EQ (static_cast<lube::Status*> (found.get())->getMessage(), "OK");
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Rock");

    auto missing = CdBrowserCommand (browser.get(), Path ("Jazz"), false).execute();
    ASSERT_NE (missing, nullptr);
    EXPECT_EQ (missing->getCode(), 3);
    EXPECT_NE (static_cast<lube::Status*> (missing.get())->getMessage(), "OK");
    EXPECT_EQ (browser->getCurrentNode()->getName(), "Rock");
    EXPECT_EQ (CdBrowserCommand (browser.get(), Path ("Jazz"), true).execute()->getCode(), 0);
}

TEST_F (BrowserTest, RefreshOnAKeptAndOnADeletedNode)
{
    ASSERT_TRUE (browser->cd (uri ("/Music/Rock/Live")));
    auto live = browser->getCurrentNode();
    Refreshes refreshed;
    live->addListener (&refreshed);

    // A message already waiting lands before the repository closes.
    bool delivered = false;
    juce::MessageManager::callAsync ([&] { delivered = repository().closes == 0; });

    auto status = RefreshBrowserCommand (browser.get()).execute();
    ASSERT_NE (status, nullptr);
    EXPECT_EQ (status->getCode(), 0);
    EXPECT_TRUE (delivered);
    EXPECT_EQ (browser->getCurrentNode(), live);
    EXPECT_EQ (refreshed.count, 1);
    EXPECT_EQ (repository().closes, 1);
    EXPECT_EQ (repository().opens, 2);
    EXPECT_TRUE (repository().isOpen());
    live->removeListener (&refreshed);

    // Closing drops the node: the browser ends at home.
    repository().onClose = [] (TestRepository& r) {
        auto rock = r.root->findChild ("Music")->findChild ("Rock");
        rock->removeChild (rock->findChild ("Live").get(), false);
    };
    status = RefreshBrowserCommand (browser.get()).execute();
    ASSERT_NE (status, nullptr);
    EXPECT_EQ (status->getCode(), 0);
    EXPECT_EQ (currentPath(), "~");
    EXPECT_EQ (browser->getCurrentNode(), browser->getDefaultNode());
}

TEST_F (BrowserTest, ANestedRefreshIsIgnoredAndAFailedReopenIsReported)
{
    ASSERT_TRUE (browser->cd (uri ("/Other")));

    std::unique_ptr<lube::CommandResult> nested;
    int nestedCalls = 0;
    heard.onChange = [&] {
        if (nestedCalls++ == 0)
            nested = RefreshBrowserCommand (browser.get()).execute();
    };

    auto status = RefreshBrowserCommand (browser.get()).execute();
    heard.onChange = nullptr;
    ASSERT_NE (status, nullptr);
    EXPECT_EQ (status->getCode(), 0);
    ASSERT_NE (nested, nullptr);
    EXPECT_EQ (nested->getCode(), 0);
    EXPECT_EQ (static_cast<lube::Status*> (nested.get())->getMessage(), "OK");
    EXPECT_EQ (repository().closes, 1);

    repository().refuseOpen = true;
    auto held = browser->getRepository();
    status = RefreshBrowserCommand (browser.get()).execute();
    ASSERT_NE (status, nullptr);
    EXPECT_EQ (status->getCode(), RefreshBrowserCommand::notReopened);
    EXPECT_NE (static_cast<lube::Status*> (status.get())->getMessage(), "OK");
    EXPECT_EQ (browser->getRepository(), nullptr);
    EXPECT_EQ (browser->getCurrentNode(), nullptr);
    static_cast<TestRepository*> (held.get())->refuseOpen = false;
}

TEST_F (BrowserTest, CommandTargets)
{
    struct Case
    {
        Uri target;
        int code;
        const char* node;
    };
    const Case cases[] = {
        { Uri(), Command::nullTarget, "" },
        { Uri ("no-such-scheme:///Music"), Command::noTargetRepository, "" },
        { uri ("/Music/Jazz"), Command::noTargetRepository, "" },
        { uri ("/Music/Rock"), Command::targetFound, "Rock" },
        { uri ("~/Rock/Live"), Command::targetFound, "Live" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target.toString());
        core::Ref<Node> node;
        auto status = Command::resolveTarget (c.target, node);
        ASSERT_NE (status, nullptr);
        EXPECT_EQ (status->getCode(), c.code);
        EXPECT_EQ (status->getMessage() == "OK", c.code == 0) << status->getMessage();
        EXPECT_EQ (node != nullptr ? node->getName() : juce::String(), c.node);
    }

    EXPECT_TRUE (Command::sameTarget (uri ("~/Rock"), uri ("/Music/Rock")));
    EXPECT_FALSE (Command::sameTarget (uri ("~/Rock"), uri ("/Music")));
    EXPECT_FALSE (Command::sameTarget (uri ("/Music/Jazz"), uri ("/Music/Jazz")));
}

TEST (PlaceholderNodesTest, NamesIdsAndLinks)
{
    EXPECT_EQ (EmptyNode::getInstance().getName(), "Empty Node");
    EXPECT_EQ (EmptyNode::getInstance().getId(), lube::Id());
    EXPECT_EQ (&EmptyNode::getInstance(), &EmptyNode::getInstance());
    EXPECT_FALSE (EmptyNode::getInstance().rename ("Other"));
    EXPECT_EQ (EmptyNode::getInstance().getName(), "Empty Node");

    core::Ref<EmptyReferenceNode> reference (new EmptyReferenceNode());
    EXPECT_EQ (reference->getName(), "");
    EXPECT_TRUE (reference->isRenamable());
    EXPECT_TRUE (reference->rename ("New Playlist"));
    EXPECT_EQ (reference->getName(), "New Playlist");
    EXPECT_EQ (reference->getId(), lube::Id());

    NodeLinkList links;
    links.add (Uri ("database-tracks:///Music"), 4);
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].node, nullptr);
    EXPECT_EQ (links[0].flags, 4);
    EXPECT_EQ (links[0].uri.toString(), "database-tracks:///Music");
    EXPECT_EQ (NodeLink().flags, 0);
    EXPECT_TRUE (NodeLink().uri.isNull());
}
}
