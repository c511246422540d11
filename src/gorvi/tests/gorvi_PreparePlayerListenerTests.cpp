// The prepare list keeps the last loaded entry and the three loaded before it.

#include <gorvi/gorvi_PreparePlayerListener.h>

#include <StuffTestModel.h>
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using stuff::test::TestNode;
using stuff::test::TestRows;

/** A prepare list whose removals are counted as batches. */
class PrepareTestRows : public TestRows
{
public:
    using TestRows::TestRows;
    void beginRemove() override { ++opened; }
    void endRemove() override { ++closed; }
    int opened = 0, closed = 0;
};

class PrepareTestNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<stuff::Rows> createRows() override { return core::Ref<stuff::Rows> (new PrepareTestRows (this)); }
};

/** Entry n stands for track 100 + n; played entries are remembered. */
struct PrepareTestEntries : gorvi::PrepareEntryPort
{
    lube::Id getSourceTrackId (stuff::Row& entry) const override { return lube::Id (entry.getId().get() + 100); }
    void markPlayed (stuff::Row& entry) override { played.push_back (entry.getId().get()); }
    std::vector<uint64_t> played;
};

/** Tells the listener of collection track loads by id. */
struct PrepareTestDeck
{
    void load (uint64_t trackId)
    {
        if (listener != nullptr)
            listener->collectionTrackLoaded (lube::Id (trackId));
    }
    gorvi::PreparePlayerListener* listener = nullptr;
};

struct PrepareRowsRecorder : stuff::RowsListener
{
    void rowsChanged (stuff::Rows*) override { events.push_back ("changed"); }
    void rowsRemoved (stuff::Rows*, const lube::IdSelection& ids) override
    {
        events.push_back ("removed " + juce::String ((juce::int64) ids.getNumIds()));
    }
    std::vector<juce::String> events;
};

/** A prepare list of six entries A-F, followed by the listener on deck 1. */
struct PrepareWorld
{
    PrepareWorld()
    {
        deck.listener = &listener;
        for (uint64_t id = 1; id <= 6; ++id)
            rows()->addRow (id, juce::String::charToString ((juce::juce_wchar) ('A' + id - 1)));
        nodeSource.setReference (node.get());
        listener.nodeInput.connect (&nodeSource, true);
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([this] { return listener.getPrepareRows().rows.getPointer() != nullptr; }));
    }

    PrepareTestRows* rows() { return static_cast<PrepareTestRows*> (node->getRows().get()); }

    /** Loads the entries named by letters, then answers the letters left. */
    juce::String loadAndList (const juce::String& letters)
    {
        for (auto c : letters)
            deck.load (100 + (uint64_t) (c - 'A' + 1));
        juce::String left;
        for (lube::Index i (0); i < rows()->getSize(); ++i)
            left << rows()->getRow (i)->getLabel().unquoted();
        return left;
    }

    core::Ref<PrepareTestNode> node { new PrepareTestNode (nullptr, "Prepare") };
    PrepareTestEntries entries;
    PrepareTestDeck deck;
    gorvi::PreparePlayerListener listener { entries };
    gorvi::PreparePlayerListener::NodePort nodeSource;
};

class PreparePlayerListenerTest : public ::testing::Test, public PrepareWorld
{
};

TEST_F (PreparePlayerListenerTest, KeepsTheLastLoadedEntryAndTheThreeBeforeIt)
{
    struct Case
    {
        const char* loads;
        const char* left;
    };
    const Case cases[] { { "ABCD", "ABCDEF" },
                         { "ABCDE", "BCDEF" },
                         { "ABACDE", "ACDEF" },
                         { "AABCD", "ABCDEF" },
                         { "ABCDEF", "CDEF" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.loads);
        auto fresh = std::make_unique<PrepareWorld>();
        EXPECT_EQ (fresh->loadAndList (c.loads), c.left);
        EXPECT_LE (fresh->listener.getPrepareRows().history.size(), 3u);
    }
}

TEST_F (PreparePlayerListenerTest, LoadedEntriesAreMarkedPlayedAndOthersChangeNothing)
{
    deck.load (102);
    deck.load (999);
    EXPECT_EQ (entries.played, std::vector<uint64_t> { 2 });
    EXPECT_EQ (listener.getPrepareRows().lastId, lube::Id (2));
    EXPECT_TRUE (listener.getPrepareRows().history.empty());
}

TEST_F (PreparePlayerListenerTest, TheSameEntryTwiceLeavesTheHistoryAsItWas)
{
    loadAndList ("AB");
    const auto before = listener.getPrepareRows().history;
    loadAndList ("B");
    EXPECT_EQ (listener.getPrepareRows().history, before);
    EXPECT_EQ (listener.getPrepareRows().lastId, lube::Id (2));
}

TEST_F (PreparePlayerListenerTest, AnEntryDeletedMeanwhileIsDroppedWithoutAChange)
{
    loadAndList ("ABCD");
    rows()->removeRow (rows()->getRowById (lube::Id (1)).get(), false);
    PrepareRowsRecorder recorder;
    rows()->addListener (&recorder);
    EXPECT_EQ (loadAndList ("E"), "BCDEF");
    EXPECT_TRUE (recorder.events.empty());
    EXPECT_EQ (rows()->opened, 0);
    rows()->removeListener (&recorder);
}

TEST_F (PreparePlayerListenerTest, EachRemovalIsOneBatchTellingChangedThenRemoved)
{
    PrepareRowsRecorder recorder;
    rows()->addListener (&recorder);
    loadAndList ("ABCDE");
    EXPECT_EQ (recorder.events, (std::vector<juce::String> { "changed", "removed 1" }));
    EXPECT_EQ (rows()->opened, 1);
    EXPECT_EQ (rows()->closed, 1);
    rows()->removeListener (&recorder);
}

TEST_F (PreparePlayerListenerTest, AnotherPrepareNodeStartsWithAnEmptyHistory)
{
    loadAndList ("ABCD");
    core::Ref<PrepareTestNode> other (new PrepareTestNode (nullptr, "Prepare"));
    auto* otherRows = static_cast<PrepareTestRows*> (other->getRows().get());
    for (uint64_t id = 1; id <= 3; ++id)
        otherRows->addRow (id, "new");
    nodeSource.setReference (other.get());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return listener.getPrepareRows().rows.getPointer() == otherRows; }));
    EXPECT_TRUE (listener.getPrepareRows().history.empty());
    EXPECT_FALSE (listener.getPrepareRows().lastId.isValid());
    deck.load (103);
    EXPECT_EQ (otherRows->getSize().get(), 3) << "ids of the old list remove nothing";
}

TEST_F (PreparePlayerListenerTest, TheSameNodeAgainKeepsTheHistory)
{
    loadAndList ("ABC");
    nodeSource.setReference (node.get());
    tandro::test::runPendingMessages();
    EXPECT_EQ (listener.getPrepareRows().history.size(), 2u);
    EXPECT_EQ (loadAndList ("DE"), "BCDEF");
}
}
