// Waxels, the waxel buffer, the unread-range set, the reader's requests and
// deliveries, and the painters.

#include "PlayerTestSupport.h"
#include "ScopedEngine.h"

#include <druvo/media/druvo_MediaSource.h>
#include <druvo/waveform/druvo_WaxelPainter.h>
#include <druvo/waveform/druvo_WaxelReader.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using druvo::SampleRangeSet;
using druvo::Waxel;
using druvo::WaxelBuffer;
using druvo::WaxelReader;

namespace
{
juce::AudioBuffer<float> monoOf (std::initializer_list<float> values)
{
    juce::AudioBuffer<float> buffer (1, (int) values.size());
    int i = 0;
    for (auto v : values)
        buffer.setSample (0, i++, v);
    return buffer;
}

juce::AudioBuffer<float> constantBuffer (int channels, int n, float value)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, n);
    return buffer;
}

std::vector<std::pair<juce::int64, juce::int64>> rangesOf (const SampleRangeSet& set)
{
    std::vector<std::pair<juce::int64, juce::int64>> out;
    for (int i = 0; i < set.getNumRanges(); ++i)
        out.emplace_back (set.getRange (i).getStart(), set.getRange (i).getEnd());
    return out;
}

/** A reader that records its requests instead of sending them. */
struct RecordingWaxelReader : WaxelReader
{
    std::vector<std::pair<juce::int64, int>> requests;
    void sendRequest (juce::int64 s, int n) override { requests.emplace_back (s, n); }
    using WaxelReader::requestNextRead;
};

struct WaxelChangeLog : druvo::WaxelReaderListener
{
    std::vector<core::TimeRange> ranges;
    void waxelsChanged (WaxelReader*, const core::TimeRange& r) override { ranges.push_back (r); }
};
} // namespace

TEST (Waxel, CodesExtremesAndSums)
{
    Waxel w;
    auto buffer = monoOf ({ 0.5f, -0.25f });
    w.accumulate (buffer, 0, 2);
    EXPECT_EQ (w.getMinByte(), 96);
    EXPECT_EQ (w.getMaxByte(), 192); // 191.5 rounds to the even 192
    EXPECT_EQ (w.getSampleCount(), 2);
    EXPECT_FLOAT_EQ (w.getNegativeSum(), -0.25f);
    EXPECT_FLOAT_EQ (w.getPositiveSum(), 0.5f);
    EXPECT_FLOAT_EQ (w.getSquareSum(), 0.3125f);

    const struct
    {
        float value;
        int byte;
    } codes[] = { { 1.5f, 255 }, { -1.5f, 0 }, { 0.0f, 128 }, { 1.0f, 255 }, { -1.0f, 1 }, { 0.5f, 192 } };
    for (const auto& c : codes)
    {
        TANDRO_TRACE_ROW (codes, c);
        EXPECT_EQ (Waxel::code (c.value), c.byte);
    }
}

TEST (Waxel, EmptyReadsZeroAndVectorPathMatchesScalarPath)
{
    const Waxel empty;
    float mn = 1, mx = 1, p = 1, n = 1;
    empty.getMinMax (50.0f, mn, mx);
    empty.getAverages (50.0f, p, n);
    EXPECT_EQ (mn, 0.0f);
    EXPECT_EQ (mx, 0.0f);
    EXPECT_EQ (p, 0.0f);
    EXPECT_EQ (n, 0.0f);
    EXPECT_EQ (empty.getRms (50.0f), 0.0f);
    EXPECT_EQ (empty.getMinByte(), 255);
    EXPECT_EQ (empty.getMaxByte(), 0);

    juce::AudioBuffer<float> buffer (1, 1000);
    for (int i = 0; i < 1000; ++i)
        buffer.setSample (0, i, std::sin ((float) i * 0.05f) * 0.7f);

    Waxel vector, scalar;
    auto copy = buffer;
    vector.accumulate (copy, 0, 1000);
    for (int i = 0; i < 1000; i += 4)
        scalar.accumulate (buffer, i, 4);
    EXPECT_EQ (vector.getMinByte(), scalar.getMinByte());
    EXPECT_EQ (vector.getMaxByte(), scalar.getMaxByte());
    EXPECT_EQ (vector.getSampleCount(), 1000);
    EXPECT_NEAR (vector.getSquareSum(), scalar.getSquareSum(), 1.0e-2);
    EXPECT_NEAR (vector.getPositiveSum(), scalar.getPositiveSum(), 1.0e-2);
    EXPECT_NEAR (vector.getNegativeSum(), scalar.getNegativeSum(), 1.0e-2);
}

