#include <rec/rec_RecorderCallback.h>
#include <rec/rec_RecordingRepair.h>

#include "CaseTable.h"
#include "TestSupport.h"
#include "RealtimeCheck.h"

#include <AudioFiles.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** Twelve channels; channel c carries (c + 1) / 16 times a ramp of the frame number. */
struct Tap
{
    juce::AudioBuffer<float> buffer { 12, 512 };
    juce::int64 frame = 0;
    float scale = 1.0f;

    void fill (int frames)
    {
        for (int c = 0; c < 12; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, scale * (float) (c + 1) / 16.0f * (float) ((frame + i) % 1000) / 1000.0f);
        frame += frames;
    }
    static float expected (int channel, juce::int64 f, float scale = 1.0f)
    {
        return scale * (float) (channel + 1) / 16.0f * (float) (f % 1000) / 1000.0f;
    }
};

struct Recording
{
    tandro::test::TempFolder temp;
    rec::RecorderThread thread;
    rec::RecorderCallback callback { thread };
    Tap tap;

    juce::Array<juce::File> files() const { return temp.getFile().findChildFiles (juce::File::findFiles, false, "*"); }

    Recording()
    {
        thread.setFolder (temp.getFile());
        juce::BigInteger all;
        all.setRange (0, 12, true);
        thread.selectChannels (all);
        thread.setSampleRate (44100.0);
        thread.prepare (44100.0);
    }

    bool start (uint32_t mask)
    {
        if (! thread.startRecording (nullptr, mask))
            return false;
        thread.setAccepting (true);
        thread.startThread();
        return true;
    }

    /** Blocks of 512 frames through the device callback, checked real-time safe. */
    void play (int frames)
    {
        juce::AudioIODeviceCallbackContext context;
        while (frames > 0)
        {
            const int n = juce::jmin (frames, 512);
            tap.fill (n);
            tandro::test::ScopedRealtimeCheck check;
            callback.audioDeviceIOCallbackWithContext (tap.buffer.getArrayOfReadPointers(), 12, nullptr, 0, n, context);
            ASSERT_TRUE (check.realtimeSafe()) << check.summary();
            frames -= n;
        }
    }

    /** As the front end stops: no more blocks, the tail written, the files closed. */
    void stop()
    {
        thread.setAccepting (false);
        thread.signalThreadShouldExit();
        thread.waitForThreadToExit (-1);
        thread.setPaused (true);
        thread.closeAllStems();
    }
};

std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
} // namespace

TEST (RecorderThread, TheMasterAloneGivesOneFileWithEveryFrameAndNoSuffix)
{
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    r.play (44100 + 300); // more than two blocks and a tail shorter than one
    r.stop();

    const auto files = r.files();
    ASSERT_EQ (files.size(), 1);
    EXPECT_FALSE (files[0].getFileNameWithoutExtension().contains ("Master Mix"));
    EXPECT_EQ (files[0].getFileExtension(), ".wav");
    auto reader = open (files[0]);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    ASSERT_EQ (reader->lengthInSamples, 44100 + 300);
    juce::AudioBuffer<float> read (2, (int) reader->lengthInSamples);
    reader->read (&read, 0, read.getNumSamples(), 0, true, true);
    for (int f = 0; f < read.getNumSamples(); f += 97)
    {
        EXPECT_NEAR (read.getSample (0, f), Tap::expected (4, f), 1.0 / 32767.0) << f;
        EXPECT_NEAR (read.getSample (1, f), Tap::expected (5, f), 1.0 / 32767.0) << f;
    }
}

