// Media reading: decoding through the program's readers against the plain
// library (goal: at least 0.9 of the plain rate, compare the "framesPerSec"
// counters of a pair), opening a 6-minute MP3 (the full scan), and the memory
// a streamed stereo file holds in its block cache and read-ahead window
// ("bytes", goal ≤ 17 MiB), a media source rendering 256-frame blocks at
// 48 kHz from memory and streamed ("framesPerSec"), and the memory copy a deck
// makes of a 5-minute MP3 on the loading thread against the reader decoding
// the same file ("ofReaderDecode", goal ≤ 1.2; "cpuOfReaderDecode" is the
// loading thread's processor time alone against the same), and the read-ahead
// of a streamed deck beside another deck whose disk fails or takes a second a
// read ("framesPerSec" of the sound deck's window, goal: within 0.9 of its
// rate beside a sound disk; "refusedSteps" counts the failing window's tries).

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_BidirectionalBufferingAudioSource.h>
#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MP3AudioFormatMPG123.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_SparseAudioFormatReader.h>

#include "AudioFiles.h"
#include "FaultyDisk.h"

#include <benchmark/benchmark.h>

#include <mpg123.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <map>
#include <time.h>
#include <unistd.h>

namespace tandro::test
{
const char* mediaFixtureDirectoryPath() noexcept;
}

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (tandro::test::mediaFixtureDirectoryPath()).getChildFile (name);
}

/** The stereo fixture joined to the given length, once per run. */
juce::File longMp3 (int seconds)
{
    static std::map<int, juce::File> made;
    auto& file = made[seconds];
    if (file == juce::File())
    {
        file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench_media_" + juce::String (seconds) + ".mp3");
        juce::MemoryBlock one;
        fixture ("stereo44.mp3").loadFileAsData (one);
        file.deleteFile();
        juce::FileOutputStream out (file);
        for (int i = 0; i < seconds; ++i)
            out.write (one.getData(), one.getSize());
    }
    return file;
}

juce::File pcmFile (juce::AudioFormat& format, const juce::String& extension, int seconds = 30)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("bench_media" + (seconds == 30 ? juce::String() : "_" + juce::String (seconds)) + extension);
    if (! file.existsAsFile())
    {
        juce::AudioBuffer<float> buffer (2, 44100 * seconds);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, std::sin ((float) i * 0.01f * (float) (c + 1)) * 0.5f + random.nextFloat() * 0.01f);
        // A file the writer refused is not left half-written for the next run.
        if (! tandro::test::writeAudioFile (format, file, buffer, 44100.0))
            file.deleteFile();
    }
    return file;
}

void readAll (juce::AudioFormatReader& reader, benchmark::State& state)
{
    juce::AudioBuffer<float> block (2, 4096);
    int* dest[] = { reinterpret_cast<int*> (block.getWritePointer (0)), reinterpret_cast<int*> (block.getWritePointer (1)), nullptr };
    for (juce::int64 start = 0; start < reader.lengthInSamples; start += 4096)
        reader.readSamples (dest, 2, 0, start, 4096);
    benchmark::DoNotOptimize (block.getSample (0, 7));
    state.counters["framesPerSec"] = benchmark::Counter ((double) reader.lengthInSamples, benchmark::Counter::kIsIterationInvariantRate);
}

