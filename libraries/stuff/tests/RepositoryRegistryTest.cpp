#include "StuffTestModel.h"

#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowCopy.h>
#include <stuff/stuff_Uri.h>

#include <gtest/gtest.h>

namespace
{
using namespace stuff;
using namespace stuff::test;

struct ClosedCounter : RepositoryListener
{
    void repositoryClosed (Repository*) override { ++closed; }
    int closed = 0;
};

/** Registers a scheme under a name of its own for each test. */
struct RepositoryRegistryTest : ::testing::Test
{
    RepositoryRegistryTest()
    {
        static int counter = 0;
        name = "test-scheme-" + juce::String (++counter);
        scheme = new TestScheme (name);
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
    }

    RepositoryRoot root (const juce::String& authority = {}) const { return RepositoryRoot (name, authority); }

    juce::String name;
    core::Ref<TestScheme> scheme;
};

TEST_F (RepositoryRegistryTest, OneRepositoryPerRoot)
{
    auto first = RepositoryRegistry::getRepository (root(), true);
    auto second = RepositoryRegistry::getRepository (root(), true);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, second);
    EXPECT_TRUE (first->isOpen());
    EXPECT_EQ (first->getKey(), root());

    auto other = RepositoryRegistry::getRepository (root ("elsewhere"), true);
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other, first);
    EXPECT_EQ (scheme->created, 2);

    EXPECT_EQ (RepositoryRegistry::getRepository (RepositoryRoot ("no-such-scheme", ""), true), nullptr);

    auto closed = RepositoryRegistry::getRepository (root ("later"), false);
    ASSERT_NE (closed, nullptr);
    EXPECT_FALSE (closed->isOpen());
}

TEST_F (RepositoryRegistryTest, DefaultAuthorityIsTakenWhenTheRootNamesNone)
{
    core::Ref<TestScheme> withDefault (new TestScheme (name + "-d", "main"));
    RepositorySchemeRegistry::getInstance()->registerScheme (name + "-d", withDefault.get());

    auto repository = RepositoryRegistry::getRepository (RepositoryRoot (name + "-d", ""), true);
    ASSERT_NE (repository, nullptr);
    EXPECT_EQ (repository->getAuthority(), "main");
    EXPECT_EQ (RepositoryRegistry::getRepository (RepositoryRoot (name + "-d", "main"), true), repository);
}

TEST_F (RepositoryRegistryTest, ClosedWhenOnlyTheRegistryHoldsItAndReopenedOnRequest)
{
    ClosedCounter counter;
    TestRepository* raw = nullptr;
    {
        auto repository = RepositoryRegistry::getRepository (root(), true);
        raw = static_cast<TestRepository*> (repository.get());
        raw->addListener (&counter);
        EXPECT_EQ (raw->opens, 1);
        EXPECT_EQ (raw->getReferenceCount(), 2);
    }

    EXPECT_EQ (counter.closed, 1);
    EXPECT_EQ (raw->closes, 1);
    EXPECT_EQ (raw->flushes, 1);
    EXPECT_FALSE (raw->isOpen());
    EXPECT_TRUE (RepositoryRegistry::getInstance()->getTable().contains (root()));

    {
        auto again = RepositoryRegistry::getRepository (root(), true);
        EXPECT_EQ (again.get(), raw);
        EXPECT_TRUE (raw->isOpen());
        EXPECT_EQ (raw->opens, 2);
    }
    EXPECT_EQ (counter.closed, 2);
    raw->removeListener (&counter);
    EXPECT_EQ (scheme->created, 1);
}

TEST_F (RepositoryRegistryTest, AFailedOpenForgetsTheRepository)
{
    EXPECT_EQ (RepositoryRegistry::getRepository (root ("fail"), true), nullptr);
    EXPECT_FALSE (RepositoryRegistry::getInstance()->getTable().contains (root ("fail")));
    EXPECT_EQ (RepositoryRegistry::getRepository (root ("fail"), true), nullptr);
    EXPECT_EQ (scheme->created, 2);
}

