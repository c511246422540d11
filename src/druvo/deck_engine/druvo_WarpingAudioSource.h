#pragma once

// A media source played at any speed, forwards and backwards, from
// standstill to 20 times, with or without keeping the pitch. Inside: the
// socket for the media source, the time-stretch stage reading it, and the
// scratch stage reading either of them; a warping function splits each speed
// between the two stages. The owner's setters are plain stores that take
// effect at the next block.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_ScratchAudioSource.h>
#include <druvo/deck_engine/druvo_SourceConnector.h>
#include <druvo/deck_engine/druvo_TimeStretcher.h>
#include <druvo/deck_engine/druvo_WarpingFunction.h>

#include <atomic>
#include <vector>

namespace druvo
{
/** A polynomial sampled at even steps. */
class DiscretePolynom
{
public:
    DiscretePolynom() { values.reserve (64); }
    virtual ~DiscretePolynom() = default;
    virtual void reset() { values.clear(); signChanges = 0; }

    /** Room for this many values, so that evaluating never allocates (not the audio thread). */
    void reserve (int n) { values.reserve ((size_t) n); }
    int getCapacity() const noexcept { return (int) values.capacity(); }

    /** m values from a at steps of (b − a) / m, then the value at b. */
    void evaluate (double a, double b, int m) noexcept;
    double at (double t) const noexcept;

    const std::vector<double>& getValues() const noexcept { return values; }
    double value (int index) const noexcept { return values.empty() ? 0.0 : values[(size_t) std::min (index, (int) values.size() - 1)]; }
    int getSignChanges() const noexcept { return signChanges; }

protected:
    std::vector<double> coefficients; // highest power first
    std::vector<double> values;
    int signChanges = 0;
};

/** from → to over a duration, overshooting by a third of the change at two thirds of it. */
class ParabolicGlide final : public DiscretePolynom
{
public:
    ParabolicGlide();
    /** In m steps; m is held to the reserved room. */
    void setup (double from, double to, double duration, int m) noexcept;
    int getSteps() const noexcept { return steps; }

private:
    int steps = 1;
};

class WarpingAudioSource : public ReversibleAudioSource
{
public:
    explicit WarpingAudioSource (StretchEngineFactory engines = createRubberBandEngine);
    ~WarpingAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;
    void setNextReadPosition (juce::int64 p) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override { return connector.getTotalLength(); }
    bool isLooping() const override { return connector.isLooping(); }
    void setLooping (bool) override {}
    bool isReversed() const override { return connector.isReversed(); }
    void setReversed (bool on) override;

    /** Plugs a media source in (none: silence). It renders from the next block, at 0. */
    void setMediaSource (ReversibleAudioSource* media, bool prepare);
    ReversibleAudioSource* getMediaSource() const noexcept { return mediaSource; }

    void setTargetSpeed (double s) noexcept { targetSpeed = s; }
    void setTargetSpeedForDirection (double s) noexcept { targetSpeed = reversed ? -s : s; }
    double getTargetSpeed() const noexcept { return targetSpeed; }
    /** 0 resample, 1 stretch, 2 hybrid. */
    void setWarpMode (int mode) noexcept { warpMode = mode; }
    int getWarpMode() const noexcept { return warpMode; }
    void setPlaying (bool on) noexcept { playing = on; }
    void setSpeedGainFromWarp (bool on) noexcept { speedGainFromWarp = on; }

    void startScratch (bool smooth, bool stopNow);
    void stopScratch (bool instant);
    void skipNextGlide();
    void setGlideTimeMs (double ms);
    double getGlideTimeMs() const noexcept { return glideTimeMs; }

    double getPositionMs() const;
    void setPositionMs (double ms);

    float getAppliedSpeed() const noexcept { return appliedSpeed; }
    float getEffectiveSpeed() const noexcept { return appliedWarpMode != 0 ? appliedSpeed : measuredSpeed; }
    bool isKeyLocked() const noexcept { return keyLocked; }
    bool isGlideAtStart() const noexcept { return glideStep == 1; }
    bool keepsPitchAt (int mode, float speed);
    const Warp& getWarp() const noexcept { return warp; }

    /** The owner's cursor over the media's played segments, for the duration of a block. */
    void setCursor (AudioCursor* c) noexcept { cursor = c; }
    void resetProcessing();

    // Read and cleared (played frames) or set by the owner.
    double playedFrames = 0.0;
    bool countPlayedFrames = false;
    bool resync = false;

    ScratchAudioSource& getScratchStage() noexcept { return scratch; }
    ElastiqueAudioSource& getStretchStage() noexcept { return stretch; }

private:
    void updateWarp (int mode, double speed) noexcept;
    void applyGlideTime();
    void reseek (juce::int64 position);
    juce::int64 advancePosition (bool rev, juce::int64 position);
    void renderScratch (const juce::AudioSourceChannelInfo& block, int offset, int frames);
    void renderSmoothScratch (const juce::AudioSourceChannelInfo& block, bool scratchChanged, bool playChanged,
                              int modeBefore, juce::int64& position);

    ReversibleAudioSourceConnector connector;
    ElastiqueAudioSource stretch;
    ScratchAudioSource scratch;
    MultiWarpingFunction warpingFunction;
    ParabolicGlide glide;

    ReversibleAudioSource* mediaSource = nullptr;
    AudioCursor* cursor = nullptr;
    std::atomic<int> warpMode { 2 };
    int appliedWarpMode = 2;
    Warp warp;
    float appliedSpeed = 1.0f;
    std::atomic<double> targetSpeed { 1.0 };
    bool reversed = false;
    std::atomic<juce::int64> pendingPosition { 0 };
    juce::int64 currentPosition = 0;
    std::atomic<bool> seekPending { false };
    std::atomic<bool> scratching { false };
    bool appliedScratching = false;
    std::atomic<bool> smoothScratch { false };
    std::atomic<bool> playing { false };
    bool appliedPlaying = false;
    std::atomic<double> glideTimeMs { 50.0 };
    double appliedGlideMs = 0.0;
    std::atomic<bool> restoreGlide { false };
    int glideStep = 1;
    float measuredSpeed = 0.0f;
    bool keyLocked = false;
    std::atomic<bool> speedGainFromWarp { false };
    double sampleRate = 0.0;
};
} // namespace druvo
