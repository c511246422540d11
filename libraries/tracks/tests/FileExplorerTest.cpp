// The file explorer: its root and drive nodes over a drive watcher fed from a
// fake volume list, folders sorted by character code, the track files of a
// folder as rows, paths of folders, and the module's start-up.

#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackQuality.h>

#include <lube/types/lube_Types.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

using namespace tracks;

namespace
{
struct ExplorerFixture : ::testing::Test
{
    ExplorerFixture()
    {
        disk.getChildFile ("Music/Zebra").createDirectory();
        disk.getChildFile ("Music/apple").createDirectory();
        disk.getChildFile ("Music/.hidden").createDirectory();
        disk.getChildFile ("Music/tone-440.wav").replaceWithText ("not really audio");
        disk.getChildFile ("Music/Loud.MP3").replaceWithText ("x");
        disk.getChildFile ("Music/notes.txt").replaceWithText ("x");
        stick.createDirectory();
        table = { { "/", machine::DriveKind::fixed, {} }, { disk.getFullPathName(), machine::DriveKind::fixed, "Data" } };
    }

    std::vector<machine::VolumeDescription> volumes()
    {
        const std::lock_guard<std::mutex> l (lock);
        return table;
    }

    juce::StringArray childNames (stuff::Node& node)
    {
        node.ensureChildrenLoaded();
        juce::StringArray names;
        for (int i = 0; i < node.getNumChildren(); ++i)
            names.add (node.getChild (i)->getName());
        return names;
    }

    tandro::test::TempFolder folder;
    juce::File disk = folder.getFile().getChildFile ("disk");
    juce::File stick = folder.getFile().getChildFile ("stick");
    std::mutex lock;
    std::vector<machine::VolumeDescription> table;
    machine::LocalStorage storage { [this] { return volumes(); }, false };
};
} // namespace

TEST_F (ExplorerFixture, DrivesComeAndGoWithTheWatcher)
{
    struct Told : stuff::NodeListener
    {
        void childrenChanged (stuff::Node*) override { ++changes; }
        int changes = 0;
    } told;
    core::Ref<LocalTracksRootNode> root (new LocalTracksRootNode (nullptr, &storage));
    EXPECT_EQ (root->getName(), "Files");
    EXPECT_EQ (root->getId(), lube::Id (1));
    EXPECT_EQ (childNames (*root), juce::StringArray ("/", disk.getFullPathName()));
    auto drive = root->findChild (disk.getFullPathName());
    ASSERT_NE (drive, nullptr);
    EXPECT_EQ (drive->getDisplayName(), disk.getFullPathName() + " (Data)");
    EXPECT_EQ (root->findChild ("/")->getDisplayName(), "/ (Hard Drive)");
    EXPECT_EQ (drive->getId(), lube::Id ((uint64_t) disk.getFullPathName().hashCode64()));

    root->addListener (&told);
    {
        const std::lock_guard<std::mutex> l (lock);
        table.push_back ({ stick.getFullPathName(), machine::DriveKind::removable, {} });
    }
    storage.rescan();
    EXPECT_EQ (told.changes, 1);
    EXPECT_TRUE (root->hasChildNamed (stick.getFullPathName()));
    EXPECT_EQ (root->findChild (stick.getFullPathName())->getDisplayName(), stick.getFullPathName());
    {
        const std::lock_guard<std::mutex> l (lock);
        table.pop_back();
    }
    storage.rescan();
    EXPECT_FALSE (root->hasChildNamed (stick.getFullPathName()));
    root->removeListener (&told);
}

