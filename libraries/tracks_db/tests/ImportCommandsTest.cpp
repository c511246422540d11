// "import" and "routed-import" into a real collection: the files come in
// through a node of the imports repository (one file on the calling thread,
// more under the "File Import" window), become collection tracks at the
// destination, and the import node goes unless it is kept. Broken and
// non-audio files are refused with a status that names them. The import that
// sets a track type marks exactly the rows it added.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_ImportTracks.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackTypeCommands.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
juce::File writeWav (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (1, 11025);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * (float) std::sin (0.05 * i));
    tandro::test::writeWav (file, buffer, 44100.0);
    return file;
}

juce::String messageOf (const lube::CommandResult& result)
{
    auto* status = dynamic_cast<const lube::Status*> (&result);
    return status != nullptr ? status->getMessage() : juce::String();
}

/** Notes the name of every modal window that shows while it exists. */
struct ModalWatcher final : private juce::Timer
{
    ModalWatcher() { startTimer (2); }
    void timerCallback() override
    {
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            seen.addIfNotAlreadyThere (modal->getName());
    }
    juce::StringArray seen;
};

struct ImportCommandsFixture : ::testing::Test
{
    ImportCommandsFixture()
    {
        initialise();
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        imports = stuff::RepositoryRegistry::getRepository (stuff::RepositoryRoot (tracks::importsTracksScheme, {}), true);
    }

    stuff::NodeRows& music() const { return *dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get()); }
    int numImportNodes() const { return imports->getRootNode()->getNumChildren(); }

    juce::StringArray pathsOf (const lube::IdSelection& ids) const
    {
        juce::StringArray out;
        for (const auto& id : ids.getIds())
            if (auto row = music().getRowById (id))
                out.add (juce::File (row->getValue (lube::Id (p::fullpath)).serialize()).getFileName());
        out.sort (false);
        return out;
    }

    tandro::test::TempFolder folder;
    core::Ref<Collection> collection;
    core::Ref<stuff::Repository> imports;
};
}

TEST_F (ImportCommandsFixture, TheImportNodeIsNamedAfterTheLocalTimeOnATwelveHourClock)
{
    EXPECT_EQ (stuff::ImportFilesRowsCommand::makeImportNodeName (juce::Time (2026, 11, 16, 23, 27, 3)), "16 Dec 2026 11:27:03pm");
    EXPECT_EQ (stuff::ImportFilesRowsCommand::makeImportNodeName (juce::Time (2026, 0, 5, 0, 5, 9)), "5 Jan 2026 12:05:09am");
    EXPECT_EQ (stuff::ImportFilesRowsCommand::makeImportNodeName (juce::Time (2026, 6, 1, 12, 0, 0)), "1 Jul 2026 12:00:00pm");
}

TEST_F (ImportCommandsFixture, ASingleAudioFileImportsWithoutAWindowIntoTheCollection)
{
    ASSERT_NE (collection, nullptr);
    ASSERT_NE (imports, nullptr);
    const auto file = writeWav (folder.getChildFile ("Solo.wav"));
    const auto before = music().getSize().get();

    ModalWatcher watcher;
    stuff::ImportFilesRowsCommand import (collection->getMusicUri(), { file.getFullPathName() }, false);
    const auto status = import.execute();
    tandro::test::runPendingMessages();

    ASSERT_TRUE (lube::succeeded (status.get())) << messageOf (*status);
    EXPECT_TRUE (watcher.seen.isEmpty()) << watcher.seen.joinIntoString (", ");
    EXPECT_EQ (music().getSize().get(), before + 1);
    EXPECT_EQ (pathsOf (import.getTransferredIds()), juce::StringArray ({ "Solo.wav" }));
    EXPECT_EQ (pathsOf (import.getAddedIds()), juce::StringArray ({ "Solo.wav" }));
    auto* track = dynamic_cast<CollectionTrack*> (music().getRowById (import.getAddedIds().getId (0)).get());
    ASSERT_NE (track, nullptr);
    EXPECT_NEAR (track->getValue (lube::Id (p::duration)).getNumeric(), 0.25, 0.001);
    EXPECT_EQ (numImportNodes(), 0);
}

