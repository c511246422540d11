#include <gorvi/gorvi_ChoiceWindows.h>
#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>
#include <gorvi/gorvi_NodeCommandProvider.h>

#include <core/core_RegularFile.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsFile.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_ImportXmlCollection.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionRepair.h>

#include <gorvi/gorvi_Migration.h>
#include <gorvi/gorvi_MigrationRecord.h>
#include <legacy/legacy_DpkFinder.h>
#include <legacy/tests/fixtures/legacy_FixtureWriter.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include "CaseTable.h"
#include <ScopedBehaviour.h>
#include "TestDeck.h"
#include "TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <SmallDisk.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <tuple>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Answers every question from queues and records what was asked.
class ScriptedDocumentDialogs final : public gorvi::DocumentDialogs
{
public:
    bool askOkCancel (const juce::String& title, const juce::String& message) override
    {
        questions.add (title + "|" + message);
        return okAnswer;
    }
    void showWarning (const juce::String& title, const juce::String& message) override
    {
        warnings.add (title + "|" + message);
    }
    int askMigrationChoice() override { ++migrationQuestions; return migrationAnswer; }
    int askInterruptedMigration (const juce::String& message) override
    {
        interruptedMessages.add (message);
        return interruptedAnswer;
    }
    int askOverwriteChoice() override { return overwriteAnswer; }
    int askDamagedChoice (const juce::String& message) override
    {
        damagedMessages.add (message);
        return damagedAnswer;
    }
    int askLockedChoice (const juce::String& message, bool atStart) override
    {
        lockedMessages.add (message);
        lockedAtStart.add (atStart);
        if (onLockedQuestion)
            onLockedQuestion (lockedMessages.size());
        if (lockedAnswers.empty())
            return 0;
        const int answer = lockedAnswers.front();
        lockedAnswers.pop_front();
        return answer;
    }
    int askName (const juce::String&, const juce::String& prompt, juce::String& text) override
    {
        prompts.add (prompt);
        proposals.add (text);
        if (names.empty())
            return 0;
        text = names.front();
        names.pop_front();
        return 1;
    }
    juce::File chooseFileToSave (const juce::String&, const juce::File&, const juce::String&, bool) override { return fileToChoose; }
    juce::File chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override { return fileToChoose; }
    juce::Array<juce::File> chooseItemsToImport (const juce::String& title, const juce::File&, const juce::String&, bool) override
    {
        importTitles.add (title);
        return itemsToImport;
    }

    bool okAnswer = true;
    int migrationAnswer = 0;
    int overwriteAnswer = 1;
    int interruptedAnswer = 0;
    juce::StringArray interruptedMessages;
    int migrationQuestions = 0;
    int damagedAnswer = 0;
    juce::StringArray damagedMessages;
    std::deque<int> lockedAnswers;
    juce::StringArray lockedMessages;
    juce::Array<bool> lockedAtStart;
    /** Called with the question's number (from 1) before it is answered. */
    std::function<void (int)> onLockedQuestion;
    std::deque<juce::String> names;
    juce::File fileToChoose;
    juce::Array<juce::File> itemsToImport;
    juce::StringArray questions, warnings, prompts, proposals, importTitles;
};

// A tenth of a second of silence as a mono WAV file.
bool writeTone (const juce::File& file)
{
    juce::AudioBuffer<float> tone (1, 4410);
    tone.clear();
    return tandro::test::writeWav (file, tone, 44100.0);
}

class ScriptedDecks final : public gorvi::DeckEmptyingCheck
{
public:
    bool canEmptyDeck (int deckIndex) override
    {
        asked.add (deckIndex);
        return emptiable;
    }
    bool emptiable = true;
    juce::Array<int> asked;
};

// The collection module over a private home folder (its music folder holds
// the collections), a settings file with the recent list, scripted dialogs.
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
        // The program's start-up sets the browser's providers: "Migrate Now" imports through their files drop.
        gorvi::registerCommandProviders();
        settingsFile = std::make_unique<settings::SettingsFile> (options, home.getChildFile ("settings/s.settings"));
        settingsFile->createRecentSessionsSettings();
        settingsFile->loadStage (false, false);
        settingsFile->loadStage (true, true);
        gorvi::CollectionDocument::setSettings (settingsFile.get());
        behaviour->documentDialogs = &dialogs;
        gorvi::CollectionDocument::setDeckCheck (&decks);
    }
    void TearDown() override
    {
        gorvi::shutdown();
        behaviour->documentDialogs = nullptr;
        gorvi::CollectionDocument::setDeckCheck (nullptr);
        gorvi::CollectionDocument::setSettings (nullptr);
        settingsFile.reset();
        tracks_db::shutdown();
        lube::shutdown();
        ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    }

    juce::File openFile() const
    {
        auto* collection = druvo::getCollectionPort().getPointer();
        return collection != nullptr ? collection->getFile() : juce::File();
    }
    juce::File folder() const { return home.getChildFile ("Music/Quorvel"); }
    settings::RecentlyOpenedSessionsSettings& recent() { return *settingsFile->getRecentSessions(); }

    druvo::test::ScopedBehaviour behaviour;
    tandro::test::TempFolder home;
    juce::String oldHome;
    settings::CmdLineOptions options;
    std::unique_ptr<settings::SettingsFile> settingsFile;
    ScriptedDocumentDialogs dialogs;
    ScriptedDecks decks;
};

const char* const failureText = "The file is not a valid collection file, or it may be locked by another process.";
}

TEST_F (CollectionDocumentTest, FirstStartMakesCollectionInTheMusicFolderThenAFreeName)
{
    EXPECT_EQ (gorvi::getDefaultCollectionFolder(), folder());
    // One answer for the browser, the engine's default folders and the
    // settings upgrade: the engine's function.
    EXPECT_EQ (&gorvi::getDefaultCollectionFolder, &druvo::getDefaultCollectionFolder);
    EXPECT_EQ (druvo::getDefaultSamplesFolder(), folder().getChildFile ("Samples"));
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (settingsFile.get()));
    EXPECT_EQ (openFile(), folder().getChildFile ("collection.tandrodb"));
    EXPECT_TRUE (openFile().existsAsFile());
    EXPECT_EQ (recent().getItem (0), openFile());

    // Taken, but not the recent one: the next free name.
    druvo::getCollectionPort().clear();
    recent().remove (folder().getChildFile ("collection.tandrodb"));
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (settingsFile.get()));
    EXPECT_EQ (openFile(), folder().getChildFile ("collection_0.tandrodb"));
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    EXPECT_TRUE (decks.asked.isEmpty());
}

TEST_F (CollectionDocumentTest, LaterStartsOpenTheMostRecentCollection)
{
    const auto party = home.getChildFile ("elsewhere/Party.tandrodb");
    party.getParentDirectory().createDirectory();
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (party, true));
    druvo::getCollectionPort().clear();
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (settingsFile.get()));
    EXPECT_EQ (openFile(), party);
}

TEST_F (CollectionDocumentTest, TheOpenCollectionAgainAsksNothing)
{
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (settingsFile.get()));
    auto* before = druvo::getCollectionPort().getPointer();
    decks.emptiable = true;
    EXPECT_TRUE (gorvi::CollectionDocument::openFile (openFile(), false));
    EXPECT_EQ (druvo::getCollectionPort().getPointer(), before);
    EXPECT_TRUE (dialogs.questions.isEmpty());
}

TEST_F (CollectionDocumentTest, ADeckThatCannotBeEmptiedAsksAndCancelKeepsTheCollection)
{
    // No collection open: no deck is asked.
    const auto first = folder().getChildFile ("first.tandrodb");
    decks.emptiable = false;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, false));
    EXPECT_TRUE (decks.asked.isEmpty());

    const auto second = folder().getChildFile ("second.tandrodb");
    dialogs.okAnswer = false;
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (second, false));
    EXPECT_EQ (openFile(), first);
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (dialogs.questions[0], "Open collection : second|\nAudio playback will be stopped and players will be emptied. "
                                     "Are you sure you want to continue?");
    EXPECT_FALSE (second.exists());

    dialogs.okAnswer = true;
    EXPECT_TRUE (gorvi::CollectionDocument::openFile (second, false));
    EXPECT_EQ (openFile(), second);
}

TEST_F (CollectionDocumentTest, WithoutAnInstalledCheckTheRegisteredDecksAreAsked)
{
    gorvi::CollectionDocument::setDeckCheck (nullptr);
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), false));
    auto* registry = gorvi::PlayerRegistry::getInstance();
    ASSERT_NE (registry, nullptr);
    core::Ref<gorvi_test::TestDeck> a (new gorvi_test::TestDeck (1)), b (new gorvi_test::TestDeck (2));
    registry->add (a);
    registry->add (b);

    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("second.tandrodb"), false));
    EXPECT_TRUE (dialogs.questions.isEmpty());
    b->emptiable = false;
    dialogs.okAnswer = false;
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (folder().getChildFile ("third.tandrodb"), false));
    EXPECT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (openFile(), folder().getChildFile ("second.tandrodb"));
    registry->clear();
}

TEST_F (CollectionDocumentTest, EarlierFormatLibrariesAskTheMigrationChoice)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto library = home.getChildFile ("old/library.tlz");
    library.getParentDirectory().createDirectory();
    ASSERT_TRUE (library.replaceWithText ("earlier library"));

    // A file of another format under the right extension: the migration
    // fails at its first step and the failure names the library file.
    const struct { const char* name; int answer; const char* target; bool opened; bool warned; } cases[] = {
        { "closed", 0, nullptr, false, false },
        { "migrate now, no target chosen", 1, nullptr, false, false },
        { "migrate now, not a library", 1, "target.tandrodb", false, true },
        { "migrate later", 2, nullptr, true, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        dialogs.warnings.clear();
        dialogs.fileToChoose = c.target != nullptr ? folder().getChildFile (c.target) : juce::File();
        druvo::getCollectionPort().setReference (tracks_db::Collection::create (first));
        dialogs.migrationAnswer = c.answer;
        EXPECT_EQ (gorvi::CollectionDocument::openFile (library, true), c.opened);
        EXPECT_TRUE (library.existsAsFile());
        if (c.opened)
        {
            EXPECT_EQ (openFile(), folder().getChildFile ("collection.tandrodb"));
            openFile().deleteFile();
        }
        else
        {
            EXPECT_EQ (openFile(), first);
        }
        ASSERT_EQ (dialogs.warnings.size(), c.warned ? 1 : 0);
        if (c.warned)
        {
            EXPECT_EQ (dialogs.warnings[0], "Collection opening failed|Could not open: " + library.getFullPathName() + "\n" + failureText);
        }
    }
    // Any other extension: nothing, no message.
    dialogs.warnings.clear();
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (home.getChildFile ("notes.txt"), true));
    EXPECT_TRUE (dialogs.warnings.isEmpty());
}