void Mp3_PlainLibrary (benchmark::State& state)
{
    const auto file = longMp3 (60);
    std::vector<int16_t> buffer (4096 * 2);
    juce::int64 frames = 0;
    for (auto _ : state)
    {
        mpg123_handle* mh = mpg123_new (nullptr, nullptr);
        mpg123_param (mh, MPG123_FLAGS, MPG123_QUIET, 0.0);
        mpg123_open (mh, file.getFullPathName().toRawUTF8());
        mpg123_scan (mh);
        frames = 0;
        for (;;)
        {
            size_t done = 0;
            const int code = mpg123_read (mh, buffer.data(), buffer.size() * 2, &done);
            frames += (juce::int64) done / 4;
            if (code != MPG123_OK && code != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_delete (mh);
    }
    state.counters["framesPerSec"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (Mp3_PlainLibrary)->Unit (benchmark::kMillisecond);

void Mp3_Reader (benchmark::State& state)
{
    const auto file = longMp3 (60);
    druvo::MP3AudioFormatMPG123 format;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
        readAll (*reader, state);
    }
}
BENCHMARK (Mp3_Reader)->Unit (benchmark::kMillisecond);

void Mp3_OpenSixMinutes (benchmark::State& state)
{
    const auto file = longMp3 (360);
    druvo::MP3AudioFormatMPG123 format;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::BufferedInputStream (new juce::FileInputStream (file), 4096, true), true));
        benchmark::DoNotOptimize (reader->lengthInSamples);
    }
}
BENCHMARK (Mp3_OpenSixMinutes)->Unit (benchmark::kMillisecond);

/** Blocks of the 60-second file (81 of 32768 frames): more than the cache
    holds, so a sequential pass misses on every block. */
constexpr int cacheSeconds = 60;

template <typename Format>
void Pcm_Plain (benchmark::State& state, const char* extension)
{
    Format format;
    const auto file = pcmFile (format, extension, cacheSeconds);
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> block (2, 4096);
    for (auto _ : state)
        for (juce::int64 start = 0; start < reader->lengthInSamples; start += 4096)
            reader->read (&block, 0, 4096, start, true, true);
    benchmark::DoNotOptimize (block.getSample (0, 7));
    state.counters["framesPerSec"] = benchmark::Counter ((double) reader->lengthInSamples, benchmark::Counter::kIsIterationInvariantRate);
}

template <typename Format>
void Pcm_BlockCache (benchmark::State& state, const char* extension)
{
    // One reader, as a streamed file has: a first pass (not timed) touches the
    // 64 block buffers once; then every block of a pass is a miss into a
    // reused buffer. The first touch of fresh memory is the page faults of a
    // load, not of reading (see Pcm_BlockCacheFirstPass).
    Format format;
    const auto file = pcmFile (format, extension, cacheSeconds);
    druvo::SparseAudioFormatReader reader (format.createReaderFor (new juce::FileInputStream (file), true));
    readAll (reader, state);
    for (auto _ : state)
        readAll (reader, state);
}

/** A new reader per pass: its block buffers are fresh memory. */
template <typename Format>
void Pcm_BlockCacheFirstPass (benchmark::State& state, const char* extension)
{
    Format format;
    const auto file = pcmFile (format, extension, cacheSeconds);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto reader = std::make_unique<druvo::SparseAudioFormatReader> (format.createReaderFor (new juce::FileInputStream (file), true));
        state.ResumeTiming();
        readAll (*reader, state);
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
}
void Wav_BlockCacheFirstPass (benchmark::State& s) { Pcm_BlockCacheFirstPass<juce::WavAudioFormat> (s, ".wav"); }
BENCHMARK (Wav_BlockCacheFirstPass)->Unit (benchmark::kMillisecond);
void Wav_Plain (benchmark::State& s) { Pcm_Plain<juce::WavAudioFormat> (s, ".wav"); }
void Wav_BlockCache (benchmark::State& s) { Pcm_BlockCache<juce::WavAudioFormat> (s, ".wav"); }
void Flac_Plain (benchmark::State& s) { Pcm_Plain<juce::FlacAudioFormat> (s, ".flac"); }
void Flac_BlockCache (benchmark::State& s) { Pcm_BlockCache<juce::FlacAudioFormat> (s, ".flac"); }
void Ogg_Plain (benchmark::State& s) { Pcm_Plain<juce::OggVorbisAudioFormat> (s, ".ogg"); }
void Ogg_BlockCache (benchmark::State& s) { Pcm_BlockCache<juce::OggVorbisAudioFormat> (s, ".ogg"); }
BENCHMARK (Wav_Plain)->Unit (benchmark::kMillisecond);
BENCHMARK (Wav_BlockCache)->Unit (benchmark::kMillisecond);
BENCHMARK (Flac_Plain)->Unit (benchmark::kMillisecond);
BENCHMARK (Flac_BlockCache)->Unit (benchmark::kMillisecond);
BENCHMARK (Ogg_Plain)->Unit (benchmark::kMillisecond);
BENCHMARK (Ogg_BlockCache)->Unit (benchmark::kMillisecond);

