// Missing tracks over real files in a temporary folder: the scan, the
// relocation of one track with its dialogs answered by a script, the move of
// the other tracks' paths, and the steps and commands that run them.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_MissingTrackSteps.h>
#include <tracks_db/tracks_db_SampleBanks.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <lube/types/lube_StringType.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>

#include <CaseTable.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <tracks_db/tracks_db_TrackStatusItems.h>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>
#include <unistd.h>

using namespace tracks_db;
namespace p = tracks::property;

namespace
{
/** Answers the dialogs from a script and writes down what they showed. */
struct ScriptedDialogs : RelocationDialogs
{
    juce::File chooseFile (const juce::String& title, const juce::File& folder, const juce::String& pattern) override
    {
        shown.add ("choose " + title + " | " + pattern);
        folders.add (folder.getFullPathName());
        if (choices.empty())
            return {};
        auto next = choices.front();
        choices.pop_front();
        return next;
    }
    void showWarning (const juce::String& title, const juce::String& message) override { shown.add ("warning " + title + " | " + message); }
    bool askYesNo (const juce::String& title, const juce::String& message) override
    {
        shown.add ("ask " + title + " | " + message);
        return yes;
    }
    void showInfo (const juce::String& title, const juce::String& message) override { shown.add ("info " + title + " | " + message); }

    std::deque<juce::File> choices;
    bool yes = true;
    juce::StringArray shown, folders;
};

/** Records what it was given. */
struct RecordingResolver : MissingTracksResolver
{
    explicit RecordingResolver (juce::StringArray& seen) : log (seen) {}
    bool resolveMissingTracks (stuff::Rows* collectionRows, stuff::Rows* rows) override
    {
        juce::StringArray missing;
        for (int64_t i = 0; rows != nullptr && i < rows->getSize().get(); ++i)
            if (auto* track = dynamic_cast<tracks::Track*> (rows->getRow (lube::Index (i)).get()); track != nullptr && isSourceMissing (*track))
                missing.add (juce::File (track->getFilePath()).getFileName());
        log.add (juce::String (collectionRows != nullptr ? collectionRows->getSize().get() : -1) + " rows, "
                 + juce::String (rows != nullptr ? rows->getSize().get() : -1) + " given, missing " + missing.joinIntoString (","));
        return true;
    }
    juce::StringArray& log;
};

struct MissingTracks : ::testing::Test
{
    MissingTracks()
    {
        tracks::registerTrackPropertyNames();
        initialise();
        if (auto* factory = tracks::TrackStatusFactory::getInstance(); factory != nullptr && ! factory->isRegistered (tracks::Track::missingFileKind))
            factory->addItem (new MissingTrackStatusItem());
        collection = Collection::create (folder.getChildFile ("main.tandrodb"));
        RelocationDialogs::set (&dialogs);
    }
    ~MissingTracks() override
    {
        RelocationDialogs::set (nullptr);
        tracks.clear();
        collection->close();
    }

    stuff::NodeRows& music() { return dynamic_cast<stuff::NodeRows&> (*collection->getMusicRows()); }
    CollectionTracks& collectionTracks() { return dynamic_cast<CollectionTracks&> (*collection->getMusicRows()); }
    juce::File file (const juce::String& relative) const { return folder.getChildFile (relative); }
    juce::File touch (const juce::String& relative) const
    {
        auto f = file (relative);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("sound");
        return f;
    }
    CollectionTrack& add (const juce::File& f) { return addStored (f.getFullPathName()); }
    /** A track whose location is stored as another program wrote it. */
    CollectionTrack& addStored (const juce::String& location)
    {
        core::Ref<test::HeldTrack> source (new test::HeldTrack());
        source->values[p::fullpath] = lube::Value::of<lube::StringType> (location);
        source->values[p::fileName] = lube::Value::of<lube::StringType> (locationName (location));
        tracks.push_back (music().getRowById (music().insertRow (source.get(), true).rowId));
        return dynamic_cast<CollectionTrack&> (*tracks.back());
    }
    stuff::Uri musicUri() { return stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(); }
    stuff::Uri allRows() { return rowsFrom (0); }
    /** The tracks added from the first'th on. */
    stuff::Uri rowsFrom (size_t first)
    {
        lube::IdSelection ids;
        for (size_t i = first; i < tracks.size(); ++i)
            ids.add (tracks[i]->getId());
        return stuff::makeIdSelectionUri (musicUri(), ids);
    }
    CollectionTrack& trackAt (size_t i) { return dynamic_cast<CollectionTrack&> (*tracks[i]); }
    juce::StringArray storedPaths()
    {
        collectionTracks().getRecordUpdateThread().runPass();
        auto& db = collection->getCollectionRepository()->getDatabase();
        sqlite_wrapper::Statement s (db, "SELECT id, fullpath || ' ' || fileName FROM Music ORDER BY id;");
        juce::StringArray out;
        if (db.prepare (s))
            while (s.step() && s.hasRow())
                out.add (rel (s.columnText()));
        return out;
    }
    juce::String rel (const juce::String& path) const { return path.replace (folder.getFile().getFullPathName() + "/", ""); }

    tandro::test::TempFolder folder;
    core::Ref<Collection> collection;
    std::vector<core::Ref<stuff::Row>> tracks;
    ScriptedDialogs dialogs;
};
} // namespace