namespace
{
juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// A 200-track collection at the path with one page of its tracks zeroed,
// so that some of them (not all) can be read.
void writeDamagedCollection (const juce::File& file)
{
    {
        tracks_db::CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (tracks_db::openCollectionDatabase (db, file, isNew));
        ASSERT_TRUE (db.beginTransaction (true));
        for (int i = 1; i <= 200; ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, comments) VALUES ('/music/t" + juce::String (i) + ".mp3', '"
                                     + juce::String::repeatedString ("c", 600) + "');"));
        ASSERT_TRUE (db.commit());
    }
    const auto whole = contentOf (file);
    for (size_t page = 3; page * 4096 <= whole.getSize(); ++page)
    {
        auto bytes = whole;
        std::memset (static_cast<char*> (bytes.getData()) + (page - 1) * 4096, 0, 4096);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto report = tracks_db::inspectCollectionFile (file);
        if (report.state == tracks_db::CollectionFileReport::damaged && report.readableTracks > 0
            && report.readableTracks < report.totalTracks && report.totalTracks == 200)
            return;
    }
    FAIL() << "no page loses some tracks only";
}
}

TEST_F (CollectionDocumentTest, AFileThatIsNoCollectionOrALockedOneIsSaidAsItIsAndKept)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));

    // Text, 200 KB of noise, and a real collection of 200 tracks of which only
    // its first three pages remain (an interrupted copy).
    const auto whole = folder().getChildFile ("whole.tandrodb");
    {
        tracks_db::CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (tracks_db::openCollectionDatabase (db, whole, isNew));
        ASSERT_TRUE (db.beginTransaction (true));
        for (int i = 1; i <= 200; ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, comments) VALUES ('/music/t" + juce::String (i) + ".mp3', '"
                                     + juce::String::repeatedString ("c", 600) + "');"));
        ASSERT_TRUE (db.commit());
    }
    const auto wholeBytes = contentOf (whole);
    juce::MemoryBlock noise (200 * 1024);
    juce::Random (5).fillBitsRandomly (noise.getData(), noise.getSize());
    const juce::String notACollection ("The file is not a collection file: none of its tables can be read. It was left as it is.");

    // Its first pages still list its tables: damaged, with a repair to offer.
    const struct { const char* what; juce::MemoryBlock bytes; bool damaged; } cases[] = {
        { "text", juce::MemoryBlock ("just some text, not a database", 30), false },
        { "noise", noise, false },
        { "three pages", juce::MemoryBlock (wholeBytes.getData(), 3 * 4096), true },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        dialogs.warnings.clear();
        dialogs.damagedMessages.clear();
        const auto file = folder().getChildFile ("main.tandrodb");
        ASSERT_TRUE (file.replaceWithData (row.bytes.getData(), row.bytes.getSize()));
        EXPECT_FALSE (gorvi::CollectionDocument::openFile (file, false));
        EXPECT_EQ (openFile(), first);
        EXPECT_EQ (contentOf (file), row.bytes);
        if (row.damaged)
        {
            EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("\n");
            ASSERT_EQ (dialogs.damagedMessages.size(), 1);
            EXPECT_TRUE (dialogs.damagedMessages[0].startsWith ("The collection is damaged: ")) << dialogs.damagedMessages[0];
            continue;
        }
        EXPECT_TRUE (dialogs.damagedMessages.isEmpty());
        ASSERT_EQ (dialogs.warnings.size(), 1);
        EXPECT_EQ (dialogs.warnings[0], "Collection opening failed|Could not open: " + file.getFullPathName() + "\n" + notACollection);
    }

    // Held by another process's exclusive lock: asked about at once, and only
    // then; "Cancel" keeps the open collection.
    dialogs.warnings.clear();
    {
        sqlite_wrapper::Database holder (whole.getFullPathName());
        ASSERT_TRUE (holder.open());
        ASSERT_TRUE (holder.execute ("PRAGMA locking_mode = EXCLUSIVE;"));
        ASSERT_TRUE (holder.execute ("BEGIN EXCLUSIVE;"));
        EXPECT_EQ (tracks_db::inspectCollectionFile (whole).state, tracks_db::CollectionFileReport::locked);
        dialogs.lockedAnswers = { 2 };
        const auto asked = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (gorvi::CollectionDocument::openFile (whole, false));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - asked, 2000.0) << "the lock was waited out before the question";
        holder.execute ("ROLLBACK;");
    }
    EXPECT_EQ (openFile(), first);
    EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("\n");
    ASSERT_EQ (dialogs.lockedMessages.size(), 1);
    EXPECT_EQ (dialogs.lockedMessages[0], "Could not open: " + whole.getFullPathName() + "\nThe file is locked by another process.\n\n"
                                          "The collection waits for it: close the program that has it open, then choose \"Try Again\".");
    EXPECT_EQ (dialogs.lockedAtStart, juce::Array<bool> ({ false }));
    EXPECT_EQ (recent().getItem (0), first);
    EXPECT_EQ (contentOf (whole), wholeBytes);
}

// The start finds the last collection locked by another program: the DJ is
// asked at once, may try again until it opens whole, or turn it down for a
// new collection or a quit, and the next start still opens the locked one.
TEST_F (CollectionDocumentTest, ALockedCollectionAtTheStartIsAskedAboutAndStaysFirstWhenTurnedDown)
{
    const auto gig = folder().getChildFile ("gig.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (gig, true));
    {
        auto& db = druvo::getCollectionPort().getPointer()->getCollectionRepository()->getDatabase();
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath) VALUES ('/music/t" + juce::String (i) + ".mp3');"));
    }
    druvo::getCollectionPort().clear();
    ASSERT_EQ (recent().getItem (0), gig);
    const juce::String question = "Could not open: " + gig.getFullPathName() + "\nThe file is locked by another process.";
    const juce::String waits = "\n\nThe collection waits for it: close the program that has it open, then choose \"Try Again\".";

    const struct
    {
        const char* what;
        std::deque<int> answers;
        std::deque<juce::String> names;
        int freedAtQuestion;   // 0: locked all along
        const char* opened;    // the collection open afterwards, "" for none
        int questions;
        int nameQuestions;
        const char* second;    // the recent list's second entry, "" for none
    } cases[] = {
        { "tried again after the lock went", { 1 }, {}, 1, "gig", 1, 0, "" },
        { "tried again while locked, then again after it went", { 1, 1 }, {}, 2, "gig", 2, 0, "" },
        { "turned down for a new collection", { 2 }, { "stopgap" }, 0, "stopgap", 1, 1, "stopgap" },
        { "turned down, the new name cancelled", { 2 }, {}, 0, "", 1, 1, "" },
        { "the question closed", {}, {}, 0, "", 1, 1, "" },
        { "quit", { 3 }, {}, 0, "", 1, 0, "" },
        { "Return pressed again and again while it stays locked", { 1, 1, 1 }, {}, 0, "", 4, 1, "" },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        druvo::getCollectionPort().clear();
        recent().remove (folder().getChildFile ("stopgap.tandrodb"));
        folder().getChildFile ("stopgap.tandrodb").deleteFile();
        ASSERT_EQ (recent().getItem (0), gig);
        dialogs.lockedMessages.clear();
        dialogs.lockedAtStart.clear();
        dialogs.prompts.clear();
        dialogs.lockedAnswers = row.answers;
        dialogs.names = row.names;

        sqlite3* holder = nullptr;
        ASSERT_EQ (sqlite3_open (gig.getFullPathName().toRawUTF8(), &holder), SQLITE_OK);
        ASSERT_EQ (sqlite3_exec (holder, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        const auto free = [&holder] {
            if (holder == nullptr)
                return;
            sqlite3_exec (holder, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close (holder);
            holder = nullptr;
        };
        dialogs.onLockedQuestion = [&] (int number) { if (number == row.freedAtQuestion) free(); };

        const bool opened = gorvi::CollectionDocument::openAtStartup (settingsFile.get());
        free();
        dialogs.onLockedQuestion = nullptr;
        EXPECT_EQ (opened, juce::String (row.opened).isNotEmpty());
        EXPECT_EQ (openFile().getFileNameWithoutExtension(), juce::String (row.opened));
        ASSERT_EQ (dialogs.lockedMessages.size(), row.questions);
        EXPECT_EQ (dialogs.lockedMessages[0], question + waits);
        for (int i = 1; i < row.questions; ++i)
            EXPECT_EQ (dialogs.lockedMessages[i], question + " It is still locked." + waits);
        for (const bool atStart : dialogs.lockedAtStart)
            EXPECT_TRUE (atStart);
        EXPECT_EQ (dialogs.prompts.size(), row.nameQuestions) << "the new collection's name asked";
        EXPECT_EQ (recent().getItem (0), gig) << "the locked collection is no longer first";
        EXPECT_EQ (recent().getItem (1).getFileNameWithoutExtension(), juce::String (row.second));
        if (juce::String (row.opened) == "gig")
        {
            auto rows = druvo::getCollectionPort().getPointer()->getMusicRows();
            ASSERT_NE (rows, nullptr);
            EXPECT_EQ (rows->getSize().get(), 3) << "opened whole";
        }
    }

    // A collection opened on purpose later goes first as ever.
    druvo::getCollectionPort().clear();
    const auto other = folder().getChildFile ("other.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (other, true));
    EXPECT_EQ (recent().getItem (0), other);
    EXPECT_EQ (recent().getItem (1), gig);
}

TEST_F (CollectionDocumentTest, ACollectionCutShortIsDamagedAndItsRepairedCopyHoldsWhatReads)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto cut = folder().getChildFile ("gig.tandrodb");
    {
        tracks_db::CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (tracks_db::openCollectionDatabase (db, cut, isNew));
        ASSERT_TRUE (db.beginTransaction (true));
        for (int i = 1; i <= 200; ++i)
            ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, comments) VALUES ('/music/t" + juce::String (i) + ".mp3', '"
                                     + juce::String::repeatedString ("c", 600) + "');"));
        ASSERT_TRUE (db.commit());
    }
    // Half of it, as a copy interrupted or a full disk leaves it.
    const auto whole = contentOf (cut);
    const juce::MemoryBlock half (whole.getData(), whole.getSize() / 2);
    ASSERT_TRUE (cut.replaceWithData (half.getData(), half.getSize()));

    const auto report = tracks_db::inspectCollectionFile (cut);
    ASSERT_EQ (report.state, tracks_db::CollectionFileReport::damaged) << report.detail;
    EXPECT_GT (report.readableTracks, 0);
    EXPECT_LT (report.readableTracks, 200);

    dialogs.damagedAnswer = 1;
    EXPECT_TRUE (gorvi::CollectionDocument::openFile (cut, true));
    ASSERT_EQ (dialogs.damagedMessages.size(), 1);
    EXPECT_TRUE (dialogs.damagedMessages[0].startsWith ("The collection is damaged: " + juce::String (report.readableTracks) + " of "))
        << dialogs.damagedMessages[0];
    EXPECT_EQ (openFile(), cut);
    EXPECT_EQ (contentOf (folder().getChildFile ("gig (damaged).tandrodb")), half);
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    ASSERT_NE (collection->getMusicRows(), nullptr);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), (int64_t) report.readableTracks);
    EXPECT_EQ (dialogs.warnings.size(), 0) << dialogs.warnings.joinIntoString ("\n");
}

