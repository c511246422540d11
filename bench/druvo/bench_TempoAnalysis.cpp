// Tempo analysis over a seeded corpus of generated click and kick patterns
// (60 to 200 BPM, straight and swung, with silent gaps and noise, 30 s to
// 6 min, 44.1 and 48 kHz). Counters: Accuracy1 (within 4 % of the true tempo,
// analysed with the preset range that holds it), Accuracy2 (also at ×2, ×½,
// ×3, ×⅓) and CPU seconds per minute of audio.

#include <AnalysisTestSupport.h>

#include <druvo/analysis/druvo_BpmAnalyser.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <random>

namespace
{
using druvo::test::PatternSpec;

void presetFor (double bpm, int& low, int& high)
{
    if (bpm >= 75.0 && bpm < 150.0)
        low = 75, high = 150;
    else if (bpm < 75.0)
        low = 50, high = 100;
    else
        low = 100, high = 200;
}

bool within (double measured, double truth) { return std::abs (measured - truth) <= truth * 0.04; }

void TempoCorpus (benchmark::State& state)
{
    druvo::initialiseMagnitudeTable();
    const int tracks = (int) state.range (0);
    int hits1 = 0, hits2 = 0, total = 0;
    double cpuSeconds = 0.0, audioMinutes = 0.0;

    for (auto _ : state)
    {
        std::mt19937 random (20261216);
        for (int t = 0; t < tracks; ++t)
        {
            PatternSpec spec;
            spec.bpm = 60.0 + std::uniform_real_distribution<double> (0.0, 140.0) (random);
            spec.seconds = std::uniform_real_distribution<double> (30.0, 360.0) (random);
            spec.rate = random() % 2 == 0 ? 44100.0 : 48000.0;
            spec.swing = random() % 3 == 0;
            spec.noise = random() % 2 == 0 ? 0.02 : 0.0;
            spec.gapEvery = random() % 3 == 0 ? 25.0 : 0.0;
            spec.seed = (uint32_t) random();
            const auto audio = druvo::test::makePattern (spec);

            int low = 0, high = 0;
            presetFor (spec.bpm, low, high);
            druvo::BpmSettingsListener::record (low, high);

            const auto start = std::clock();
            druvo::BpmAnalyser analyser (audio.getNumSamples(), audio.getNumChannels(), spec.rate, 8192);
            juce::AudioBuffer<float> block (audio.getNumChannels(), 32768);
            for (int s = 0; s < audio.getNumSamples(); s += 32768)
            {
                const int n = juce::jmin (32768, audio.getNumSamples() - s);
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    block.copyFrom (c, 0, audio, c, s, n);
                analyser.process (juce::AudioSourceChannelInfo (&block, 0, n));
            }
            analyser.computeTempo();
            cpuSeconds += (double) (std::clock() - start) / CLOCKS_PER_SEC;
            audioMinutes += spec.seconds / 60.0;

            const double tempo = analyser.getTempo();
            ++total;
            if (within (tempo, spec.bpm))
                ++hits1, ++hits2;
            else if (within (tempo, spec.bpm * 2) || within (tempo, spec.bpm / 2) || within (tempo, spec.bpm * 3)
                     || within (tempo, spec.bpm / 3))
                ++hits2;
        }
    }
    druvo::BpmSettingsListener::forget();
    state.counters["Accuracy1"] = total > 0 ? 100.0 * hits1 / total : 0.0;
    state.counters["Accuracy2"] = total > 0 ? 100.0 * hits2 / total : 0.0;
    state.counters["CpuSecondsPerMinute"] = audioMinutes > 0.0 ? cpuSeconds / audioMinutes : 0.0;
}
BENCHMARK (TempoCorpus)->Arg (24)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace

//==============================================================================
// A 6-minute MP3 (a generated pattern encoded by the lame program when it is
// installed): the whole analysis against its decode alone.
#include <druvo/analysis/druvo_AnalysisTask.h>
#include <druvo/druvo_Engine.h>
#include <druvo/media/druvo_MediaFormatManager.h>

#include <lunet/lunet_Library.h>

namespace
{
// The file, with the signal kernels chosen as the program chooses them at start-up.
juce::File sixMinuteMp3()
{
    lunet::Library::initialise();
    static const juce::File mp3 = []
    {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tandro_bench_analysis");
        folder.createDirectory();
        auto wav = folder.getChildFile ("six.wav"), out = folder.getChildFile ("six.mp3");
        if (! out.existsAsFile())
        {
            PatternSpec spec;
            spec.seconds = 360.0;
            spec.noise = 0.02;
            druvo::test::writePattern (wav, spec);
            juce::ChildProcess lame;
            if (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), out.getFullPathName() }))
                lame.waitForProcessToFinish (600000);
            wav.deleteFile();
        }
        return out;
    }();
    return mp3;
}

void Mp3DecodeAlone (benchmark::State& state)
{
    const auto file = sixMinuteMp3();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("no lame program to make the MP3");
        return;
    }
    druvo::Engine engine;
    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (engine.getMediaFormatManager().createReaderFor (file));
        juce::AudioFormatReaderSource source (reader.release(), true);
        juce::AudioBuffer<float> block (2, 32768);
        const auto length = source.getTotalLength();
        for (juce::int64 done = 0; done < length; done += 32768)
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (&block, 0, (int) juce::jmin ((juce::int64) 32768, length - done)));
    }
}
BENCHMARK (Mp3DecodeAlone)->Unit (benchmark::kMillisecond)->Iterations (3);

void Mp3WholeAnalysis (benchmark::State& state)
{
    druvo::initialiseMagnitudeTable();
    const auto file = sixMinuteMp3();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("no lame program to make the MP3");
        return;
    }
    // The analysis opens the file through the engine's media format manager.
    druvo::Engine engine;
    for (auto _ : state)
        task::Task::runSynchronously (new druvo::AnalysisTask (nullptr, nullptr, druvo::AnalyseAll, file.getFullPathName()), nullptr);
}
BENCHMARK (Mp3WholeAnalysis)->Unit (benchmark::kMillisecond)->Iterations (3);

// One part of the analysis at a time (1 length, 2 peaks, 4 tempo, 8 gain),
// the decode included: where the whole analysis spends its time.
void Mp3AnalysisPart (benchmark::State& state)
{
    druvo::initialiseMagnitudeTable();
    const auto file = sixMinuteMp3();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("no lame program to make the MP3");
        return;
    }
    const auto parts = (uint32_t) state.range (0);
    druvo::Engine engine;
    for (auto _ : state)
        task::Task::runSynchronously (new druvo::AnalysisTask (nullptr, nullptr, parts, file.getFullPathName()), nullptr);
}
BENCHMARK (Mp3AnalysisPart)->Arg (druvo::AnalyseLength)->Arg (druvo::AnalysePeaks)->Arg (druvo::AnalyseTempo)
    ->Arg (druvo::AnalyseGain)->Unit (benchmark::kMillisecond)->Iterations (3);
} // namespace
