// Two decks rendered together in real time, deck A streaming from a disk that
// fails or stalls on demand and deck B from a sound one: deck B's frames run
// on unbroken whatever deck A's disk does; deck A plays what its window holds
// and stops at its last good frame, its time stopped, when the reads fail.

#include "MediaTestSupport.h"
#include "PlayerTestSupport.h"

#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>
#include <druvo/base/druvo_PlaybackState.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>

#include <AudioFiles.h>
#include <FaultyDisk.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include <unistd.h>

namespace
{
using druvo::PlayerAudioProcessor;
using P = druvo::PlayerAudioProcessor;
using druvo::test::ClickReader;
using druvo::test::DeckFixture;
using druvo::test::deckBlock;
using druvo::test::deckRate;

constexpr int trackFrames = 30 * 44100;

/** The click track (channel 1: each frame's index) written in the format: 24
    bits keep every index exact (a 16-bit writer scales by 32767). */
juce::MemoryBlock clickTrackBytes (juce::AudioFormat& format)
{
    juce::AudioBuffer<float> frames (2, trackFrames);
    for (int i = 0; i < trackFrames; ++i)
    {
        frames.setSample (0, i, ClickReader::click (i));
        frames.setSample (1, i, ClickReader::indexValue (i));
    }
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("click" + format.getFileExtensions()[0]);
    EXPECT_TRUE (tandro::test::writeAudioFile (format, file, frames, deckRate, 24));
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

/** Decks A and B in one engine, rendered block by block at the pace of a
    sound card (the output of both kept block by block). */
struct TwoDecks
{
    TwoDecks()
    {
        lunet::Library::initialise();
        for (auto* deck : { &a, &b })
        {
            deck->prepareToPlay (deckRate, deckBlock);
            deck->setParameter (P::pitchModeParam, 0.0f);
        }
    }

    ~TwoDecks()
    {
        disk->heal();
        for (auto* deck : { &a, &b })
            unload (*deck);
        druvo::MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    }

    /** Deck A's track, streamed from the faulty disk. */
    druvo::MediaSource* onFaultyDisk (juce::AudioFormat& format)
    {
        const auto bytes = std::make_shared<const juce::MemoryBlock> (clickTrackBytes (format));
        auto* formatReader = format.createReaderFor (new tandro::test::FaultyDiskStream (*bytes, disk, health), true);
        EXPECT_NE (formatReader, nullptr);
        if (formatReader == nullptr)
            return nullptr;
        // As the program does, a refused read is followed by a reader opened
        // anew (on the window's thread: it holds what it needs).
        auto reopen = [bytes, onDisk = disk, record = health, &format]() -> juce::AudioFormatReader*
        { return format.createReaderFor (new tandro::test::FaultyDiskStream (*bytes, onDisk, record), true); };
        return new druvo::MediaSource (new druvo::ExtendedStreamedAudioFormatReader (formatReader, health, reopen), nullptr);
    }

    /** Deck B's track, streamed from a sound disk. */
    static druvo::MediaSource* onSoundDisk()
    {
        return new druvo::MediaSource (new druvo::ExtendedStreamedAudioFormatReader (new ClickReader (trackFrames)), nullptr);
    }

    void renderBlock()
    {
        juce::MidiBuffer midi;
        for (auto* out : { &outA, &outB })
            out->setSize (2, deckBlock, false, false, true);
        a.processBlock (outA, midi);
        b.processBlock (outB, midi);
    }

    bool load (PlayerAudioProcessor& deck, druvo::MediaSource* source)
    {
        unload (deck);
        if (source == nullptr || ! druvo::test::handOverSource (deck, source, [this] { renderBlock(); }))
            return false;
        deck.setPendingBeatGrid (P::sharedEmptyGrid());
        deck.endHold();
        deck.resetForLoad (true, true, false);
        renderBlock();
        return true;
    }

    void unload (PlayerAudioProcessor& deck)
    {
        auto* old = deck.getMediaSource();
        if (old == nullptr || ! druvo::test::handOverSource (deck, nullptr, [this] { renderBlock(); }))
            return;
        deck.setPendingBeatGrid (P::sharedEmptyGrid());
        deck.endHold();
        deck.resetForLoad (true, true, false);
        old->releaseResources();
        delete old;
    }

    static void play (PlayerAudioProcessor& deck) { deck.setParameter (P::playbackStateParam, druvo::playbackValue (P::playing)); }

    /** Deck A's track in the format from the faulty disk, deck B's from the
        sound one, both playing for the time (after their start). */
    bool startBoth (juce::AudioFormat& format, double seconds)
    {
        if (! load (a, onFaultyDisk (format)) || ! load (b, onSoundDisk()))
            return false;
        play (a);
        play (b);
        renderInRealTime (0.2, false);
        renderInRealTime (seconds);
        return true;
    }

    /** Renders for the time at the pace of the sound card, checking every
        block of deck B: its frames follow on from the last, none missing, none
        silenced. Deck A's frames are checked the same way while it plays.
        Without check, the decks start (their first block may be silent). */
    void renderInRealTime (double seconds, bool check = true, const std::function<bool()>& until = {})
    {
        const int blocks = (int) (seconds * deckRate / deckBlock);
        const double blockMs = deckBlock * 1000.0 / deckRate;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        for (int i = 0; i < blocks; ++i)
        {
            const auto due = start + blockMs * i;
            while (juce::Time::getMillisecondCounterHiRes() < due)
                juce::Thread::yield();
            renderBlock();
            if (check)
            {
                follow (outB, lastB, brokenB, "B");
                if (a.isPlaying() && followA)
                    follow (outA, lastA, brokenA, "A");
                else
                    lastA = -1;
            }
            if (until && until())
                return;
        }
    }

    static void follow (const juce::AudioBuffer<float>& out, juce::int64& last, int& broken, const char* deck)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const auto frame = DeckFixture::sourceFrameAt (out, i);
            if (last >= 0 && DeckFixture::frameDistance (frame, last) != 1.0 && broken++ == 0)
                ADD_FAILURE() << "deck " << deck << " broke at frame " << last << ": then " << frame;
            last = frame;
        }
    }

