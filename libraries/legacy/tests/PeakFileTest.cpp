#include <legacy/legacy_DpkFinder.h>
#include <legacy/legacy_Peak.h>
#include <legacy/tests/fixtures/legacy_FixtureWriter.h>

#include <settings/settings_Setting.h>
#include <settings/settings_SettingsProvider.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <atomic>
#include <thread>

using namespace legacy;
using legacy::fixtures::PeakFile;

namespace
{
class PeakFileTest : public ::testing::Test
{
protected:
    tandro::test::TempFolder folder;

    juce::File write (const juce::String& name, const PeakFile& peak)
    {
        auto file = folder.getChildFile (name);
        EXPECT_TRUE (fixtures::writePeakFile (file, peak));
        return file;
    }

    static PeakFile twoChannels (int columns)
    {
        PeakFile peak;
        peak.columnCount = columns;
        peak.duration = 200;
        for (int i = 0; i < columns; ++i)
        {
            peak.firstChannel.push_back ((uint8_t) i);
            peak.secondChannel.push_back ((uint8_t) (255 - i));
        }
        return peak;
    }
};
} // namespace

TEST_F (PeakFileTest, ReadsTheHeaderTheColumnsAndTheExtension)
{
    auto peak = twoChannels (100);
    peak.tempo = 126.5f;
    peak.gainField = 4;
    peak.cues[0] = -1.0;
    peak.cues[1] = 2000.0;
    peak.cues[2] = -1.0;
    peak.cues[3] = 5000.0;
    peak.loopStart = 1000.0;
    peak.loopEnd = 3000.0;
    peak.extensionCues = std::vector<double> { 7000.0 };

    PeakFileInfo info;
    ASSERT_TRUE (info.read (write ("Song.mp3.dpk", peak)));
    EXPECT_DOUBLE_EQ (info.tempo, 126.5);
    EXPECT_DOUBLE_EQ (info.gain, 3.0);
    EXPECT_TRUE (info.hasLoop);
    EXPECT_DOUBLE_EQ (info.loopStart, 1000.0);
    EXPECT_DOUBLE_EQ (info.loopEnd, 3000.0);
    ASSERT_EQ (info.cues.size(), 3u);
    EXPECT_EQ (info.cues[0].index, 1);
    EXPECT_DOUBLE_EQ (info.cues[0].position, 2000.0);
    EXPECT_EQ (info.cues[1].index, 3);
    EXPECT_DOUBLE_EQ (info.cues[1].position, 5000.0);
    EXPECT_EQ (info.cues[2].index, 4);
    EXPECT_DOUBLE_EQ (info.cues[2].position, 7000.0);
    ASSERT_EQ (info.numColumns, 100);
    ASSERT_EQ (info.peakPairs.size(), 100u);
    EXPECT_EQ (info.peakPairs[0], 0xff00);
    EXPECT_EQ (info.peakPairs[99], (uint16_t) (99 | (156 << 8)));
    EXPECT_DOUBLE_EQ (info.columnPeriodMs, 200.0 * 1000.0 / 100.0);
}

TEST_F (PeakFileTest, OneChannelColumnsShortBlocksAndLoops)
{
    // One channel: high bytes 0. The header's count is 1000, the file holds 600.
    PeakFile peak;
    peak.channelMode = 1;
    peak.columnCount = 1000;
    peak.duration = 50;
    peak.firstChannel.assign (600, 0x7f);
    PeakFileInfo info;
    ASSERT_TRUE (info.read (write ("short.dpk", peak)));
    EXPECT_EQ (info.numColumns, 600);
    EXPECT_DOUBLE_EQ (info.columnPeriodMs, 50.0);
    for (auto pair : info.peakPairs)
        ASSERT_EQ (pair, 0x7f);
    EXPECT_FALSE (info.hasLoop);
    EXPECT_TRUE (info.cues.empty());
    EXPECT_DOUBLE_EQ (info.gain, 0.0);

    struct Case
    {
        double start, end;
        bool hasLoop;
    };
    const Case loops[] = { { -1, -1, false }, { 1000, 3000, true }, { 1000, -1, true }, { -1, 20, true }, { NAN, NAN, false } };
    for (const auto& c : loops)
    {
        TANDRO_TRACE_ROW (loops, c);
        auto withLoop = twoChannels (4);
        withLoop.loopStart = c.start;
        withLoop.loopEnd = c.end;
        PeakFileInfo loopInfo;
        ASSERT_TRUE (loopInfo.read (write ("loop.dpk", withLoop)));
        EXPECT_EQ (loopInfo.hasLoop, c.hasLoop);
    }
}