TEST (RecorderThread, EveryRequestedStemHasItsSuffixAndItsOwnChannels)
{
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::all));
    r.play (20000);
    r.stop();

    struct Stem { const char* suffix; int channel; };
    const Stem stems[] = { { " Channel A", 0 }, { " Channel B", 2 }, { " Master Mix", 4 },
                           { " Channel C", 6 }, { " Channel D", 8 }, { " Aux Input", 10 } };
    ASSERT_EQ (r.files().size(), 6);
    for (const auto& stem : stems)
    {
        TANDRO_TRACE_ROW (stems, stem);
        auto found = r.files();
        const auto it = std::find_if (found.begin(), found.end(),
                                      [&] (const juce::File& f) { return f.getFileNameWithoutExtension().endsWith (stem.suffix); });
        ASSERT_NE (it, found.end());
        auto reader = open (*it);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 20000);
        juce::AudioBuffer<float> read (2, 2000);
        reader->read (&read, 0, 2000, 0, true, true);
        EXPECT_NEAR (read.getSample (0, 1234), Tap::expected (stem.channel, 1234), 1.0 / 32767.0);
        EXPECT_NEAR (read.getSample (1, 1234), Tap::expected (stem.channel + 1, 1234), 1.0 / 32767.0);
    }
}

TEST (RecorderThread, SamplesBeyondFullScaleAreClampedSymmetrically)
{
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    juce::AudioIODeviceCallbackContext context;
    juce::AudioBuffer<float> block (12, 4);
    block.clear();
    const float values[] = { 1.5f, -1.5f, 0.5f, -1.0f };
    for (int i = 0; i < 4; ++i)
        block.setSample (4, i, values[i]);
    r.callback.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), 12, nullptr, 0, 4, context);
    r.stop();

    auto reader = open (r.files()[0]);
    ASSERT_NE (reader, nullptr);
    int left[4] {}, right[4] {};
    int* channels[] = { left, right };
    reader->read (channels, 2, 0, 4, false);
    EXPECT_EQ (left[0] >> 16, 32767);
    EXPECT_EQ (left[1] >> 16, -32767);
    EXPECT_EQ (left[2] >> 16, 16384); // 16383.5 rounded away from zero
    EXPECT_EQ (left[3] >> 16, -32767);
}

TEST (RecorderThread, MaskChangesOpenOnlyNewStemsAndCloseOnlyRemovedOnes)
{
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::channelA | rec::Inputs::masterMix));
    EXPECT_EQ (r.thread.getStemFiles().size(), 2);
    const auto before = r.thread.getStemFiles();
    ASSERT_TRUE (r.thread.startRecording (nullptr, rec::Inputs::channelA | rec::Inputs::masterMix));
    EXPECT_EQ (r.thread.getStemFiles(), before);
    ASSERT_TRUE (r.thread.startRecording (nullptr, rec::Inputs::masterMix));
    ASSERT_EQ (r.thread.getStemFiles().size(), 1);
    EXPECT_TRUE (r.thread.getStemFiles()[0].getFileName().contains ("Master Mix"));
    // A stem that received nothing leaves no file.
    EXPECT_EQ (r.files().size(), 1);
    r.stop();
    EXPECT_EQ (r.files().size(), 0);
}

TEST (RecorderThread, AnUncreatableFolderOrFileRefusesTheStartAndLeavesNothingOpen)
{
    Recording r;
    const auto blocker = r.temp.getFile().getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    r.thread.setFolder (blocker.getChildFile ("recordings"));
    EXPECT_FALSE (r.thread.startRecording (nullptr, rec::Inputs::masterMix));
    EXPECT_TRUE (r.thread.getProblem().contains ("cannot be created"));
    EXPECT_EQ (r.thread.getStemFiles().size(), 0);

    // The channel A file opens, the master's cannot (its name leads nowhere).
    r.thread.setFolder (r.temp.getFile());
    r.thread.setNamingPattern ("fixed");
    ASSERT_TRUE (r.temp.getFile().getChildFile ("nowhere/x.wav").createSymbolicLink (r.temp.getFile().getChildFile ("fixed Master Mix.wav"), true));
    EXPECT_FALSE (r.thread.startRecording (nullptr, rec::Inputs::channelA | rec::Inputs::masterMix));
    EXPECT_TRUE (r.thread.getProblem().contains ("fixed Master Mix.wav"));
    EXPECT_EQ (r.thread.getStemFiles().size(), 0);
    EXPECT_FALSE (r.temp.getFile().getChildFile ("fixed Channel A.wav").exists());
    EXPECT_EQ (r.thread.getMask(), 0u);
}

