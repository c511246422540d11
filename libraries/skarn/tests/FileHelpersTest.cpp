#include <skarn/skarn_FileHelpers.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

TEST (SkarnFileHelpers, ByteSizes)
{
    struct Case { int64_t bytes; const char* text; int64_t value; int unit; };
    const Case cases[] = {
        { 0, "", 1, 0 },
        { 1, "1 Byte", 1, 0 },
        { 2, "2 Bytes", 2, 0 },
        { 1023, "1023 Bytes", 1023, 0 },
        { 1024, "1.0 KB", 1, 1 },
        { 1280, "1.3 KB", 1, 1 }, // 1.25: the half goes away from zero
        { 1536, "1.5 KB", 1, 1 },
        { 1048575, "1024.0 KB", 1023, 1 },
        { 1048576, "1.0 MB", 1, 2 },
        { 1073741824, "1.0 GB", 1, 3 },
        { 3LL * 1073741824 / 2, "1.5 GB", 1, 3 },
        { -5, "-5 Bytes", -5, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bytes);
        EXPECT_EQ (skarn::formatByteSize (c.bytes), juce::String (c.text));
        int64_t value = -99;
        int unit = -99;
        skarn::splitByteSize (c.bytes, value, unit);
        EXPECT_EQ (value, c.value);
        EXPECT_EQ (unit, c.unit);
    }
}

TEST (SkarnFileHelpers, ForwardSlashes)
{
    EXPECT_EQ (skarn::toForwardSlashes ("C:\\Music\\a.mp3"), juce::String ("C:/Music/a.mp3"));
    EXPECT_EQ (skarn::toForwardSlashes ("/already/fine"), juce::String ("/already/fine"));
}

TEST (SkarnFileHelpers, NonexistentFileCountsFromZero)
{
    tandro::test::TempFolder folder;
    const auto song = folder.getChildFile ("song.mp3");
    EXPECT_EQ (skarn::getNonexistentFile (song), song);
    ASSERT_TRUE (song.replaceWithText ("x"));
    EXPECT_EQ (skarn::getNonexistentFile (song), folder.getChildFile ("song_0.mp3"));
    ASSERT_TRUE (folder.getChildFile ("song_0.mp3").replaceWithText ("x"));
    EXPECT_EQ (skarn::getNonexistentFile (song), folder.getChildFile ("song_1.mp3"));
}

TEST (SkarnFileHelpers, ReplaceExistingFile)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("a.txt");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_EQ (skarn::replaceExistingFile (file), file);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (skarn::replaceExistingFile (file), file);

    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    ASSERT_TRUE (sub.getChildFile ("keep").replaceWithText ("x"));
    EXPECT_EQ (skarn::replaceExistingFile (sub), juce::File());
    EXPECT_TRUE (sub.getChildFile ("keep").existsAsFile());
}

TEST (SkarnFileHelpers, FilesFromStringsResizes)
{
    std::vector<juce::File> files (5);
    skarn::filesFromStrings ({ "/tmp/a", "/tmp/b" }, files);
    ASSERT_EQ (files.size(), 2u);
    EXPECT_EQ (files[0].getFullPathName(), juce::String ("/tmp/a"));
    EXPECT_EQ (files[1].getFullPathName(), juce::String ("/tmp/b"));
    skarn::filesFromStrings ({}, files);
    EXPECT_TRUE (files.empty());
}

TEST (SkarnFileHelpers, PathExistsAndFileSize)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("a.txt");
    ASSERT_TRUE (file.replaceWithText ("xyz"));

    EXPECT_TRUE (skarn::pathExists (file.getFullPathName(), true));
    EXPECT_TRUE (skarn::pathExists (file.getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists (folder.getFile().getFullPathName(), true));
    EXPECT_TRUE (skarn::pathExists (folder.getFile().getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists (folder.getChildFile ("missing").getFullPathName(), false));
    EXPECT_FALSE (skarn::pathExists ({}, false));

    EXPECT_EQ (skarn::getFileSize (file.getFullPathName()), 3);
    EXPECT_EQ (skarn::getFileSize (folder.getChildFile ("missing").getFullPathName()), 0);
    EXPECT_EQ (skarn::getFileSize ({}), 0);
}

TEST (SkarnFileHelpers, SpecialFolders)
{
    EXPECT_EQ (skarn::getWindowsFolder(), juce::String());
    EXPECT_EQ (skarn::getSpecialFolderPath ((int) skarn::SpecialFolder::programFiles), juce::String());
    EXPECT_EQ (skarn::getSpecialFolderPath (0x7777), juce::String());
    EXPECT_EQ (skarn::getSpecialFolderPath ((int) skarn::SpecialFolder::music),
               juce::File::getSpecialLocation (juce::File::userMusicDirectory).getFullPathName());
    EXPECT_EQ (skarn::getSpecialFolderPath ((int) skarn::SpecialFolder::profile),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}

namespace
{
struct RecordingStarter
{
    RecordingStarter()
    {
        skarn::setProgramStarter ([this] (const juce::StringArray& arguments) {
            calls.add (arguments);
            return true;
        });
    }
    ~RecordingStarter() { skarn::setProgramStarter ({}); }
    juce::Array<juce::StringArray> calls;
};
}

TEST (SkarnFileHelpers, ShowInExplorerPassesTheFolderAsOneArgument)
{
    tandro::test::TempFolder folder;
    RecordingStarter recorder;

    EXPECT_FALSE (skarn::showInExplorer (folder.getChildFile ("missing.mp3")));
    EXPECT_TRUE (recorder.calls.isEmpty());

    const auto odd = folder.getChildFile ("a \"$(x)\"");
    ASSERT_TRUE (odd.createDirectory());
    const auto file = odd.getChildFile ("song.mp3");
    ASSERT_TRUE (file.replaceWithText ("x"));
    EXPECT_TRUE (skarn::showInExplorer (file));
    ASSERT_EQ (recorder.calls.size(), 1);
    const auto& args = recorder.calls.getReference (0);
    ASSERT_EQ (args.size(), 2);
    EXPECT_EQ (args[0], juce::String ("xdg-open"));
    EXPECT_EQ (args[1], odd.getFullPathName());
}
