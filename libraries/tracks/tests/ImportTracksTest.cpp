// File tracks and the rows of an import: what a file track answers, which
// files an import collects (folders walked, hidden files and other media
// skipped), refused files, the listener's answers that stop an import, and
// the nodes of the imports repository.

#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_ImportTracks.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_FilesImporter.h>

#include <CaseTable.h>
#include <FinishWithin.h>
#include <TestSupport.h>
#include <skarn/skarn_PlaylistFile.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace tracks;
namespace p = tracks::property;

namespace
{
juce::File writeWav (const juce::File& file, int numSamples = 22050)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, 0.3f * (float) std::sin (0.06 * i));
    tandro::test::writeWav (file, buffer, 44100.0);
    return file;
}

/** Counts the listener calls and answers true at the chosen call (1-based; 0 never). */
struct Listener final : lube::FileImporterListener
{
    bool scanProgress (lube::FileImporter&, const juce::File& file, int, float) override
    {
        scanned.add (file.getFileName());
        return stopScanAt == scanned.size();
    }
    bool fileImported (lube::FileImporter&, const juce::File& file, int index, int count) override
    {
        imported.add (file.getFileName() + " " + juce::String (index) + "/" + juce::String (count));
        return stopImportAt == imported.size();
    }
    juce::StringArray scanned, imported;
    int stopScanAt = 0, stopImportAt = 0;
};

struct ImportFixture : ::testing::Test
{
    ImportFixture()
    {
        registerFormatTaggers();
        repository->open (stuff::RepositoryRoot (importsTracksScheme, {}));
        root = repository->getRootNode();
        core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode (repository.get()));
        placeholder->rename ("16 Dec 2026 11:27:03pm");
        node = root->createChild (placeholder.get());
        root->addChild (node.get(), false);
        rows = dynamic_cast<ImportTracks*> (node->getRows().get());
    }

    ~ImportFixture() override { repository->close(); }

    juce::StringArray labels() const
    {
        juce::StringArray out;
        for (int64_t i = 0; i < rows->getSize().get(); ++i)
            out.add (rows->getRow (i)->getLabel());
        return out;
    }

    tandro::test::TempFolder folder;
    core::Ref<stuff::Repository> repository { new ImportRepository() };
    core::Ref<stuff::Node> root, node;
    ImportTracks* rows = nullptr;
};
}

TEST_F (ImportFixture, AFileTrackAnswersFromTheFileAndKeepsEditsToItself)
{
    const auto file = writeWav (folder.getChildFile ("Intro.wav"), 44100 * 2 + 22050);
    const auto bytes = file.getSize();
    core::Ref<FileTrack> track (new FileTrack (rows, file));

    EXPECT_EQ (track->getId(), FileTrack::idOfPath (file.getFullPathName()));
    EXPECT_NE (FileTrack::idOfPath ("/a/Track.wav"), FileTrack::idOfPath ("/a/track.wav"));
    EXPECT_EQ (FileTrack::idOfPath ("ab").get(), (uint64_t) ('a' * 101 + 'b'));
    EXPECT_EQ (track->getLabel(), "Intro");
    EXPECT_EQ (track->getFilePath(), file.getFullPathName());
    EXPECT_EQ (track->getValue (lube::Id (p::fullpath)).serialize(), file.getFullPathName());
    EXPECT_EQ (track->getValue (lube::Id (p::name)).serialize(), "Intro");
    EXPECT_DOUBLE_EQ (track->getValue (lube::Id (p::duration)).getNumeric(), 2.5);
    EXPECT_DOUBLE_EQ (track->getValue (lube::Id (p::sampleRate)).getNumeric(), 44100.0);
    EXPECT_DOUBLE_EQ (track->getValue (lube::Id (p::size)).getNumeric(), (double) bytes);
    EXPECT_TRUE (track->getValue (lube::Id (p::trackNo)).isVoid());
    EXPECT_TRUE (track->getValue (lube::Id (p::artwork)).isDefined());
    EXPECT_FALSE (track->isEditable());

    const struct { double stored, read; } tempos[] = { { 127.5, 128.0 }, { 128.5, 128.0 }, { 90.2, 90.0 } };
    for (const auto& c : tempos)
    {
        EXPECT_TRUE (track->storeValue (lube::Id (p::bpm), lube::Value::of<TempoType> (c.stored)));
        EXPECT_DOUBLE_EQ (track->getValue (lube::Id (p::bpm)).getNumeric(), c.read) << c.stored;
    }
    EXPECT_FALSE (track->storeValue (lube::Id (p::gainDb), lube::Value::of<GainType> (-3.0f)));
    EXPECT_FALSE (track->storeValue (lube::Id (p::rating), lube::Value::of<lube::Int32Type> (256)));
    EXPECT_EQ (file.getSize(), bytes);
}

