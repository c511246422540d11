// The beat matcher's displays at 60 frames per second: both decks' peak
// timelines of a 6-minute track, 1280 pixels wide, scrolling by one frame's
// time each frame, and the sync meter following its two clocks. Goal: under
// 1 ms per frame for all three on average ("frameMs").

#include <druvo/waveform/druvo_PeakTimeLine.h>
#include <druvo/waveform/druvo_RotaryClockMeter.h>

#include <settings/settings_SettingsManager.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int matcherWidth = 1280, matcherHeight = 60;
constexpr double trackMs = 6.0 * 60.0 * 1000.0;
constexpr double peakMs = 5.0;
constexpr double visibleMs = 10000.0;
constexpr double frameMs = 1000.0 / 60.0;

struct MovingClock : druvo::BeatClock
{
    double msToPreviousBeat (int resolution, double) const override { return -std::fmod (timeMs, resolution == 6 ? 8000.0 : 2000.0); }
    double msToNextBeat (int, double) const override { return 2000.0 - std::fmod (timeMs, 2000.0); }
    double msToNearestBeat (int, double) const override { return 0.0; }
    double getTempo (bool) const override { return 120.0; }
    bool isRunning() const override { return true; }
    bool hasTempoChanged() const override { return false; }
    double timeMs = 0.0;
};

void fillPeaks (tracks_db::AnalysisResult& result)
{
    const int count = (int) (trackMs / peakMs);
    std::vector<std::uint8_t> left ((size_t) count), right ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        left[(size_t) i] = (std::uint8_t) (128 + 120 * std::sin (i * 0.01));
        right[(size_t) i] = (std::uint8_t) (64 + 60 * std::sin (i * 0.013));
    }
    result.setPeaks (left.data(), right.data(), count, peakMs);
}

void BM_BothMatcherTimeLinesAndTheSyncMeter (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    settings::SettingsManager manager;
    settings::Setting record (0x7f0b0001);
    record.define ("BenchMeterMode", settings::PropertyValue ((std::int32_t) 5));
    manager.watchSetting (record);

    tracks_db::AnalysisResult result;
    fillPeaks (result);
    druvo::MatcherTimeLine top (true), bottom (false);
    for (auto* line : { &top, &bottom })
    {
        line->loadPeaks (&result);
        line->getPeakTimeLine().setMediaLength (trackMs);
        line->setTimeScale (visibleMs / matcherWidth);
    }
    druvo::SyncMeter meter (0x7f0b0001, "sync", &manager);
    MovingClock one, two;
    meter.setClock (1, &one);
    meter.setClock (2, &two);
    meter.setSize (48, 48);

    juce::Image matcher (juce::Image::ARGB, matcherWidth, 2 * matcherHeight, true);
    juce::Image dial (juce::Image::ARGB, 48, 48, true);
    double now = 60000.0;
    for (auto _ : state)
    {
        now += frameMs;
        {
            // The host's background is not the displays' work: the bars are drawn over the last frame.
            juce::Graphics g (matcher);
            top.draw (g, { 0, 0, matcherWidth, matcherHeight }, now - visibleMs / 2.0, visibleMs);
            bottom.draw (g, { 0, matcherHeight, matcherWidth, matcherHeight }, now - visibleMs / 2.0 + 37.0, visibleMs);
        }
        one.timeMs = now;
        two.timeMs = now + 180.0;
        one.notifyChanged (1);
        two.notifyChanged (2);
        {
            dial.clear (dial.getBounds());
            juce::Graphics g (dial);
            meter.paint (g);
        }
        benchmark::DoNotOptimize (matcher.getPixelAt (10, 10));
    }
    meter.setClock (1, nullptr);
    meter.setClock (2, nullptr);
    state.counters["frameMs"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_BothMatcherTimeLinesAndTheSyncMeter)->Unit (benchmark::kMicrosecond);
} // namespace