    druvo::test::ScopedEngine engine;
    PlayerAudioProcessor a, b;
    juce::AudioBuffer<float> outA, outB;
    std::shared_ptr<tandro::test::FaultyDisk> disk = std::make_shared<tandro::test::FaultyDisk>();
    std::shared_ptr<core::StreamHealth> health = std::make_shared<core::StreamHealth>();
    juce::int64 lastA = -1, lastB = -1;
    int brokenA = 0, brokenB = 0;
    bool followA = true; // a deck whose disk stalls plays silence while it waits
};

struct DiskCase
{
    const char* name;
    int error;   // every read refused with it
    int delayMs; // or every read taking so long
};

const DiskCase diskCases[] = { { "sound", 0, 0 }, { "EIO", EIO, 0 },          { "ENXIO", ENXIO, 0 }, { "ENODEV", ENODEV, 0 },
                               { "1 s a read", 0, 1000 }, { "5 s a read", 0, 5000 } };
} // namespace

TEST (StreamedDiskFailure, TheOtherDeckPlaysOnUnbrokenWhileOneDecksDiskFailsOrStalls)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &flac, &wav })
        for (const auto& disk : diskCases)
        {
            // A stall holds the window's thread whatever the format: FLAC alone runs those.
            if (format == &wav && disk.error == 0)
                continue;
            SCOPED_TRACE (format->getFormatName() + " " + disk.name);
            TwoDecks decks;
            ASSERT_TRUE (decks.startBoth (*format, 0.8));
            ASSERT_TRUE (decks.a.isPlaying());

            if (disk.error != 0)
                decks.disk->failWith (disk.error);
            else if (disk.delayMs > 0)
            {
                decks.disk->delayEachRead (disk.delayMs);
                decks.followA = false;
            }
            decks.renderInRealTime (disk.delayMs >= 5000 ? 3.0 : 2.5);

            EXPECT_EQ (decks.brokenB, 0);
            EXPECT_TRUE (decks.b.isPlaying());
            EXPECT_EQ (decks.brokenA, 0); // deck A never played zeros in place of its frames
            if (disk.error == 0)
                continue;

            // Deck A played its window out and stopped there, once, with its time.
            EXPECT_FALSE (decks.a.isPlaying());
            EXPECT_EQ (decks.a.getReadFailureStops(), 1u);
            EXPECT_EQ (decks.a.getReadFailureError(), disk.error);
            const double stoppedAt = decks.a.getElapsedPosition();
            EXPECT_GT (stoppedAt, 1000.0);
            decks.renderInRealTime (0.3);
            EXPECT_DOUBLE_EQ (decks.a.getElapsedPosition(), stoppedAt);
            EXPECT_EQ (decks.a.getReadFailureStops(), 1u);
        }
}