void Streamed_BlockCacheMemory (benchmark::State& state)
{
    const auto file = longMp3 (360);
    druvo::MP3AudioFormatMPG123 format;
    for (auto _ : state)
    {
        druvo::SparseAudioFormatReader reader (format.createReaderFor (new juce::FileInputStream (file), true));
        const double bytes = (double) druvo::SparseAudioFormatReader::maxResidentBlocks * reader.getBlockSize() * 2 * sizeof (float);
        state.counters["bytes"] = bytes;
        state.counters["MiB"] = bytes / 1048576.0;
    }
}
BENCHMARK (Streamed_BlockCacheMemory)->Unit (benchmark::kMillisecond)->Iterations (1);

/** A media source over the 30-second WAV, decoded into memory or streamed,
    playing forward in 256-frame blocks at 48 kHz (the file is 44.1 kHz). */
void MediaSource_Block256 (benchmark::State& state, bool streamed)
{
    juce::WavAudioFormat wav;
    const auto file = pcmFile (wav, ".wav");
    druvo::MediaFormatManager::setAudioCacheLimit (streamed ? 0 : 60);
    // Its loading thread decodes into memory, its buffering thread fills the window.
    druvo::Engine engine;
    auto& manager = engine.getMediaFormatManager();
    int32_t error = 0;
    std::unique_ptr<druvo::MediaSource> source (manager.createMediaSource (file.getFullPathName(), error));
    if (source == nullptr)
    {
        state.SkipWithError ("the file did not open");
        return;
    }
    while (! streamed && source->getLoadedRange().length < 1.0)
        juce::Thread::sleep (5);
    source->prepareToPlay (256, 48000.0);
    juce::AudioBuffer<float> block (2, 256);
    juce::int64 frames = 0;
    for (auto _ : state)
    {
        if (source->getNextReadPosition() + 256 >= source->getTotalLength())
        {
            state.PauseTiming();
            source->setNextReadPosition (0);
            if (auto* window = source->getBufferingSource())
                while (! window->isWindowSettled())
                    juce::Thread::sleep (1);
            state.ResumeTiming();
        }
        source->getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, 256));
        frames += 256;
    }
    benchmark::DoNotOptimize (block.getSample (0, 7));
    state.counters["framesPerSec"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
}
void MediaSource_Memory_Block256 (benchmark::State& s) { MediaSource_Block256 (s, false); }
void MediaSource_Streamed_Block256 (benchmark::State& s) { MediaSource_Block256 (s, true); }
BENCHMARK (MediaSource_Memory_Block256)->Unit (benchmark::kMicrosecond);
BENCHMARK (MediaSource_Streamed_Block256)->Unit (benchmark::kMicrosecond);

/** Seconds of the calling thread's processor time. */
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

/** Processor seconds the program's MP3 reader takes to decode the whole file in 4096-frame reads. */
double readerDecodeSeconds (const juce::File& file)
{
    druvo::MP3AudioFormatMPG123 format;
    const auto began = threadCpuSeconds();
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::BufferedInputStream (new juce::FileInputStream (file), 4096, true), true));
    juce::AudioBuffer<float> block (2, 4096);
    int* dest[] = { reinterpret_cast<int*> (block.getWritePointer (0)), reinterpret_cast<int*> (block.getWritePointer (1)), nullptr };
    for (juce::int64 start = 0; start < reader->lengthInSamples; start += 4096)
        reader->readSamples (dest, 2, 0, start, 4096);
    benchmark::DoNotOptimize (block.getSample (0, 7));
    return threadCpuSeconds() - began;
}