TEST_F (CollectionDocumentTest, ADamagedCollectionSaysHowManyTracksReadAndOffersARepairedCopyOrAnother)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto damaged = folder().getChildFile ("gig.tandrodb");
    writeDamagedCollection (damaged);
    const auto bytes = contentOf (damaged);
    const auto report = tracks_db::inspectCollectionFile (damaged);

    // Closed: nothing is written, the open collection stays.
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (damaged, true));
    EXPECT_EQ (openFile(), first);
    EXPECT_EQ (contentOf (damaged), bytes);
    ASSERT_EQ (dialogs.damagedMessages.size(), 1);
    EXPECT_TRUE (dialogs.damagedMessages[0].startsWith ("The collection is damaged: " + juce::String (report.readableTracks)
                                                       + " of 200 tracks could be read\n" + damaged.getFullPathName()))
        << dialogs.damagedMessages[0];
    EXPECT_TRUE (dialogs.damagedMessages[0].contains ("\"gig (damaged).tandrodb\"")) << dialogs.damagedMessages[0];

    // Another collection, chosen there.
    const auto other = folder().getChildFile ("other.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (other, true));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    dialogs.damagedAnswer = 2;
    dialogs.fileToChoose = other;
    EXPECT_TRUE (gorvi::CollectionDocument::openFile (damaged, true));
    EXPECT_EQ (openFile(), other);
    EXPECT_EQ (contentOf (damaged), bytes);

    // The repaired copy takes the collection's name and is opened; the
    // damaged bytes are kept under a name that says so.
    dialogs.damagedAnswer = 1;
    EXPECT_TRUE (gorvi::CollectionDocument::openFile (damaged, true));
    EXPECT_EQ (openFile(), damaged);
    EXPECT_EQ (recent().getItem (0), damaged);
    const auto kept = folder().getChildFile ("gig (damaged).tandrodb");
    EXPECT_EQ (contentOf (kept), bytes);
    EXPECT_EQ (tracks_db::inspectCollectionFile (kept).state, tracks_db::CollectionFileReport::damaged);
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    ASSERT_NE (collection->getMusicRows(), nullptr);
    EXPECT_EQ (collection->getMusicRows()->getSize().get(), (int64_t) report.readableTracks);
    EXPECT_EQ (dialogs.warnings.size(), 0) << dialogs.warnings.joinIntoString ("\n");
}

TEST_F (CollectionDocumentTest, AnotherProgramsDatabaseIsRefusedWithWhatItIsAndLeftAlone)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto foreign = folder().getChildFile ("places.tandrodb");
    {
        sqlite_wrapper::Database other (foreign.getFullPathName());
        ASSERT_TRUE (other.open());
        ASSERT_TRUE (other.execute ("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT);"));
    }
    const auto bytes = contentOf (foreign);
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (foreign, true));
    EXPECT_EQ (openFile(), first);
    EXPECT_EQ (contentOf (foreign), bytes);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_EQ (dialogs.warnings[0], "Collection opening failed|Could not open: " + foreign.getFullPathName()
                                        + "\nThe file is a database of another program, not a collection. It was left as it is.");
}

TEST_F (CollectionDocumentTest, AReadOnlyCollectionOpensReadOnlyAndAnUnwritableFolderSaysSo)
{
    const auto locked = home.getChildFile ("stick/gig.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (locked, true));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));
    const auto stick = locked.getParentDirectory();
    ASSERT_EQ (::chmod (stick.getFullPathName().toRawUTF8(), 0555), 0);
    const bool privileged = ::access (stick.getFullPathName().toRawUTF8(), W_OK) == 0;
    if (! privileged)
    {
        const auto bytes = contentOf (locked);
        EXPECT_TRUE (gorvi::CollectionDocument::openFile (locked, true));
        EXPECT_EQ (openFile(), locked);
        EXPECT_EQ (recent().getItem (0), locked);
        ASSERT_EQ (dialogs.warnings.size(), 1);
        EXPECT_TRUE (dialogs.warnings[0].startsWith ("Collection opened read-only|" + locked.getFullPathName())) << dialogs.warnings[0];
        EXPECT_EQ (contentOf (locked), bytes);

        const auto unmade = stick.getChildFile ("new.tandrodb");
        EXPECT_FALSE (gorvi::CollectionDocument::openFile (unmade, true));
        EXPECT_EQ (openFile(), locked);
        ASSERT_EQ (dialogs.warnings.size(), 2);
        EXPECT_EQ (dialogs.warnings[1], "Collection opening failed|Could not make: " + unmade.getFullPathName()
                                            + "\nThe folder cannot be written: " + stick.getFullPathName());
        EXPECT_FALSE (unmade.exists());
    }
    ::chmod (stick.getFullPathName().toRawUTF8(), 0755);
    if (privileged)
        GTEST_SKIP() << "running with rights that ignore file modes";
}

TEST_F (CollectionDocumentTest, AnImportStoppedBeforeItsEndIsToldAtTheNextOpening)
{
    const auto collectionFile = folder().getChildFile ("gig.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));

    // The drop's list, as a program stopped in the middle of the import leaves it.
    const auto dropped = home.getChildFile ("dropped");
    ASSERT_TRUE (dropped.getChildFile ("one.mp3").create());
    ASSERT_TRUE (dropped.getChildFile ("sub/two.mp3").create());
    ASSERT_TRUE (dropped.getChildFile ("notes.txt").create());
    const auto single = home.getChildFile ("three.mp3");
    ASSERT_TRUE (single.create());
    const auto list = folder().getChildFile ("gig.tandrodb.importing");
    ASSERT_TRUE (list.replaceWithText (dropped.getFullPathName() + "\n" + single.getFullPathName()));

    // Declined: nothing is imported.
    dialogs.okAnswer = false;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (dialogs.questions[0], "Import stopped|The last import was stopped before it ended: 3 of 3 dropped files were not "
                                     "imported. Import them now?");
    EXPECT_FALSE (list.exists());
    tandro::test::runPendingMessages();
    EXPECT_TRUE (dialogs.warnings.isEmpty());

    // Asked once.
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    EXPECT_EQ (dialogs.questions.size(), 1);

    // Accepted: the files the import did not reach go into the collection
    // once it is open.
    auto provider = gorvi::createNodeCommandProvider();
    stuff::NodeCommandProvider::setInstance (provider.get());
    const auto late = home.getChildFile ("late/tone.wav");
    ASSERT_TRUE (writeTone (late));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));
    ASSERT_TRUE (list.replaceWithText (late.getParentDirectory().getFullPathName()));
    dialogs.okAnswer = true;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    ASSERT_EQ (dialogs.questions.size(), 2);
    EXPECT_TRUE (dialogs.questions[1].contains (": 1 of 1 dropped files")) << dialogs.questions[1];
    auto* tracks = dynamic_cast<tracks_db::CollectionTracks*> (druvo::getCollectionPort().getPointer()->getMusicRows().get());
    ASSERT_NE (tracks, nullptr);
    EXPECT_FALSE (tracks->containsFile (late.getFullPathName())) << "nothing is imported while the collection opens";
    tandro::test::runPendingMessages();
    EXPECT_TRUE (tracks->containsFile (late.getFullPathName()));
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    stuff::NodeCommandProvider::setInstance (nullptr);
}

// A full disk stops a drop: the tracks committed before stay, the message
// says how many files did not come in, and the drop's list is kept so that
// the next opening offers them again.
TEST_F (CollectionDocumentTest, ADropOnAFullDiskSaysHowManyFilesWereNotImported)
{
    const auto collectionFile = folder().getChildFile ("gig.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    auto provider = gorvi::createNodeCommandProvider();
    stuff::NodeCommandProvider::setInstance (provider.get());
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    auto& db = collection->getCollectionRepository()->getDatabase();
    const auto pages = [&db]
    {
        sqlite_wrapper::Statement count (db, "SELECT 0, page_count FROM pragma_page_count();");
        return db.prepare (count) && count.step() ? count.columnInt() : -1;
    };
    const auto tracks = [&] { return (int) collection->getMusicRows()->getSize().get(); };

    // A first drop of 100 files measures what a batch takes of the disk.
    const auto first = home.getChildFile ("first");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (writeTone (first.getChildFile ("warm" + juce::String (i) + ".wav")));
    const int before = pages();
    gorvi::CollectionDocument::importItems ({ first });
    ASSERT_EQ (tracks(), 100);
    const int batch = pages() - before;
    ASSERT_GT (batch, 4);

    // Room for one batch and a quarter: the second of the drop's batches is refused.
    const auto crate = home.getChildFile ("crate");
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE (writeTone (crate.getChildFile ("tone" + juce::String (i) + ".wav")));
    ASSERT_TRUE (db.execute ("PRAGMA max_page_count = " + juce::String (pages() + batch + batch / 4) + ";"));
    gorvi::CollectionDocument::importItems ({ crate });
    tandro::test::runPendingMessages();
    const int in = tracks() - 100;
    EXPECT_GT (in, 0);
    EXPECT_LT (in, 150);
    ASSERT_EQ (dialogs.warnings.size(), 1) << dialogs.warnings.joinIntoString ("\n");
    EXPECT_EQ (dialogs.warnings[0], "Import stopped|The disk is full: " + juce::String (150 - in) + " of 150 files were not imported.");
    const auto list = folder().getChildFile ("gig.tandrodb.importing");
    EXPECT_TRUE (list.existsAsFile()) << "kept for the next opening";
    {
        sqlite_wrapper::Statement count (db, "SELECT 0, count(*) FROM Music;");
        ASSERT_TRUE (db.prepare (count) && count.step());
        EXPECT_EQ (count.columnInt(), 100 + in) << "the file holds what the list shows";
    }

    // The next opening (room again) offers the files that did not come in.
    dialogs.okAnswer = false;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (dialogs.questions[0], "Import stopped|The last import was stopped before it ended: " + juce::String (150 - in)
                                         + " of 150 dropped files were not imported. Import them now?");
    stuff::NodeCommandProvider::setInstance (nullptr);
}

// A library import that did not end (the program stopped) is named at the
// next opening; made again, its folder of lists is replaced unasked.
TEST_F (CollectionDocumentTest, ALibraryImportStoppedBeforeItsEndIsOfferedAgainAtTheNextOpening)
{
    tracks::registerXmlCollectionSchemes();
    juce::StringArray importWarnings;
    tracks::ImportXmlCollectionDialogs hooks;
    hooks.warn = [&] (const juce::String&, const juce::String& message) { importWarnings.add (message); };
    hooks.chooseFile = [] { return juce::File(); };
    hooks.askReplaceOrAdd = [] (const juce::String&) { ADD_FAILURE() << "asked to replace"; return 0; };
    hooks.askLoadTags = [] (const juce::String&) { ADD_FAILURE() << "asked about tags"; return 0; };
    tracks::setImportXmlCollectionDialogs (hooks);
    const auto tone = home.getChildFile ("music/one.wav");
    ASSERT_TRUE (writeTone (tone));
    const auto library = home.getChildFile ("rekordbox.xml");
    ASSERT_TRUE (library.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DJ_PLAYLISTS Version=\"1\"><PRODUCT Name=\"rekordbox\"/>"
                                          "<COLLECTION Entries=\"1\"><TRACK TrackID=\"1\" Name=\"One\" Location=\"file://localhost"
                                          + tone.getFullPathName() + "\"/></COLLECTION><PLAYLISTS><NODE Type=\"0\" Name=\"ROOT\">"
                                          "<NODE Name=\"Warm\" Type=\"1\" KeyType=\"0\"><TRACK Key=\"1\"/></NODE></NODE></PLAYLISTS></DJ_PLAYLISTS>"));

    const auto collectionFile = folder().getChildFile ("gig.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    // What the stopped import left: its tracks in, its folder of lists empty.
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    {
        tracks::ImportXmlCollectionCommand tracksOnly (collection->getMusicUri(), collection->getPlaylistsUri());
        ASSERT_EQ (tracksOnly.importFile (library)->getCode(), 0);
    }
    const auto listUri = [&] { return stuff::Uri (druvo::getCollectionPort().getPointer()->getDatabaseKey(), stuff::Path ("/Playlists/import-Rekordbox/Warm")); };
    auto warm = stuff::RepositoryRegistry::getNode (listUri());
    ASSERT_NE (warm, nullptr);
    {
        auto rows = warm->getRows();
        auto* list = dynamic_cast<stuff::NodeRows*> (rows.get());
        ASSERT_NE (list, nullptr);
        list->beginRemove();
        list->removeAnyRow (rows->getRow (lube::Index (0)).get());
        list->endRemove();
    }
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("first.tandrodb"), true));
    const auto record = folder().getChildFile ("gig.tandrodb.importing-library");
    ASSERT_TRUE (record.replaceWithText (library.getFullPathName()));

    dialogs.okAnswer = true;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (collectionFile, true));
    ASSERT_EQ (dialogs.questions.size(), 1);
    EXPECT_EQ (dialogs.questions[0], "Import stopped|The import of " + library.getFullPathName()
                                         + " was stopped before it ended: its playlists may not all be in the collection. Import it again?");
    EXPECT_FALSE (record.exists());
    tandro::test::runPendingMessages();
    EXPECT_TRUE (importWarnings.isEmpty()) << importWarnings.joinIntoString ("\n");
    warm = stuff::RepositoryRegistry::getNode (listUri());
    ASSERT_NE (warm, nullptr);
    EXPECT_EQ (warm->getRows()->getSize().get(), 1) << "the list is whole again";
    EXPECT_FALSE (record.exists()) << "the import ended";
    EXPECT_EQ (druvo::getCollectionPort().getPointer()->getMusicRows()->getSize().get(), 1);
    tracks::setImportXmlCollectionDialogs ({});
}

