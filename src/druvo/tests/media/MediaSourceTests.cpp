// The media source: its chain over a shared reader, the played segments, the
// millisecond conversions, the loaded range, and golden renders of a file
// through the memory and the streamed chain with loop, reverse and stutter.

#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_LoopingAudioSource.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_PositionableResamplingAudioSource.h>
#include <druvo/media/druvo_StutteringAudioSource.h>

#include "MediaTestSupport.h"
#include "ScopedEngine.h"
#include "SourceChainTestSupport.h"

#include <GoldenBuffer.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cmath>

using druvo::MediaFormatManager;
using druvo::test::CacheLimit;
using druvo::MediaSource;
using druvo::PlayedSegment;
using druvo::test::RampReader;
using tandro::test::waitUntil;

namespace
{
/** A source over an in-memory ramp of the given length (no manager: the
    source deletes the reader with its last reference). */
std::unique_ptr<MediaSource> rampSource (juce::int64 length, double rate = 44100.0)
{
    return std::make_unique<MediaSource> (new druvo::ExtendedCachedAudioFormatReader (new RampReader (length, rate)), nullptr);
}

void render (MediaSource& source, int n)
{
    juce::AudioBuffer<float> block (2, n);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));
}

double framesToMs (double frames)
{
    return frames / 44.1;
}

/** Two channels of tones, 3 s at 44.1 kHz, 16 bits. */
juce::File writeToneFile (const juce::File& file)
{
    juce::AudioBuffer<float> tones (2, 3 * 44100);
    for (int i = 0; i < tones.getNumSamples(); ++i)
    {
        const double t = i / 44100.0;
        tones.setSample (0, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t)
                                        + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1234.0 * t)));
        tones.setSample (1, i, (float) (0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 660.0 * t)));
    }
    return tandro::test::writeWav (file, tones, 44100.0) ? file : juce::File();
}

/** Plays a fixed scenario at 48 kHz in blocks of 256 frames: forward, a loop
    wrapped forwards and backwards, a seek and a stutter. Before every block
    beforeBlock runs (the streamed chain waits for its window there); every
    block is rendered under the real-time check. */
juce::AudioBuffer<float> renderScenario (MediaSource& source, const std::function<void()>& beforeBlock, long& realtimeViolations)
{
    constexpr int n = 256;
    source.prepareToPlay (n, 48000.0);
    juce::AudioBuffer<float> out (2, 120 * n);
    juce::AudioBuffer<float> block (2, n);
    int written = 0;
    auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            beforeBlock();
            {
                tandro::test::ScopedRealtimeCheck check;
                source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, n));
                // Nothing allocated, read or written, and no lock but the framework
                // resampler's own callback lock, which only its prepare and flush
                // take besides (never while the source plays).
                const auto allocationFree = check.allocationFree();
                if (! allocationFree || check.ioCalls() != 0 || check.lockWaits() > 1)
                {
                    if (realtimeViolations == 0)
                        ADD_FAILURE() << check.summary();
                    ++realtimeViolations;
                }
            }
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, written, block, c, 0, n);
            written += n;
        }
    };
    source.setNextReadPosition (24000);
    play (10);
    source.setLoopRange ({ 1000.0, 250.0 });
    source.enableLooping();
    source.setNextReadPosition (59000);
    play (60);
    source.setReversed (true);
    play (20);
    source.setReversed (false);
    source.disableLooping();
    source.setNextReadPosition (96000);
    source.setStutterActive (true);
    play (20);
    source.setStutterActive (false);
    play (10);
    return out;
}
} // namespace