TEST (Waxel, ChannelsAreMixedIntoTheFirst)
{
    juce::AudioBuffer<float> buffer (2, 8);
    for (int i = 0; i < 8; ++i)
    {
        buffer.setSample (0, i, 1.0f);
        buffer.setSample (1, i, 0.0f);
    }
    druvo::mixToFirstChannel (buffer, 2, 4);
    EXPECT_EQ (buffer.getSample (0, 1), 1.0f);
    EXPECT_EQ (buffer.getSample (0, 2), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 5), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 6), 1.0f);
}

TEST (WaxelBuffer, MovesKeepWaxelsInPlace)
{
    WaxelBuffer b;
    b.clear (10);
    b.setNumSamples (95); // rounds up to 100: ten waxels
    EXPECT_EQ (b.getNumSamples(), 100);
    EXPECT_EQ (b.getNumWaxels(), 10);
    b.setStart (1000);

    // Waxel i holds i + 1 samples, to tell them apart.
    for (int i = 0; i < 10; ++i)
    {
        auto samples = constantBuffer (1, i + 1, 0.1f);
        b.addSamples (samples, 0, i + 1, 1000 + i * 10);
    }
    ASSERT_TRUE (b.isConsistent());

    b.setStart (1007); // less than one waxel: same boundary
    EXPECT_EQ (b.getStart(), 1000);
    EXPECT_EQ (b[0].getSampleCount(), 1);

    b.setStart (970); // back by three waxels
    EXPECT_EQ (b.getStart(), 970);
    ASSERT_EQ (b.getNumWaxels(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (b[i].getSampleCount(), 0) << i;
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ (b[i].getSampleCount(), i - 2) << i;

    b.setStart (1000); // forward again by three: the three first go, three empty at the end
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (b[i].getSampleCount(), i + 1) << i;
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ (b[i].getSampleCount(), 0) << i;

    b.setStart (1000 + 100); // by the whole count: all empty, count kept
    EXPECT_EQ (b.getNumWaxels(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (b[i].getSampleCount(), 0) << i;
    EXPECT_TRUE (b.isConsistent());
}

TEST (WaxelBuffer, AddsOnlyInsideItsRange)
{
    WaxelBuffer b;
    b.clear (10);
    b.setStart (100);
    b.setNumSamples (50);

    const struct
    {
        juce::int64 start;
        int count;
        std::vector<int> counts;
    } cases[] = {
        { 80, 10, { 0, 0, 0, 0, 0 } },     // stale, before
        { 150, 10, { 0, 0, 0, 0, 0 } },    // stale, after
        { 145, 20, { 0, 0, 0, 0, 5 } },    // straddles the end
        { 95, 10, { 5, 0, 0, 0, 0 } },     // straddles the start
        { 103, 25, { 7, 10, 8, 0, 0 } },   // head, whole waxel, tail
        { 100, 50, { 10, 10, 10, 10, 10 } } // all, aligned
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        WaxelBuffer fresh;
        fresh.clear (10);
        fresh.setStart (100);
        fresh.setNumSamples (50);
        auto samples = constantBuffer (2, c.count + 4, 0.25f);
        fresh.addSamples (samples, 2, c.count, c.start);
        std::vector<int> counts;
        for (int i = 0; i < fresh.getNumWaxels(); ++i)
            counts.push_back (fresh[i].getSampleCount());
        EXPECT_EQ (counts, c.counts);
        EXPECT_TRUE (fresh.isConsistent());
    }
}

TEST (SampleRangeSet, WindowMovesAndRemovals)
{
    using Ranges = std::vector<std::pair<juce::int64, juce::int64>>;
    const struct
    {
        juce::int64 a, b;
        Ranges expected;
    } moves[] = {
        { 300, 400, { { 300, 400 } } },                           // no overlap
        { 0, 250, { { 0, 100 }, { 120, 150 }, { 180, 250 } } },     // contains the old one
        { 130, 190, { { 130, 150 }, { 180, 190 } } },               // inside
        { 50, 140, { { 50, 100 }, { 120, 140 } } },                 // moved earlier
        { 140, 260, { { 140, 150 }, { 180, 260 } } },               // moved later
    };
    for (const auto& m : moves)
    {
        TANDRO_TRACE_ROW (moves, m);
        SampleRangeSet set;
        set.reset (100, 200);
        set.remove (100, 120);
        set.remove (150, 180);
        ASSERT_EQ (rangesOf (set), (Ranges { { 120, 150 }, { 180, 200 } }));
        set.setWindow (m.a, m.b);
        EXPECT_EQ (rangesOf (set), m.expected);
    }

    SampleRangeSet set;
    set.reset (0, 100);
    set.remove (40, 60); // splits
    EXPECT_EQ (rangesOf (set), (Ranges { { 0, 40 }, { 60, 100 } }));
    EXPECT_TRUE (set.isWithinOneRange (60, 100));
    EXPECT_FALSE (set.isWithinOneRange (30, 70));
    EXPECT_EQ (set.nearestAtOrAfter (50).getStart(), 60);
    EXPECT_EQ (set.nearestAtOrBefore (50).getStart(), 0);
    EXPECT_EQ (set.nearestAtOrAfter (500).getStart(), 0); // none after: the first
    set.remove (0, 40);
    set.remove (60, 100);
    EXPECT_TRUE (set.isEmpty());
}

TEST (WaxelReader, WaxelSizeFollowsTheResolution)
{
    druvo::test::ScopedEngine engine;
    std::unique_ptr<druvo::MediaSource> source (druvo::test::makeClickSource (10000.0));
    const struct
    {
        double msPerPixel;
        int samplesPerWaxel;
    } cases[] = { { 0.5, 10 }, { 5.0, 100 }, { 0.02, 1 }, { 0.01, 1 }, { 100.0, 1000 }, { 1000.0, 10000 }, { 2000.0, 10000 }, { 3000.0, 65535 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        RecordingWaxelReader reader;
        reader.setResolution (c.msPerPixel);
        reader.setMediaSource (source.get(), 3000.0);
        EXPECT_EQ (reader.computeSamplesPerWaxel(), c.samplesPerWaxel);
        EXPECT_EQ (reader.getWaxelBuffer().getSamplesPerWaxel(), c.samplesPerWaxel);
        EXPECT_TRUE (reader.getWaxelBuffer().isConsistent());
    }
}

TEST (WaxelReader, RequestsFromTheMiddleOutInItsDirection)
{
    druvo::test::ScopedEngine engine;
    std::unique_ptr<druvo::MediaSource> source (druvo::test::makeClickSource (60000.0));
    RecordingWaxelReader reader;
    reader.setResolution (5.0);
    reader.setMediaSource (source.get(), 30000.0); // 1323000 samples
    ASSERT_EQ (reader.requests.size(), 1u);
    const auto mid = reader.getWindowSamples() / 2;
    EXPECT_EQ (reader.requests[0], std::make_pair ((juce::int64) mid, 65536));

    // The whole window arrives in one fragment from an earlier request.
    juce::AudioBuffer<float> samples (2, 65536);
    samples.clear();
    reader.samplesRead (samples, 0, 0, 65536, mid, 65536);
    reader.readFinished (mid, 65536);
    ASSERT_EQ (reader.requests.size(), 2u);
    EXPECT_EQ (reader.requests[1], std::make_pair ((juce::int64) mid + 65536, 65536));

    RecordingWaxelReader backwards;
    backwards.setReversed (true);
    backwards.setResolution (5.0);
    backwards.setMediaSource (source.get(), 30000.0);
    ASSERT_EQ (backwards.requests.size(), 1u);
    EXPECT_EQ (backwards.requests[0], std::make_pair ((juce::int64) mid - 65536, 65536));
    backwards.samplesRead (samples, 0, 0, 65536, mid - 65536, 65536);
    backwards.readFinished (mid - 65536, 65536);
    EXPECT_EQ (backwards.requests[1], std::make_pair ((juce::int64) mid - 2 * 65536, 65536));
}

TEST (WaxelReader, IgnoresStaleRepeatedAndBrokenFragments)
{
    druvo::test::ScopedEngine engine;
    std::unique_ptr<druvo::MediaSource> source (druvo::test::makeClickSource (20000.0));
    RecordingWaxelReader reader;
    WaxelChangeLog log;
    reader.addListener (&log);
    reader.setResolution (1.0); // 44 samples per pixel: 10 per waxel
    reader.setMediaSource (source.get(), 3000.0);
    reader.setStart (10000.0); // window from 9000 ms, 3000 ms long
    const auto start = reader.getStartSample();
    ASSERT_EQ (start, 396900);
    log.ranges.clear();

    juce::AudioBuffer<float> samples (2, 1000);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (samples.getWritePointer (c), 0.5f, 1000);

    reader.samplesRead (samples, 0, 0, 1000, 0, 1000); // long before the window
    EXPECT_TRUE (log.ranges.empty());

    reader.samplesRead (samples, 0, 0, 1000, start, 1000);
    ASSERT_EQ (log.ranges.size(), 1u);
    EXPECT_DOUBLE_EQ (log.ranges[0].start, 9000.0);
    EXPECT_NEAR (log.ranges[0].length, 1000.0 / 44.1, 1.0e-9);
    EXPECT_EQ (reader.getWaxelBuffer()[0].getSampleCount(), 10);
    EXPECT_EQ (reader.getWaxelBuffer()[0].getMaxByte(), Waxel::code (0.5f));

    reader.samplesRead (samples, 0, 500, 500, start, 1000); // already read
    EXPECT_EQ (log.ranges.size(), 1u);
    EXPECT_EQ (reader.getWaxelBuffer()[0].getSampleCount(), 10);

    // A delivery that claims more samples than its buffer holds is dropped.
    reader.samplesRead (samples, 0, 0, 2000, start + 1000, 2000);
    EXPECT_EQ (log.ranges.size(), 1u);
    reader.samplesRead (samples, 900, 0, 200, start + 1000, 200);
    EXPECT_EQ (log.ranges.size(), 1u);

    // A fragment straddling the window's end adds only its inside part.
    const auto end = start + reader.getWindowSamples();
    reader.samplesRead (samples, 0, 0, 1000, end - 400, 1000);
    ASSERT_EQ (log.ranges.size(), 2u);
    EXPECT_NEAR (log.ranges[1].length, 400.0 / 44.1, 1.0e-9);
    EXPECT_TRUE (reader.getWaxelBuffer().isConsistent());
    reader.removeListener (&log);
}

TEST (WaxelReader, ReadsTheWholeWindowAndEndsWithAnEmptyRange)
{
    druvo::test::ScopedEngine engine;
    std::unique_ptr<druvo::MediaSource> source (druvo::test::makeClickSource (8000.0));
    WaxelReader reader;
    WaxelChangeLog log;
    reader.addListener (&log);
    reader.setResolution (10.0);
    reader.setMediaSource (source.get(), 30000.0); // longer than the track: limited to it
    EXPECT_EQ (reader.getWindowSamples(), (int) source->getTotalLengthInSamples());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return reader.getMissingRanges().isEmpty() && ! reader.isReading(); }, 20000));
    ASSERT_FALSE (log.ranges.empty());
    EXPECT_EQ (log.ranges.back().length, 0.0);

    // Every waxel holds its samples, and they match waxels made straight from the signal
    // (the memory-resident audio is 16-bit, so a coded byte may be one off).
    const auto& buffer = reader.getWaxelBuffer();
    EXPECT_TRUE (buffer.isConsistent());
    const int w = buffer.getSamplesPerWaxel();
    for (int i = 0; i < buffer.getNumWaxels(); ++i)
        ASSERT_EQ (buffer[i].getSampleCount(), w) << i;
    using druvo::test::ClickReader;
    for (int i : { 0, 1, 220, 1000, buffer.getNumWaxels() - 1 })
    {
        SCOPED_TRACE (i);
        juce::AudioBuffer<float> signal (1, w);
        for (int k = 0; k < w; ++k)
        {
            const juce::int64 f = (juce::int64) i * w + k;
            signal.setSample (0, k, (ClickReader::click (f) + ClickReader::indexValue (f)) / 2.0f);
        }
        Waxel expected;
        expected.accumulate (signal, 0, w);
        EXPECT_NEAR (buffer[i].getMaxByte(), expected.getMaxByte(), 1);
        EXPECT_NEAR (buffer[i].getMinByte(), expected.getMinByte(), 1);
        EXPECT_NEAR (buffer[i].getSquareSum(), expected.getSquareSum(), 1.0e-2 * w);
    }
    reader.removeListener (&log);

    // A seek while fragments are in flight: the reader moves, stale data is dropped, nothing breaks.
    WaxelReader moving;
    moving.setResolution (1.0);
    moving.setMediaSource (source.get(), 3000.0);
    for (int i = 0; i < 20; ++i)
        moving.setStart ((double) ((i * 977) % 8000));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return moving.getMissingRanges().isEmpty() && ! moving.isReading(); }, 20000));
    EXPECT_TRUE (moving.getWaxelBuffer().isConsistent());

    moving.setMediaSource (nullptr, 0.0);
    EXPECT_EQ (moving.getWindowSamples(), 0);
    EXPECT_EQ (moving.getLengthMs(), 0.0);
}