TEST (AdditionalRelocations, OnlyALocationUnderTheMovedFolderMovesWithTheCommonTailKept)
{
    const struct { const char* oldFolder; const char* newFolder; const char* track; const char* candidate; } cases[] = {
        // The folder moved under another one of the same root.
        { "/R/Music/Old/Album", "/R/Backup/Music/Old/Album", "/R/Music/Old/Other/x.mp3", "/R/Backup/Music/Old/Other/x.mp3" },
        { "/R/Music/Old/Album", "/R/Backup/Music/Old/Album", "/R/Music/Old/Album/y.mp3", "/R/Backup/Music/Old/Album/y.mp3" },
        // A location outside the moved folder has none.
        { "/R/Music/Old/Album", "/R/Backup/Music/Old/Album", "/Z/Elsewhere/y.mp3", "" },
        { "/R/a/b/c/d/Album", "/S/Album", "/x.mp3", "" },
        { "/R/a/b/c/d/Album", "/S/Album", "/R/a/b/c/x.mp3", "" },
        // Letter case counts: a folder renamed only in case is what changed.
        { "/R/music/Album", "/R/Music/Album", "/R/music/B/z.mp3", "/R/Music/B/z.mp3" },
        { "/R/music/Album", "/R/Music/Album", "/R/MUSIC/B/z.mp3", "" },
        // Spaces and letters beyond ASCII.
        { "/R/Mü sic/Old/Al bum", "/R/Bäck up/Mü sic/Old/Al bum", "/R/Mü sic/Old/Öther/ü é.flac", "/R/Bäck up/Mü sic/Old/Öther/ü é.flac" },
        // Nothing in common: the whole folder is replaced.
        { "/A/B", "/C/D", "/A/B/t.wav", "/C/D/t.wav" },
        // Folders of one album moved into one: only what lay in the album's folder.
        { "C:/Music/Techno", "/R/Flat", "C:/Music/Techno/01 Intro.wav", "/R/Flat/01 Intro.wav" },
        { "C:/Music/Techno", "/R/Flat", "C:/Music/House/01 Intro.wav", "" },
        { "C:/Music/Techno", "/R/Flat", "C:/Music/Techno Old/01 Intro.wav", "" },
        { "C:/Music/Album B", "/R/Album B (2019)", "C:/Music/Album A/01 Track.wav", "" },
        { "C:/Music/Album B", "/R/Album B (2019)", "C:\\Music\\Album B\\01 Track.wav", "/R/Album B (2019)/01 Track.wav" },
        // Windows compares its names without regard to case; the rest is kept as written.
        { "C:/Music/Techno", "/R/Flat", "c:\\MUSIC\\techno\\Sub\\T3 Tune.wav", "/R/Flat/Sub/T3 Tune.wav" },
        { "C:/Music/Techno", "/R/Flat", "D:/Music/Techno/x.wav", "" },
        { "C:/Music/Techno", "/R/Flat", "/Music/Techno/x.wav", "" },
        // A Mac's names as they are.
        { "/Users/dj/Music/Album B", "/R/Album B (2019)", "/Users/dj/Music/Album B/01 Track.wav", "/R/Album B (2019)/01 Track.wav" },
        { "/Users/dj/Music/Album B", "/R/Album B (2019)", "/Users/dj/Music/Album A/01 Track.wav", "" },
        { "/Users/dj/Music/Techno", "/R/Flat", "/Users/dj/Music/techno/x.wav", "" },
        // The moved folder itself is no track, nor is what is not a location.
        { "C:/Music/Techno", "/R/Flat", "C:/Music/Techno", "" },
        { "C:/Music/Techno", "/R/Flat", "C:\\Music\\Techno\\", "" },
        { "/Users/dj/Music/Techno", "/R/Flat", "/Users/dj/Music/Techno/.", "" },
        { "C:/Music/Techno", "/R/Flat", "\n", "" },
        { "C:/Music/Techno", "/R/Flat", "", "" },
        // A location of one name has no folder that moved.
        { "", "/R/Flat", "x.wav", "" },
        // A library of Windows, either separator: its folder moved here.
        { "C:\\Music\\Old\\Album", "/R/Backup/Music/Old/Album", "C:\\Music\\Old\\Other\\x.mp3", "/R/Backup/Music/Old/Other/x.mp3" },
        { "C:/Music/Old/Album", "/R/Backup/Music/Old/Album", "C:/Music/Old/Other/x.mp3", "/R/Backup/Music/Old/Other/x.mp3" },
        { "C:/Music/Samples/One Shots", "/R/New", "C:/Music/Samples/One Shots/noise.wav", "/R/New/noise.wav" },
        { "C:/Music/Old/Album", "/R/Backup/Music/Old/Album", "C:\\Music\\Old/Album\\..\\Other\\.\\y.mp3", "/R/Backup/Music/Old/Other/y.mp3" },
        // A share, written either way.
        { "//nas/music/Set/A", "/R/Moved/Set/A", "//nas/music/Set/B/b.flac", "/R/Moved/Set/B/b.flac" },
        { "\\\\nas\\music\\Set\\A", "/R/Moved/Set/A", "\\\\nas\\music\\Set\\B\\b.flac", "/R/Moved/Set/B/b.flac" },
        { "//nas/music/Set/A", "/R/Moved/Set/A", "//other/music/Set/B/b.flac", "" },
        // Relative paths, as some lists keep them.
        { "Set\\A", "/R/Moved/Set/A", "Set\\B\\b.wav", "/R/Moved/Set/B/b.wav" },
        { "Set/A", "/R/Moved/Set/A", "Set/B/b.wav", "/R/Moved/Set/B/b.wav" },
        // Here a backslash is a character of a name.
        { "/R/Music/A", "/R/Moved/A", "/R/Music/A/AC\\DC.mp3", "/R/Moved/A/AC\\DC.mp3" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        AdditionalRelocationsAttemptStep step ({}, juce::CharPointer_UTF8 (c.oldFolder), juce::File (juce::CharPointer_UTF8 (c.newFolder)));
        EXPECT_EQ (step.candidateFor (juce::CharPointer_UTF8 (c.track)), juce::String (juce::CharPointer_UTF8 (c.candidate)));
        EXPECT_EQ (step.getName(), "Attempting Additional Relocations");
        EXPECT_TRUE (step.isRunInProgressWindow());
    }
}

TEST (AdditionalRelocations, StoredLocationsAreSplitAsTheSystemThatWroteThemSplitsThem)
{
    const struct { const char* location; const char* parts; const char* folder; const char* name; } cases[] = {
        { "/Users/dj/Music/a.mp3", "|Users|dj|Music|a.mp3", "/Users/dj/Music", "a.mp3" },
        { "/a.mp3", "|a.mp3", "/", "a.mp3" },
        { "/R/Music/AC\\DC.mp3", "|R|Music|AC\\DC.mp3", "/R/Music", "AC\\DC.mp3" },
        { "C:/Music/Samples/One Shots/noise.wav", "C:|Music|Samples|One Shots|noise.wav", "C:/Music/Samples/One Shots", "noise.wav" },
        { "C:\\Music\\Samples\\noise.wav", "C:|Music|Samples|noise.wav", "C:\\Music\\Samples", "noise.wav" },
        { "d:\\Music/Mixed\\x.wav", "d:|Music|Mixed|x.wav", "d:\\Music/Mixed", "x.wav" },
        { "C:\\x.wav", "C:|x.wav", "C:", "x.wav" },
        { "//nas/share/Set/a.flac", "||nas|share|Set|a.flac", "//nas/share/Set", "a.flac" },
        { "\\\\nas\\share\\Set\\a.flac", "||nas|share|Set|a.flac", "\\\\nas\\share\\Set", "a.flac" },
        { "\\Music\\a.mp3", "|Music|a.mp3", "\\Music", "a.mp3" },
        { "Set\\B\\b.wav", "Set|B|b.wav", "Set\\B", "b.wav" },
        { "Set/B/b.wav", "Set|B|b.wav", "Set/B", "b.wav" },
        // Dots and doubled separators, never above the root.
        { "C:\\Music\\..\\..\\..\\x.wav", "C:|x.wav", "C:\\Music\\..\\..\\..", "x.wav" },
        { "/a//b/./c/../d.mp3", "|a|b|d.mp3", "/a//b/./c/..", "d.mp3" },
        { "../x.mp3", "x.mp3", "..", "x.mp3" },
        { "///a", "|a", "//", "a" },
        // Not much of a location.
        { "", "", "", "" },
        { "C:", "C:", "", "C:" },
        { "noise.wav", "noise.wav", "", "noise.wav" },
        { "\\\\", "|", "\\", "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const juce::String location (juce::CharPointer_UTF8 (c.location));
        EXPECT_EQ (locationParts (location).joinIntoString ("|"), juce::String (juce::CharPointer_UTF8 (c.parts)));
        EXPECT_EQ (locationFolder (location), juce::String (juce::CharPointer_UTF8 (c.folder)));
        EXPECT_EQ (locationName (location), juce::String (juce::CharPointer_UTF8 (c.name)));
    }
}

TEST (AdditionalRelocations, TheCountsAreSaidInWords)
{
    EXPECT_EQ (additionalRelocationsText (0), "No additional tracks were found.");
    EXPECT_EQ (additionalRelocationsText (1), "One additional track was found.");
    EXPECT_EQ (additionalRelocationsText (2), "2 additional tracks were found.");
    EXPECT_EQ (additionalRelocationsText (37), "37 additional tracks were found.");
}

TEST_F (MissingTracks, TheScanMarksTheSourceTracksWhoseFilesAreGoneAndClearsThoseThatCameBack)
{
    auto& here = add (touch ("Music/here.mp3"));
    auto& gone = add (file ("Music/gone.mp3"));
    auto& folderTrack = add (file ("Music"));
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    EXPECT_FALSE (here.isSourceMissing());
    EXPECT_TRUE (gone.isSourceMissing());
    EXPECT_TRUE (folderTrack.isSourceMissing()) << "a folder is no track file";

    touch ("Music/gone.mp3");
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    EXPECT_FALSE (gone.isSourceMissing());
}

// The collection keeps the positions of its marked tracks through every way
// a mark comes and goes; they are the rows whose status shows the mark.
// Rows an earlier import made without a location (fullpath NULL, or empty)
// open as tracks whose file is missing, counted in the log; they stay until
// the DJ removes them, and the collection takes no new such row.
TEST_F (MissingTracks, TracksAnOldImportMadeWithoutALocationOpenAsMissingAndGoOnlyWhenRemoved)
{
    add (touch ("Music/here.mp3"));
    tracks.clear();
    collection->close();
    const auto stored = folder.getChildFile ("main.tandrodb");
    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, stored, isNew));
        ASSERT_TRUE (db.execute ("INSERT INTO Music (name, fullpath) VALUES ('No path', NULL), ('Blank path', ''), ('Another', NULL);"));
        db.close();
    }
    {
        tandro::test::ScopedLogCapture log;
        collection = Collection::create (stored);
        ASSERT_NE (collection, nullptr);
        ASSERT_EQ (music().getSize().get(), 4) << "nothing goes by itself";
        EXPECT_TRUE (log.contains (stored.getFullPathName() + " holds 3 tracks without a location, shown as missing")) << log.getLines().joinIntoString ("\n");
    }
    const auto named = [this] (const juce::String& name) -> CollectionTrack*
    {
        for (int64_t i = 0; i < music().getSize().get(); ++i)
            if (auto* t = dynamic_cast<CollectionTrack*> (music().getRow (lube::Index (i)).get()); t != nullptr && t->getValue (lube::Id (p::name)).serialize() == name)
                return t;
        return nullptr;
    };
    for (const auto* name : { "No path", "Blank path", "Another" })
    {
        SCOPED_TRACE (name);
        ASSERT_NE (named (name), nullptr);
        EXPECT_TRUE (named (name)->isSourceMissing());
    }
    EXPECT_EQ (collectionTracks().getMissingTrackPositions().size(), 3u);
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    EXPECT_EQ (collectionTracks().getMissingTrackPositions().size(), 3u) << "the scan finds them missing too";
    EXPECT_TRUE (collectionTracks().containsFile (file ("Music/here.mp3").getFullPathName()));

    // Relocated as any missing track, the chooser naming it by its title.
    dialogs.choices = { touch ("Music/found.mp3") };
    ASSERT_TRUE (relocateTrack (&collectionTracks(), *named ("Another"), named ("Another")->getFilePath()));
    EXPECT_EQ (dialogs.shown[0], "choose Choose a new path for : Another | *");
    EXPECT_EQ (named ("Another")->getFilePath(), file ("Music/found.mp3").getFullPathName());
    setMissing (*named ("Another"), false);

    // No new row without a location comes in.
    for (const auto* location : { "", "   " })
    {
        core::Ref<test::HeldTrack> nowhere (new test::HeldTrack());
        nowhere->values[p::name] = lube::Value::of<lube::StringType> ("Nowhere");
        if (juce::String (location).isNotEmpty())
            nowhere->values[p::fullpath] = lube::Value::of<lube::StringType> (location);
        EXPECT_FALSE (music().insertRow (nowhere.get(), true).accepted);
    }
    EXPECT_EQ (music().getSize().get(), 4);

    // Removed as any missing track, and gone from the file.
    core::Ref<stuff::Row> removed (named ("No path"));
    music().beginRemove();
    ASSERT_TRUE (music().removeRow (removed.get(), true));
    music().endRemove();
    removed = nullptr;
    auto& db = collection->getCollectionRepository()->getDatabase();
    collectionTracks().getRecordUpdateThread().runPass();
    EXPECT_EQ (test::text (db, "SELECT group_concat(name) FROM (SELECT name FROM Music WHERE fullpath IS NULL OR fullpath = '' ORDER BY name)"),
               "Blank path");
    EXPECT_EQ (collectionTracks().getMissingTrackPositions().size(), 1u);
}