TEST_F (CollectionDocumentTest, AStaleRecentEntryIsReportedAndLeavesTheList)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto gone = folder().getChildFile ("gone.tandrodb");
    recent().add (gone);
    ASSERT_EQ (recent().getItem (0), gone);

    EXPECT_TRUE (gorvi::CollectionDocument::openRecent (0));
    EXPECT_FALSE (gone.exists());
    EXPECT_EQ (openFile(), first);
    EXPECT_EQ (recent().getItem (0), first);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].contains (gone.getFullPathName()));
}

TEST_F (CollectionDocumentTest, NewCollectionReAsksForTakenAndUnsafeNames)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    const auto outside = home.getChildFile ("escaped.tandrodb");

    dialogs.names = { "first", "", "../escaped", "a/b", juce::String ("bad") + juce::String::charToString (7), "Party" };
    EXPECT_TRUE (gorvi::CollectionDocument::createNew());
    EXPECT_EQ (openFile(), folder().getChildFile ("Party.tandrodb"));
    EXPECT_FALSE (outside.exists());

    ASSERT_EQ (dialogs.prompts.size(), 6);
    EXPECT_EQ (dialogs.prompts[0], "Please enter a name for your new collection");
    EXPECT_EQ (dialogs.prompts[1], "There is already a collection with the given name. Please enter a different name.");
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ (dialogs.prompts[i], "Please enter a name for your new collection") << i;
    for (const auto& proposal : dialogs.proposals)
        EXPECT_EQ (proposal, "collection");

    // Cancel: nothing changes.
    EXPECT_FALSE (gorvi::CollectionDocument::createNew());
    EXPECT_EQ (openFile(), folder().getChildFile ("Party.tandrodb"));
}

TEST_F (CollectionDocumentTest, SaveAsCopiesTheWholeCollectionAndOpensTheCopy)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    auto* before = druvo::getCollectionPort().getPointer();

    // Onto itself: nothing.
    dialogs.fileToChoose = first;
    EXPECT_TRUE (gorvi::CollectionDocument::saveAs());
    EXPECT_EQ (druvo::getCollectionPort().getPointer(), before);

    // Elsewhere, without the extension: the copy takes it and is opened.
    dialogs.fileToChoose = home.getChildFile ("copies/backup");
    dialogs.fileToChoose.getParentDirectory().createDirectory();
    EXPECT_TRUE (gorvi::CollectionDocument::saveAs());
    const auto copy = home.getChildFile ("copies/backup.tandrodb");
    EXPECT_EQ (openFile(), copy);
    EXPECT_TRUE (first.existsAsFile());
    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    EXPECT_NE (collection->getMusicRows(), nullptr);
}

TEST_F (CollectionDocumentTest, SaveAsThatTheDiskRefusesSaysWhyInOneBoxAndKeepsTheOpenCollection)
{
    tandro::test::SmallDisk disk (home.getChildFile ("Small"), 1 << 20);
    if (! disk.isMounted())
        GTEST_SKIP() << disk.whyNot();
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    auto* before = druvo::getCollectionPort().getPointer();
    const auto existing = disk.getFolder().getChildFile ("existing.tandrodb");
    ASSERT_TRUE (existing.replaceWithText ("an older collection"));

    const struct Case
    {
        const char* name;
        bool readOnly;
        juce::File target;
        const char* cause;
    } cases[] = {
        { "full disk, new name", false, disk.getFolder().getChildFile ("copy.tandrodb"), "The disk is full" },
        { "full disk, over a file", false, existing, "The disk is full" },
        { "read-only disk, new name", true, disk.getFolder().getChildFile ("copy.tandrodb"), "The folder cannot be written to" },
        { "read-only disk, over a file", true, existing, "The folder cannot be written to" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        SCOPED_TRACE (c.name);
        dialogs.warnings.clear();
        ASSERT_TRUE (c.readOnly ? disk.setReadOnly (true) : disk.fillLeaving (8192));
        dialogs.fileToChoose = c.target;
        EXPECT_TRUE (gorvi::CollectionDocument::saveAs());
        disk.setReadOnly (false);
        disk.empty();
        ASSERT_EQ (dialogs.warnings.size(), 1);
        EXPECT_EQ (dialogs.warnings[0], "Save collection as|The collection could not be saved as " + c.target.getFullPathName() + ".\n"
                                            + c.cause + ".\nThe open collection is unchanged.");
        EXPECT_EQ (druvo::getCollectionPort().getPointer(), before);
        EXPECT_EQ (existing.loadFileAsString(), "an older collection");
        EXPECT_EQ (disk.getFolder().getChildFile ("copy.tandrodb").exists(), false);
        EXPECT_EQ (disk.getFolder().findChildFiles (juce::File::findFiles, false, "*.copying-*").size(), 0);
    }
}

TEST_F (CollectionDocumentTest, SaveAsOntoTheOpenCollectionThroughALinkedFolderDoesNothing)
{
    const auto first = folder().getChildFile ("first.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (first, true));
    auto* before = druvo::getCollectionPort().getPointer();
    const auto alias = home.getChildFile ("Alias");
    ASSERT_TRUE (folder().createSymbolicLink (alias, true));
    const auto size = first.getSize();
    for (const auto& spelling : { alias.getChildFile ("first.tandrodb"), alias.getChildFile ("first"),
                                  juce::File (folder().getFullPathName() + "/../Quorvel/first.tandrodb") })
    {
        SCOPED_TRACE (spelling.getFullPathName());
        decks.emptiable = false;
        dialogs.fileToChoose = spelling;
        EXPECT_TRUE (gorvi::CollectionDocument::saveAs());
        EXPECT_EQ (druvo::getCollectionPort().getPointer(), before);
        EXPECT_TRUE (dialogs.questions.isEmpty()) << "no deck question either";
        EXPECT_TRUE (dialogs.warnings.isEmpty());
        EXPECT_EQ (first.getSize(), size);
    }
}

TEST_F (CollectionDocumentTest, WhatACopyCutShortByAKillLeftGoesAtTheNextStart)
{
    const auto target = home.getChildFile ("copies/backup.tandrodb");
    target.getParentDirectory().createDirectory();
    const auto part = target.getSiblingFile ("backup.tandrodb.copying-0badf00d");
    ASSERT_TRUE (part.replaceWithText ("half a copy"));
    const auto record = gorvi::MigrationRecord::getRecordFile().getSiblingFile ("collection-copy.running");
    record.getParentDirectory().createDirectory();
    ASSERT_TRUE (record.replaceWithText (target.getFullPathName()));
    ASSERT_TRUE (gorvi::CollectionDocument::openAtStartup (settingsFile.get()));
    EXPECT_FALSE (part.exists());
    EXPECT_FALSE (record.exists());
    EXPECT_FALSE (target.exists());

    // A save leaves no record behind.
    dialogs.fileToChoose = target;
    EXPECT_TRUE (gorvi::CollectionDocument::saveAs());
    EXPECT_EQ (openFile(), target);
    EXPECT_FALSE (record.exists());
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.copying-*").size(), 0);
}

TEST_F (CollectionDocumentTest, ImportPlaylistAsksForAFileOnlyWithACollection)
{
    int asked = 0;
    tracks::setPlaylistFileChooser ([&] (bool save, const juce::String&, const juce::File&, const juce::String& patterns)
    {
        ++asked;
        EXPECT_FALSE (save);
        EXPECT_TRUE (patterns.contains ("*.m3u"));
        return juce::File();
    });
    EXPECT_TRUE (gorvi::CollectionDocument::importPlaylist());
    EXPECT_EQ (asked, 0);
    EXPECT_TRUE (gorvi::getCollectionUri().isNull());

    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("lists.tandrodb"), true));
    EXPECT_EQ (gorvi::getCollectionUri(), druvo::getCollectionPort().getPointer()->getPlaylistsUri());
    EXPECT_TRUE (gorvi::CollectionDocument::importPlaylist());
    EXPECT_EQ (asked, 1);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_TRUE (dialogs.warnings.isEmpty());

    // A file that cannot be read is named in the warning and makes no list.
    const auto unreadable = folder().getChildFile ("Empty.m3u");
    ASSERT_TRUE (unreadable.replaceWithText ("\n"));
    tracks::setPlaylistFileChooser ([&] (bool, const juce::String&, const juce::File&, const juce::String&) { return unreadable; });
    EXPECT_TRUE (gorvi::CollectionDocument::importPlaylist());
    // Told once the command has returned.
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].contains (unreadable.getFullPathName())) << dialogs.warnings[0];
    auto playlists = stuff::RepositoryRegistry::getNode (gorvi::getCollectionUri());
    ASSERT_NE (playlists, nullptr);
    playlists->ensureChildrenLoaded();
    EXPECT_EQ (playlists->findChild ("Empty"), nullptr);

    // A list made without one of its entries: made, and the warning says which and why.
    auto provider = gorvi::createNodeCommandProvider();
    stuff::NodeCommandProvider::setInstance (provider.get());
    const auto tone = home.getChildFile ("crate/here.wav");
    ASSERT_TRUE (writeTone (tone));
    const auto partly = folder().getChildFile ("Partly.m3u");
    ASSERT_TRUE (partly.replaceWithText ("#EXTM3U\n" + tone.getFullPathName() + "\n/nowhere/gone.wav\n"));
    tracks::setPlaylistFileChooser ([&] (bool, const juce::String&, const juce::File&, const juce::String&) { return partly; });
    dialogs.warnings.clear();
    EXPECT_TRUE (gorvi::CollectionDocument::importPlaylist());
    stuff::NodeCommandProvider::setInstance (nullptr);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].contains ("1 file does not exist: /nowhere/gone.wav")) << dialogs.warnings[0];
    playlists->ensureChildrenLoaded();
    auto made = playlists->findChild ("Partly");
    ASSERT_NE (made, nullptr);
    EXPECT_EQ (made->getRows()->getSize().get(), 1);
    tracks::setPlaylistFileChooser (nullptr);
}