/** What the kernel counts for each thread of the process: seconds on a
    processor and seconds ready but waiting for one. */
struct ThreadTimes
{
    double running = 0.0, waiting = 0.0;
};

std::map<juce::String, ThreadTimes> threadTimes()
{
    std::map<juce::String, ThreadTimes> times;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto fields = juce::StringArray::fromTokens (task.getChildFile ("schedstat").loadFileAsString(), false);
        if (fields.size() >= 2)
            times[task.getFileName()] = { (double) fields[0].getLargeIntValue() * 1e-9, (double) fields[1].getLargeIntValue() * 1e-9 };
    }
    return times;
}

/** The times between two snapshots of the thread, other than the calling one,
    that ran longest in between: the loading thread, the only busy one. */
ThreadTimes busiestThreadBetween (const std::map<juce::String, ThreadTimes>& before, const std::map<juce::String, ThreadTimes>& after)
{
    const auto self = juce::String ((int) gettid());
    ThreadTimes busiest;
    for (const auto& [tid, times] : after)
    {
        if (tid == self)
            continue;
        const auto earlier = before.find (tid);
        const ThreadTimes delta { times.running - (earlier != before.end() ? earlier->second.running : 0.0),
                                  times.waiting - (earlier != before.end() ? earlier->second.waiting : 0.0) };
        if (delta.running > busiest.running)
            busiest = delta;
    }
    return busiest;
}

/** A deck's track: a 5-minute MP3 opened through the media format manager,
    timed from the open until the loading thread's memory copy is complete.
    Each iteration also decodes the same file with the reader alone on the
    benchmark's thread, so that the ratios compare figures taken under the same
    load: "ofReaderDecode" the copy's wall time to the reader's processor time,
    "cpuOfReaderDecode" the loading thread's processor time to it. The copy's
    time splits into the loading thread's processor time ("loaderCpuMs"), its
    time ready but without a processor ("loaderQueuedMs", the machine's load)
    and the rest, its pauses between passes ("loaderPausedMs"). */
void Mp3_DeckMemoryCopy (benchmark::State& state)
{
    const auto file = longMp3 (300);
    druvo::MediaFormatManager::setAudioCacheLimit (60);
    druvo::Engine engine;
    auto& manager = engine.getMediaFormatManager();
    double copySeconds = 0.0, decodeSeconds = 0.0, loaderCpu = 0.0, loaderQueued = 0.0;
    juce::int64 frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        decodeSeconds += readerDecodeSeconds (file);
        const auto before = threadTimes();
        state.ResumeTiming();

        const auto began = std::chrono::steady_clock::now();
        int32_t error = 0;
        std::unique_ptr<druvo::MediaSource> source (manager.createMediaSource (file.getFullPathName(), error));
        if (source == nullptr)
        {
            state.SkipWithError ("the file did not open");
            return;
        }
        // Bounded: a copy that never completes is an error, not a long wait.
        const auto deadline = began + std::chrono::seconds (60);
        while (source->getLoadedRange().length < 1.0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                state.SkipWithError ("the memory copy did not complete within 60 s");
                return;
            }
            juce::Thread::sleep (1);
        }
        copySeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - began).count();
        frames = source->getTotalLength();

        state.PauseTiming();
        const auto loader = busiestThreadBetween (before, threadTimes());
        loaderCpu += loader.running;
        loaderQueued += loader.waiting;
        source.reset();
        state.ResumeTiming();
    }
    const auto n = (double) state.iterations();
    state.counters["copyMs"] = copySeconds * 1000.0 / n;
    state.counters["readerDecodeMs"] = decodeSeconds * 1000.0 / n;
    state.counters["loaderCpuMs"] = loaderCpu * 1000.0 / n;
    state.counters["loaderQueuedMs"] = loaderQueued * 1000.0 / n;
    state.counters["loaderPausedMs"] = (copySeconds - loaderCpu - loaderQueued) * 1000.0 / n;
    state.counters["ofReaderDecode"] = decodeSeconds > 0.0 ? copySeconds / decodeSeconds : 0.0;
    state.counters["cpuOfReaderDecode"] = decodeSeconds > 0.0 ? loaderCpu / decodeSeconds : 0.0;
    state.counters["framesPerSec"] = copySeconds > 0.0 ? (double) frames * n / copySeconds : 0.0;
}
BENCHMARK (Mp3_DeckMemoryCopy)->Unit (benchmark::kMillisecond)->Iterations (5);