TEST_F (MissingTracks, TheCollectionKnowsThePositionsOfItsMarkedTracks)
{
    for (int i = 0; i < 6; ++i)
        add (i % 2 == 0 ? file ("Music/gone " + juce::String (i) + ".mp3") : touch ("Music/here " + juce::String (i) + ".mp3"));
    const auto scanned = [this]
    {
        std::vector<int64_t> marked;
        music().forEachValue (lube::Id (p::status), [&marked] (int64_t i, const lube::Value& status)
        {
            if (status.get<tracks::TrackStatusType>().contains (tracks::Track::missingFileKind))
                marked.push_back (i);
        });
        return marked;
    };
    EXPECT_TRUE (collectionTracks().getMissingTrackPositions().empty());

    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    EXPECT_EQ (collectionTracks().getMissingTrackPositions(), (std::vector<int64_t> { 0, 2, 4 }));

    setMissing (dynamic_cast<tracks::Track&> (*tracks[1]), true);
    dynamic_cast<tracks::Track&> (*tracks[2]).removeStatusItem (tracks::Track::missingFileKind);
    EXPECT_EQ (collectionTracks().getMissingTrackPositions(), (std::vector<int64_t> { 0, 1, 4 }));
    EXPECT_EQ (collectionTracks().getMissingTrackPositions(), scanned());

    // A removed track leaves the set, and the positions after it move up;
    // its later marks count for nothing.
    auto removed = tracks[0];
    music().beginRemove();
    ASSERT_TRUE (music().removeRow (removed.get(), true));
    music().endRemove();
    EXPECT_EQ (collectionTracks().getMissingTrackPositions(), (std::vector<int64_t> { 0, 3 }));
    setMissing (dynamic_cast<tracks::Track&> (*removed), false);
    setMissing (dynamic_cast<tracks::Track&> (*removed), true);
    EXPECT_EQ (collectionTracks().getMissingTrackPositions(), scanned());
}