TEST_F (ImportFixture, TheFilterTakesTheMediaPatternsInAnyCase)
{
    const auto& filter = rows->getFileFilter();
    EXPECT_TRUE (filter.getDescription().startsWith ("Tracks"));
    const struct { const char* name; bool accepted; } cases[] = {
        { "Track.FLAC", true }, { "a.wav", true }, { "clip.webm", true }, { "track.wma", false }, { "notes.txt", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (filter.isFileSuitable (folder.getChildFile (c.name)), c.accepted) << c.name;
        EXPECT_EQ (isTrackFile (folder.getChildFile (c.name)), c.accepted) << c.name;
    }
    EXPECT_FALSE (lube::FileImporter().getFileFilter().isFileSuitable (folder.getChildFile ("a.wav")));
}

// Other programs' locations are judged by the same patterns, by their text
// alone, whichever system wrote them.
TEST_F (ImportFixture, ALocationsTextIsATrackFileByThePatterns)
{
    const struct { const char* path; bool accepted; } cases[] = {
        { "/home/dj/Track.FLAC", true },      { "C:\\Music\\a.MP3", true },   { "\\\\nas\\music\\b.m4a", true },
        { "/Volumes/DJ USB/c.aiff", true },   { "/m/clip.webm", true },          { "/m/track.wma", false },
        { "/m/notes.txt", false },            { "C:\\Windows\\notepad.exe", false }, { "/etc/passwd", false },
        { "/m/a.mp3/", false },               { "/m.mp3/readme", false },        { "C:\\m.wav\\readme", false },
        { "/m/.wav", true },                  { "", false },                     { "/m/a.wav.part", false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (isTrackFileName (c.path), c.accepted) << c.path;
        if (juce::String (c.path).startsWithChar ('/') && ! juce::String (c.path).endsWithChar ('/'))
        {
            EXPECT_EQ (isTrackFile (juce::File (c.path)), c.accepted) << c.path;
        }
    }
}

TEST_F (ImportFixture, FilesAndFoldersAreCollectedInOrderWithoutHiddenOrOtherFiles)
{
    const auto one = writeWav (folder.getChildFile ("one.wav"));
    const auto two = writeWav (folder.getChildFile ("two.wav"));
    const auto crate = folder.getChildFile ("crate");
    writeWav (crate.getChildFile ("deep/three.wav"));
    writeWav (crate.getChildFile (".hidden.wav"));
    writeWav (crate.getChildFile (".secret/four.wav"));
    crate.getChildFile ("notes.txt").replaceWithText ("not a track");

    Listener listener;
    rows->setListener (&listener);
    const auto imported = rows->importFiles ({ one.getFullPathName(), two.getFullPathName(), crate.getFullPathName(),
                                               folder.getChildFile ("missing.wav").getFullPathName() });
    rows->setListener (nullptr);

    EXPECT_EQ (imported, 3);
    EXPECT_EQ (labels(), juce::StringArray ({ "one", "two", "three" }));
    EXPECT_EQ (listener.scanned, juce::StringArray ({ "one.wav", "two.wav", "three.wav" }));
    EXPECT_EQ (listener.imported, juce::StringArray ({ "one.wav 0/3", "two.wav 1/3", "three.wav 2/3" }));
    EXPECT_EQ (rows->importFiles ({}), 0);
}

TEST_F (ImportFixture, ABrokenOrMissingFileIsRefusedAndTheOthersStillImport)
{
    const auto broken = folder.getChildFile ("broken.wav");
    broken.replaceWithText ("RIFF, but no sound in here");
    const auto good = writeWav (folder.getChildFile ("good.wav"));

    EXPECT_EQ (rows->importFile (broken), -1);
    EXPECT_EQ (rows->importFile (folder.getChildFile ("gone.wav")), -1);
    EXPECT_EQ (rows->importFiles ({ broken.getFullPathName(), good.getFullPathName() }), 1);
    EXPECT_EQ (labels(), juce::StringArray ({ "good" }));
    EXPECT_TRUE (broken.existsAsFile());
}

TEST_F (ImportFixture, TheListenersAnswersStopTheScanOrTheImport)
{
    juce::StringArray files;
    for (auto* name : { "a.wav", "b.wav", "c.wav" })
        files.add (writeWav (folder.getChildFile (name)).getFullPathName());

    const struct { int stopScanAt, stopImportAt, imported; } cases[] = { { 1, 0, 0 }, { 3, 0, 0 }, { 0, 1, 1 }, { 0, 2, 2 } };
    for (const auto& c : cases)
    {
        rows->clearIndex();
        Listener listener;
        listener.stopScanAt = c.stopScanAt;
        listener.stopImportAt = c.stopImportAt;
        rows->setListener (&listener);
        EXPECT_EQ (rows->importFiles (files), c.imported) << c.stopScanAt << " " << c.stopImportAt;
        EXPECT_EQ (rows->getSize().get(), c.imported);
        rows->setListener (nullptr);
    }

    // The import window's own answers: once its thread is asked to stop,
    // the scan empties the list and nothing comes in.
    rows->clearIndex();
    stuff::FilesImporter importer (node->getRows(), files);
    EXPECT_FALSE (importer.fileImported (*rows, juce::File (files[0]), 0, 3));
    EXPECT_DOUBLE_EQ (importer.getProgress(), 1.0 / 3.0);
    EXPECT_EQ (importer.getStatusMessage(), "a");
    importer.signalThreadShouldExit();
    rows->setListener (&importer);
    EXPECT_EQ (rows->importFiles (files), 0);
    rows->setListener (nullptr);
    EXPECT_EQ (rows->getSize().get(), 0);
}

TEST_F (ImportFixture, ImportNodesAreNamedOnceAndTakenNamesGetANumber)
{
    EXPECT_EQ (root->getName(), "Imports");
    EXPECT_EQ (root->getId(), lube::Id (1));
    const juce::String name ("16 Dec 2026 11:27:03pm");
    EXPECT_EQ (node->getName(), name);
    EXPECT_EQ (node->getId().get(), (uint64_t) (int64_t) name.hashCode());
    EXPECT_FALSE (node->isRenamable());
    EXPECT_FALSE (node->rename ("other"));

    core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode (repository.get()));
    placeholder->rename (name);
    auto second = root->createChild (placeholder.get());
    EXPECT_EQ (second->getName(), name + " (1)");
}

// What is no regular file is refused at once as "not a file": a FIFO would
// hold the import's open() for ever, a device or a kernel entry would be read
// without end. Each case runs under a time limit, so a regression fails
// instead of hanging the run.
TEST_F (ImportFixture, FifosDevicesAndKernelEntriesAreNotFiles)
{
    const auto at = [this] (const char* name) { return folder.getChildFile (name); };
    ASSERT_EQ (::mkfifo (at ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    const auto link = [&at] (const char* target, const char* name)
    {
        EXPECT_EQ (::symlink (target, at (name).getFullPathName().toRawUTF8()), 0) << name;
        return at (name);
    };
    const juce::File hostile[] = {
        at ("fifo.wav"),
        link (at ("fifo.wav").getFullPathName().toRawUTF8(), "link to fifo.mp3"),
        link ("/dev/zero", "zero.flac"),
        link ("/dev/null", "null.aiff"),
        link ("/dev/stdin", "stdin.ogg"),
        link ("/proc/self/mem", "mem.m4a"),
        link ("/proc/self/environ", "environ.wav"),
        link ("/sys/kernel/address_bits", "bits.mp3"),
        juce::File ("/dev/zero"),
        juce::File ("/proc/self/mem"),
        juce::File ("/dev/stdin"),
        juce::File (folder.getFile().getFullPathName() + "/../../../../../../../../proc/self/status"),
        folder.getFile(),
    };
    struct stat in {};
    const bool stdinIsFile = ::fstat (0, &in) == 0 && S_ISREG (in.st_mode);
    juce::StringArray paths;
    for (const auto& file : hostile)
    {
        TANDRO_TRACE_ROW (hostile, file);
        SCOPED_TRACE (file.getFullPathName().toStdString());
        if (stdinIsFile && file.getFullPathName().contains ("stdin"))
            continue;
        if (! file.exists() && ! file.isSymbolicLink())
            continue; // no /sys here
        if (file.getFileName().containsChar ('.'))
            paths.add (file.getFullPathName());
        const auto refused = tandro::test::finishWithin ([this, file] { return rows->importFile (file) == -1; }, std::chrono::seconds (10));
        ASSERT_TRUE (refused.has_value()) << "the import blocked";
        EXPECT_TRUE (*refused);
    }

    // Dropped together with a good file: the good one comes in, each of the
    // others is named "not a file".
    paths.add (writeWav (at ("good.wav")).getFullPathName());
    const auto imported = tandro::test::finishWithin ([this, paths] { return rows->importFiles (paths); }, std::chrono::seconds (20));
    ASSERT_TRUE (imported.has_value()) << "the import blocked";
    EXPECT_EQ (*imported, 1);
    EXPECT_EQ (labels(), juce::StringArray ({ "good" }));
    const auto& refused = rows->getRefusedFiles();
    ASSERT_EQ ((int) refused.size(), paths.size() - 1);
    for (const auto& r : refused)
    {
        SCOPED_TRACE (r.file.getFullPathName().toStdString());
        EXPECT_EQ (r.reason, "not a file");
    }
    // A regular file that no format reads stays "not audio".
    at ("text.wav").replaceWithText ("not a sound");
    rows->importFiles ({ at ("text.wav").getFullPathName() });
    ASSERT_EQ (rows->getRefusedFiles().size(), 1u);
    EXPECT_EQ (rows->getRefusedFiles()[0].reason, "not audio");
}

// A sound whose name holds a line break is refused with that reason (the
// track's path would keep it as a blank and name another file); one with a
// tab comes in under its own name.
TEST_F (ImportFixture, ANameWithALineBreakIsRefusedAndOneWithATabComesInAsItIs)
{
    const auto newline = writeWav (folder.getChildFile ("new\nline.wav"));
    const auto tab = writeWav (folder.getChildFile ("tab\tbed.wav"));
    EXPECT_EQ (rows->importFiles ({ newline.getFullPathName(), tab.getFullPathName() }), 1);
    ASSERT_EQ (rows->getRefusedFiles().size(), 1u);
    EXPECT_EQ (rows->getRefusedFiles()[0].file, newline);
    EXPECT_EQ (rows->getRefusedFiles()[0].reason, "a line break in its name");
    ASSERT_EQ (rows->getSize().get(), 1);
    auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (0)).get());
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (track->getFilePath(), tab.getFullPathName());
}

// An M3U naming kernel entries, devices and a FIFO, some through ".." chains:
// the playlist reads at once and its import ends at once, refusing each.
TEST_F (ImportFixture, APlaylistOfKernelPathsImportsNothingAndEndsAtOnce)
{
    const auto at = [this] (const char* name) { return folder.getChildFile (name); };
    ASSERT_EQ (::mkfifo (at ("pipe.mp3").getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& [target, name] : { std::pair { "/proc/self/mem", "mem.mp3" }, { "/sys/kernel/address_bits", "bits.wav" },
                                        { "/dev/urandom", "random.ogg" } })
        ::symlink (target, at (name).getFullPathName().toRawUTF8());
    juce::String m3u ("#EXTM3U\n");
    for (auto* entry : { "pipe.mp3", "mem.mp3", "bits.wav", "random.ogg", "../../../../../../../../../proc/self/mem",
                         "/proc/self/mem", "/sys/kernel/address_bits" })
        m3u << "#EXTINF:10,x\n" << entry << "\n";
    const auto list = at ("hostile.m3u");
    ASSERT_TRUE (list.replaceWithText (m3u));
    ASSERT_EQ (::mkfifo (at ("list.m3u").getFullPathName().toRawUTF8(), 0600), 0);

    const auto result = tandro::test::finishWithin ([this, list, fifoList = at ("list.m3u")]
    {
        // A FIFO chosen as the playlist itself is no playlist.
        if (skarn::PlaylistFile (fifoList).read())
            return -2;
        skarn::PlaylistFile reader (list);
        if (! reader.read())
            return -3;
        juce::StringArray paths;
        for (int i = 0; i < reader.getNumEntries(); ++i)
            paths.add (reader.getLocation (i));
        return rows->importFiles (paths);
    }, std::chrono::seconds (20));
    ASSERT_TRUE (result.has_value()) << "the playlist's import blocked";
    EXPECT_EQ (*result, 0);
    EXPECT_GE (rows->getRefusedFiles().size(), 3u);
    for (const auto& r : rows->getRefusedFiles())
    {
        SCOPED_TRACE (r.file.getFullPathName().toStdString());
        EXPECT_EQ (r.reason, "not a file");
    }
    EXPECT_EQ (rows->getSize().get(), 0);
}