//==============================================================================
namespace
{
juce::Image paintWaxels (druvo::WaxelPainter& painter, const WaxelBuffer& buffer, double start, double length, double msPerPixel,
                         int width = 100, int height = 40)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    painter.paint (g, image.getBounds(), buffer, start, length, msPerPixel);
    return image;
}

int opaqueColumns (const juce::Image& image)
{
    int n = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                ++n;
                break;
            }
    return n;
}
} // namespace

TEST (WaxelPainter, ShadingFadesInTheDetailLayers)
{
    const struct
    {
        double msPerPixel;
        float alpha;
    } cases[] = { { 4.0, 0.0f }, { 5.0, 0.0f }, { 7.5, 0.5f }, { 10.0, 1.0f }, { 50.0, 1.0f } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_FLOAT_EQ (druvo::ShadingWaxelPainter::detailAlpha (c.msPerPixel), c.alpha);
    }

    const druvo::Shade shade { juce::Colour (240, 135, 48), 0.4f, 0.4f };
    EXPECT_EQ (shade.colourAt (0.5f), juce::Colour (240, 135, 48));
    EXPECT_EQ (shade.colourAt (0.0f), juce::Colour ((uint8_t) 171, (uint8_t) 96, (uint8_t) 34));
    EXPECT_EQ (shade.colourAt (1.0f), juce::Colour ((uint8_t) 244, (uint8_t) 169, (uint8_t) 107));
}