TEST_F (MissingTracks, TheCheckStepTestsOnItsWorkerAndMarksOnTheMessageThread)
{
    add (touch ("a.mp3"));
    auto& gone = add (file ("b.mp3"));
    CheckMissingLibraryTracksStep step (musicUri());
    EXPECT_EQ (step.getName(), "Checking Missing Collection Tracks...");
    EXPECT_TRUE (step.isRunInProgressWindow());
    EXPECT_TRUE (step.run());
    EXPECT_TRUE (gone.isSourceMissing());
    EXPECT_FALSE (dynamic_cast<CollectionTrack&> (*tracks[0]).isSourceMissing());
}

TEST_F (MissingTracks, ARowUriWithoutTracksIsNeitherPresentNorMissing)
{
    EXPECT_FALSE (checkRowFileExists (stuff::makeIdSelectionUri (musicUri(), lube::IdSelection())));
    EXPECT_FALSE (isRowSourceMissing (stuff::makeIdSelectionUri (musicUri(), lube::IdSelection())));
    auto& gone = add (file ("gone.flac"));
    lube::IdSelection one;
    one.add (gone.getId());
    EXPECT_FALSE (checkRowFileExists (stuff::makeIdSelectionUri (musicUri(), one)));
    EXPECT_TRUE (isRowSourceMissing (stuff::makeIdSelectionUri (musicUri(), one)));
}