TEST_F (CollectionDocumentTest, ImportDirectoriesSaysWhichFilesItDidNotAddAndWhy)
{
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("imports.tandrodb"), true));
    auto music = druvo::getCollectionPort().getPointer()->getMusicRows();
    // The program's drop rules, which turn the chosen folders into an import.
    auto provider = gorvi::createNodeCommandProvider();
    stuff::NodeCommandProvider::setInstance (provider.get());
    const auto crate = home.getChildFile ("crate");
    ASSERT_TRUE (writeTone (crate.getChildFile ("good.wav")));
    ASSERT_TRUE (crate.getChildFile ("notes.mp3").replaceWithText ("liner notes, not sound"));
    const auto clean = home.getChildFile ("clean");
    ASSERT_TRUE (writeTone (clean.getChildFile ("fine.wav")));

    const struct { juce::File folder; int added; const char* warning; } cases[] = {
        { crate, 1, "Files Not Added|One file was not added: 1 not audio.\n\nnotes.mp3: not audio" },
        { clean, 1, nullptr },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        dialogs.warnings.clear();
        dialogs.itemsToImport = { c.folder };
        const auto before = music->getSize().get();
        EXPECT_TRUE (gorvi::CollectionDocument::importDirectories());
        EXPECT_EQ (music->getSize().get(), before + c.added);
        EXPECT_EQ (dialogs.warnings, c.warning != nullptr ? juce::StringArray { c.warning } : juce::StringArray());
        EXPECT_FALSE (folder().getChildFile ("imports.tandrodb.importing").exists()) << "a finished import left its list";
    }
    EXPECT_EQ (dialogs.importTitles, juce::StringArray ({ "Import Directories", "Import Directories" }));
    stuff::NodeCommandProvider::setInstance (nullptr);
}

TEST_F (CollectionDocumentTest, MigrationTargetsTakeTheSiblingOrAFreeName)
{
    const auto library = home.getChildFile ("old/library.tlz");
    library.getParentDirectory().createDirectory();
    ASSERT_TRUE (library.replaceWithText ("x"));
    EXPECT_EQ (gorvi::CollectionDocument::suggestMigrationTarget (library), home.getChildFile ("old/library.tandrodb"));
    ASSERT_TRUE (home.getChildFile ("old/library.tandrodb").replaceWithText ("x"));
    EXPECT_EQ (gorvi::CollectionDocument::suggestMigrationTarget (library), home.getChildFile ("old/library_0.tandrodb"));

    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto inside = appData.getChildFile ("Vendor/Old App/library.drux");
    EXPECT_EQ (gorvi::CollectionDocument::suggestMigrationTarget (inside), folder().getChildFile ("vendor-old-app-library.tandrodb"));
}

TEST (CollectionChoiceWindows, ReturnNeverPicksTheDestructiveAnswer)
{
    const struct { const char* name; int which; juce::String first, second; int onReturn; int onEscape; } cases[] = {
        { "migration", 0, "Migrate Now", "Migrate Later", 1, 2 },
        { "overwrite", 1, "Merge", "Overwrite", 1, 1 },
        { "interrupted migration", 2, "Migrate Again", "Later", 1, 2 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
        {
            std::unique_ptr<juce::AlertWindow> window;
            if (c.which == 0)
                window = std::make_unique<gorvi::MigrationChoiceWindow>();
            else if (c.which == 1)
                window = std::make_unique<gorvi::OverwriteChoiceWindow>();
            else
                window = std::make_unique<gorvi::InterruptedMigrationWindow> ("The migration of /music/old.drux was interrupted.");
            juce::StringArray texts;
            for (auto* child : window->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    texts.add (button->getButtonText());
            EXPECT_EQ (texts, juce::StringArray (c.first, c.second));
            int result = -1;
            window->enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);
            static_cast<juce::Component&> (*window).keyPressed (juce::KeyPress (key));
            EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&result] { return result != -1; }));
            EXPECT_EQ (result, key == juce::KeyPress::returnKey ? c.onReturn : c.onEscape);
        }
    }
}

//==============================================================================
namespace
{
namespace p = tracks::property;

core::Ref<stuff::Row> rowWithPath (stuff::Rows& rows, const juce::String& path)
{
    for (int64_t i = 0; i < rows.getSize().get(); ++i)
        if (auto row = rows.getRow (lube::Index (i)); row != nullptr && row->getValue (lube::Id (p::fullpath)).serialize() == path)
            return row;
    return {};
}

juce::StringArray pathsOf (const stuff::Uri& node)
{
    core::Ref<stuff::Node> resolved;
    juce::StringArray paths;
    if (! lube::succeeded (stuff::Command::resolveTarget (node, resolved).get()) || resolved == nullptr)
        return paths;
    if (auto rows = resolved->getRows())
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            if (auto row = rows->getRow (lube::Index (i)))
                paths.add (row->getValue (lube::Id (p::fullpath)).serialize());
    return paths;
}
} // namespace

TEST_F (CollectionDocumentTest, MigrateNowBringsTheEarlierLibraryIntoANewCollection)
{
    const auto music = home.getChildFile ("Old Music");
    const auto one = music.getChildFile ("one.wav"), two = music.getChildFile ("two.wav"), three = music.getChildFile ("three.wav");
    for (const auto& file : { one, two, three })
        ASSERT_TRUE (writeTone (file));

    legacy::fixtures::TlzLibrary library;
    library.tracks = {
        { { "TrackID", "1" }, { "Location", "file://localhost/" + one.getFullPathName().replace (" ", "%20") }, { "Name", "First" },
          { "BPM", "120" }, { "rating", "3" }, { "gainMedia", "3" }, { "Bitrate", "16.9" }, { "startPosition", "250" },
          { "locationSave", "1000\tIntro\n2000\tDrop\n" }, { "loopSave", "4000\t4.0\t\tFour beats\n6000\t7000\t\tFixed\n" } },
        { { "TrackID", "2" }, { "Location", two.getFullPathName() }, { "Name", "Second" }, { "Artist", "Someone" } },
        { { "TrackID", "3" }, { "Location", three.getFullPathName() }, { "Genre", "House" } },
        { { "TrackID", "4" }, { "Location", music.getChildFile ("gone.wav").getFullPathName() } },
        { { "TrackID", "5" }, { "Location", one.getFullPathName().toUpperCase() }, { "Name", "Not paired by case" } },
    };
    library.playlists = { { "Warm Up", "3", "1", "3", "4", "2" } };
    const auto file = home.getChildFile ("old/library.drux");
    ASSERT_TRUE (legacy::fixtures::writeTlz (file, library));

    // The second track's peak file, in a folder the finder knows.
    const auto peaks = home.getChildFile ("Old Peaks");
    legacy::fixtures::PeakFile peak;
    peak.columnCount = 4;
    peak.duration = 2;
    peak.tempo = 126.0f;
    peak.gainField = 4;
    peak.cues[1] = 1500.0;
    peak.loopStart = 500.0;
    peak.loopEnd = 900.0;
    peak.firstChannel = { 10, 20, 30, 40 };
    peak.secondChannel = { 1, 2, 3, 4 };
    ASSERT_TRUE (legacy::fixtures::writePeakFile (peaks.getChildFile ("two.wav.dpk"), peak));
    // The third track's peak file has its analysis document already: kept.
    ASSERT_TRUE (legacy::fixtures::writePeakFile (peaks.getChildFile ("three.wav.dpk"), peak));
    const auto existing = peaks.getChildFile ("three.wav.analysis");
    ASSERT_TRUE (existing.replaceWithText ("<Analysis kept=\"1\"/>"));
    auto* finder = obsolete::DpkFinder::getInstance();
    ASSERT_NE (finder, nullptr);
    finder->addDirectory (peaks);

    recent().add (file);
    dialogs.migrationAnswer = 1;
    const auto target = folder().getChildFile ("migrated.tandrodb");
    dialogs.fileToChoose = folder().getChildFile ("migrated.db"); // the extension is forced
    // The "Migrated" folder is named by the migration: no name editor is asked for from its thread.
    std::atomic<int> renameRequests { 0 };
    tracks::setRenameRequest ([&] (stuff::Node&) { ++renameRequests; });
    const bool opened = gorvi::CollectionDocument::openFile (file, true);
    tracks::setRenameRequest (nullptr);
    ASSERT_TRUE (opened) << dialogs.warnings.joinIntoString ("; ");
    EXPECT_EQ (renameRequests.load(), 0);
    EXPECT_EQ (openFile(), target);
    // The two entries whose files are not there (one differs only by case)
    // are said at the end, not dropped without a word.
    ASSERT_EQ (dialogs.warnings.size(), 1) << dialogs.warnings.joinIntoString ("; ");
    EXPECT_TRUE (dialogs.warnings[0].startsWith ("Migration ended|The migration of library.drux ended: 3 of 5 library tracks are in the collection."))
        << dialogs.warnings[0];
    EXPECT_TRUE (dialogs.warnings[0].contains ("2 library tracks were left out because their files are missing:\n    "
                                               + music.getChildFile ("gone.wav").getFullPathName()))
        << dialogs.warnings[0];
    // Only the chosen collection was written: no working file stays beside it.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*migrating*").size(), 0);
    EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
    EXPECT_EQ (recent().getItem (0), target);
    for (int i = 0; i < recent().getNumItems(); ++i)
        EXPECT_NE (recent().getItem (i), file);

    auto* collection = druvo::getCollectionPort().getPointer();
    ASSERT_NE (collection, nullptr);
    auto rows = collection->getMusicRows();
    ASSERT_NE (rows, nullptr);
    EXPECT_EQ (rows->getSize().get(), 3);
    auto first = rowWithPath (*rows, one.getFullPathName());
    auto second = rowWithPath (*rows, two.getFullPathName());
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getValue (lube::Id (p::name)).serialize(), "First");
    EXPECT_EQ (first->getValue (lube::Id (p::rating)).getNumeric(), 4.0);
    EXPECT_NEAR (first->getValue (lube::Id (p::gainDb)).getNumeric(), 3.0, 1e-6);
    EXPECT_EQ (first->getValue (lube::Id (p::bitdepth)).getNumeric(), 16.0);
    EXPECT_EQ (second->getValue (lube::Id (p::artist)).serialize(), "Someone");

    auto* firstTrack = tracks_db::CollectionTrack::fromRow (first.get());
    ASSERT_NE (firstTrack, nullptr);
    ASSERT_NE (firstTrack->getCueLoops(), nullptr);
    const auto& cues = *firstTrack->getCueLoops();
    double start = 0, end = 0;
    ASSERT_TRUE (cues.getCueLoop (8, start, end));
    EXPECT_EQ (start, 250.0);
    ASSERT_TRUE (cues.getCueLoop (9, start, end));
    EXPECT_EQ (start, 1000.0);
    EXPECT_EQ (cues.getName (9), "Intro");
    ASSERT_TRUE (cues.getCueLoop (11, start, end));
    EXPECT_EQ (start, 4000.0);
    EXPECT_EQ (end, 6000.0); // four beats at 120 BPM
    ASSERT_TRUE (cues.getCueLoop (12, start, end));
    EXPECT_EQ (end, 7000.0);

    // The peak file: tempo, gain, loop in slot 0, cue 1 in slot 9, a document beside it.
    EXPECT_NEAR (second->getValue (lube::Id (p::bpm)).getNumeric(), 126.0, 1e-9);
    EXPECT_NEAR (second->getValue (lube::Id (p::gainDb)).getNumeric(), 3.0, 1e-6);
    auto* secondTrack = tracks_db::CollectionTrack::fromRow (second.get());
    ASSERT_NE (secondTrack->getCueLoops(), nullptr);
    ASSERT_TRUE (secondTrack->getCueLoops()->getCueLoop (0, start, end));
    EXPECT_EQ (start, 500.0);
    EXPECT_EQ (end, 900.0);
    ASSERT_TRUE (secondTrack->getCueLoops()->getCueLoop (9, start, end));
    EXPECT_EQ (start, 1500.0);
    EXPECT_TRUE (peaks.getChildFile ("two.wav.analysis").existsAsFile());
    EXPECT_EQ (secondTrack->getAnalysisStatusKind(), 5);

    EXPECT_EQ (existing.loadFileAsString(), "<Analysis kept=\"1\"/>");
    auto third = rowWithPath (*rows, three.getFullPathName());
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (tracks_db::CollectionTrack::fromRow (third.get())->getAnalysisStatusKind(), 5);

    // The playlist in the legacy order, each track once, the missing one left out.
    const stuff::Uri list (collection->getPlaylistsUri().getRoot(), stuff::Path ("/Playlists/Migrated/Warm Up"));
    EXPECT_EQ (pathsOf (list), juce::StringArray (three.getFullPathName(), one.getFullPathName(), two.getFullPathName()));
}

