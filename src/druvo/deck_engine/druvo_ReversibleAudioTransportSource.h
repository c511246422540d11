#pragma once

// The play/stop stage at the top of a deck's or sample player's chain: plays
// backwards too, fades in on start and out on stop over 256 frames, ramps
// its gain per block, and tells its listeners (on the message thread) when it
// passes between playing and stopped. The audio thread only triggers a polled
// update for that; it never posts a message itself.

#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>
#include <druvo/media/druvo_ReversibleAudioSource.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace druvo
{
class ReversibleAudioTransportSource : public ReversibleAudioSource,
                                       public juce::ChangeBroadcaster,
                                       private MacFriendlyAsyncUpdater
{
public:
    static constexpr int fadeFrames = 256;

    /** A source rate of 0: the source runs at the device rate (no resampler). */
    ReversibleAudioTransportSource (ReversibleAudioSource* source, double sourceSampleRate);
    ~ReversibleAudioTransportSource() override;

    void start (bool fade) noexcept { fadeInOnStart = fade; playing = true; }
    void stop (bool fade) noexcept { fadeOutOnStop = fade; playing = false; }
    bool isPlaying() const noexcept { return playing; }
    bool isStopped() const noexcept { return stopped; }
    void setGain (float g) noexcept { gain = g; }
    float getGain() const noexcept { return gain; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;
    void setNextReadPosition (juce::int64 p) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return source != nullptr && source->isLooping(); }
    void setLooping (bool) override {}
    bool isReversed() const override { return source != nullptr ? source->isReversed() : reversed; }
    void setReversed (bool on) override;

    double getPositionMs() const;
    void setPositionMs (double ms);

private:
    void setSource (ReversibleAudioSource* s, double rate);
    void handleAsyncUpdate() override { sendSynchronousChangeMessage(); }
    void applyGain (const juce::AudioSourceChannelInfo& block) noexcept;
    double toOutput() const noexcept;

    ReversibleAudioSource* source = nullptr;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    juce::AudioSource* reader = nullptr;
    double sourceSampleRate = 0.0;
    double sampleRate = 0.0;
    std::atomic<float> gain { 1.0f };
    float lastGain = 1.0f;
    std::atomic<bool> playing { false };
    std::atomic<bool> stopped { true };
    std::atomic<bool> fadeInOnStart { false }, fadeOutOnStop { false };
    bool reversed = false;
};
} // namespace druvo