TEST_F (MissingTracks, TheChooserOffersTheOldExtensionAndRefusesAbsentFoldersAndCollectionFiles)
{
    auto& track = add (file ("Old/a.flac"));
    add (touch ("Taken/b.flac"));
    const auto target = touch ("New/a.flac");
    touch ("New/sub/x").deleteFile();
    const auto broken = touch ("New/new\nline.flac");
    dialogs.choices = { file ("New/none.flac"), file ("New/sub"), broken, file ("Taken/b.flac"), target };
    juce::String chosen;
    ASSERT_TRUE (relocateTrack (&collectionTracks(), track, track.getFilePath(), &chosen));
    EXPECT_EQ (chosen, target.getFullPathName());
    const char* const choose = "choose Choose a new path for : a.flac | *.flac";
    EXPECT_EQ (dialogs.shown, juce::StringArray ({ choose, "warning Track Relocation Error | This track file does not exist.",
                                                    choose, "warning Track Relocation Error | This track file does not exist.",
                                                    choose, "warning Track Relocation Error | The name of this track file holds a line break.\nPlease select another file.",
                                                    choose, "warning Track Relocation Error | This track is already part of the library.\nPlease select another file.",
                                                    choose }));
    EXPECT_EQ (relocationFolder(), target.getParentDirectory());
    EXPECT_EQ (storedPaths()[0], "New/a.flac a.flac");

    // The next chooser opens where the last choice was; a name without an
    // extension offers every file; cancelling changes nothing.
    auto& plain = add (file ("Old/noext"));
    dialogs.shown.clear();
    EXPECT_FALSE (relocateTrack (&collectionTracks(), plain, plain.getFilePath()));
    EXPECT_EQ (dialogs.shown, juce::StringArray (juce::String ("choose Choose a new path for : noext | *")));
    EXPECT_EQ (dialogs.folders[dialogs.folders.size() - 1], target.getParentDirectory().getFullPathName());
    EXPECT_EQ (rel (plain.getFilePath()), "Old/noext");
}

TEST_F (MissingTracks, AMovedFolderBringsBackTheOtherMissingTracksAndSkipsCollectionFiles)
{
    // The names are UTF-8 ("two é"): made into strings as such, not as ASCII.
    for (auto* name : { "Music/Old/Album/one.mp3", "Music/Old/Album/two é.mp3", "Music/Old/Album/three.mp3", "Music/Old/Other/four.mp3",
                        "Music/Old/Other/five.mp3" })
        add (touch (juce::String (juce::CharPointer_UTF8 (name))));
    // Old moves to Backup/Music/Old; four's file is lost; a track of the
    // collection already has five's new path.
    ASSERT_TRUE (file ("Backup/Music").createDirectory());
    ASSERT_TRUE (file ("Music/Old").moveFileTo (file ("Backup/Music/Old")));
    file ("Backup/Music/Old/Other/four.mp3").deleteFile();
    auto& holder = add (file ("Backup/Music/Old/Other/five.mp3"));
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    EXPECT_FALSE (holder.isSourceMissing());

    dialogs.choices = { file ("Backup/Music/Old/Album/one.mp3") };
    auto& first = dynamic_cast<CollectionTrack&> (*tracks[0]);
    const auto oldPath = first.getFilePath();
    ASSERT_TRUE (relocateTrack (&collectionTracks(), first, oldPath));
    setMissing (first, false);
    EXPECT_TRUE (askAdditionalRelocations ("Album"));
    EXPECT_EQ (dialogs.shown[dialogs.shown.size() - 1],
               "ask Missing Tracks Resolver | Would you like to attempt additional missing tracks relocations using this folder?\n\n'Album'");

    const int found = attemptAdditionalRelocations (allRows(), locationFolder (oldPath), file ("Backup/Music/Old/Album"));
    EXPECT_EQ (found, 2) << "two and three; four's file is gone and five's new path is another track's";
    reportAdditionalRelocations (found);
    EXPECT_EQ (dialogs.shown[dialogs.shown.size() - 1], "info Missing Tracks Resolver | 2 additional tracks were found.");
    juce::StringArray expected;
    for (auto* path : { "Backup/Music/Old/Album/one.mp3 one.mp3", "Backup/Music/Old/Album/two é.mp3 two é.mp3",
                        "Backup/Music/Old/Album/three.mp3 three.mp3", "Music/Old/Other/four.mp3 four.mp3",
                        "Music/Old/Other/five.mp3 five.mp3", "Backup/Music/Old/Other/five.mp3 five.mp3" })
        expected.add (juce::CharPointer_UTF8 (path));
    EXPECT_EQ (storedPaths(), expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (dynamic_cast<CollectionTrack&> (*tracks[(size_t) i]).isSourceMissing());
    EXPECT_TRUE (dynamic_cast<CollectionTrack&> (*tracks[3]).isSourceMissing());
    EXPECT_TRUE (dynamic_cast<CollectionTrack&> (*tracks[4]).isSourceMissing());
}

TEST_F (MissingTracks, RelocatingATrackWhoseFileCameBackClearsItsMarkAndSaysSo)
{
    auto& track = add (file ("back.mp3"));
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    ASSERT_TRUE (track.isSourceMissing());
    touch ("back.mp3");
    lube::IdSelection one;
    one.add (track.getId());
    auto command = createRelocateTrackCommand (musicUri(), stuff::makeIdSelectionUri (musicUri(), one));
    EXPECT_EQ (command->getName(), "Relocating Track...");
    const auto result = command->execute();
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->getCode(), 1);
    EXPECT_FALSE (track.isSourceMissing());
    EXPECT_EQ (dialogs.shown, juce::StringArray (juce::String ("warning Track Relocation Error | The track is not missing. It cannot be relocated.")));

    // Missing again: the chooser's file becomes the track's and the command succeeds.
    file ("back.mp3").deleteFile();
    dialogs.choices = { touch ("elsewhere/back.mp3") };
    EXPECT_EQ (command->execute(), nullptr);
    EXPECT_FALSE (track.isSourceMissing());
    EXPECT_EQ (rel (track.getFilePath()), "elsewhere/back.mp3");
    // Cancelled: the command fails and the track keeps its mark.
    file ("elsewhere/back.mp3").deleteFile();
    EXPECT_EQ (command->execute()->getCode(), 1);
    EXPECT_TRUE (track.isSourceMissing());
}