TEST (MediaSource, RecordsPlayedSegmentsAcrossLoopEdges)
{
    druvo::test::ScopedEngine engine;
    struct Case
    {
        const char* name;
        bool reversed;
        bool stutter;
        juce::int64 at;
        std::vector<PlayedSegment> segments;
        juce::int64 next;
        int reads = 1;
    };
    const std::vector<Case> cases {
        { "forward wrap", false, false, 19800, { { 19800, 200 }, { 10000, 312 } }, 10312 },
        { "backward wrap", true, false, 10100, { { 10100, -100 }, { 20000, -412 } }, 19588 },
        { "into the loop", false, false, 9700, { { 9700, 512 } }, 10212 },
        { "inside the loop", false, false, 12000, { { 12000, 512 } }, 12512 },
        { "stutter", false, true, 12000, { { 12000, 0 } }, 12000 },
        // A read that ends exactly on the loop's edge: the next one starts at the entry.
        { "to the end, then on", false, false, 19488, { { 19488, 512 }, { 10000, 512 } }, 10512, 2 },
        { "back to the start, then on", true, false, 10512, { { 10512, -512 }, { 20000, -512 } }, 19488, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto source = rampSource (100000);
        source->prepareToPlay (512, 44100.0);
        EXPECT_EQ (source->getPlayedSegments(), (std::vector<PlayedSegment> { { 0, 0 } }));
        EXPECT_TRUE (source->setLoopRange ({ framesToMs (10000), framesToMs (10000) }));
        source->setNextReadPosition (c.at);
        EXPECT_EQ (source->getNextReadPosition(), c.at);
        source->enableLooping();
        source->setReversed (c.reversed);
        if (c.stutter)
            source->setStutterActive (true);
        for (int r = 0; r < c.reads; ++r)
            render (*source, 512);
        EXPECT_EQ (source->getPlayedSegments(), c.segments);
        EXPECT_EQ (source->getNextReadPosition(), c.next);
    }
}

TEST (MediaSource, MergesContiguousBlocksAndKeepsTurnsApart)
{
    druvo::test::ScopedEngine engine;
    auto source = rampSource (100000);
    source->prepareToPlay (512, 44100.0);
    source->setNextReadPosition (1000);
    for (int b = 0; b < 3; ++b)
        render (*source, 512);
    EXPECT_EQ (source->getPlayedSegments(), (std::vector<PlayedSegment> { { 1000, 1536 } }));

    // Turning round at the same frame starts a new segment.
    source->setReversed (true);
    render (*source, 512);
    EXPECT_EQ (source->getPlayedSegments(), (std::vector<PlayedSegment> { { 1000, 1536 }, { 2536, -512 } }));

    // The stutter's empty segment gives way to the next one.
    source->setStutterActive (true);
    EXPECT_TRUE (source->isStutterActive());
    render (*source, 512);
    source->setStutterActive (false);
    source->setNextReadPosition (5000);
    render (*source, 512);
    EXPECT_EQ (source->getPlayedSegments().back(), (PlayedSegment { 5000, -512 }));

    EXPECT_EQ (source->takePlayedEnd(), 4488);
    EXPECT_EQ (source->getPlayedSegments(), (std::vector<PlayedSegment> { { 4488, 0 } }));
}

TEST (MediaSource, ConvertsTimesAndKeepsTheTempo)
{
    druvo::test::ScopedEngine engine;
    auto source = rampSource (441000);
    EXPECT_EQ (source->getTotalLengthInSamples(), 441000);
    EXPECT_DOUBLE_EQ (source->getLengthMs(), 10000.0);
    EXPECT_DOUBLE_EQ (source->fractionToMs (0.25), 2500.0);
    EXPECT_DOUBLE_EQ (source->msToSamples (-10.0), -441.0);
    struct Case
    {
        double ms;
        juce::int64 index;
    };
    for (const auto& c : std::vector<Case> { { 0.0, 0 }, { 1000.0, 44100 }, { 0.0113, 0 }, { 0.0114, 1 }, { 20000.0, 441000 }, { -5.0, 0 } })
    {
        SCOPED_TRACE (c.ms);
        EXPECT_EQ (source->msToSampleIndex (c.ms), c.index);
    }

    struct Bpm
    {
        float value;
        float stored;
    };
    for (const auto& c : std::vector<Bpm> { { 128.0f, 128.0f }, { 1000.0f, 128.0f }, { -1.0f, 128.0f }, { 999.99f, 999.99f }, { 0.0f, 0.0f } })
    {
        SCOPED_TRACE (c.value);
        EXPECT_TRUE (source->setBpm (c.value));
        EXPECT_EQ (source->getBpm(), c.stored);
    }

    // The loop in frames; an end that rounds below the start gives no length.
    source->prepareToPlay (512, 44100.0);
    EXPECT_TRUE (source->setLoopRange ({ 1000.0, 500.0 }));
    EXPECT_FALSE (source->setLoopRange ({ 1000.0, 500.0 }));
    EXPECT_EQ (source->getLoopingSource().getLoopStart(), 44100);
    EXPECT_EQ (source->getLoopingSource().getLoopEnd(), 44100 + 22050);
    EXPECT_TRUE (source->setLoopRange ({ 1000.0, -5.0 }));
    EXPECT_EQ (source->getLoopingSource().getLoopEnd(), 44100);
    EXPECT_FALSE (source->isLooping());
    source->enableLooping();
    EXPECT_TRUE (source->isLooping());
    source->setLooping (false);
    EXPECT_TRUE (source->isLooping());
    source->disableLooping();
    EXPECT_FALSE (source->isLooping());
    EXPECT_NEAR (source->getStutterLengthMs(), 70.0, 1.0e-9);
}

TEST (MediaSource, PlaysAtTheDeviceRate)
{
    druvo::test::ScopedEngine engine;
    auto source = rampSource (441000);
    source->prepareToPlay (480, 48000.0);
    EXPECT_EQ (source->getTotalLength(), 480000);
    source->setNextReadPosition (48000);
    EXPECT_EQ (source->getNextReadPosition(), 48000);
    render (*source, 480);
    EXPECT_EQ (source->getNextReadPosition(), 48480);
    EXPECT_NEAR (source->getCurrentPositionMs(), 1010.0, 0.2);
}

TEST (MediaSource, ComesFromTheManagerAndSharesItsReader)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit most (60);
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto file = writeToneFile (folder.getChildFile ("tones.wav"));
    const auto path = file.getFullPathName();

    struct Case
    {
        juce::String path;
        int code;
    };
    for (const auto& c : std::vector<Case> { { "", druvo::invalidFile }, { folder.getChildFile ("none.wav").getFullPathName(), druvo::fileNotFound } })
    {
        SCOPED_TRACE (c.path);
        int32_t error = -1;
        EXPECT_EQ (manager.createMediaSource (c.path, error), nullptr);
        EXPECT_EQ (error, c.code);
    }

    int32_t error = -1;
    std::unique_ptr<MediaSource> first (manager.createMediaSource (path, error));
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (error, 0);
    std::unique_ptr<MediaSource> second (manager.createMediaSource (path, error));
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getReader(), second->getReader());
    EXPECT_EQ (first->getReader()->getReferenceCount(), 2);
    EXPECT_FALSE (first->isStreamed());
    EXPECT_DOUBLE_EQ (first->getSampleRate(), 44100.0);

    // The memory copy grows to the whole file.
    EXPECT_GE (first->getLoadedRange().length, 0.0);
    EXPECT_TRUE (waitUntil ([&] { return first->getLoadedRange().length >= 1.0; }, 20000));

    first.reset();
    EXPECT_EQ (manager.getNumCachedReaders(), 1);
    EXPECT_EQ (second->getReader()->getReferenceCount(), 1);
    second.reset();
    EXPECT_EQ (manager.getNumCachedReaders(), 0);
}