void Streamed_SourceMemory (benchmark::State& state)
{
    // Block cache (64 blocks) plus the read-ahead ring of a streamed stereo file.
    const auto file = longMp3 (360);
    druvo::MP3AudioFormatMPG123 format;
    for (auto _ : state)
    {
        druvo::SparseAudioFormatReader reader (format.createReaderFor (new juce::FileInputStream (file), true));
        const double blocks = (double) druvo::SparseAudioFormatReader::maxResidentBlocks * reader.getBlockSize() * 2 * sizeof (float);
        const double ring = (double) (druvo::MediaSource::streamedWindowFrames + 1) * druvo::MediaSource::streamedChannels * sizeof (float);
        state.counters["bytes"] = blocks + ring;
        state.counters["MiB"] = (blocks + ring) / 1048576.0;
    }
}
BENCHMARK (Streamed_SourceMemory)->Unit (benchmark::kMillisecond)->Iterations (1);

/** The read-ahead of a window over a 2-minute WAV (longer than the block
    cache holds), from a jump to a full window, again and again, while another
    window streams the same file from a disk that is sound (0), refuses every
    read (1) or takes a second a read (2). */
void Streamed_ReadAheadBesideAFailingDisk (benchmark::State& state)
{
    juce::WavAudioFormat wav;
    const auto file = pcmFile (wav, ".wav", 120);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    druvo::Engine engine;
    auto& manager = engine.getMediaFormatManager();
    auto sound = manager.createStreamedReader (file);
    auto disk = std::make_shared<tandro::test::FaultyDisk>();
    auto health = std::make_shared<core::StreamHealth>();
    auto* faultyReader = wav.createReaderFor (new tandro::test::FaultyDiskStream (bytes, disk, health), true);
    if (sound == nullptr || faultyReader == nullptr)
    {
        state.SkipWithError ("the file did not open");
        return;
    }
    druvo::MediaSource soundSource (sound.release(), nullptr);
    druvo::MediaSource faultySource (new druvo::ExtendedStreamedAudioFormatReader (faultyReader, health), nullptr);
    soundSource.prepareToPlay (256, 44100.0);
    faultySource.prepareToPlay (256, 44100.0);
    auto* window = soundSource.getBufferingSource();
    auto* other = faultySource.getBufferingSource();
    if (state.range (0) == 1)
        disk->failWith (EIO);
    else if (state.range (0) == 2)
        disk->delayEachRead (1000);

    juce::int64 frames = 0, jumps = 0;
    const auto total = soundSource.getTotalLengthInSamples();
    for (auto _ : state)
    {
        // Both jump: the sound window fills anew, the other asks its disk.
        const auto at = (jumps++ * 1000003) % (total - 100000);
        other->setNextReadPosition ((at + 500000) % (total - 100000));
        window->setNextReadPosition (at);
        while (! window->isWindowSettled())
            std::this_thread::yield();
        frames += window->getBufferedFrames().getLength();
    }
    state.counters["framesPerSec"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
    state.counters["refusedSteps"] = (double) health->getFailures();
    disk->heal();
}
BENCHMARK (Streamed_ReadAheadBesideAFailingDisk)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