TEST_F (MissingTracks, ResolvingTheCollectionChecksEveryTrackThenHandsAllRowsToTheResolver)
{
    add (touch ("a.mp3"));
    add (file ("b.mp3"));
    add (file ("c.mp3"));
    juce::StringArray seen;
    auto result = collection->runMusicNodeCommand (std::make_unique<RecordingResolver> (seen));
    EXPECT_EQ (result, nullptr);
    EXPECT_EQ (seen, juce::StringArray (juce::String ("3 rows, 3 given, missing b.mp3,c.mp3")));

    ResolveMissingLibraryTracksStep step (musicUri(), std::make_unique<RecordingResolver> (seen));
    EXPECT_EQ (step.getName(), "Resolving Missing Collection Tracks...");
    ASSERT_EQ (step.getNumSteps(), 2);
    EXPECT_EQ (step.getStep (0)->getName(), "Checking Missing Collection Tracks...");
    EXPECT_EQ (step.getStep (1)->getName(), "Resolving Missing Collection Tracks...");
}

TEST_F (MissingTracks, ASelectionIsUsedAsItIsAndASampleBankIsMappedOntoTheCollection)
{
    add (touch ("a.mp3"));
    add (file ("b.mp3"));
    add (file ("c.mp3"));
    juce::StringArray seen;
    lube::IdSelection two;
    two.add (tracks[0]->getId());
    two.add (tracks[1]->getId());
    EXPECT_EQ (createResolveMissingTracksCommand (musicUri(), stuff::makeIdSelectionUri (musicUri(), two),
                                                  std::make_unique<RecordingResolver> (seen))->execute(), nullptr);

    auto root = collection->getRootNode()->findChild ("SampleBanks");
    auto model = tracks::trackListFolderModelOf (root.get())->createChild ("Bank", false, {});
    ASSERT_NE (model, nullptr);
    auto bankRows = model->createRows (root.get());
    ASSERT_NE (bankRows, nullptr);
    auto& bank = dynamic_cast<stuff::NodeRows&> (*bankRows);
    EXPECT_TRUE (bank.insertRow (tracks[2].get(), false).accepted);
    EXPECT_TRUE (bank.insertRow (tracks[0].get(), false).accepted);
    auto mapped = mapOntoCollection (music(), bankRows.get());
    ASSERT_NE (mapped, nullptr);
    EXPECT_EQ (mapped->getSize().get(), 2);
    EXPECT_NE (dynamic_cast<CollectionTrack*> (mapped->getRow (lube::Index (0)).get()), nullptr);
    EXPECT_EQ (mapOntoCollection (music(), &music()).get(), &music());
    EXPECT_EQ (mapOntoCollection (music(), nullptr), nullptr);
    EXPECT_EQ (seen, juce::StringArray (juce::String ("3 rows, 2 given, missing b.mp3")));
}

