// Sample memories: a 30-second stereo range of a deck's decoded track copied
// into memory by the engine's loading thread, plain and transposed by 7
// semitones, timed from the memory's making until the copy is complete.
// Goals: "realTimeFactor" (seconds of audio copied per second) at least 100
// plain and at least 20 transposed. And a new memory's first 8192 frames,
// read before anything is copied (from the track): "firstReadMs" within 5 ms.
// And a complete 30-second memory saved as a 44.1 kHz, 16-bit stereo WAV file
// by the engine's writing thread, timed from the save's start until its file
// is closed: "realTimeFactor" at least 50.

#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sample_memory_bench
{
constexpr double rate = 44100.0;

/** Two minutes of a tone with a beat, generated in float. */
class GeneratedTrack : public juce::AudioFormatReader
{
public:
    GeneratedTrack() : juce::AudioFormatReader (nullptr, "Generated")
    {
        sampleRate = rate;
        bitsPerSample = 32;
        lengthInSamples = (juce::int64) (120.0 * rate);
        numChannels = 2;
        usesFloatingPointData = true;
    }

    bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int n) override
    {
        for (int c = 0; c < numDest; ++c)
            if (dest[c] != nullptr)
                for (int i = 0; i < n; ++i)
                {
                    const auto f = start + i;
                    const float beat = (f % 22050) < 2000 ? 0.5f : 0.0f;
                    reinterpret_cast<float*> (dest[c])[offset + i] = 0.3f * std::sin ((float) (f % 44100) * 0.0627f) + beat * 0.2f;
                }
        return true;
    }
};

/** The deck's shared reader over the generated track, as decks hold decoded files. */
class DeckReader : public druvo::ExtendedAudioFormatReader
{
public:
    DeckReader() : ExtendedAudioFormatReader (new GeneratedTrack(), true, true, false) {}
    const druvo::LoadedRange& getLoadedRange() override { return range; }
    juce::int64 getMemoryLength() override { return lengthInSamples; }
    juce::int64 getNonFiniteSamples() const override { return 0; }

private:
    druvo::LoadedRange range { 0.0, 1.0 };
};

struct Setup
{
    Setup()
    {
        druvo::MediaFormatManager::setAudioCacheLimit (60);
        deck = new DeckReader();
        engine.getMediaFormatManager().rekeyReader (deck, "/bench/generated.wav");
    }
    ~Setup() { engine.getMediaFormatManager().releaseReader (deck); }

    juce::ScopedJuceInitialiser_GUI* gui = new juce::ScopedJuceInitialiser_GUI();
    druvo::Engine engine;
    DeckReader* deck = nullptr;
};

Setup& setup()
{
    static auto* s = new Setup();
    return *s;
}

void Copy30Seconds (benchmark::State& state)
{
    auto& s = setup();
    auto& formats = s.engine.getMediaFormatManager();
    const int semitones = (int) state.range (0);
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto* memory = formats.createSampleMemory (s.deck, (int32_t) (10 * rate), (int32_t) (30 * rate), 0.0, semitones);
        if (memory == nullptr)
        {
            state.SkipWithError ("no sample memory");
            return;
        }
        while (! memory->getMemory().isComplete())
            juce::Thread::sleep (1);
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        formats.releaseReader (memory);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    state.counters["realTimeFactor"] = 30.0 / seconds;
}
BENCHMARK (Copy30Seconds)->Arg (0)->Arg (7)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);

void FirstRead8192 (benchmark::State& state)
{
    auto& s = setup();
    auto& formats = s.engine.getMediaFormatManager();
    juce::AudioBuffer<float> out (2, 8192);
    double worst = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto* memory = formats.createSampleMemory (s.deck, (int32_t) (40 * rate), (int32_t) (30 * rate), 0.0, (int) state.range (0));
        if (memory == nullptr)
        {
            state.SkipWithError ("no sample memory");
            return;
        }
        int* channels[2] { reinterpret_cast<int*> (out.getWritePointer (0)), reinterpret_cast<int*> (out.getWritePointer (1)) };
        memory->readSamples (channels, 2, 0, 0, 8192);
        const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, ms);
        state.SetIterationTime (ms / 1000.0);
        state.PauseTiming();
        formats.releaseReader (memory);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize (out.getSample (0, 100));
    state.counters["firstReadMs"] = worst;
}
BENCHMARK (FirstRead8192)->Arg (0)->Arg (7)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
void Save30SecondsAsWav (benchmark::State& state)
{
    auto& s = setup();
    auto& formats = s.engine.getMediaFormatManager();
    auto* memory = formats.createSampleMemory (s.deck, (int32_t) (10 * rate), (int32_t) (30 * rate), 0.0, 0);
    if (memory == nullptr)
    {
        state.SkipWithError ("no sample memory");
        return;
    }
    while (! memory->getMemory().isComplete())
        juce::Thread::sleep (1);
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tandro_save_bench", "");
    folder.createDirectory();
    double seconds = 0.0;
    int round = 0;
    juce::int64 bytes = 0;
    for (auto _ : state)
    {
        const auto file = folder.getChildFile ("capture" + juce::String (++round) + ".wav");
        bool finished = false;
        juce::String error;
        const auto start = std::chrono::steady_clock::now();
        if (! memory->saveToStream (std::make_unique<juce::FileOutputStream> (file, 16384), file, 44100.0, 2, 16,
                                    [&] (const juce::String& e) { finished = true; error = e; }))
        {
            state.SkipWithError ("the save did not start");
            break;
        }
        memory->getMemory().waitForWrite (-1);
        seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime (seconds);
        // The completion (the memory's new cache key) comes on the message thread.
        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        if (error.isNotEmpty())
        {
            state.SkipWithError (error.toRawUTF8());
            break;
        }
        bytes = file.getSize();
    }
    formats.releaseReader (memory);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    folder.deleteRecursively();
    state.counters["realTimeFactor"] = seconds > 0.0 ? 30.0 / seconds : 0.0;
    state.counters["fileMB"] = (double) bytes / 1.0e6;
}
BENCHMARK (Save30SecondsAsWav)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace sample_memory_bench