TEST_F (ExplorerFixture, FoldersSortByCharacterCodeAndTracksAreTheFolderFiles)
{
    core::Ref<LocalTracksRootNode> root (new LocalTracksRootNode (nullptr, &storage));
    auto music = root->findChild (disk.getFullPathName())->findChild ("Music");
    ASSERT_NE (music, nullptr);
    // Upper case before lower case; hidden folders are left out.
    EXPECT_EQ (childNames (*music), juce::StringArray ("Zebra", "apple"));
    EXPECT_EQ (getFileOfNode (stuff::Uri()), juce::File());

    LocalDirectoryTracks rows (music.get(), disk.getChildFile ("Music"), false);
    juce::StringArray files;
    for (int64_t i = 0; i < rows.getSize().get(); ++i)
        files.add (juce::File (dynamic_cast<Track*> (rows.getRow (lube::Index (i)).get())->getFilePath()).getFileName());
    files.sort (false);
    // Patterns match in any case; other files are skipped.
    EXPECT_EQ (files, juce::StringArray ("Loud.MP3", "tone-440.wav"));
    EXPECT_TRUE (rows.containsFile (disk.getChildFile ("Music/tone-440.wav").getFullPathName()));

    // A folder that cannot be listed has no children and no rows.
    LocalDirectoryTracks none (music.get(), disk.getChildFile ("gone"), false);
    EXPECT_EQ (none.getSize().get(), 0);
    core::Ref<stuff::Node> gone (new LocalTracksRootNode::DirectoryNode (nullptr, disk.getChildFile ("gone")));
    EXPECT_TRUE (childNames (*gone).isEmpty());
}

TEST_F (ExplorerFixture, APathNamesTheVolumeThenItsFolders)
{
    machine::Volumes held;
    for (const auto& d : volumes())
        held.emplace_back (d);
    const auto path = LocalTracksRepository::pathOf (disk.getChildFile ("Music/Zebra"), held);
    EXPECT_EQ (path.getKind(), stuff::Path::absolute);
    ASSERT_EQ (path.getNumComponents(), 3);
    EXPECT_EQ (path.getComponent (0), disk.getFullPathName()); // the longest root that holds it
    EXPECT_EQ (path.getComponent (1), "Music");
    EXPECT_EQ (path.getComponent (2), "Zebra");
    // The text form survives the slashes of the volume's root.
    EXPECT_EQ (stuff::Path (path.toString()).getComponents(), path.getComponents());

    core::Ref<LocalTracksRootNode> root (new LocalTracksRootNode (nullptr, &storage));
    auto reached = root->resolve (path, false);
    ASSERT_NE (reached, nullptr);
    EXPECT_EQ (dynamic_cast<FileTracksNode&> (*reached).getFile(), disk.getChildFile ("Music/Zebra"));
}

TEST (TracksModule, StartUpRegistersTypesAndSchemes)
{
    auto* quality = tracks::initialise();
    EXPECT_EQ (quality, TrackQualityRegistry::getInstance());
    auto& types = *lube::Types::getInstance();
    ASSERT_NE (types.getType ("Gain"), nullptr);
    EXPECT_EQ (types.getType (lube::Id (3017)), types.getType ("Gain"));
    auto* schemes = stuff::RepositorySchemeRegistry::getInstance();
    ASSERT_NE (schemes, nullptr);
    for (auto name : { "file-tracks", "imports-tracks", "traktor-tracks", "rekordbox-tracks", "vdj-tracks" })
        EXPECT_NE (schemes->find (name), nullptr) << name;
    EXPECT_EQ (schemes->find ("file-tracks")->getDisplayName(), "Explorer");
    auto files = stuff::RepositoryRegistry::getNode (stuff::Uri ("file-tracks:///"));
    ASSERT_NE (files, nullptr);
    EXPECT_EQ (files->getName(), "Files");
}

namespace
{
/** 0 when the module's shut-down deletes the quality registry for good and a
    second shut-down finds nothing to delete; else the failed step. */
int shutDownEndsTheQualityRegistry()
{
    if (tracks::initialise() == nullptr)
        return 1;
    tracks::shutdown();
    if (TrackQualityRegistry::getInstance() != nullptr)
        return 2;
    tracks::shutdown(); // nothing left to delete
    if (TrackQualityRegistry::getInstance() != nullptr)
        return 3;
    juce::DeletedAtShutdown::deleteAll();
    return 0;
}
} // namespace

TEST (TracksModule, ShutDownDeletesTheQualityRegistryForGood)
{
    // In a child process started afresh: once deleted the registry is never
    // made again, and the other tests of this program use it.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (shutDownEndsTheQualityRegistry()), ::testing::ExitedWithCode (0), "");
}