TEST_F (RepositoryRegistryTest, OpenAndCloseProtocol)
{
    core::Ref<TestRepository> repository (new TestRepository());
    ClosedCounter counter;
    repository->addListener (&counter);

    EXPECT_TRUE (repository->close()); // not open: nobody told
    EXPECT_EQ (counter.closed, 0);

    EXPECT_TRUE (repository->open (RepositoryRoot ("s", "a")));
    EXPECT_TRUE (repository->open (RepositoryRoot ("s", "a")));
    EXPECT_EQ (repository->opens, 1);

    repository->flushResult = false;
    EXPECT_FALSE (repository->open (RepositoryRoot ("s", "fail"))); // closes the old key first
    EXPECT_EQ (counter.closed, 1);
    EXPECT_FALSE (repository->isOpen());
    EXPECT_EQ (repository->getKey(), RepositoryRoot());

    EXPECT_TRUE (repository->open (RepositoryRoot ("s", "b")));
    EXPECT_FALSE (repository->close()); // the failed flush is passed on
    EXPECT_FALSE (repository->isOpen());
    repository->removeListener (&counter);
}

TEST_F (RepositoryRegistryTest, ResolvePathAgainstTheDefaultPath)
{
    TestRepository repository;
    repository.defaultPath = Path ("/Music");

    EXPECT_EQ (repository.resolvePath (Path ("~/x")).toString(), "/Music/x");
    EXPECT_EQ (repository.resolvePath (Path ("a/../b"), Path ("/p")).toString(), "/p/b");
    EXPECT_EQ (repository.resolvePath (Path ("a/../b"), Path ("~")).toString(), "/Music/b");
    EXPECT_EQ (repository.resolvePath (Path ("/a/../b")).getComponents(), juce::StringArray ({ "a", "..", "b" }));
}

TEST_F (RepositoryRegistryTest, UrisToNodesAndRows)
{
    scheme->onCreate = [] (TestRepository& r) {
        auto* music = r.root->add ("Music");
        music->add ("AllMusic");
        r.defaultPath = Path ("/Music");
    };

    auto music = RepositoryRegistry::getNode (Uri (name + "://~"));
    ASSERT_NE (music, nullptr);
    EXPECT_EQ (music->getName(), "Music");
    EXPECT_NE (RepositoryRegistry::getNode (Uri (name + ":///Music/AllMusic")), nullptr);
    EXPECT_EQ (RepositoryRegistry::getNode (Uri (name + ":///Music/Nothing")), nullptr);
    EXPECT_EQ (RepositoryRegistry::getNode (Uri (RepositoryRoot (name, ""), Path ("Music"))), nullptr);
    EXPECT_EQ (RepositoryRegistry::getNode (Uri (name + ":///../x")), nullptr);
    EXPECT_EQ (RepositoryRegistry::getNodeAt (RepositoryRoot (name, ""), juce::StringArray ({ "Music", "AllMusic" }))->getName(), "AllMusic");
    EXPECT_EQ (RepositoryRegistry::getNodeAt (RepositoryRoot (name, ""), "Nothing"), nullptr);

    // Give the node some rows to query.
    auto rowsOfNode = RepositoryRegistry::getRows (Uri (name + ":///Music"));
    ASSERT_NE (rowsOfNode, nullptr);
    EXPECT_EQ (RepositoryRegistry::getQueriedRows (Uri (name + ":///Music"), true), rowsOfNode);
    EXPECT_EQ (RepositoryRegistry::getQueriedRows (Uri (name + ":///Music?all"), false), rowsOfNode);

    auto queried = RepositoryRegistry::getQueriedRows (Uri (name + ":///Music?none"), true);
    ASSERT_NE (queried, nullptr);
    EXPECT_NE (queried, rowsOfNode);
    EXPECT_NE (dynamic_cast<FilteredRows*> (queried.get()), nullptr);
    EXPECT_EQ (queried->getSourceRows(), rowsOfNode.get());
}