TEST (RecorderThread, AutoStartDropsBlocksUntilASwitchedChannelCarriesSound)
{
    Recording r;
    r.thread.setAutoStart (true);
    r.thread.setExternal (1, true); // channel B plays its external input
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    r.tap.scale = 0.0f;
    r.play (40000); // silence: waiting
    EXPECT_TRUE (r.thread.isPaused() || r.thread.getRecordedFrames() == 0);
    r.tap.scale = 1.0f;
    r.play (40000);
    r.stop();
    auto reader = open (r.files()[0]);
    ASSERT_NE (reader, nullptr);
    // Whole blocks of silence were dropped; the sound's block and the rest stayed.
    EXPECT_GE (reader->lengthInSamples, 40000 - rec::RecorderThread::blockFrames);
    EXPECT_LE (reader->lengthInSamples, 40000 + rec::RecorderThread::blockFrames);
}

TEST (RecorderThread, NearlyFullDiskPausesAndKeepsTheFileReadable)
{
    Recording r;
    std::atomic<juce::int64> free { (juce::int64) 100 << 20 };
    r.thread.setFreeSpaceQuery ([&] (const juce::File&) { return free.load(); });
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    r.play (rec::RecorderThread::blockFrames * 2 + 100);
    for (int i = 0; i < 500 && r.thread.getRecordedFrames() < rec::RecorderThread::blockFrames * 2; ++i)
        juce::Thread::sleep (10);
    free = rec::RecorderThread::minimumFreeBytes + 1023;
    r.play (rec::RecorderThread::blockFrames * 3);
    for (int i = 0; i < 500 && ! r.thread.isDiskFull(); ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (r.thread.isDiskFull());
    EXPECT_TRUE (r.thread.isPaused());
    EXPECT_TRUE (r.thread.getProblem().contains ("nearly full"));
    r.stop();
    auto reader = open (r.files()[0]);
    ASSERT_NE (reader, nullptr);
    EXPECT_GE (reader->lengthInSamples, rec::RecorderThread::blockFrames * 2);
    EXPECT_LT (reader->lengthInSamples, rec::RecorderThread::blockFrames * 5);
}

TEST (RecorderThread, AFullRingDropsTheBlockWithoutWaiting)
{
    Recording r;
    ASSERT_TRUE (r.thread.startRecording (nullptr, rec::Inputs::masterMix));
    r.thread.setAccepting (true); // no thread reads the ring
    r.play (rec::RecorderThread::fifoFrames + 1024);
    EXPECT_GE (r.thread.getOverflowCount(), 1);
    r.stop();
}

TEST (RecorderCallback, RecordedSecondsRoundToTheNearestEven)
{
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    juce::AudioIODeviceCallbackContext context;
    juce::AudioBuffer<float> block (12, 66150);
    block.clear();
    r.callback.audioDeviceIOCallbackWithContext (block.getArrayOfReadPointers(), 12, nullptr, 0, 66150, context);
    EXPECT_EQ (r.callback.getRecordedSeconds(), 2); // 1.5 s
    r.stop();
}

TEST (RecorderThread, StoppingWhileTheWriterLagsLosesNothingThatArrived)
{
    Recording r;
    // Each block takes the thread 150 ms: the ring holds several when the stop comes.
    r.thread.setFreeSpaceQuery ([] (const juce::File&) {
        juce::Thread::sleep (150);
        return (juce::int64) 1 << 40;
    });
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    const int frames = rec::RecorderThread::blockFrames * 6 + 777;
    r.play (frames);
    EXPECT_EQ (r.thread.getOverflowCount(), 0);
    r.stop();
    auto reader = open (r.files()[0]);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames);
}