// A library brings its locations in the form of the system that wrote it;
// the files now lie in one folder here, in the same subfolders. The first
// track is relocated through the chooser, "Yes" moves the others.
TEST_F (MissingTracks, ARelocatedTrackMovesTheOthersWhateverFormTheLibraryWroteTheirLocationsIn)
{
    const struct { const char* form; const char* prefix; const char* separator; } cases[] = {
        { "a drive of Windows", "C:\\Music\\", "\\" },
        // rekordbox's file://localhost/C:/... and Traktor's VOLUME="C:" made into paths.
        { "a drive with slashes", "C:/Music/", "/" },
        { "the top of a drive", "D:\\", "\\" },
        { "a Mac volume", "/Volumes/Music HD/DJ/", "/" },
        // file://localhost/Users/dj/... made into a path.
        { "a Mac home", "/Users/dj/Music/", "/" },
        { "the root", "/", "/" },
        { "a share with slashes", "//nas/music/", "/" },
        { "a share of Windows", "\\\\nas\\music\\", "\\" },
        { "relative with backslashes", "", "\\" },
        { "relative with slashes", "", "/" },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto moved = "Moved " + juce::String (n++);
        const auto stored = [&c] (const char* relative) { return juce::String (c.prefix) + juce::String (relative).replace ("/", c.separator); };
        const auto first = tracks.size();
        for (auto* name : { "Set/A/a1.wav", "Set/A/a2.wav", "Set/A/a3.wav", "Set/B/b1.wav", "Set/B/b2.wav", "Set/B/gone.wav" })
        {
            addStored (stored (name));
            if (! juce::String (name).contains ("gone"))
                touch (moved + "/" + name);
        }
        findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
        auto& relocated = trackAt (first);
        ASSERT_TRUE (relocated.isSourceMissing());
        const auto oldPath = relocated.getFilePath();
        dialogs.shown.clear();
        dialogs.choices = { file (moved + "/Set/A/a1.wav") };
        ASSERT_TRUE (relocateTrack (&collectionTracks(), relocated, oldPath));
        EXPECT_EQ (dialogs.shown[0], "choose Choose a new path for : a1.wav | *.wav");
        setMissing (relocated, false);

        const int found = attemptAdditionalRelocations (rowsFrom (first + 1), locationFolder (oldPath), file (moved + "/Set/A"));
        EXPECT_EQ (found, 4);
        EXPECT_EQ (additionalRelocationsText (found), "4 additional tracks were found.");
        juce::StringArray paths;
        for (auto i = first; i < tracks.size(); ++i)
            paths.add (rel (trackAt (i).getFilePath()) + (trackAt (i).isSourceMissing() ? " missing" : ""));
        juce::StringArray expected;
        for (auto* name : { "Set/A/a1.wav", "Set/A/a2.wav", "Set/A/a3.wav", "Set/B/b1.wav", "Set/B/b2.wav" })
            expected.add (moved + "/" + name);
        expected.add (stored ("Set/B/gone.wav") + " missing");
        EXPECT_EQ (paths, expected);
        const auto kept = storedPaths();
        EXPECT_TRUE (kept.contains (moved + "/Set/B/b2.wav b2.wav")) << kept.joinIntoString ("\n");
        EXPECT_TRUE (kept.contains (stored ("Set/B/gone.wav") + " gone.wav")) << kept.joinIntoString ("\n");
    }
}

// A library of mixed forms: only the tracks whose own path lies as the
// relocated one's did move; the others stay missing, and their paths as they were.
TEST_F (MissingTracks, ALibraryOfMixedFormsMovesOnlyWhatLiesAtTheSamePlaceAndLosesNothing)
{
    const char* const storedPaths[] = {
        "C:/Music/Set/A/a1.wav", "C:\\Music\\Set\\A\\a2.wav", "//server/share/Set/B/b1.wav", "\\\\server\\share\\Set\\B\\b2.wav",
        "Set/B/b3.wav", "Set\\B\\b4.wav", "/Set/B/b5.wav", "C:/Music/Set/B/../../../../../etc/b6.wav", "", "C:",
    };
    for (auto* path : storedPaths)
    {
        // A track without a location comes only from an earlier import: the
        // collection takes none in now, so its location is taken away after.
        auto& track = addStored (*path != 0 ? juce::String (path) : "/nowhere/placeholder.wav");
        if (*path == 0)
            track.setValue (lube::Id (p::fullpath), lube::Value::of<lube::StringType> (juce::String()));
    }
    for (auto* name : { "Moved/A/a1.wav", "Moved/A/a2.wav", "Moved/B/b1.wav", "Moved/B/b2.wav", "Moved/B/b3.wav", "Moved/B/b4.wav",
                        "Moved/B/b5.wav", "Moved/etc/b6.wav", "Moved/b6.wav" })
        touch (name);
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    for (size_t i = 0; i < tracks.size(); ++i)
        EXPECT_TRUE (trackAt (i).isSourceMissing()) << i;

    dialogs.choices = { file ("Moved/A/a1.wav") };
    ASSERT_TRUE (relocateTrack (&collectionTracks(), trackAt (0), trackAt (0).getFilePath()));
    setMissing (trackAt (0), false);
    const int found = attemptAdditionalRelocations (rowsFrom (1), "C:/Music/Set/A", file ("Moved/A"));
    EXPECT_EQ (found, 1) << "a2 alone: the same drive, the other separator";
    EXPECT_EQ (rel (trackAt (1).getFilePath()), "Moved/A/a2.wav");
    for (size_t i = 2; i < tracks.size(); ++i)
    {
        EXPECT_TRUE (trackAt (i).isSourceMissing()) << i;
        EXPECT_EQ (trackAt (i).getFilePath(), juce::String (storedPaths[i]));
    }
}

TEST_F (MissingTracks, AFolderThatHoldsNoneOfTheOtherFilesFindsNoAdditionalTrack)
{
    for (auto* path : { "C:\\Music\\Set\\A\\a1.wav", "C:\\Music\\Set\\A\\a2.wav", "C:\\Music\\Set\\B\\b1.wav" })
        addStored (path);
    touch ("Lonely/A/a1.wav");
    touch ("Elsewhere/A/a2.wav");
    findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());
    dialogs.choices = { file ("Lonely/A/a1.wav") };
    ASSERT_TRUE (relocateTrack (&collectionTracks(), trackAt (0), trackAt (0).getFilePath()));
    setMissing (trackAt (0), false);
    const int found = attemptAdditionalRelocations (rowsFrom (1), locationFolder ("C:\\Music\\Set\\A\\a1.wav"), file ("Lonely/A"));
    EXPECT_EQ (found, 0);
    reportAdditionalRelocations (found);
    EXPECT_EQ (dialogs.shown[dialogs.shown.size() - 1], "info Missing Tracks Resolver | No additional tracks were found.");
    EXPECT_TRUE (trackAt (1).isSourceMissing());
    EXPECT_TRUE (trackAt (2).isSourceMissing());
    EXPECT_EQ (trackAt (1).getFilePath(), "C:\\Music\\Set\\A\\a2.wav");
}

