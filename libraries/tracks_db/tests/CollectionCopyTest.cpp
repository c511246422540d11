#include <tracks_db/tracks_db_Collection.h>

#include <CaseTable.h>
#include <SmallDisk.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace tracks_db;

namespace
{
// A collection of some 300 KB, so that a small disk cannot take its copy.
struct CollectionCopyFixture : ::testing::Test
{
    CollectionCopyFixture() { initialise(); }

    core::Ref<Collection> open (const juce::File& file, int fillerBytes = 300 * 1024)
    {
        auto collection = Collection::create (file);
        EXPECT_NE (collection, nullptr);
        if (collection != nullptr)
        {
            auto& db = collection->getCollectionRepository()->getDatabase();
            EXPECT_TRUE (db.execute ("CREATE TABLE IF NOT EXISTS Filler (x);"));
            EXPECT_TRUE (db.execute ("DELETE FROM Filler;"));
            EXPECT_TRUE (db.execute ("INSERT INTO Filler VALUES (zeroblob(" + juce::String (fillerBytes) + "));"));
        }
        return collection;
    }

    // The filler's size a collection file holds, or "<failed...>".
    static juce::String fillerOf (const juce::File& file)
    {
        return tracks_db::test::query (file, "SELECT length(x) FROM Filler;").joinIntoString (",");
    }

    // The collection "main" open, and a folder for its copies beside it.
    core::Ref<Collection> openBesideElsewhere()
    {
        elsewhere.createDirectory();
        return open (source);
    }

    tandro::test::TempFolder folder;
    const juce::File source = folder.getChildFile ("main.tandrodb");
    const juce::File elsewhere = folder.getChildFile ("Elsewhere");
};
} // namespace