TEST (RecorderThread, TheHeaderTellsTheLengthWhileRecording)
{
    // As a kill leaves it: the file read while the recording runs on.
    Recording r;
    ASSERT_TRUE (r.start (rec::Inputs::masterMix));
    r.play (3 * 44100);
    const auto files = r.files();
    ASSERT_EQ (files.size(), 1);
    juce::int64 told = 0;
    for (const auto deadline = juce::Time::getMillisecondCounter() + 20000; juce::Time::getMillisecondCounter() < deadline;)
    {
        if (auto reader = open (files[0]); reader != nullptr)
            told = reader->lengthInSamples;
        if (told >= 2 * 44100)
            break;
        juce::Thread::sleep (20);
    }
    EXPECT_GE (told, 2 * 44100);
    EXPECT_LE (told, 3 * 44100);
    // What the header tells is on the disk.
    if (auto reader = open (files[0]); reader != nullptr && told > 0)
    {
        juce::AudioBuffer<float> read (2, 4096);
        EXPECT_TRUE (reader->read (&read, 0, 4096, told - 4096, true, true));
        const auto f = told - 4096 + 100;
        EXPECT_NEAR (read.getSample (0, 100), Tap::expected (4, f), 1.0 / 32767.0);
    }
    r.stop();
}

TEST (RecordingRepair, ACutRecordingGetsTheLengthOfItsAudio)
{
    tandro::test::TempFolder temp;
    const auto write = [&] (const juce::String& name, int frames) {
        const auto file = temp.getFile().getChildFile (name);
        juce::AudioBuffer<float> tone (2, frames);
        for (int i = 0; i < frames; ++i)
            tone.setSample (0, i, Tap::expected (0, i)), tone.setSample (1, i, Tap::expected (1, i));
        EXPECT_TRUE (tandro::test::writeWav (file, tone, 44100.0));
        return file;
    };
    const auto claim = [] (const juce::File& file, uint32_t riff, uint32_t data, int extraBytes) {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        size_t dataChunk = 12;
        while (std::memcmp (static_cast<const char*> (bytes.getData()) + dataChunk, "data", 4) != 0)
            ++dataChunk;
        for (size_t i = 0; i < 4; ++i)
        {
            bytes[4 + i] = (char) ((riff + dataChunk - 36) >> (8 * i));
            bytes[dataChunk + 4 + i] = (char) (data >> (8 * i));
        }
        bytes.setSize (bytes.getSize() + (size_t) extraBytes, true);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    };
    const auto killed = write ("killed.wav", 44100);
    claim (killed, 36, 0, 0);       // as a kill left it before the header was kept up to date
    const auto older = write ("older.wav", 44100);
    claim (older, 36 + 8000, 8000, 3); // an older length, and a frame cut in the middle
    const auto whole = write ("whole.wav", 1000);
    const auto text = temp.getFile().getChildFile ("text.wav");
    text.replaceWithText ("RIFF but no wave file, only text that is long enough to look at");

    const auto before = text.loadFileAsString();
    auto repaired = rec::repairCutRecordings (temp.getFile());
    repaired.sort();
    ASSERT_EQ (repaired, (juce::Array<juce::File> { killed, older }));
    for (const auto& [file, frames] : { std::pair { killed, 44100 }, std::pair { older, 44100 }, std::pair { whole, 1000 } })
    {
        SCOPED_TRACE (file.getFileName());
        auto reader = open (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, frames);
        juce::AudioBuffer<float> read (2, frames);
        reader->read (&read, 0, frames, 0, true, true);
        EXPECT_NEAR (read.getSample (1, frames - 1), Tap::expected (1, frames - 1), 1.0 / 32767.0);
    }
    EXPECT_EQ (text.loadFileAsString(), before);
    EXPECT_TRUE (rec::repairCutRecordings (temp.getFile()).isEmpty()) << "once is enough";
}