TEST (StreamedDiskFailure, ADeckWhoseDiskCameBackPlaysTheTrackLoadedAgain)
{
    juce::FlacAudioFormat flac;
    TwoDecks decks;
    ASSERT_TRUE (decks.startBoth (flac, 0.5));
    decks.disk->failWith (EIO);
    decks.renderInRealTime (2.0);
    ASSERT_FALSE (decks.a.isPlaying());
    ASSERT_EQ (decks.a.getReadFailureStops(), 1u);

    decks.disk->heal();
    decks.health = std::make_shared<core::StreamHealth>();
    ASSERT_TRUE (decks.load (decks.a, decks.onFaultyDisk (flac)));
    TwoDecks::play (decks.a);
    decks.lastA = decks.lastB = -1; // the load rendered blocks of its own
    decks.renderInRealTime (0.2, false);
    decks.renderInRealTime (1.5);
    EXPECT_TRUE (decks.a.isPlaying());
    EXPECT_EQ (decks.brokenA, 0);
    EXPECT_GT (decks.a.getElapsedPosition(), 1000.0);
}

TEST (StreamedDiskFailure, ADeckWhoseReadAheadCoversAShortFailurePlaysOn)
{
    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &flac, &wav })
    {
        SCOPED_TRACE (format->getFormatName());
        TwoDecks decks;
        ASSERT_TRUE (decks.startBoth (*format, 0.3));

        // The disk fails until a read was refused, and 200 ms more.
        decks.disk->failWith (EIO);
        const auto reads = decks.disk->getReads();
        decks.renderInRealTime (5.0, true, [&] { return decks.disk->getReads() > reads; });
        ASSERT_GT (decks.disk->getReads(), reads);
        decks.renderInRealTime (0.2);
        decks.disk->heal();
        decks.renderInRealTime (2.0);

        EXPECT_TRUE (decks.a.isPlaying());
        EXPECT_EQ (decks.a.getReadFailureStops(), 0u);
        EXPECT_EQ (decks.brokenA, 0);
    }
}