TEST_F (RepositoryRegistryTest, CanonicalUrisThroughTheDefaultPath)
{
    scheme->onCreate = [] (TestRepository& r) { r.defaultPath = Path ("/Music"); };

    struct Case
    {
        const char* text; // after the scheme
        const char* canonical;
        bool consultsTheRegistry;
    };
    const Case cases[] = {
        { ":///Music/x", ":///Music/x", false },
        { "://~/x", ":///Music/x", true },
        { "://~", ":///Music", true },
        { "://~/a/../b?all", ":///Music/b?all", true },
        { ":///a/../b?all", ":///a/../b?all", true }, // absolute paths stay as they are
        { ":///a/./b", ":///a/./b", true },
        { "://~/x?title*", ":///Music/x", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const int createdBefore = scheme->created;
        const auto result = Uri::canonical (Uri (name + c.text));
        EXPECT_EQ (result.toString(), name + c.canonical);
        EXPECT_EQ (result.getRoot(), RepositoryRoot (name, ""));
        // The first look-up registers a closed repository; later ones find it.
        if (! c.consultsTheRegistry)
        {
            EXPECT_EQ (scheme->created, createdBefore);
        }
    }

    auto repository = RepositoryRegistry::getRepository (root(), false);
    ASSERT_NE (repository, nullptr);
    EXPECT_FALSE (repository->isOpen());
    EXPECT_EQ (scheme->created, 1);

    // No repository can be had for an unknown scheme: the Uri comes back.
    const Uri unknown ("no-such-scheme://~/x");
    EXPECT_EQ (Uri::canonical (unknown), unknown);
}

TEST (RowCopyTest, CopiesTheColumnsBothListsHave)
{
    struct WideRows : TestRows
    {
        void fillColumns (lube::Columns& columnsToUse) const override
        {
            TestRows::fillColumns (columnsToUse);
            columnsToUse.add (99, lube::Value (0));
        }
    };

    core::Ref<WideRows> from (new WideRows());
    core::Ref<TestRows> to (new TestRows());
    auto* source = from->addRow (1, "Source");
    source->storeValue (countColumn, lube::Value (7));
    source->storeValue (99, lube::Value (5));
    auto* target = to->addRow (2, "Target");

    struct Heard : RowListener
    {
        void rowWillChange (Row*, lube::Id column) override { before.add ((int) column.get()); }
        void rowChanged (Row*, lube::Id column, const lube::Value&) override { after.add ((int) column.get()); }
        juce::Array<int> before, after;
    } heard;
    target->addListener (&heard);

    RowCopy().copy (*target, *source);
    EXPECT_EQ (target->getValue (titleColumn).serialize(), "Source");
    EXPECT_EQ (target->getValue (countColumn), lube::Value (7));
    EXPECT_TRUE (target->getValue (99).isVoid());
    EXPECT_EQ (heard.before, juce::Array<int> ({ (int) titleColumn, (int) countColumn }));
    EXPECT_EQ (heard.after, heard.before);
    target->removeListener (&heard);
}

TEST_F (RepositoryRegistryTest, QueriedRowsAreNarrowedByTheQuery)
{
    struct RowsNode : TestNode
    {
        using TestNode::TestNode;
        core::Ref<Rows> createRows() override
        {
            auto* testRows = new TestRows (this);
            for (uint64_t rowId : { 1u, 2u, 3u, 4u })
                testRows->addRow (rowId);
            return core::Ref<Rows> (testRows);
        }
    };

    scheme->onCreate = [] (TestRepository& r) { r.root->addChild (new RowsNode (&r, "list"), false); };

    auto selected = RepositoryRegistry::getQueriedRows (Uri (name + ":///list?%40%20in%20%40%7B%20%402%2C%20%404%20%7D"), true);
    ASSERT_NE (selected, nullptr);
    ASSERT_EQ (selected->getSize(), lube::Index (2));
    EXPECT_EQ (selected->getRow (0)->getId(), lube::Id (2));
    EXPECT_EQ (selected->getRow (1)->getId(), lube::Id (4));

    // A closed repository has no key, so its nodes have no Uri: hold it open.
    auto repository = RepositoryRegistry::getRepository (root(), true);
    auto list = RepositoryRegistry::getNode (Uri (name + ":///list"));
    auto* nodeRows = dynamic_cast<NodeRows*> (list->getRows().get());
    ASSERT_NE (nodeRows, nullptr);
    lube::IdSelection ids;
    ids.add (3);
    EXPECT_EQ (nodeRows->makeSelectionUri (ids).toString(), name + ":///list?%40%20in%20%40%7B%20%403%20%7D");
    EXPECT_EQ (nodeRows->getUri().toString(), name + ":///list");
}

TEST (SchemeRegistryTest, NamesAndRegistration)
{
    auto* schemes = RepositorySchemeRegistry::getInstance();
    ASSERT_NE (schemes, nullptr);
    EXPECT_EQ (schemes, RepositorySchemeRegistry::getInstance());

    for (const char* bad : { "", "1abc", "a b", "a.b", "_a" })
        EXPECT_FALSE (schemes->isValidKey (bad, nullptr)) << bad;
    for (const char* good : { "a", "database-tracks", "x_1-Y" })
        EXPECT_TRUE (schemes->isValidKey (good, nullptr)) << good;

    core::Ref<TestScheme> s (new TestScheme ("names-a"));
    EXPECT_EQ (schemes->registerScheme ("names-a", s.get()), s.get());
    EXPECT_EQ (schemes->registerScheme ("names-a", new TestScheme ("names-a")), nullptr);
    EXPECT_EQ (schemes->registerScheme ("9names", new TestScheme ("9names")), nullptr);
    EXPECT_EQ (schemes->find ("names-a"), s);

    juce::StringArray names;
    schemes->getNames (names);
    EXPECT_TRUE (names.contains ("names-a"));
    auto sorted = names;
    sorted.sort (false);
    EXPECT_EQ (names, sorted);
}

TEST (RegistryShutdownTest, CloseAllClosesAndDetachesEveryListedRepository)
{
    EXPECT_EXIT (
        {
            core::Ref<TestScheme> s (new TestScheme ("close-all-scheme"));
            RepositorySchemeRegistry::getInstance()->registerScheme ("close-all-scheme", s.get());
            auto held = RepositoryRegistry::getRepository (RepositoryRoot ("close-all-scheme", "held"), true);
            auto* raw = static_cast<TestRepository*> (held.get());
            (void) RepositoryRegistry::getRepository (RepositoryRoot ("close-all-scheme", "free"), true);
            auto* registry = RepositoryRegistry::getInstance();
            registry->closeAll();
            bool allClosed = true;
            for (int i = 0; i < registry->getTable().size(); ++i)
                allClosed = allClosed && ! registry->getTable().getAt (i)->isOpen() && registry->getTable().getAt (i)->getOwner() == nullptr;
            const bool listed = registry->getTable().contains (RepositoryRoot ("close-all-scheme", "held"))
                                && registry->getTable().contains (RepositoryRoot ("close-all-scheme", "free"));
            // Let go after closeAll: no second close through the owner.
            held = nullptr;
            const bool closedOnce = raw->closes == 1 && raw->flushes == 1;
            std::_Exit (allClosed && listed && closedOnce ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (RegistryShutdownTest, NothingAfterShutdown)
{
    EXPECT_EXIT (
        {
            core::Ref<TestScheme> s (new TestScheme ("shutdown-scheme"));
            RepositorySchemeRegistry::getInstance()->registerScheme ("shutdown-scheme", s.get());
            auto repository = RepositoryRegistry::getRepository (RepositoryRoot ("shutdown-scheme", ""), true);
            auto* raw = static_cast<TestRepository*> (repository.get());
            const bool wasOpen = raw != nullptr && raw->isOpen();
            RepositoryRegistry::deleteInstance();
            // Held here, yet closed (and flushed) by the shut-down.
            const bool closedByShutdown = ! raw->isOpen() && raw->closes == 1 && raw->flushes == 1 && raw->getOwner() == nullptr;
            const int before = TestRepository::instances;
            repository = nullptr;
            const bool released = TestRepository::instances == before - 1;

            const bool none = RepositoryRegistry::getInstance() == nullptr
                              && RepositoryRegistry::getRepository (RepositoryRoot ("shutdown-scheme", ""), true) == nullptr
                              && RepositoryRegistry::getNode (Uri ("shutdown-scheme:///")) == nullptr;

            RepositorySchemeRegistry::deleteInstance();
            const bool noSchemes = RepositorySchemeRegistry::getInstance() == nullptr;

            std::_Exit (wasOpen && closedByShutdown && released && none && noSchemes ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}
}