TEST_F (PeakFileTest, WhatFollowsTheColumnsIsAnExtensionOnlyByItsName)
{
    auto plain = twoChannels (10);
    PeakFileInfo info;
    ASSERT_TRUE (info.read (write ("plain.dpk", plain)));
    EXPECT_TRUE (info.cues.empty());

    auto bytes = fixtures::peakFileBytes (plain);
    bytes.append ("SomethingElse\0\x05\0\0\0", 18);
    const auto other = folder.getChildFile ("other.dpk");
    ASSERT_TRUE (other.replaceWithData (bytes.getData(), bytes.getSize()));
    PeakFileInfo otherInfo;
    EXPECT_TRUE (otherInfo.read (other));
    EXPECT_TRUE (otherInfo.cues.empty());
}

TEST_F (PeakFileTest, BrokenFilesAreRefused)
{
    auto withExtension = twoChannels (8);
    withExtension.extensionCues = std::vector<double> { 1.0, 2.0 };
    const auto whole = fixtures::peakFileBytes (withExtension);

    struct Case
    {
        size_t length; // of the whole file's bytes
        bool read;
    };
    const Case cases[] = {
        { 0, false },              // empty
        { 95, false },             // header cut short
        { 96, true },              // no columns at all: fewer than C is no error
        { 96 + 16, true },         // both blocks, no text
        { 96 + 16 + 16, false },   // the name, no count
        { 96 + 16 + 16 + 3, false },
        { 96 + 16 + 16 + 4 + 8, false }, // one position of two
        { 96 + 16 + 16 + 4 + 8 + 7, false },
        { whole.getSize(), true },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto file = folder.getChildFile ("cut.dpk");
        ASSERT_TRUE (file.replaceWithData (whole.getData(), c.length));
        PeakFileInfo info;
        EXPECT_EQ (info.read (file), c.read);
    }

    // A count far beyond the file.
    auto lying = withExtension;
    lying.extensionCount = 0x7fffffff;
    PeakFileInfo lyingInfo;
    EXPECT_FALSE (lyingInfo.read (write ("lying.dpk", lying)));

    // A column count of 0 or less: no columns, period 0.
    for (const int count : { 0, -5 })
    {
        auto none = twoChannels (4);
        none.columnCount = count;
        PeakFileInfo noneInfo;
        ASSERT_TRUE (noneInfo.read (write ("none.dpk", none)));
        EXPECT_EQ (noneInfo.numColumns, 0);
        EXPECT_TRUE (noneInfo.peakPairs.empty());
        EXPECT_EQ (noneInfo.columnPeriodMs, 0.0);
    }
    // A count far beyond the file reads what is there.
    auto huge = twoChannels (4);
    huge.columnCount = 0x7fffffff;
    PeakFileInfo hugeInfo;
    ASSERT_TRUE (hugeInfo.read (write ("huge.dpk", huge)));
    EXPECT_EQ (hugeInfo.numColumns, 8);

    PeakFileInfo missing;
    EXPECT_FALSE (missing.read (folder.getChildFile ("missing.dpk")));
    EXPECT_FALSE (missing.read (juce::String ("relative/Song.mp3.dpk")));
    EXPECT_FALSE (missing.read (juce::String ("\\\\server\\Song.mp3.dpk")));
    EXPECT_FALSE (missing.read (folder.getFile()));
}

TEST_F (PeakFileTest, APeakIsMadeEmpty)
{
    Peak peak (44100 * 10, 44100.0, 5.0);
    EXPECT_DOUBLE_EQ (peak.getPeriodMs(), 5.0);
    EXPECT_EQ (peak.getGain(), 0);
    EXPECT_EQ (peak.getTempo(), 0.0f);
    EXPECT_EQ (peak.getNumCuePositions(), 4);
    EXPECT_EQ (peak.getCuePosition (0), -1.0);
    EXPECT_EQ (peak.getCuePosition (9), -1.0);
    // 220 samples a column (220.5 rounded to even): 441000 / 220, rounded up.
    EXPECT_EQ (peak.getNumColumns(), 2005);
    uint32_t duration;
    std::memcpy (&duration, peak.getHeader() + 32, 4);
    EXPECT_EQ (duration, 10u);

    Peak empty (0, 0.0, 5.0);
    EXPECT_EQ (empty.getNumColumns(), 0);
}