TEST (WaxelPainter, VeilsExactlyTheUnreadWaxels)
{
    // 100 Hz, 1 sample per waxel: one waxel lasts 10 ms; at 10 ms per pixel a waxel is a pixel.
    WaxelBuffer buffer;
    buffer.clear (1);
    buffer.setNumSamples (100);
    auto loud = constantBuffer (1, 100, 0.9f);
    buffer.addSamples (loud, 0, 30, 0);
    buffer.addSamples (loud, 0, 40, 60); // waxels 30 to 59 stay unread

    druvo::InvalidWaxelPainter veil;
    veil.setSampleRate (100.0);
    veil.setColour (juce::Colours::white);
    const auto image = paintWaxels (veil, buffer, 0.0, 1000.0, 10.0);
    for (int x = 0; x < 100; ++x)
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (image.getPixelAt (x, 20).getAlpha() > 0, x >= 30 && x < 60);
    }

    // Nothing without a rate, or for an empty buffer, or for a span outside the buffer.
    druvo::ShadingWaxelPainter shading;
    EXPECT_EQ (opaqueColumns (paintWaxels (shading, buffer, 0.0, 1000.0, 10.0)), 0);
    shading.setSampleRate (100.0);
    EXPECT_EQ (opaqueColumns (paintWaxels (shading, WaxelBuffer(), 0.0, 1000.0, 10.0)), 0);
    EXPECT_EQ (opaqueColumns (paintWaxels (shading, buffer, 5000.0, 1000.0, 10.0)), 0);
    EXPECT_EQ (opaqueColumns (paintWaxels (shading, buffer, 0.0, 1000.0, 10.0)), 100);
}

