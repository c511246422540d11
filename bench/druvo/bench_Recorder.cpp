// The recorder. "RecorderTapPerSubBlock": what the audio thread does for one
// 12-channel sub-block of 256 frames, a copy into the recorder's ring (goal:
// under 2 us, no allocation: the "allocations" counter is per sub-block).
// "RecorderStemsWav" and "RecorderStemsFlac": the thread "Recorder" encoding
// blocks of 16384 frames into six stereo stems; "realTime" is how many times
// faster than real time at 44100 Hz (goals: WAV 50, FLAC 10), the files going
// to a scratch folder through the shared output thread.

#include <rec/rec_RecorderCallback.h>

#include <RealtimeCheck.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr int subBlock = 256;

juce::AudioBuffer<float> twelveChannels (int frames)
{
    juce::AudioBuffer<float> buffer (12, frames);
    for (int c = 0; c < 12; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.013f * (float) (i + 41 * c)));
    return buffer;
}

void RecorderTapPerSubBlock (benchmark::State& state)
{
    rec::RecorderThread thread;
    rec::RecorderCallback callback (thread);
    juce::BigInteger all;
    all.setRange (0, 12, true);
    thread.selectChannels (all);
    thread.prepare (44100.0);
    thread.setAccepting (true); // no thread reads: the ring is emptied when full
    const auto input = twelveChannels (subBlock);
    const juce::AudioIODeviceCallbackContext context {};
    long allocations = 0, blocks = 0;
    for (auto _ : state)
    {
        if (thread.getFifo().getFreeSpace() < subBlock)
            thread.getFifo().reset();
        tandro::test::ScopedRealtimeCheck check;
        callback.audioDeviceIOCallbackWithContext (input.getArrayOfReadPointers(), 12, nullptr, 0, subBlock, context);
        allocations += check.allocations();
        ++blocks;
    }
    state.counters["allocations"] = blocks > 0 ? (double) allocations / (double) blocks : 0.0;
}

void recordStems (benchmark::State& state, std::unique_ptr<juce::AudioFormat> format)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tandro-bench-" + juce::Uuid().toString());
    {
        rec::RecorderThread thread;
        thread.setFolder (folder);
        juce::BigInteger all;
        all.setRange (0, 12, true);
        thread.selectChannels (all);
        thread.prepare (44100.0);
        if (! thread.startRecording (std::move (format), rec::Inputs::all))
        {
            state.SkipWithError ("the stems could not be opened");
            return;
        }
        auto block = twelveChannels (rec::RecorderThread::blockFrames);
        for (auto _ : state)
            thread.process (block);
        state.counters["realTime"] = benchmark::Counter ((double) state.iterations() * rec::RecorderThread::blockFrames / 44100.0,
                                                         benchmark::Counter::kIsRate);
        thread.closeAllStems();
    }
    folder.deleteRecursively();
}

void RecorderStemsWav (benchmark::State& state) { recordStems (state, std::make_unique<juce::WavAudioFormat>()); }
void RecorderStemsFlac (benchmark::State& state) { recordStems (state, std::make_unique<juce::FlacAudioFormat>()); }
} // namespace

BENCHMARK (RecorderTapPerSubBlock);
BENCHMARK (RecorderStemsWav)->Unit (benchmark::kMillisecond);
BENCHMARK (RecorderStemsFlac)->Unit (benchmark::kMillisecond);