// The files of two folders of a library moved into one, and an album moved
// into a folder of another name: "Yes" takes only the tracks that lay in the
// relocated track's folder, each the file of its own name there, and only
// what the collection's door takes for a track file; no file goes to two
// tracks. Whatever system wrote the locations.
TEST_F (MissingTracks, TheMovedFolderTakesOnlyItsOwnTracksEachToItsOwnFile)
{
    const struct { const char* form; const char* prefix; const char* separator; } forms[] = {
        { "rekordbox's Windows form", "C:/Music/", "/" },
        { "Windows", "C:\\Music\\", "\\" },
        { "a Mac", "/Users/dj/Music/", "/" },
    };
    int n = 0;
    for (const auto& form : forms)
    {
        TANDRO_TRACE_ROW (forms, form);
        const auto stored = [&form] (const char* relative) { return juce::String (form.prefix) + juce::String (relative).replace ("/", form.separator); };
        const auto here = "Here " + juce::String (n++);
        const auto flat = here + "/Flat";
        for (auto* name : { "01 Intro.wav", "T2 Tune.wav", "T3 Tune.wav" })
            touch (flat + "/" + name);
        ASSERT_EQ (::mkfifo (file (flat + "/F2.wav").getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_EQ (::symlink ("/etc/passwd", file (flat + "/F3.wav").getFullPathName().toRawUTF8()), 0);
        // Links to folders: one named as a track, one holding another track's file and a new one.
        ASSERT_TRUE (file (here + "/Crate.wav").createDirectory());
        ASSERT_EQ (::symlink (file (here + "/Crate.wav").getFullPathName().toRawUTF8(), file (flat + "/F4.wav").getFullPathName().toRawUTF8()), 0);
        touch (here + "/Elsewhere/held.wav");
        touch (here + "/Elsewhere/new.wav");
        ASSERT_EQ (::symlink (file (here + "/Elsewhere").getFullPathName().toRawUTF8(), file (flat + "/Linked").getFullPathName().toRawUTF8()), 0);
        touch (here + "/Album B (2019)/01 Track.wav");
        touch (here + "/Album B (2019)/02 Track.wav");

        const auto first = tracks.size();
        const struct { const char* location; const char* after; } entries[] = {
            { "Techno/T2 Tune.wav", "Flat/T2 Tune.wav" }, // relocated through the chooser
            { "House/01 Intro.wav", nullptr },             // another folder's track of the same name
            { "Techno/01 Intro.wav", "Flat/01 Intro.wav" },
            { "Techno/T3 Tune.wav", "Flat/T3 Tune.wav" },
            { "techno/T3 Tune.wav", nullptr },             // Windows' own twin, or another folder of a Mac
            { "Techno/F2.wav", nullptr },                  // a FIFO
            { "Techno/F3.wav", nullptr },                  // a link to /etc/passwd
            { "Techno/F4.wav", nullptr },                  // a link to a folder
            { "Techno/Linked/held.wav", nullptr },         // through a link, the file of another track
            { "Techno/Linked/new.wav", "Flat/Linked/new.wav" },
            { "Techno", nullptr },                         // the old folder itself
            { "Album B/02 Track.wav", "Album B (2019)/02 Track.wav" }, // relocated through the chooser
            { "Album A/01 Track.wav", nullptr },
            { "Album B/01 Track.wav", "Album B (2019)/01 Track.wav" },
        };
        for (const auto& e : entries)
            addStored (stored (e.location));
        add (file (here + "/Elsewhere/held.wav"));
        findMissingTracks (music(), skarn::SilentProgressReporter::getInstance());

        const auto relocateWithOthers = [&] (size_t at, const juce::String& newFile)
        {
            auto& relocated = trackAt (first + at);
            const auto oldPath = relocated.getFilePath();
            dialogs.choices = { file (newFile) };
            EXPECT_TRUE (relocateTrack (&collectionTracks(), relocated, oldPath));
            setMissing (relocated, false);
            lube::IdSelection missing;
            for (auto i = first; i < tracks.size(); ++i)
                if (trackAt (i).isSourceMissing())
                    missing.add (tracks[i]->getId());
            return attemptAdditionalRelocations (stuff::makeIdSelectionUri (musicUri(), missing), locationFolder (oldPath),
                                                 file (newFile).getParentDirectory());
        };
        EXPECT_EQ (relocateWithOthers (0, flat + "/T2 Tune.wav"), 3) << "Techno's intro, three and the new file through the link";
        EXPECT_EQ (relocateWithOthers (11, here + "/Album B (2019)/02 Track.wav"), 1) << "B one";
        for (size_t i = 0; i < std::size (entries); ++i)
        {
            const auto& e = entries[i];
            SCOPED_TRACE (e.location);
            auto& track = trackAt (first + i);
            if (e.after != nullptr)
            {
                EXPECT_EQ (rel (track.getFilePath()), here + "/" + e.after);
                EXPECT_FALSE (track.isSourceMissing());
            }
            else
            {
                EXPECT_EQ (track.getFilePath(), stored (e.location)) << "left as the library wrote it";
                EXPECT_TRUE (track.isSourceMissing());
            }
        }
        const auto kept = storedPaths();
        for (auto i = first; i < tracks.size(); ++i)
            EXPECT_TRUE (kept.contains (rel (trackAt (i).getFilePath()) + " " + locationName (trackAt (i).getFilePath())))
                << trackAt (i).getFilePath() << "\n" << kept.joinIntoString ("\n");
    }
}