TEST_F (CollectionCopyFixture, ACopyReplacesTheTargetWholeOrLeavesItAsItWas)
{
    tandro::test::SmallDisk disk (folder.getChildFile ("Small"), 1 << 20);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    const auto own = folder.getChildFile ("Music/main.tandrodb");
    own.getParentDirectory().createDirectory();
    auto collection = open (own);
    ASSERT_NE (collection, nullptr);
    // An older collection under the target's name.
    const auto makeOld = [&] (const juce::File& file)
    {
        auto old = open (file, 1000);
        ASSERT_NE (old, nullptr);
        old->close();
    };

    enum class Place { roomy, fullDisk, readOnlyDisk };
    const struct Case
    {
        const char* name;
        Place place;
        bool existing;
        bool made;
        const char* cause;
    } cases[] = {
        { "a new name with room", Place::roomy, false, true, "" },
        { "over an existing collection with room", Place::roomy, true, true, "" },
        { "a new name on a full disk", Place::fullDisk, false, false, "The disk is full" },
        { "over an existing collection on a full disk", Place::fullDisk, true, false, "The disk is full" },
        { "a new name on a read-only disk", Place::readOnlyDisk, false, false, "The folder cannot be written to" },
        { "over an existing collection on a read-only disk", Place::readOnlyDisk, true, false, "The folder cannot be written to" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        const auto place = c.place == Place::roomy ? folder.getChildFile ("Elsewhere") : disk.getFolder();
        place.createDirectory();
        const auto target = place.getChildFile ("copy " + juce::String ((int) tandro::test::rowOf (cases, c)) + ".tandrodb");
        if (c.existing)
            makeOld (target);
        const auto before = tandro::test::namesIn (place);
        const auto oldFiller = c.existing ? fillerOf (target) : juce::String();
        if (c.place == Place::fullDisk)
        {
            ASSERT_TRUE (disk.fillLeaving (64 * 1024));
        }
        if (c.place == Place::readOnlyDisk)
        {
            ASSERT_TRUE (disk.setReadOnly (true));
        }

        const auto outcome = collection->saveCopyTo (target);
        disk.setReadOnly (false);
        disk.empty();

        EXPECT_EQ ((bool) outcome, c.made) << outcome.cause;
        EXPECT_EQ (outcome.cause.upToFirstOccurrenceOf (" (", false, false), juce::String (c.cause));
        if (c.made)
        {
            EXPECT_EQ (fillerOf (target), juce::String (300 * 1024));
            auto expected = before;
            expected.addIfNotAlreadyThere (target.getFileName());
            expected.sort (false);
            EXPECT_EQ (tandro::test::namesIn (place), expected) << "nothing of the copy beside it";
        }
        else
        {
            EXPECT_EQ (target.existsAsFile(), c.existing);
            if (c.existing)
            {
                EXPECT_EQ (fillerOf (target), oldFiller) << "the old collection stays whole";
            }
            EXPECT_EQ (tandro::test::namesIn (place), before) << "nothing of the try is left";
        }
        EXPECT_EQ (tracks_db::test::text (collection->getCollectionRepository()->getDatabase(), "SELECT length(x) FROM Filler"),
                   juce::String (300 * 1024))
            << "the open collection is unchanged";
    }
    collection->close();
}

TEST_F (CollectionCopyFixture, TheOpenCollectionsOwnFileIsKnownHoweverItsPathIsSpelt)
{
    const auto music = folder.getChildFile ("Music");
    music.createDirectory();
    const auto own = music.getChildFile ("main.tandrodb");
    auto collection = open (own);
    ASSERT_NE (collection, nullptr);
    const auto alias = folder.getChildFile ("Alias");
    ASSERT_TRUE (music.createSymbolicLink (alias, true));
    const auto linkToFile = folder.getChildFile ("link.tandrodb");
    ASSERT_TRUE (own.createSymbolicLink (linkToFile, true));
    const auto size = own.getSize();
    const auto modified = own.getLastModificationTime();

    for (const auto& spelling : { alias.getChildFile ("main.tandrodb"),
                                  juce::File (music.getFullPathName() + "/../Music/main.tandrodb"),
                                  juce::File (music.getFullPathName() + "//main.tandrodb"), linkToFile })
    {
        SCOPED_TRACE (spelling.getFullPathName());
        const auto outcome = collection->saveCopyTo (spelling);
        EXPECT_EQ (outcome.kind, Collection::CopyOutcome::sameFile);
        EXPECT_TRUE (own.existsAsFile());
        for (const auto& name : tandro::test::namesIn (music))
            EXPECT_FALSE (name.contains (".copying-")) << name;
    }
    EXPECT_EQ (own.getSize(), size);
    EXPECT_EQ (own.getLastModificationTime(), modified);
    EXPECT_TRUE (collection->getCollectionRepository()->getDatabase().isOpen());
    collection->close();
    EXPECT_EQ (fillerOf (own), juce::String (300 * 1024));
}

TEST_F (CollectionCopyFixture, TargetsThatAreNoPlainFileAreFollowedOrLeftAlone)
{
    auto collection = openBesideElsewhere();
    ASSERT_NE (collection, nullptr);

    // A link to another file: that file takes the copy, the link stays.
    const auto pointed = elsewhere.getChildFile ("real.tandrodb");
    ASSERT_TRUE (pointed.replaceWithText ("an older file"));
    const auto link = folder.getChildFile ("link.tandrodb");
    ASSERT_TRUE (pointed.createSymbolicLink (link, true));
    EXPECT_TRUE (collection->saveCopyTo (link));
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (fillerOf (pointed), juce::String (300 * 1024));
    EXPECT_EQ (tandro::test::namesIn (elsewhere), juce::StringArray ("real.tandrodb"));

    // A FIFO and a folder are left as they are (never opened).
    const auto fifo = folder.getChildFile ("fifo.tandrodb");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto taken = folder.getChildFile ("taken.tandrodb");
    ASSERT_TRUE (taken.createDirectory());
    for (const auto& target : { fifo, taken })
    {
        SCOPED_TRACE (target.getFullPathName());
        const auto outcome = collection->saveCopyTo (target);
        EXPECT_EQ (outcome.kind, Collection::CopyOutcome::notAFile);
        EXPECT_TRUE (outcome.cause.isNotEmpty());
    }
    struct stat s {};
    ASSERT_EQ (::lstat (fifo.getFullPathName().toRawUTF8(), &s), 0);
    EXPECT_TRUE (S_ISFIFO (s.st_mode));
    EXPECT_TRUE (taken.isDirectory());

    // Two saves in a row to one name, the second after a change: it holds the change.
    const auto twice = elsewhere.getChildFile ("twice.tandrodb");
    EXPECT_TRUE (collection->saveCopyTo (twice));
    ASSERT_TRUE (collection->getCollectionRepository()->getDatabase().execute ("UPDATE Filler SET x = zeroblob(7);"));
    EXPECT_TRUE (collection->saveCopyTo (twice));
    EXPECT_EQ (fillerOf (twice), "7");

    // A name without the collection's extension is taken as it is.
    const auto plain = elsewhere.getChildFile ("plain");
    EXPECT_TRUE (collection->saveCopyTo (plain));
    EXPECT_EQ (fillerOf (plain), "7");
    EXPECT_EQ (tandro::test::namesIn (elsewhere), juce::StringArray ({ "plain", "real.tandrodb", "twice.tandrodb" }));
    collection->close();
}

TEST_F (CollectionCopyFixture, WhatAKilledCopyLeftGoesAtTheNextSave)
{
    auto collection = openBesideElsewhere();
    ASSERT_NE (collection, nullptr);
    const auto target = elsewhere.getChildFile ("copy.tandrodb");
    ASSERT_TRUE (elsewhere.getChildFile ("copy.tandrodb.copying-1a2b3c4d").replaceWithText ("part of a copy"));
    ASSERT_TRUE (elsewhere.getChildFile ("copy.tandrodb.copying-1a2b3c4d-journal").replaceWithText ("its journal"));
    ASSERT_TRUE (elsewhere.getChildFile ("other.tandrodb.copying-00000001").replaceWithText ("another name's"));

    EXPECT_TRUE (collection->saveCopyTo (target));
    EXPECT_EQ (tandro::test::namesIn (elsewhere), juce::StringArray ({ "copy.tandrodb", "other.tandrodb.copying-00000001" }));
    EXPECT_EQ (Collection::removeCopyLeftovers (elsewhere.getChildFile ("other.tandrodb")), 1);
    EXPECT_EQ (tandro::test::namesIn (elsewhere), juce::StringArray ("copy.tandrodb"));
    collection->close();
}

TEST_F (CollectionCopyFixture, ACopyOnAWorkerLeavesTheCollectionInUseAndTakesWhatIsWrittenMeanwhile)
{
    // Some 8 MB: the copy takes several steps.
    auto collection = open (source, 8 << 20);
    ASSERT_NE (collection, nullptr);
    elsewhere.createDirectory();
    const auto target = elsewhere.getChildFile ("copy.tandrodb");
    auto& db = collection->getCollectionRepository()->getDatabase();
    ASSERT_TRUE (db.execute ("CREATE TABLE Marks (x);"));

    Collection::CopyJob job;
    ASSERT_EQ (collection->prepareCopyTo (target, job).kind, Collection::CopyOutcome::ready);
    EXPECT_FALSE (target.exists()) << "nothing is written before the job runs";

    // The worker stops after its first step until the collection was used.
    std::mutex lock;
    std::condition_variable changed;
    bool stepped = false, used = false;
    std::vector<double> told;
    Collection::CopyOutcome outcome;
    std::thread worker ([&]
    {
        outcome = job.run ([&] (double done)
        {
            told.push_back (done);
            std::unique_lock<std::mutex> held (lock);
            stepped = true;
            changed.notify_all();
            changed.wait_for (held, std::chrono::seconds (30), [&] { return used; });
        });
    });
    {
        std::unique_lock<std::mutex> held (lock);
        ASSERT_TRUE (changed.wait_for (held, std::chrono::seconds (30), [&] { return stepped; }));
    }
    // Between two steps the collection answers and takes writes.
    EXPECT_TRUE (db.execute ("INSERT INTO Marks VALUES ('written during the copy');"));
    {
        sqlite_wrapper::Statement read (db, "SELECT length(x) FROM Filler;");
        ASSERT_TRUE (db.prepare (read));
        ASSERT_TRUE (read.step() && read.hasRow());
        EXPECT_EQ (read.firstColumnInt(), 8 << 20);
    }
    {
        const std::lock_guard<std::mutex> held (lock);
        used = true;
    }
    changed.notify_all();
    worker.join();

    EXPECT_EQ (outcome.kind, Collection::CopyOutcome::made) << outcome.cause;
    EXPECT_GT (told.size(), 1u);
    EXPECT_TRUE (std::is_sorted (told.begin(), told.end()));
    EXPECT_EQ (fillerOf (target), juce::String (8 << 20));
    EXPECT_EQ (tracks_db::test::query (target, "SELECT x FROM Marks;").joinIntoString (","), "written during the copy");
    EXPECT_EQ (tandro::test::namesIn (elsewhere), juce::StringArray ("copy.tandrodb"));
}
