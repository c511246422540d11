#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>

#include <druvo/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <tracks_db/tracks_db_Collection.h>

#include "CaseTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The collection module over a private home folder.
class CollectionDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* old = std::getenv ("HOME"))
            oldHome = old;
        ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        lube::initialise();
        tracks_db::initialise();
        gorvi::initialise();
    }
    void TearDown() override
    {
        gorvi::shutdown();
        tracks_db::shutdown();
        lube::shutdown();
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    juce::File openFile() const
    {
        auto* collection = druvo::getCollectionPort().getPointer();
        return collection != nullptr ? collection->getFile() : juce::File();
    }

    tandro::test::TempFolder home;
    juce::String oldHome;
};
}

TEST_F (CollectionDocumentTest, WithoutARequestTheDefaultCollectionIsCreatedAndOpened)
{
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (nullptr));
    EXPECT_EQ (openFile(), gorvi::getDefaultCollectionFolder().getChildFile ("main.tandrodb"));
    EXPECT_TRUE (openFile().existsAsFile());
    // Closing the port releases the collection.
    gorvi::shutdown();
    EXPECT_EQ (druvo::getCollectionPort().getPointer(), nullptr);
}

TEST_F (CollectionDocumentTest, ARequestedCollectionFileIsOpened)
{
    const auto party = home.getChildFile ("coll/Party.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (nullptr, { "not-a-collection.txt", party.getFullPathName() }));
    EXPECT_EQ (openFile(), party);
    EXPECT_EQ (openFile().getFileNameWithoutExtension(), "Party");
}

TEST_F (CollectionDocumentTest, AFileThatIsNoCollectionStaysUntouchedAndANewOneTakesAFreeName)
{
    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "text", juce::MemoryBlock ("just some text, not a database", 30) },
        { "truncated header", juce::MemoryBlock ("SQLite format 3\0garbage", 23) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto main = gorvi::getDefaultCollectionFolder().getChildFile ("main.tandrodb");
        ASSERT_TRUE (main.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        tandro::test::ScopedLogCapture log;
        ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (nullptr));
        EXPECT_NE (openFile(), main);
        EXPECT_EQ (openFile().getParentDirectory(), main.getParentDirectory());
        EXPECT_TRUE (openFile().existsAsFile());
        juce::MemoryBlock after;
        ASSERT_TRUE (main.loadFileAsData (after));
        EXPECT_EQ (after, c.bytes);
        EXPECT_TRUE (log.contains ("Not a collection, left untouched"));
        const auto made = openFile();
        druvo::getCollectionPort().clear();
        made.deleteFile();
    }
}