TEST_F (CollectionDocumentTest, AFailedOverwriteLeavesTheOldCollection)
{
    const auto target = folder().getChildFile ("kept.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (target, true));
    druvo::getCollectionPort().setReference (nullptr);
    const auto before = target.getSize();
    ASSERT_GT (before, 0);

    const auto file = home.getChildFile ("old/broken.drux");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<TLZ><Collection><Tracks>"));
    dialogs.migrationAnswer = 1;
    dialogs.fileToChoose = target;
    dialogs.overwriteAnswer = 2;
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (file, true));
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_EQ (dialogs.warnings[0], "Collection opening failed|Could not open: " + file.getFullPathName() + "\n" + failureText);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*migrating*").size(), 0);
}

//==============================================================================
namespace
{
// A library of the given files (each an entry with its own id and name).
juce::File writeLibraryOf (const juce::File& file, const juce::Array<juce::File>& tracks)
{
    legacy::fixtures::TlzLibrary library;
    for (int i = 0; i < tracks.size(); ++i)
        library.tracks.push_back ({ { "TrackID", juce::String (i + 1) }, { "Location", tracks[i].getFullPathName() },
                                    { "Name", tracks[i].getFileNameWithoutExtension() } });
    return legacy::fixtures::writeTlz (file, library) ? file : juce::File();
}

// A library of the locations as they stand (dots and all), and its
// playlists (each its name, then the ids of its tracks: location i is id i + 1).
juce::File writeLibraryOfLocations (const juce::File& file, const juce::StringArray& locations,
                                    const std::vector<juce::StringArray>& playlists = {})
{
    legacy::fixtures::TlzLibrary library;
    for (int i = 0; i < locations.size(); ++i)
        library.tracks.push_back ({ { "TrackID", juce::String (i + 1) }, { "Location", locations[i] }, { "Name", "L" + juce::String (i) } });
    library.playlists = playlists;
    return legacy::fixtures::writeTlz (file, library) ? file : juce::File();
}

// The tracks of the collection file, read once nothing holds it open.
int tracksIn (const juce::File& collection)
{
    druvo::getCollectionPort().setReference (nullptr);
    return tracks_db::inspectCollectionFile (collection).totalTracks;
}
} // namespace

TEST_F (CollectionDocumentTest, AMigrationRecordReadsBackWhatItWroteAndRefusesWhatIsNotARecord)
{
    EXPECT_FALSE (gorvi::MigrationRecord::read().has_value());

    // Names as a DJ's disks hold them: blanks, quotes, a newline, non-ASCII.
    const gorvi::MigrationRecord written { home.getChildFile (juce::String::fromUTF8 ("Old \"Lib\"\nrary/\xc3\xbcmlaut.drux")),
                                           home.getChildFile ("Sets/Mig N.tandrodb"), true };
    ASSERT_TRUE (written.write());
    const auto read = gorvi::MigrationRecord::read();
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->library, written.library);
    EXPECT_EQ (read->target, written.target);
    EXPECT_TRUE (read->merge);

    const struct { const char* name; juce::String text; } cases[] = {
        { "empty", "" },
        { "cut short", juce::String ("{\"library\": \"/a.drux\", \"tar") },
        { "not an object", "[1, 2]" },
        { "relative paths", "{\"library\": \"a.drux\", \"target\": \"b.tandrodb\"}" },
        { "no target", "{\"library\": \"/a.drux\"}" },
        { "huge", juce::String::repeatedString ("x", 100000) },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ASSERT_TRUE (gorvi::MigrationRecord::getRecordFile().replaceWithText (c.text));
        EXPECT_FALSE (gorvi::MigrationRecord::read().has_value());
    }
    gorvi::MigrationRecord::clear();
    EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
}

TEST (MigrationRecord, TheWorkingFileTakesTheTargetsNameWithItsSideFilesAndLeavesNoJournalOfTheOldOne)
{
    tandro::test::TempFolder folder;
    const auto target = folder.getChildFile ("Mig N.tandrodb");
    const auto working = gorvi::MigrationRecord::workingFileOf (target);
    EXPECT_EQ (working, folder.getChildFile ("Mig N.tandrodb.migrating"));
    EXPECT_FALSE (working.hasFileExtension (".tandrodb")); // never offered as a collection

    // Without a working file nothing moves and the target stays.
    ASSERT_TRUE (target.replaceWithText ("old"));
    EXPECT_FALSE (gorvi::MigrationRecord::moveWorkingFileToTarget (target));
    EXPECT_EQ (target.loadFileAsString(), "old");

    // The old collection's journal would be rolled back into the new file:
    // it goes; its stopped import's list stays unless the new one brings one.
    ASSERT_TRUE (target.getSiblingFile ("Mig N.tandrodb-journal").replaceWithText ("old journal"));
    ASSERT_TRUE (target.getSiblingFile ("Mig N.tandrodb.importing").replaceWithText ("old list"));
    ASSERT_TRUE (working.replaceWithText ("new"));
    ASSERT_TRUE (working.getSiblingFile ("Mig N.tandrodb.migrating-wal").replaceWithText ("new wal"));
    ASSERT_TRUE (gorvi::MigrationRecord::moveWorkingFileToTarget (target));
    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_FALSE (target.getSiblingFile ("Mig N.tandrodb-journal").exists());
    EXPECT_EQ (target.getSiblingFile ("Mig N.tandrodb-wal").loadFileAsString(), "new wal");
    EXPECT_EQ (target.getSiblingFile ("Mig N.tandrodb.importing").loadFileAsString(), "old list");
    EXPECT_FALSE (working.exists());

    // Leftovers of a run cut short all go.
    ASSERT_TRUE (working.replaceWithText (""));
    for (const auto& side : gorvi::MigrationRecord::sideFilesOf (working))
        ASSERT_TRUE (side.replaceWithText ("left"));
    EXPECT_TRUE (gorvi::MigrationRecord::removeWorkingFiles (target));
    EXPECT_EQ (folder.getFile().findChildFiles (juce::File::findFiles, false, "*migrating*").size(), 0);
    EXPECT_EQ (target.loadFileAsString(), "new");
}