TEST_F (ImportCommandsFixture, TwoFilesAndAFolderGoThroughTheImportWindow)
{
    ASSERT_NE (collection, nullptr);
    const auto one = writeWav (folder.getChildFile ("one.wav"));
    const auto two = writeWav (folder.getChildFile ("two.wav"));
    const auto crate = folder.getChildFile ("crate");
    writeWav (crate.getChildFile ("sub/three.wav"));
    writeWav (crate.getChildFile (".hidden.wav"));
    crate.getChildFile ("notes.txt").replaceWithText ("no track");
    const auto before = music().getSize().get();

    ModalWatcher watcher;
    stuff::ImportFilesRowsCommand import (collection->getMusicUri(),
                                          { one.getFullPathName(), two.getFullPathName(), crate.getFullPathName() }, false);
    const auto status = import.execute();

    ASSERT_TRUE (lube::succeeded (status.get())) << messageOf (*status);
    ASSERT_FALSE (watcher.seen.isEmpty());
    EXPECT_EQ (watcher.seen[0], "File Import");
    // Then the transfer of the three imported rows and the removal of the
    // import rows, each under its own window when its work lasts long enough.
    EXPECT_LE (watcher.seen.size(), 3) << watcher.seen.joinIntoString (", ");
    EXPECT_EQ (music().getSize().get(), before + 3);
    EXPECT_EQ (pathsOf (import.getTransferredIds()), juce::StringArray ({ "one.wav", "three.wav", "two.wav" }));
    EXPECT_EQ (numImportNodes(), 0);
}

