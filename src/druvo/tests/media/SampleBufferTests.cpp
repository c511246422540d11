#include <druvo/media/druvo_SampleBuffer.h>

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <memory>

using namespace druvo;

namespace
{
/** A reader over a WAV made in memory: channel c, frame i holds (c + 1) × 0.1 + i × 1e-4 (16-bit). */
std::unique_ptr<juce::AudioFormatReader> makeReader (int channels, int frames, int bits = 16)
{
    juce::AudioBuffer<float> content (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            content.setSample (c, i, (float) (c + 1) * 0.1f + (float) i * 1.0e-4f);
    auto* block = new juce::MemoryBlock (tandro::test::wavBytes (content, 44100.0, bits));
    static juce::OwnedArray<juce::MemoryBlock> keep; // the readers read from these blocks
    keep.add (block);
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (
        wav.createReaderFor (new juce::MemoryInputStream (*block, false), true));
}
} // namespace

TEST (SampleBuffer, RowsAreAlignedWithTheirStride)
{
    const struct { int channels, length, stride, total; } cases[] = {
        { 2, 1000, 4000, 8000 }, { 2, 1001, 4032, 8064 }, { 1, 1, 32, 32 }, { 3, 8, 32, 96 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        CachedAudioSampleBuffer buffer (c.channels, c.length);
        EXPECT_EQ (buffer.getStride(), c.stride);
        EXPECT_EQ (buffer.getTotalBytes(), c.total);
        EXPECT_EQ (buffer.getNumChannels(), c.channels);
        EXPECT_EQ (buffer.getLength(), c.length);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.getRow (ch)) % 32, 0u);
        AudioPeakSampleBuffer peaks (c.channels, c.length);
        EXPECT_EQ (peaks.getStride(), c.stride);
    }
}

TEST (SampleBuffer, ImpossibleSizesGiveAnEmptyBuffer)
{
    for (auto [channels, length] : { std::pair { 0, 10 }, std::pair { 33, 10 }, std::pair { 2, -5 }, std::pair { 2, 0x7fffffff } })
    {
        CachedAudioSampleBuffer buffer (channels, length);
        EXPECT_EQ (buffer.getNumChannels(), 0);
        EXPECT_EQ (buffer.getLength(), 0);
        EXPECT_EQ (buffer.getTotalBytes(), 0);
    }
}

TEST (SampleBuffer, FloatsAreStoredTruncatedAndClipped)
{
    const struct { float x; int16_t stored; } cases[] = {
        { 1.5f, 32767 }, { 1.0f, 32767 }, { -1.0f, -32768 }, { -1.5f, -32768 }, { 0.5f, 16383 }, { -0.5f, -16384 }, { 0.0f, 0 } };
    juce::AudioBuffer<float> source (2, (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        source.setSample (0, i, cases[i].x);
        source.setSample (1, i, -cases[i].x);
    }
    CachedAudioSampleBuffer buffer (1, 16);
    buffer.storeFloats (source, 4, (int) std::size (cases), 0);
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].x);
        EXPECT_EQ (CachedAudioSampleBuffer::toSample (cases[i].x), cases[i].stored);
        EXPECT_EQ (buffer.getRow (0)[4 + i], cases[i].stored);
    }
}

TEST (SampleBuffer, FillingChoosesRowsByTheWantedChannels)
{
    auto stereo = makeReader (2, 500);
    auto mono = makeReader (1, 500);
    ASSERT_NE (stereo, nullptr);
    ASSERT_NE (mono, nullptr);
    const auto level = [] (int channel, int frame) { return (int) ((0.1f * (float) (channel + 1) + (float) frame * 1.0e-4f) * 32767.0f); };

    const struct
    {
        const char* what;
        juce::AudioFormatReader* reader;
        int rows;
        bool left, right;
        int row0Channel, row1Channel; // -2: untouched
    } cases[] = {
        { "stereo into one row", stereo.get(), 1, true, true, 0, -2 },
        { "stereo into two rows", stereo.get(), 2, true, true, 0, 1 },
        { "mono into two rows", mono.get(), 2, true, true, 0, 0 },
        { "right only", stereo.get(), 2, false, true, 1, 1 },
        { "left only", stereo.get(), 2, true, false, 0, 0 },
        { "neither", stereo.get(), 2, false, false, 0, 1 },
        { "right only from mono", mono.get(), 2, false, true, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CachedAudioSampleBuffer buffer (c.rows, 300);
        if (c.rows > 1)
            std::fill (buffer.getRow (1), buffer.getRow (1) + 300, (int16_t) 7);
        ASSERT_TRUE (buffer.fillFromReader (*c.reader, { 100, c.left, c.right, 50, 200 }));
        EXPECT_NEAR (buffer.getRow (0)[50], level (c.row0Channel, 100), 2);
        EXPECT_NEAR (buffer.getRow (0)[249], level (c.row0Channel, 299), 2);
        if (c.rows > 1)
        {
            EXPECT_NEAR (buffer.getRow (1)[60], level (c.row1Channel, 110), 2);
            EXPECT_EQ (buffer.getRow (1)[49], 7); // outside the span
        }
    }
    CachedAudioSampleBuffer buffer (2, 10);
    EXPECT_TRUE (buffer.fillFromReader (*stereo, { 0, true, true, 0, 0 }));
    EXPECT_FALSE (buffer.fillFromReader (*stereo, { 0, true, true, 5, 10 })); // beyond the rows

    AudioPeakSampleBuffer peaks (2, 10);
    EXPECT_FALSE (peaks.fillFromReader (*stereo, { 0, true, true, 0, 10 }));
}

TEST (SampleBuffer, CopiesToFloatScaledBy32768)
{
    CachedAudioSampleBuffer buffer (2, 8);
    for (int i = 0; i < 8; ++i)
    {
        buffer.getRow (0)[i] = (int16_t) (i * 4096);
        buffer.getRow (1)[i] = (int16_t) -32768;
    }
    juce::AudioBuffer<float> out (2, 8);
    out.clear();
    buffer.copyToFloat ({ 0, 2, 1, 3, 4 }, out);
    EXPECT_EQ (out.getSample (1, 3), 0.25f);
    EXPECT_EQ (out.getSample (1, 6), 5.0f * 4096.0f / 32768.0f);
    EXPECT_EQ (out.getSample (1, 2), 0.0f);
    buffer.copyToFloat ({ 1, 0, 0, 0, 8 }, out);
    EXPECT_EQ (out.getSample (0, 7), -1.0f);
    buffer.copyToFloat ({ 0, 6, 0, 0, 5 }, out); // beyond the row: nothing
    EXPECT_EQ (out.getSample (0, 0), -1.0f);
}

TEST (SampleBuffer, StoresABlockPulledFromASource)
{
    auto reader = makeReader (2, 1000);
    juce::AudioFormatReaderSource source (reader.get(), false);
    source.prepareToPlay (256, 44100.0);
    CachedAudioSampleBuffer buffer (2, 100);
    buffer.storeFromSource (source, 10, 50, 400);
    EXPECT_NEAR (buffer.getRow (0)[10], CachedAudioSampleBuffer::toSample (0.1f + 400 * 1.0e-4f), 2);
    EXPECT_NEAR (buffer.getRow (1)[59], CachedAudioSampleBuffer::toSample (0.2f + 449 * 1.0e-4f), 2);
}