TEST_F (CollectionDocumentTest, AMigrationCutShortIsSaidAtTheNextStartAndRunsAgainWhenAsked)
{
    const auto music = home.getChildFile ("Old Music");
    juce::Array<juce::File> files;
    for (const auto* name : { "one.wav", "two.wav", "three.wav" })
    {
        files.add (music.getChildFile (name));
        ASSERT_TRUE (writeTone (files.getLast()));
    }
    const auto library = writeLibraryOf (home.getChildFile ("old/library.drux"), files);
    ASSERT_NE (library, juce::File());
    const auto previous = folder().getChildFile ("previous.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (previous, true));

    // What a kill during the run leaves: its record, a working collection
    // without tracks, its journal and an import's list beside it.
    const auto target = home.getChildFile ("Sets/MigN.tandrodb");
    const auto working = gorvi::MigrationRecord::workingFileOf (target);
    ASSERT_TRUE ((gorvi::MigrationRecord { library, target, false }).write());
    {
        auto half = tracks_db::Collection::create (working);
        ASSERT_NE (half, nullptr);
        half->close();
    }
    for (const auto& side : gorvi::MigrationRecord::sideFilesOf (working))
        ASSERT_TRUE (side.replaceWithText ("left"));

    const auto leftovers = [&] { return target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*migrating*").size(); };
    const auto restart = [&] (int answer)
    {
        druvo::getCollectionPort().setReference (nullptr);
        dialogs.interruptedMessages.clear();
        dialogs.warnings.clear();
        dialogs.interruptedAnswer = answer;
        return gorvi::CollectionDocument::openAtStartup (settingsFile.get());
    };
    const auto said = "The migration of " + library.getFullPathName() + " was interrupted.";

    // "Later": the previous collection, nothing under the chosen name, no
    // leftovers; asked again at the next start.
    ASSERT_TRUE (restart (2));
    ASSERT_EQ (dialogs.interruptedMessages.size(), 1);
    EXPECT_TRUE (dialogs.interruptedMessages[0].startsWith (said)) << dialogs.interruptedMessages[0];
    EXPECT_EQ (openFile(), previous);
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (leftovers(), 0);
    EXPECT_TRUE (gorvi::MigrationRecord::read().has_value());

    // "Migrate Again": the run completes into the chosen name and opens.
    ASSERT_TRUE (restart (1));
    ASSERT_EQ (dialogs.interruptedMessages.size(), 1);
    EXPECT_EQ (openFile(), target);
    EXPECT_EQ (leftovers(), 0);
    EXPECT_EQ (tracksIn (target), 3);
    EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
    EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("; ");

    // Nothing more to say at the start after.
    ASSERT_TRUE (restart (1));
    EXPECT_TRUE (dialogs.interruptedMessages.isEmpty());

    // A record whose library has gone is dropped without a question, its
    // leftovers with it.
    ASSERT_TRUE ((gorvi::MigrationRecord { home.getChildFile ("gone.drux"), target, false }).write());
    ASSERT_TRUE (working.replaceWithText (""));
    ASSERT_TRUE (restart (1));
    EXPECT_TRUE (dialogs.interruptedMessages.isEmpty());
    EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
    EXPECT_EQ (leftovers(), 0);
    EXPECT_EQ (tracksIn (target), 3);
}

TEST_F (CollectionDocumentTest, MergeKeepsTheCollectionsTracksAndOverwriteReplacesThemAlsoWhenItIsTheOpenOne)
{
    const auto music = home.getChildFile ("Old Music");
    const auto first = music.getChildFile ("first.wav"), second = music.getChildFile ("second.wav"), third = music.getChildFile ("third.wav");
    for (const auto& file : { first, second, third })
        ASSERT_TRUE (writeTone (file));
    const auto earlier = writeLibraryOf (home.getChildFile ("old/earlier.drux"), { first });
    const auto later = writeLibraryOf (home.getChildFile ("old/later.drux"), { second, third });
    ASSERT_NE (earlier, juce::File());
    ASSERT_NE (later, juce::File());

    // The second migration's chooser may name the target through a link to its folder.
    const struct { const char* name; int answer; bool open; int tracks; bool linked; } cases[] = {
        { "merge into the open one", 1, true, 3, false },
        { "merge into a closed one", 1, false, 3, false },
        { "overwrite the open one", 2, true, 2, false },
        { "overwrite a closed one", 2, false, 2, false },
        { "merge into the open one through a linked folder", 1, true, 3, true },
        { "overwrite the open one through a linked folder", 2, true, 2, true },
    };
    const auto target = home.getChildFile ("Sets/Kept.tandrodb");
    target.getParentDirectory().createDirectory();
    ASSERT_TRUE (target.getParentDirectory().createSymbolicLink (home.getChildFile ("Alias"), true));
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        druvo::getCollectionPort().setReference (nullptr);
        target.deleteFile();
        dialogs.warnings.clear();
        dialogs.migrationAnswer = 1;
        dialogs.fileToChoose = target;
        ASSERT_TRUE (gorvi::CollectionDocument::openFile (earlier, true)) << dialogs.warnings.joinIntoString ("; ");
        ASSERT_EQ (tracksIn (target), 1);
        if (c.open)
            ASSERT_TRUE (gorvi::CollectionDocument::openFile (target, true));
        else
            ASSERT_TRUE (gorvi::CollectionDocument::openFile (folder().getChildFile ("other.tandrodb"), true));

        dialogs.overwriteAnswer = c.answer;
        if (c.linked)
            dialogs.fileToChoose = home.getChildFile ("Alias/Kept.tandrodb");
        ASSERT_TRUE (gorvi::CollectionDocument::openFile (later, true)) << dialogs.warnings.joinIntoString ("; ");
        EXPECT_TRUE (core::isSameFile (openFile(), target)) << openFile().getFullPathName();
        auto rows = druvo::getCollectionPort().getPointer()->getMusicRows();
        ASSERT_NE (rows, nullptr);
        EXPECT_EQ (rows->getSize().get(), c.tracks);
        EXPECT_EQ (rowWithPath (*rows, first.getFullPathName()) != nullptr, c.tracks == 3);
        EXPECT_NE (rowWithPath (*rows, third.getFullPathName()), nullptr);
        EXPECT_EQ (tracksIn (target), c.tracks);
        EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*migrating*").size(), 0);
        EXPECT_TRUE (dialogs.warnings.isEmpty()) << dialogs.warnings.joinIntoString ("; ");
    }
}

TEST_F (CollectionDocumentTest, EntriesThatAreMissingOrNotFilesAreLeftOutAndSaidWithoutOpeningThem)
{
    const auto music = home.getChildFile ("Old Music");
    const auto real = music.getChildFile ("real.wav"), pipe = music.getChildFile ("pipe.wav");
    ASSERT_TRUE (writeTone (real));
    // A FIFO opened for reading would wait for a writer for good.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto library = writeLibraryOf (home.getChildFile ("old/library.drux"),
                                         { real, pipe, music.getChildFile ("gone.wav"), juce::File ("/dev/zero") });
    ASSERT_NE (library, juce::File());

    dialogs.migrationAnswer = 1;
    const auto target = home.getChildFile ("Sets/Mixed.tandrodb");
    dialogs.fileToChoose = target;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (library, true)) << dialogs.warnings.joinIntoString ("; ");
    EXPECT_EQ (openFile(), target);
    EXPECT_EQ (tracksIn (target), 1);
    // Nothing but the chosen collection was made: no file in the default
    // folder, none beside the target.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
    EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.copying-*").size(), 0);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    const auto& said = dialogs.warnings[0];
    EXPECT_TRUE (said.contains ("1 of 4 library tracks are in the collection.")) << said;
    EXPECT_TRUE (said.contains ("1 library track was left out because its file is missing:\n    "
                                + music.getChildFile ("gone.wav").getFullPathName()))
        << said;
    EXPECT_TRUE (said.contains ("2 library tracks were left out because they are not files:\n    " + pipe.getFullPathName()
                                + "\n    /dev/zero"))
        << said;

    // A library none of whose files is here still migrates (its lists, empty),
    // and says so, where the import of nothing used to fail the run.
    const auto gone = writeLibraryOf (home.getChildFile ("old/gone.drux"), { music.getChildFile ("a.wav"), music.getChildFile ("b.wav") });
    ASSERT_NE (gone, juce::File());
    dialogs.warnings.clear();
    const auto empty = home.getChildFile ("Sets/Empty.tandrodb");
    dialogs.fileToChoose = empty;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (gone, true)) << dialogs.warnings.joinIntoString ("; ");
    EXPECT_EQ (openFile(), empty);
    EXPECT_EQ (tracksIn (empty), 0);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].contains ("0 of 2 library tracks are in the collection.")) << dialogs.warnings[0];
    EXPECT_TRUE (dialogs.warnings[0].contains ("2 library tracks were left out because their files are missing:")) << dialogs.warnings[0];
}

