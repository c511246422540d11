#include <TestSupport.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

long long mediaInfoDurationMs (const std::string& utf8Path);
juce::File writeTestFlac (const juce::File& file);

TEST (MediaInfo, ReadsTheDurationOfAFile)
{
    tandro::test::TempFolder temp;
    const auto file = writeTestFlac (temp.getChildFile ("short.flac"));
    EXPECT_EQ (mediaInfoDurationMs (file.getFullPathName().toStdString()), 100);
    EXPECT_EQ (mediaInfoDurationMs (temp.getChildFile ("missing.flac").getFullPathName().toStdString()), -1);
}

TEST (TinyXml, ParsesAttributes)
{
    TiXmlDocument doc;
    doc.Parse ("<track bpm=\"127.5\"><title>A</title></track>");
    ASSERT_FALSE (doc.Error());
    double bpm = 0;
    EXPECT_EQ (doc.RootElement()->QueryDoubleAttribute ("bpm", &bpm), TIXML_SUCCESS);
    EXPECT_DOUBLE_EQ (bpm, 127.5);
    TiXmlDocument bad;
    bad.Parse ("<track><title></track>");
    EXPECT_TRUE (bad.Error());
}
