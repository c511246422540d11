#include <TestSupport.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

TEST (Juce, WritesAndReadsBackFlac)
{
    tandro::test::TempFolder temp;
    const auto file = temp.getChildFile ("sine.flac");
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    juce::AudioBuffer<float> buffer (2, 44100);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 44100.0f));
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            flac.createWriterFor (new juce::FileOutputStream (file), 44100.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    }
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 44100);
    EXPECT_EQ (reader->numChannels, 2u);
    juce::AudioBuffer<float> back (2, 1000);
    reader->read (&back, 0, 1000, 0, true, true);
    EXPECT_NEAR (back.getSample (0, 100), buffer.getSample (0, 100), 1.0e-3);
}

TEST (Juce, RegistersTheBasicFormatsAndParsesJson)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    EXPECT_NE (formats.findFormatForFileExtension ("wav"), nullptr);
    EXPECT_NE (formats.findFormatForFileExtension ("ogg"), nullptr);
    EXPECT_NE (formats.findFormatForFileExtension ("aiff"), nullptr);

    auto json = juce::JSON::parse ("{\"bpm\": 127.5, \"cues\": [1, 2]}");
    EXPECT_DOUBLE_EQ ((double) json["bpm"], 127.5);
    EXPECT_EQ (json["cues"].size(), 2);
}
