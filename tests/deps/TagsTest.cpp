#include <TestSupport.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

// Writes a short FLAC file with JUCE; shared with the MediaInfo test.
juce::File writeTestFlac (const juce::File& file)
{
    juce::AudioBuffer<float> buffer (2, 4410);
    buffer.clear();
    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

TEST (TagLib, WritesAndReadsBackAXiphComment)
{
    tandro::test::TempFolder temp;
    const auto file = writeTestFlac (temp.getChildFile ("tagged.flac"));
    {
        TagLib::FLAC::File flac (file.getFullPathName().toRawUTF8());
        ASSERT_TRUE (flac.isValid());
        auto* comment = flac.xiphComment (true);
        comment->addField ("Quorvel_BPM", "127.50");
        comment->setArtist (TagLib::String ("Björk", TagLib::String::UTF8));
        ASSERT_TRUE (flac.save());
    }
    TagLib::FLAC::File flac (file.getFullPathName().toRawUTF8());
    auto* comment = flac.xiphComment (false);
    ASSERT_NE (comment, nullptr);
    EXPECT_EQ (comment->fieldListMap()["QUORVEL_BPM"].front().to8Bit (true), "127.50");
    EXPECT_EQ (comment->artist().to8Bit (true), "Björk");
}