TEST (StreamedDiskFailure, ADeckWhoseFileIsCutShortWhileItPlaysStopsWhereTheFileNowEndsAndSaysItEndedEarly)
{
    // Every format the decks stream, from the program's own opening of a
    // file (its stream, its decoders, the reader opened anew after a refused
    // read); the file is cut a little ahead of the play position by another
    // program, and another reader of the file (the waveform's) meets the cut
    // first, far ahead.
    const druvo::test::CacheLimit streamed (0);
    constexpr double cutSeconds = 6.0;
    for (const juce::String extension : { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".m4a" })
    {
        SCOPED_TRACE (extension);
        druvo::MediaFormatManager manager (nullptr);
        tandro::test::TempFolder folder;
        juce::WavAudioFormat wav;
        const auto clicks = folder.getChildFile ("clicks.wav");
        const auto bytes = clickTrackBytes (wav);
        ASSERT_TRUE (clicks.replaceWithData (bytes.getData(), bytes.getSize()));
        const auto file = folder.getChildFile ("cut" + extension);
        // Lossy formats do not keep each frame's index: deck A's frames are
        // not followed, and they are encoded from 16 bits.
        const bool lossless = extension == ".wav" || extension == ".aiff" || extension == ".flac";
        const auto source = lossless ? clicks : folder.getChildFile ("clicks16.wav");
        ASSERT_TRUE (lossless || druvo::test::encodeWav (clicks, source, 16));
        ASSERT_TRUE (druvo::test::encodeWav (source, file, 24)) << "no encoder wrote the track";

        TwoDecks decks;
        decks.followA = lossless;
        int32_t error = -1;
        auto* reader = manager.openReader (file.getFullPathName(), error);
        ASSERT_NE (dynamic_cast<druvo::ExtendedStreamedAudioFormatReader*> (reader), nullptr);
        ASSERT_TRUE (decks.load (decks.a, new druvo::MediaSource (reader, &manager)));
        ASSERT_TRUE (decks.load (decks.b, TwoDecks::onSoundDisk()));
        TwoDecks::play (decks.a);
        TwoDecks::play (decks.b);
        decks.renderInRealTime (0.2, false);
        decks.renderInRealTime (0.5);
        ASSERT_TRUE (decks.a.isPlaying());

        // The waveform's reader has read the whole file already (it stays in the reader's blocks).
        juce::AudioBuffer<float> early (2, 8192);
        for (juce::int64 at = 0; at < trackFrames; at += 8192)
            reader->read (&early, 0, 8192, at, true, true);
        const auto size = file.getSize();
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), (off_t) ((double) size * cutSeconds / (trackFrames / deckRate))), 0);
        juce::AudioBuffer<float> late (2, 4096);
        EXPECT_FALSE (reader->read (&late, 0, 4096, (juce::int64) (20.0 * deckRate), true, true));
        decks.renderInRealTime (cutSeconds + 3.0, true, [&] { return ! decks.a.isPlaying(); });

        // Deck A played up to about where its file now ends (a lossy file's
        // bytes are not evenly spread, an Ogg file ends with its last whole
        // page, and an MP3's read block that holds the cut is not played),
        // stopped there once and said why; what its window held at the cut
        // lies far before.
        EXPECT_FALSE (decks.a.isPlaying());
        decks.renderInRealTime (0.1);
        const double stoppedAt = decks.a.getElapsedPosition();
        EXPECT_GT (stoppedAt, cutSeconds * 1000.0 - 2000.0);
        EXPECT_LT (stoppedAt, cutSeconds * 1000.0 + 1000.0);
        if (lossless)
        {
            // A WAV, AIFF or FLAC file's deck stops at its last whole frame,
            // but for the read-ahead's last step (8192 frames) that held it.
            std::unique_ptr<juce::AudioFormatReader> cut (manager.createReaderFor (file));
            ASSERT_NE (cut, nullptr);
            const double heldMs = (double) cut->lengthInSamples * 1000.0 / deckRate;
            EXPECT_LE (stoppedAt, heldMs + 1.0);
            EXPECT_GT (stoppedAt, heldMs - 8192 * 1000.0 / deckRate - 10.0);
        }
        EXPECT_EQ (decks.a.getReadFailureStops(), 1u);
        EXPECT_EQ (decks.a.getReadFailureError(), core::StreamHealth::endedEarly);
        EXPECT_EQ (decks.brokenA, 0);
        EXPECT_EQ (decks.brokenB, 0);
        EXPECT_TRUE (decks.b.isPlaying());
        decks.renderInRealTime (0.3);
        EXPECT_DOUBLE_EQ (decks.a.getElapsedPosition(), stoppedAt);
        EXPECT_EQ (decks.a.getReadFailureStops(), 1u);
    }
}