//==============================================================================
namespace
{
class PeakSettings final : public settings::SettingsProvider
{
public:
    int32_t getNumSettings() override { return 1; }
    void getSettingIds (juce::Array<int32_t>& ids) override { ids.add (0x5000); }
    void describeSetting (int32_t, settings::Setting& record) override
    {
        record.define ("Peak Files Directory", settings::PropertyValue (juce::String()));
    }
};
} // namespace

TEST_F (PeakFileTest, TheFinderLooksInTheApplicationDataFirstThenTheSettingsFolders)
{
    EXPECT_EQ (obsolete::DpkFinder::getPeakFileName ("D:\\Music\\Song.mp3"), "Song.mp3.dpk");
    EXPECT_EQ (obsolete::DpkFinder::getPeakFileName ("/home/dj/Music/Song.mp3"), "Song.mp3.dpk");
    EXPECT_EQ (obsolete::DpkFinder::getPeakFileName ("Song"), "Song.dpk");

    settings::SettingsManager manager;
    PeakSettings provider;
    manager.addProvider (provider);
    const auto appData = folder.getChildFile ("AppData");
    obsolete::DpkFinder finder (&manager, [appData] { return appData; });
    EXPECT_TRUE (finder.getDirectories().isEmpty());
    finder.refreshDirectories();
    finder.refreshDirectories();
    ASSERT_EQ (finder.getDirectories().size(), 1);
    EXPECT_EQ (finder.getDirectories()[0], appData.getChildFile ("Peak"));

    const auto other = folder.getChildFile ("Other Peaks");
    const auto third = folder.getChildFile ("Third");
    manager.setValue (0x5000, settings::PropertyValue (other.getFullPathName()));
    manager.setValue (0x5000, settings::PropertyValue (third.getFullPathName()));
    manager.setValue (0x5000, settings::PropertyValue (other.getFullPathName().toUpperCase()));
    manager.setValue (0x5000, settings::PropertyValue (juce::String ("relative")));
    EXPECT_EQ (finder.getDirectories(), juce::Array<juce::File> ({ appData.getChildFile ("Peak"), other, third }));

    const auto track = juce::String ("/home/dj/Music/Song.mp3");
    EXPECT_EQ (finder.findPeakFile (track), juce::File());
    ASSERT_TRUE (write ("Other Peaks/Song.mp3.dpk", twoChannels (2)).existsAsFile());
    EXPECT_EQ (finder.findPeakFile (track), other.getChildFile ("Song.mp3.dpk"));
    ASSERT_TRUE (write ("AppData/Peak/Song.mp3.dpk", twoChannels (2)).existsAsFile());
    EXPECT_EQ (finder.findPeakFile (track), appData.getChildFile ("Peak/Song.mp3.dpk"));
    // A folder of that name is no peak file.
    ASSERT_TRUE (folder.getChildFile ("Third/Folder.mp3.dpk").createDirectory());
    EXPECT_EQ (finder.findPeakFile ("/x/Folder.mp3"), juce::File());

    // Lookups on another thread while the setting adds folders.
    std::atomic<bool> stop { false };
    std::thread reader ([&]
    {
        while (! stop)
            EXPECT_EQ (finder.findPeakFile (track), appData.getChildFile ("Peak/Song.mp3.dpk"));
    });
    for (int i = 0; i < 200; ++i)
        manager.setValue (0x5000, settings::PropertyValue (folder.getChildFile ("more" + juce::String (i)).getFullPathName()));
    stop = true;
    reader.join();
    EXPECT_EQ (finder.getDirectories().size(), 203);
    manager.removeProvider (provider);
}

TEST_F (PeakFileTest, TheProgramsFinderIsMadeOnce)
{
    auto* finder = obsolete::DpkFinder::getInstance();
    ASSERT_NE (finder, nullptr);
    EXPECT_EQ (finder, obsolete::DpkFinder::getInstance());
}
