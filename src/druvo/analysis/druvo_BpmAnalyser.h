#pragma once

// The tempo of a track: the analyser cuts what the analysis reads into
// whole interleaved blocks for an estimator chosen by the track's length and
// rate (the length alone for tracks under ten seconds, the beat tracker for
// the others), which yields the tempo and a constant-tempo grid folded into
// the "BPM detection range".

#include <druvo/analysis/druvo_BeatTracker.h>
#include <druvo/analysis/druvo_OfflineAudioProcess.h>

#include <settings/settings_SettingsManager.h>
#include <tracks/tracks_BeatGrid.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace druvo
{
class BpmAnalyser : public OfflineAudioProcess
{
public:
    /** An estimator: the tempo (computed once, after all audio) and its grid. */
    class Impl
    {
    public:
        virtual ~Impl() = default;
        virtual double estimateTempo() = 0;
        virtual void process (float* interleaved, int frames) = 0;
        /** Forgets the tempo (−666: not computed) and the grid. */
        virtual void reset() = 0;
        virtual void setMinBpm (int bpm) = 0;
        virtual void setMaxBpm (int bpm) = 0;
        virtual int getMinBpm() const = 0;
        virtual int getMaxBpm() const = 0;
        virtual const tracks::BeatGridBase& getBeatGrid() const = 0;
        virtual bool hasBeatGrid() const { return false; }
        virtual bool isValid() const = 0;
        virtual bool needsAudio() const { return true; }

        static constexpr double notComputed = -666.0;
    };

    /** Chooses the estimator from the reader's length (at most 2^31 − 1
        samples), its first two channels and its rate, and gives it the
        recorded detection range. */
    BpmAnalyser (juce::AudioFormatReader& reader, int blockSize);
    /** The same from the numbers alone. */
    BpmAnalyser (juce::int64 lengthInSamples, int channels, double sampleRate, int blockSize);
    ~BpmAnalyser() override;

    /** Cuts the block into chunks of at most the block size; consumes all. */
    int process (const juce::AudioSourceChannelInfo& block) override;

    void computeTempo();
    double getTempo() const noexcept { return tempo; }
    bool canEstimate() const;
    bool hasBeatGrid() const;
    /** The estimator's grid, or an empty grid. */
    const tracks::BeatGridBase& getBeatGrid() const;

    Impl* getEstimator() const noexcept { return estimator.get(); }
    int getChannels() const noexcept { return channels; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The chunk sizes fed so far (tests). */
    const std::vector<int>& getFedChunks() const noexcept { return fedChunks; }

private:
    int feedBlock (const juce::AudioBuffer<float>& buffer, int start, int count);

    double tempo = 0.0;
    const float* channelPointers[5] {};
    float* interleaveBuffer = nullptr;
    float* silence = nullptr;
    int channels = 0;
    int blockSize = 0;
    std::unique_ptr<Impl> estimator;
    std::vector<int> fedChunks;
};

/** The minimum and maximum tempo an estimator kind shares between all its
    instances (0 until an analyser passes the recorded range on). */
template <class Kind>
class ClassWideBpmRange : public BpmAnalyser::Impl
{
public:
    void setMinBpm (int bpm) override { minimum = bpm; }
    void setMaxBpm (int bpm) override { maximum = bpm; }
    int getMinBpm() const override { return minimum; }
    int getMaxBpm() const override { return maximum; }

protected:
    static inline std::atomic<int> minimum { 0 }, maximum { 0 };
};

/** Tracks under ten seconds: the length read as a whole number of beats, a
    power of two (or its inverse), inside the detection range. */
class ShortTrackBpmEstimator : public ClassWideBpmRange<ShortTrackBpmEstimator>
{
public:
    ShortTrackBpmEstimator (int samples, int channels, double sampleRate);

    double estimateTempo() override;
    void process (float*, int) override {}
    void reset() override;
    const tracks::BeatGridBase& getBeatGrid() const override;
    bool hasBeatGrid() const override { return grid != nullptr && ! grid->isEmpty(); }
    bool isValid() const override { return sampleCount > 0 && sampleRate > 0.0; }
    bool needsAudio() const override { return false; }

private:
    int sampleCount, channelCount;
    double sampleRate;
    double tempo = notComputed;
    std::unique_ptr<tracks::StraightBeatGrid> grid;
};

/** Tracks of ten seconds or more at 22050 to 192000 Hz: the beat tracker. */
class BeatTrackingBpmEstimator : public ClassWideBpmRange<BeatTrackingBpmEstimator>
{
public:
    BeatTrackingBpmEstimator (int samples, int channels, double sampleRate, int blockSize);

    double estimateTempo() override;
    void process (float* interleaved, int frames) override;
    void reset() override;
    const tracks::BeatGridBase& getBeatGrid() const override;
    bool hasBeatGrid() const override { return grid != nullptr && ! grid->isEmpty(); }
    bool isValid() const override { return engine != nullptr && engine->isValid(); }

    BeatTracker* getEngine() const noexcept { return engine.get(); }

private:
    int sampleCount, channelCount;
    double sampleRate;
    int blockSize;
    std::unique_ptr<BeatTracker> engine;
    bool engineUsed = false; // fed or analysed since it was built
    double tempo = notComputed;
    std::unique_ptr<tracks::StraightBeatGrid> grid;
};

/** Records the "BPM detection range" (an integer pair) whenever it changes.
    A range narrower than an octave, or starting at 0 or below, is recorded
    as the default 75-150, so the short-track search always ends. */
class BpmSettingsListener : public settings::SettingsListener
{
public:
    static constexpr int32_t detectionRangeSettingId = (int32_t) 0xff020010;
    static constexpr int defaultMinimum = 75, defaultMaximum = 150;

    /** Registers with the manager (which replays the current value). */
    explicit BpmSettingsListener (settings::SettingsManager* manager);
    ~BpmSettingsListener() override;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

    /** −1 until a value arrives. */
    static int getRecordedMinimum() noexcept;
    static int getRecordedMaximum() noexcept;
    /** Records a pair, with the fallback above. */
    static void record (int minimum, int maximum) noexcept;
    /** Back to −1 and −1 (tests). */
    static void forget() noexcept;
    /** The two numbers of a pair's text form ("75 150", "75-150", ...); false without two. */
    static bool parsePair (const juce::String& text, int& minimum, int& maximum);

    static BpmSettingsListener* getInstance() noexcept;
    /** Module shutdown: deletes the listener and frees the magnitude table. */
    static void shutdown();

private:
    settings::SettingsManager* manager;
};

/** Module start: the settings listener (with the program's settings, when
    there are any) and the beat tracker's magnitude table. */
void initialiseBpmAnalysis (settings::SettingsManager* manager);
} // namespace druvo