TEST (WaxelPainter, UpAndDownSampledEnvelopesCoverTheLoudPart)
{
    // 1000 Hz, 10 samples per waxel: a waxel lasts 10 ms.
    WaxelBuffer buffer;
    buffer.clear (10);
    buffer.setNumSamples (2000);
    auto quiet = constantBuffer (1, 2000, 0.0f);
    auto loud = constantBuffer (1, 2000, 0.8f);
    buffer.addSamples (quiet, 0, 500, 0);
    buffer.addSamples (loud, 0, 200, 500); // loud from 500 to 700 ms
    buffer.addSamples (quiet, 0, 1300, 700);

    druvo::MinMaxWaxelPainter envelope;
    envelope.setSampleRate (1000.0);
    envelope.setColour (juce::Colours::white);

    const struct
    {
        double msPerPixel; // 2.5 up-samples (4 pixels a waxel), 20 down-samples (2 waxels a pixel)
        double start;
        int loudFrom, loudTo;
    } cases[] = { { 2.5, 450.0, 20, 97 }, { 20.0, 0.0, 25, 35 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto image = paintWaxels (envelope, buffer, c.start, 100.0 * c.msPerPixel, c.msPerPixel, 100, 40);
        for (int x = 2; x < 98; ++x)
        {
            SCOPED_TRACE (x);
            // 0.8 of half the height above the middle is y 4
            const bool high = image.getPixelAt (x, 3).getAlpha() > 0 || image.getPixelAt (x, 4).getAlpha() > 0;
            if (x > c.loudFrom + 1 && x < c.loudTo - 1)
            {
                EXPECT_TRUE (high);
            }
            if (x < c.loudFrom - 1 || x > c.loudTo + 1)
            {
                EXPECT_FALSE (high);
            }
        }
    }
}