TEST_F (ImportCommandsFixture, TheImportNodeStaysWithoutADestinationOrWhenKept)
{
    ASSERT_NE (collection, nullptr);
    const struct { const char* file; bool destination, keep; int nodesLeft, rowsAdded; } cases[] = {
        { "none.wav", false, false, 1, 0 }, { "gone.wav", true, false, 0, 1 }, { "kept.wav", true, true, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const juce::StringArray files { writeWav (folder.getChildFile (c.file)).getFullPathName() };
        const auto nodes = numImportNodes();
        const auto rows = music().getSize().get();
        auto import = c.destination ? std::make_unique<stuff::ImportFilesRowsCommand> (collection->getMusicUri(), files, c.keep)
                                    : std::make_unique<stuff::ImportFilesRowsCommand> (files, c.keep);
        const auto status = import->execute();
        ASSERT_TRUE (lube::succeeded (status.get())) << messageOf (*status);
        EXPECT_EQ (numImportNodes(), nodes + c.nodesLeft);
        EXPECT_EQ (music().getSize().get(), rows + c.rowsAdded);
        EXPECT_EQ (import->getTransferredIds().isEmpty(), ! c.destination);
        EXPECT_EQ (import->getAddedIds().isEmpty(), ! c.destination);
        ASSERT_NE (import->getImportNode(), nullptr);
        EXPECT_EQ (import->getImportNode()->getRows()->getSize().get(), 1);
    }
}

TEST_F (ImportCommandsFixture, BrokenAndNonAudioFilesAreRefusedByNameAndNothingIsLost)
{
    ASSERT_NE (collection, nullptr);
    const auto broken = folder.getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF and nothing else");
    const auto text = folder.getChildFile ("notes.txt");
    text.replaceWithText ("not a track");
    const auto before = music().getSize().get();

    for (const auto& file : { broken, text })
    {
        stuff::ImportFilesRowsCommand import (collection->getMusicUri(), { file.getFullPathName() }, false);
        const auto status = import.execute();
        EXPECT_EQ (status->getCode(), 7);
        EXPECT_TRUE (messageOf (*status).contains (file.getFullPathName())) << messageOf (*status);
        EXPECT_TRUE (import.getTransferredIds().isEmpty());
        EXPECT_TRUE (file.existsAsFile());
    }
    EXPECT_EQ (music().getSize().get(), before);
    EXPECT_EQ (numImportNodes(), 0);
}

TEST_F (ImportCommandsFixture, AFolderImportNamesEachFileItDidNotAddWithTheReason)
{
    ASSERT_NE (collection, nullptr);
    const auto crate = folder.getChildFile ("refusals");
    writeWav (crate.getChildFile ("good.wav"));
    crate.getChildFile ("liner notes.mp3").replaceWithText ("words, not sound");
    crate.getChildFile ("empty.flac").create();
    // A link whose file is gone: listed in the folder, but it cannot be opened.
    crate.getChildFile ("moved away.ogg").createSymbolicLink (crate.getChildFile ("gone.ogg"), true);
    ASSERT_TRUE (crate.getChildFile ("gone.ogg").isSymbolicLink());
    const auto before = music().getSize().get();

    const struct { bool routed; } cases[] = { { false }, { true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.routed ? "routed" : "plain");
        std::unique_ptr<stuff::MoveCommand> import;
        if (c.routed)
            import = std::make_unique<stuff::RoutedImportFilesRowsCommand> (collection->getMusicUri(), collection->getMemoryListUri(),
                                                                          juce::StringArray { crate.getFullPathName() }, false);
        else
            import = std::make_unique<stuff::ImportFilesRowsCommand> (collection->getMusicUri(), juce::StringArray { crate.getFullPathName() }, false);
        const auto status = import->execute();
        ASSERT_TRUE (lube::succeeded (status.get())) << messageOf (*status);
        juce::StringArray refused;
        for (const auto& r : import->getRefusedFiles())
            refused.add (r.file.getFileName() + ": " + r.reason);
        refused.sort (false);
        EXPECT_EQ (refused.joinIntoString ("|"), "empty.flac: not audio|gone.ogg: unreadable|liner notes.mp3: not audio");
    }
    EXPECT_EQ (music().getSize().get(), before + 1);
    EXPECT_TRUE (crate.getChildFile ("liner notes.mp3").existsAsFile());
}

TEST_F (ImportCommandsFixture, AnImportThatAddsNothingStillNamesTheRefusedFile)
{
    ASSERT_NE (collection, nullptr);
    const auto text = folder.getChildFile ("words.ogg");
    text.replaceWithText ("not a track");
    stuff::ImportFilesRowsCommand import (collection->getMusicUri(), { text.getFullPathName() }, false);
    const auto status = import.execute();
    EXPECT_EQ (status->getCode(), 7);
    ASSERT_EQ (import.getRefusedFiles().size(), 1u);
    EXPECT_EQ (import.getRefusedFiles()[0].file, text);
    EXPECT_EQ (import.getRefusedFiles()[0].reason, "not audio");
}

TEST_F (ImportCommandsFixture, ARoutedImportThatFailsFirstTransfersNothing)
{
    ASSERT_NE (collection, nullptr);
    const auto file = writeWav (folder.getChildFile ("routed.wav"));
    const auto list = collection->getMemoryListUri();
    // held, so that the list is not closed and made anew between the commands
    auto prepare = stuff::RepositoryRegistry::getRepository (list.getRoot(), true);
    auto* prepared = dynamic_cast<stuff::NodeRows*> (stuff::RepositoryRegistry::getRows (list).get());
    ASSERT_NE (prepared, nullptr);
    const auto before = music().getSize().get();
    const auto listBefore = prepared->getSize().get();

    const auto missingRoute = stuff::Uri (collection->getMusicUri().toString() + "/NoSuchNode");
    stuff::RoutedImportFilesRowsCommand failing (missingRoute, list, { file.getFullPathName() }, false);
    const auto status = failing.execute();
    EXPECT_FALSE (lube::succeeded (status.get()));
    EXPECT_TRUE (failing.getTransferredIds().isEmpty());
    EXPECT_EQ (prepared->getSize().get(), listBefore);

    stuff::RoutedImportFilesRowsCommand routed (collection->getMusicUri(), list, { file.getFullPathName() }, false);
    const auto routedStatus = routed.execute();
    ASSERT_TRUE (lube::succeeded (routedStatus.get())) << messageOf (*routedStatus);
    EXPECT_EQ (music().getSize().get(), before + 1);
    EXPECT_EQ (prepared->getSize().get(), listBefore + 1);
    EXPECT_EQ (routed.getTransferredIds().getIds().size(), 1u);
}

TEST_F (ImportCommandsFixture, ImportingFilesWithATrackTypeMarksExactlyTheImportedRows)
{
    ASSERT_NE (collection, nullptr);
    // The type is set by the property's name, which the program's start-up registers.
    tracks::registerTrackPropertyNames();
    stuff::ImportFilesRowsCommand first (collection->getMusicUri(), { writeWav (folder.getChildFile ("old.wav")).getFullPathName() }, false);
    ASSERT_TRUE (lube::succeeded (first.execute().get()));
    const auto old = first.getAddedIds().getId (0);
    const auto isSample = [this] (lube::Id id) { return music().getRowById (id)->getValue (lube::Id (p::isSample)).getLogic(); };
    const bool oldWasSample = isSample (old);

    const struct { const char* name; bool sample; } cases[] = { { "samples", true }, { "tracks", false } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto crate = folder.getChildFile (juce::String ("crate-") + c.name);
        const auto loose = writeWav (folder.getChildFile (juce::String ("loose-") + c.name + ".wav"));
        writeWav (crate.getChildFile ("inner.wav"));
        crate.getChildFile ("notes.txt").replaceWithText ("no track");
        const auto before = music().getSize().get();

        tracks::ImportFilesAndSetTrackTypesCommand import (collection->getMusicUri(), { loose.getFullPathName(), crate.getFullPathName() }, c.sample);
        const auto status = import.execute();
        ASSERT_TRUE (lube::succeeded (status.get())) << messageOf (*status);
        EXPECT_EQ (music().getSize().get(), before + 2);
        ASSERT_EQ (import.getAddedIds().getNumIds(), 2);
        for (const auto& id : import.getAddedIds().getIds())
            EXPECT_EQ (isSample (id), c.sample);
        EXPECT_EQ (isSample (old), oldWasSample);
    }
}