// The earlier program's library as a hostile or careless one leaves it: each
// location is migrated, left out as missing, or left out unopened as not a
// file or not a track file, and the end says how many of each.
TEST_F (CollectionDocumentTest, EachLocationOfTheLibraryIsMigratedOrLeftOutWithItsWord)
{
    const auto music = home.getChildFile ("Old Music");
    const auto m = [&music] (const char* name) { return music.getChildFile (name).getFullPathName(); };
    ASSERT_TRUE (writeTone (music.getChildFile ("real.wav")));
    ASSERT_TRUE (writeTone (music.getChildFile ("LOUD.WAV")));
    ASSERT_TRUE (writeTone (music.getChildFile ("tab\tbed.wav")));
    ASSERT_TRUE (writeTone (music.getChildFile ("new\nline.wav")));
    ASSERT_EQ (::mkfifo (m ("pipe.wav").toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink (m ("pipe.wav").toRawUTF8(), m ("pipe-link.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/proc/self/environ", m ("environ.mp3").toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/etc/passwd", m ("passwd.mp3").toRawUTF8()), 0);
    ASSERT_TRUE (music.getChildFile ("Crate").createDirectory());
    ASSERT_TRUE (music.getChildFile ("notes.txt").replaceWithText ("liner notes"));
    const auto up = m ("../../../../../../../..");
    const struct
    {
        juce::String location;
        const char* verdict;
    } cases[] = {
        { m ("real.wav"), "in" },
        { m ("LOUD.WAV"), "in" },
        { m ("gone.wav"), "missing" },
        { "C:\\Music\\x.mp3", "missing" },
        { m ("pipe.wav"), "not a file" },
        { m ("pipe-link.mp3"), "not a file" },
        { m ("environ.mp3"), "not a file" },
        { m ("Crate"), "not a file" },
        { "/dev/zero", "not a file" },
        { "/dev/urandom", "not a file" },
        { "/proc/self/mem", "not a file" },
        { "/proc/cpuinfo", "not a file" },
        { "/sys/kernel/notes", "not a file" },
        { up + "/dev/stdin", "not a file" },
        { up + "/etc/passwd", "not a track file" },
        { m ("passwd.mp3"), "not a track file" },
        { m ("notes.txt"), "not a track file" },
        // The track's path keeps a tab; a line break it would keep as a blank, naming another file.
        { m ("tab\tbed.wav"), "in" },
        { m ("new\nline.wav"), "line break" },
        { m ("gone\rline.wav"), "line break" },
        { "\n", "line break" },
    };
    juce::StringArray locations;
    std::map<juce::String, int> counts;
    for (const auto& c : cases)
    {
        locations.add (c.location);
        ++counts[c.verdict];
    }
    const auto id = [&cases] (const juce::String& location)
    {
        for (size_t i = 0; i < std::size (cases); ++i)
            if (cases[i].location == location)
                return juce::String ((int) i + 1);
        ADD_FAILURE() << location;
        return juce::String();
    };
    // A list naming tracks left out, one of them twice, and a list of such tracks alone.
    const auto library = writeLibraryOfLocations (home.getChildFile ("old/library.drux"), locations,
                                                  { { "Set", id (m ("real.wav")), id (m ("pipe.wav")), id (m ("new\nline.wav")), id (m ("gone.wav")),
                                                      id (m ("new\nline.wav")), id (m ("LOUD.WAV")) },
                                                    { "Refused", id ("\n"), id (m ("Crate")), id ("\n") } });
    ASSERT_NE (library, juce::File());
    dialogs.migrationAnswer = 1;
    const auto target = home.getChildFile ("Sets/Hostile.tandrodb");
    dialogs.fileToChoose = target;
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (library, true)) << dialogs.warnings.joinIntoString ("; ");
    auto rows = druvo::getCollectionPort().getPointer()->getMusicRows();
    ASSERT_NE (rows, nullptr);
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (rowWithPath (*rows, core::lexicallyNormalPath (c.location)) != nullptr, juce::String (c.verdict) == "in");
    }
    const auto playlists = druvo::getCollectionPort().getPointer()->getPlaylistsUri().getRoot();
    EXPECT_EQ (pathsOf (stuff::Uri (playlists, stuff::Path ("/Playlists/Migrated/Set"))), juce::StringArray (m ("real.wav"), m ("LOUD.WAV")));
    EXPECT_EQ (pathsOf (stuff::Uri (playlists, stuff::Path ("/Playlists/Migrated/Refused"))), juce::StringArray());
    EXPECT_NE (stuff::RepositoryRegistry::getNode (stuff::Uri (playlists, stuff::Path ("/Playlists/Migrated/Refused"))), nullptr) << "made, and empty";
    EXPECT_EQ (tracksIn (target), counts["in"]);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    const auto& said = dialogs.warnings[0];
    const auto total = (int) std::size (cases);
    EXPECT_TRUE (said.contains (juce::String (counts["in"]) + " of " + juce::String (total) + " library tracks are in the collection.")) << said;
    EXPECT_TRUE (said.contains (juce::String (counts["missing"]) + " library tracks were left out because their files are missing:")) << said;
    EXPECT_TRUE (said.contains (juce::String (counts["not a file"]) + " library tracks were left out because they are not files:")) << said;
    EXPECT_TRUE (said.contains (juce::String (counts["not a track file"]) + " library tracks were left out because they are not track files:"))
        << said;
    EXPECT_TRUE (said.contains (juce::String (counts["line break"]) + " library tracks were left out because their locations hold a line break:\n    "
                                + m ("new\\nline.wav") + "\n"))
        << said;
    EXPECT_TRUE (said.contains ("\n\n7 playlist entries name a track that was not imported\n\n"
                                "1 playlist was made empty, since each of its entries names a track that was not imported:\n    Refused"))
        << said;
    // Every track of the collection names its file.
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
    {
        const auto path = rows->getRow (lube::Index (i))->getValue (lube::Id (p::fullpath)).serialize();
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
    }
}

TEST_F (CollectionDocumentTest, AWriteRefusedDuringTheMigrationEndsItWithAMessageAndNothingUnderTheChosenName)
{
    const auto music = home.getChildFile ("Old Music");
    juce::Array<juce::File> files;
    for (int i = 0; i < 300; ++i)
    {
        files.add (music.getChildFile ("track " + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeTone (files.getLast()));
    }
    const auto library = writeLibraryOf (home.getChildFile ("old/library.drux"), files);
    ASSERT_NE (library, juce::File());
    const auto previous = folder().getChildFile ("previous.tandrodb");
    ASSERT_TRUE (gorvi::CollectionDocument::openFile (previous, true));

    // The file size limit stands for a disk that fills: past it every write
    // fails (EFBIG), at the first page or part way through the tracks.
    struct rlimit saved {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    const struct { const char* name; rlim_t limit; const char* cause; } cases[] = {
        { "no first page", 2048, "The collection could not be made" },
        { "part way", 160 * 1024, nullptr },
    };
    const auto target = home.getChildFile ("Sets/Full.tandrodb");
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        dialogs.warnings.clear();
        dialogs.migrationAnswer = 1;
        dialogs.fileToChoose = target;
        struct rlimit limited = saved;
        limited.rlim_cur = c.limit;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
        const bool opened = gorvi::CollectionDocument::openFile (library, true);
        ::setrlimit (RLIMIT_FSIZE, &saved);
        EXPECT_FALSE (opened);
        EXPECT_EQ (openFile(), previous);
        ASSERT_EQ (dialogs.warnings.size(), 1);
        EXPECT_TRUE (dialogs.warnings[0].startsWith ("Migration failed|The migration of " + library.getFullPathName() + " stopped.\n"))
            << dialogs.warnings[0];
        if (c.cause != nullptr)
        {
            EXPECT_TRUE (dialogs.warnings[0].contains (c.cause)) << dialogs.warnings[0];
        }
        EXPECT_TRUE (dialogs.warnings[0].endsWith ("Nothing was saved as " + target.getFullPathName() + ".")) << dialogs.warnings[0];
        EXPECT_EQ (target.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 0);
        EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
    }
    std::signal (SIGXFSZ, oldHandler);

    // A folder that cannot be written (here: a file stands where the folder
    // would be) is named before anything is made.
    const auto notAFolder = home.getChildFile ("Blocked");
    ASSERT_TRUE (notAFolder.replaceWithText ("a file"));
    dialogs.warnings.clear();
    dialogs.fileToChoose = notAFolder.getChildFile ("Col.tandrodb");
    EXPECT_FALSE (gorvi::CollectionDocument::openFile (library, true));
    EXPECT_EQ (openFile(), previous);
    ASSERT_EQ (dialogs.warnings.size(), 1);
    EXPECT_TRUE (dialogs.warnings[0].contains ("The folder cannot be written: " + notAFolder.getFullPathName())) << dialogs.warnings[0];
    EXPECT_EQ (notAFolder.loadFileAsString(), "a file");
    EXPECT_FALSE (gorvi::MigrationRecord::getRecordFile().exists());
}

TEST (Migration, SavedCuesAndLoopsShareTheirSlots)
{
    const auto lines = [] (int n, const char* form)
    {
        juce::String text;
        for (int i = 0; i < n; ++i)
            text << juce::String (form).replace ("N", juce::String ((i + 1) * 1000)) << "\n";
        return text;
    };
    struct Case
    {
        int cues, loops;
        int firstLoopSlot, lastSlot;
    };
    const Case cases[] = { { 6, 6, 13, 16 }, { 10, 2, 15, 16 }, { 2, 10, 11, 16 }, { 3, 2, 12, 13 }, { 0, 0, 0, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        tracks::CueLoops cues;
        gorvi::applySavedCuesAndLoops (cues, {}, lines (c.cues, "N\tcue"), lines (c.loops, "N\tN\t\tloop"), 120.0);
        const int cueSlots = c.firstLoopSlot == 0 ? 0 : c.firstLoopSlot - 9;
        for (int slot = 9; slot < 9 + cueSlots; ++slot)
            EXPECT_EQ (cues.getName (slot), "cue") << slot;
        if (c.firstLoopSlot != 0)
        {
            for (int slot = c.firstLoopSlot; slot <= c.lastSlot; ++slot)
                EXPECT_EQ (cues.getName (slot), "loop") << slot;
        }
        EXPECT_EQ (cues.getNumOccupied(), c.firstLoopSlot == 0 ? 0 : c.lastSlot - 8);
    }

    struct LoopCase
    {
        const char* line;
        double tempo;
        bool present;
        double end;
    };
    const LoopCase loops[] = { { "1000\t4.0\t\tA\n", 120.0, true, 3000.0 },
                               { "1000\t4000\t\tA\n", 120.0, true, 4000.0 },
                               { "1000\t4.0\t\tA\n", 0.0, false, 0.0 },
                               { "1000\t4.0\t\tA", 120.0, false, 0.0 } }; // a line no newline ends
    for (const auto& c : loops)
    {
        TANDRO_TRACE_ROW (loops, c);
        tracks::CueLoops cues;
        gorvi::applySavedCuesAndLoops (cues, {}, {}, c.line, c.tempo);
        double start = 0, end = 0;
        ASSERT_EQ (cues.getCueLoop (9, start, end), c.present);
        if (c.present)
        {
            EXPECT_EQ (start, 1000.0);
            EXPECT_EQ (end, c.end);
        }
    }

    // A blank position still takes its slot.
    tracks::CueLoops cues;
    gorvi::applySavedCuesAndLoops (cues, "abc", " 5\tskipped\n7000\tkept\n", {}, 0.0);
    EXPECT_FALSE (cues.contains (9));
    EXPECT_TRUE (cues.contains (10));
    double start = 0, end = 0;
    ASSERT_TRUE (cues.getCueLoop (8, start, end));
    EXPECT_EQ (start, 0.0);
}

TEST_F (CollectionDocumentTest, ABlankLibraryMigratesToAnEmptyCollectionWithoutMigratedFolder)
{
    struct Case
    {
        const char* name;
        const char* text;
    };
    const Case cases[] = { { "blank.drux", "\n  \t\r\n" }, { "nolists.tlz", nullptr } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = home.getChildFile (juce::String ("old/") + c.name);
        file.getParentDirectory().createDirectory();
        if (c.text != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }
        else
        {
            // Tracks whose files are there, and no playlist.
            const auto tone = home.getChildFile ("Old Music/lone.wav");
            ASSERT_TRUE (writeTone (tone));
            legacy::fixtures::TlzLibrary library;
            library.tracks = { { { "TrackID", "1" }, { "Location", tone.getFullPathName() } } };
            ASSERT_TRUE (legacy::fixtures::writeTlz (file, library));
        }
        dialogs.migrationAnswer = 1;
        const auto target = folder().getChildFile (juce::String (c.name) + ".tandrodb");
        dialogs.fileToChoose = target;
        ASSERT_TRUE (gorvi::CollectionDocument::openFile (file, true)) << dialogs.warnings.joinIntoString ("; ");
        EXPECT_EQ (openFile(), target);
        EXPECT_EQ (druvo::getCollectionPort().getPointer()->getMusicRows()->getSize().get(), c.text != nullptr ? 0 : 1);
        core::Ref<stuff::Node> migrated;
        const stuff::Uri folderUri (druvo::getCollectionPort().getPointer()->getPlaylistsUri().getRoot(), stuff::Path ("/Playlists/Migrated"));
        (void) stuff::Command::resolveTarget (folderUri, migrated);
        EXPECT_EQ (migrated, nullptr);
    }
}

TEST_F (CollectionDocumentTest, TheMigrationStepsShowAWindowSaveTheTwoCommandSteps)
{
    auto target = tracks_db::Collection::create (home.getChildFile ("steps.tandrodb"));
    ASSERT_NE (target, nullptr);
    gorvi::MigrationState state (*target, home.getChildFile ("none.drux"), nullptr);
    gorvi::LoadingImportStep loading (state);
    gorvi::AddingImportStep adding (state);
    gorvi::PairingImportStep pairing (state);
    gorvi::PlaylistImportStep lists (state);
    gorvi::PropertiesImportStep properties (state);
    gorvi::AnalysesImportStep analyses (state);
    gorvi::QualitiesImportStep qualities (state);
    gorvi::FinalImportStep finishing (state);
    const std::vector<std::tuple<skarn::Step*, const char*, bool>> steps {
        { &loading, "Loading Tracks", true },
        { &adding, "Adding Tracks", false },
        { &pairing, "Pairing Tracks", true },
        { &lists, "Rebuilding Track Lists", false },
        { &properties, "Updating Track Properties", true },
        { &analyses, "Updating Track Analyses", true },
        { &qualities, "Updating Track Qualities", true },
        { &finishing, "Finishing", true },
    };
    for (const auto& [step, title, windowed] : steps)
    {
        EXPECT_EQ (step->getName(), title);
        EXPECT_EQ (step->isRunInProgressWindow(), windowed) << title;
    }
    target->close();
}

namespace
{
struct HandOverProbe : gorvi::ImportStep
{
    using gorvi::ImportStep::onMessageThread;
};
} // namespace

TEST (Migration, AStepsWorkerHandsItsBatchToTheMessageThreadAndGivesUpWhenAskedToStop)
{
    // Handed over while the message thread runs its loop: the batch runs there.
    struct Worker : juce::Thread
    {
        Worker() : juce::Thread ("migration step") {}
        void run() override
        {
            handed = HandOverProbe::onMessageThread ([this]
                                                     {
                                                         ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                                                         ran = true;
                                                     });
        }
        std::atomic<bool> handed { false }, ran { false }, ranOnMessageThread { false };
    };
    {
        Worker worker;
        worker.startThread();
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! worker.isThreadRunning(); }));
        EXPECT_TRUE (worker.handed);
        EXPECT_TRUE (worker.ran);
        EXPECT_TRUE (worker.ranOnMessageThread);
    }
    // Asked to stop while the message thread is not dispatching (as when the
    // program quits under the step's window): the worker ends, and the batch
    // never runs, not even once the messages are dispatched again.
    Worker worker;
    worker.startThread();
    juce::Thread::sleep (100); // mostly already waiting for its batch; either way it must give up
    EXPECT_TRUE (worker.stopThread (5000));
    EXPECT_FALSE (worker.handed);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_FALSE (worker.ran);
}