TEST (MediaSource, StreamedFileShowsItsReadAheadWindow)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit none (0);
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto path = writeToneFile (folder.getChildFile ("tones.wav")).getFullPathName();
    int32_t error = -1;
    std::unique_ptr<MediaSource> source (manager.createMediaSource (path, error));
    ASSERT_NE (source, nullptr);
    ASSERT_TRUE (source->isStreamed());
    EXPECT_EQ (manager.getNumCachedReaders(), 0);
    source->setNextReadPosition (88200);
    source->prepareToPlay (512, 44100.0);
    ASSERT_TRUE (waitUntil ([&] { return source->getBufferingSource()->isWindowSettled(); }, 20000));
    const auto range = source->getLoadedRange();
    const double total = 3.0 * 44100.0;
    EXPECT_NEAR (range.start, (88200.0 - 32768.0) / total, 1.0e-9);
    EXPECT_NEAR (range.start + range.length, (88200.0 + 32768.0) / total, 1.0e-9);
}

TEST (MediaSource, GoldenRendersOfTheMemoryAndTheStreamedChain)
{
    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    const auto file = writeToneFile (folder.getChildFile ("tones.wav"));
    const auto golden = tandro::test::testDataFolder().getChildFile ("golden").getChildFile ("media_source_chain.wav");

    juce::AudioBuffer<float> memoryRender, streamedRender;
    {
        SCOPED_TRACE ("memory");
        const CacheLimit most (60);
        MediaFormatManager manager (nullptr);
        int32_t error = -1;
        std::unique_ptr<MediaSource> source (manager.createMediaSource (file.getFullPathName(), error));
        ASSERT_NE (source, nullptr);
        ASSERT_FALSE (source->isStreamed());
        ASSERT_TRUE (waitUntil ([&] { return source->getLoadedRange().length >= 1.0; }, 20000));
        long violations = 0;
        memoryRender = renderScenario (*source, [] {}, violations);
        EXPECT_EQ (violations, 0);
        EXPECT_TRUE (tandro::test::matchesGolden (memoryRender, 48000.0, golden));
    }
    {
        SCOPED_TRACE ("streamed");
        const CacheLimit none (0);
        // One run: the window is settled before every block and the audio side
        // never waits for the filler, so the render is the same every time.
        MediaFormatManager manager (nullptr);
        int32_t error = -1;
        std::unique_ptr<MediaSource> source (manager.createMediaSource (file.getFullPathName(), error));
        ASSERT_NE (source, nullptr);
        ASSERT_TRUE (source->isStreamed());
        auto* window = source->getBufferingSource();
        long violations = 0;
        streamedRender = renderScenario (
            *source, [window] { ASSERT_TRUE (waitUntil ([window] { return window->isWindowSettled(); }, 20000)); }, violations);
        EXPECT_EQ (violations, 0);
        if (! tandro::test::updatingGoldenReferences())
        {
            EXPECT_TRUE (tandro::test::matchesGolden (streamedRender, 48000.0, golden));
        }
    }
    // Both chains play the same file the same way.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < memoryRender.getNumSamples(); ++i)
            ASSERT_NEAR (memoryRender.getSample (c, i), streamedRender.getSample (c, i), 1.0e-5f) << c << " " << i;
    // Not silent, and the loop and the stutter repeat.
    EXPECT_GT (memoryRender.getMagnitude (0, 0, memoryRender.getNumSamples()), 0.3f);
}

TEST (MediaSource, AHeaderWithNonsensicalFieldsIsNotOpened)
{
    druvo::test::ScopedEngine engine;
    // Two bytes of a good file's header overwritten, eight bytes after the chunk tag.
    struct Case
    {
        const char* what;
        const char* extension;
        const char* tag;
        unsigned char first, second;
    };
    const std::vector<Case> cases { { "AIFF with -1 channels", ".aiff", "COMM", 0xff, 0xff },
                                    { "AIFF with -32768 channels", ".aiff", "COMM", 0x80, 0x00 },
                                    { "AIFF with no channels", ".aiff", "COMM", 0x00, 0x00 },
                                    { "AIFF with 65 channels", ".aiff", "COMM", 0x00, 0x41 },
                                    { "WAV of 16 bits with the float tag", ".wav", "fmt ", 0x03, 0x00 } };
    tandro::test::TempFolder folder;
    MediaFormatManager manager (nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto good = folder.getChildFile (juce::String ("good") + c.extension);
        std::unique_ptr<juce::AudioFormat> format;
        if (juce::String (c.extension) == ".wav")
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();
        ASSERT_TRUE (druvo::test::writeTestFile (*format, good, 2, 5000));
        int32_t error = -1;
        EXPECT_NE (std::unique_ptr<MediaSource> (manager.createMediaSource (good.getFullPathName(), error)), nullptr);

        juce::MemoryBlock bytes;
        good.loadFileAsData (bytes);
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto at = std::search (begin, begin + bytes.getSize(), c.tag, c.tag + 4) - begin;
        ASSERT_LT (at + 10, (long) bytes.getSize());
        bytes[(size_t) at + 8] = (char) c.first;
        bytes[(size_t) at + 9] = (char) c.second;
        const auto file = folder.getChildFile (juce::String ("patched") + c.extension);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (file)), nullptr);
        for (const int limit : { 60, 0 })
        {
            const CacheLimit l (limit);
            EXPECT_EQ (std::unique_ptr<MediaSource> (manager.createMediaSource (file.getFullPathName(), error)), nullptr);
            EXPECT_EQ (error, druvo::unknownFormat);
        }
    }
}

TEST (MediaSource, ARekeyedReaderIsSharedUnderItsNewPath)
{
    druvo::test::ScopedEngine engine;
    const CacheLimit most (60);
    MediaFormatManager manager (nullptr);
    tandro::test::TempFolder folder;
    const auto a = writeToneFile (folder.getChildFile ("a.wav")).getFullPathName();
    const auto b = writeToneFile (folder.getChildFile ("b.wav")).getFullPathName();
    const auto saved = folder.getChildFile ("saved.wav").getFullPathName();
    int32_t error = -1;
    std::unique_ptr<MediaSource> first (manager.createMediaSource (a, error));
    ASSERT_NE (first, nullptr);
    auto* reader = first->getReader();

    // Known by its own path: no second key.
    manager.rekeyReader (reader, saved);
    EXPECT_EQ (manager.getCachedReader (saved), nullptr);
    EXPECT_EQ (manager.getCachedReader (a), reader);

    // A path that is taken stays with its reader.
    std::unique_ptr<MediaSource> other (manager.createMediaSource (b, error));
    ASSERT_NE (other, nullptr);
    manager.rekeyReader (reader, b);
    EXPECT_EQ (manager.getCachedReader (b), other->getReader());

    // A reader the cache does not hold is filed under the path and shared from then on.
    auto* loose = new druvo::ExtendedCachedAudioFormatReader (new RampReader (1000));
    manager.rekeyReader (loose, saved);
    EXPECT_EQ (manager.getCachedReader (saved), loose);
    std::unique_ptr<MediaSource> shared (manager.createMediaSource (saved, error));
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (shared->getReader(), loose);
    EXPECT_EQ (loose->getReferenceCount(), 2);
    shared.reset();
    EXPECT_EQ (manager.getCachedReader (saved), loose);
    manager.releaseReader (loose);
    EXPECT_EQ (manager.getCachedReader (saved), nullptr);
}
