#pragma once

// The engine of one sampler pad: plays a media source once or in a loop, at
// its own speed or re-pitched to follow the sampler's clock (up to twice its
// natural speed), with a bend, gain, volume and mute, and can start on the
// next boundary of that clock. It is itself a beat clock over the sample's
// beat grid and the target of its quantized start.
//
// Threads: the message thread (the pad's owner) sets parameters, hands over
// sources and grids through pending slots and asks for seeks, loops and
// quantized starts; the audio thread renders, adopting what is pending at the
// start of its block. Grids are released to a trasher that deletes them on
// the message thread; replaced sources are deleted by the owner once it sees
// them adopted.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_BeatGridTrasher.h>
#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/base/druvo_PlaybackState.h>
#include <druvo/deck_engine/druvo_ReversibleAudioTransportSource.h>
#include <druvo/base/druvo_ValueExchange.h>
#include <druvo/deck_engine/druvo_WarpingAudioSource.h>

#include <core/core_TimeRange.h>

#include <atomic>
#include <memory>

namespace tracks
{
class BeatGridBase;
}

namespace druvo
{
class MediaSource;
struct LoadedRange;

class SamplePlayerAudioProcessor : public DruvoAudioProcessor, public BeatClock, public QuantizedActionTarget
{
public:
    enum Parameter
    {
        pitchMode = 0, pitchValue, gain, playbackState, bpm, bendState, pitchBend, loopingMode, volume, mute, sync,
        audioPlaybackSettings, resultantPitch, loopChanged, parameterCount
    };
    enum State { playing = 0, stopped = 1, waiting = 2 };

    static constexpr double noPhase = -666.0;
    static constexpr double epsilon = 2.220446049250313e-16;
    /** The bend amount of every sample player (0.01 to 0.5). */
    static std::atomic<float> bendAmount;

    explicit SamplePlayerAudioProcessor (StretchEngineFactory engines = createRubberBandEngine);
    ~SamplePlayerAudioProcessor() override;

    // Message thread: sources and grids
    void setPendingMediaSource (MediaSource* source);
    void clearPendingMediaSource();
    void setPendingBeatGrid (const tracks::BeatGridBase& grid);
    MediaSource* getSource() const noexcept { return currentSource.load (std::memory_order_acquire); }

    std::atomic<bool> sourceAdopted { true };
    std::atomic<bool> processingEnabled { true };

    // Message thread: reading
    double getElapsedPosition() const noexcept;
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    LoadedRange getLoadedRange() const;
    core::TimeRange getSourceLoopRange() const;
    core::TimeRange getLeadInOut() const noexcept { return { leadIn.load(), leadOut.load() }; }
    double getAbsoluteRate() const noexcept { return std::abs (announcedRate.load (std::memory_order_relaxed)); }
    double getPhaseOffset() const noexcept { return phaseOffset.load (std::memory_order_relaxed); }
    bool isInLoop() const noexcept { return inLoop.load (std::memory_order_relaxed); }

    // Message thread: controls
    double getGainDb() const noexcept { return getParameter (gain) * 100.0 - 12.0; }
    void setGainDb (double dB);
    float getVolume() const noexcept { return parameters.getValue (volume); }
    void setVolume (float v);
    bool isMuted() const noexcept { return parameters.getValue (mute) >= 0.5f; }
    void setMuted (bool on);
    bool isSynced() const noexcept { return parameters.getValue (sync) >= 0.5f; }
    void setSync (bool on);
    State getPlaybackState() const noexcept { return playbackStateOf<State> (parameters.getValue (playbackState)); }
    bool isPlaying() const noexcept { return getPlaybackState() == playing; }
    bool isWaiting() const noexcept { return getPlaybackState() == waiting; }
    void setLooping (bool on) noexcept { loopingWanted.store (on, std::memory_order_relaxed); }
    void setLoopRange (double startMs, double lengthMs);
    void seekTo (double positionMs) noexcept { requestSeek (positionMs, false); }
    void startAt (double positionMs, int resolution);
    bool isActionPending() const noexcept;
    void cancelPendingAction();
    double getTempoAt (double positionMs) const;
    double getScaledTempoAt (double positionMs, double factor) const { return getTempoAt (positionMs) * factor; }

    using DruvoAudioProcessor::getParameter;
    float getParameter (int index) const noexcept { return parameters.getValue (index); }
    void setParameter (int index, float value) override;

    // Audio thread: called by the sampler each block
    void setSyncClock (BeatClock* clock) noexcept { syncClock.store (clock, std::memory_order_release); }
    void setResyncRequest (bool on) noexcept { resyncRequest = on; }
    void updatePhaseOffset();

    // Framework
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    // BeatClock (track milliseconds)
    double msToPreviousBeat (int resolution, double offset) const override;
    double msToNextBeat (int resolution, double offset) const override;
    double msToNearestBeat (int resolution, double offset) const override;
    double getTempo (bool) const override { return getTempoAt (0.0); }
    bool isRunning() const override { return isPlaying(); }
    bool hasTempoChanged() const override { return getTempoAt (position()) > 0.0; }

    // QuantizedActionTarget
    void executeJump (double positionMs) override { requestSeek (positionMs, false); }
    void executeStart() override { startPlayback(); }
    void activateLoopAt (double) override {}
    void applyReverse (bool) override {}

    ReversibleAudioTransportSource& getTransport() noexcept { return *transport; }
    WarpingAudioSource& getWarpingSource() noexcept { return *warping; }
    BeatGridTrasher& getTrasher() noexcept { return trasher; }
    double getRate() const noexcept { return rate; }

private:
    double position() const noexcept;
    void store (int index, float value) noexcept { parameters.setValue (index, value); }
    void storeAndAnnounce (int index, float value) noexcept;

    void adoptPendingSource() noexcept;
    void adoptPendingGrid() noexcept;
    void applyLooping() noexcept;
    void followSyncClock() noexcept;
    void prepareSegment (int numSamples) noexcept;
    void pull (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept;
    void updateRate() noexcept;
    void applyLeadInOut() noexcept;
    void requestSeek (double target, bool delayed) noexcept;
    void startPlayback() noexcept;
    void stopPlayback() noexcept;
    void resetPitch() noexcept;
    void setBend (float b) noexcept;
    void clearActionUnlessExecuting() noexcept;

    double sampleRate = 44100.0;
    int blockSize = 128;

    std::unique_ptr<WarpingAudioSource> warping;
    std::unique_ptr<ReversibleAudioTransportSource> transport;
    PlayerAudioCursor cursor;

    std::atomic<MediaSource*> currentSource { nullptr };
    std::atomic<MediaSource*> pendingSource { nullptr };
    std::atomic<double> sampleLength { 0.0 };
    std::atomic<bool> loadPending { false };
    std::atomic<double> elapsed { 0.0 };

    struct LoopRequest { double start = 0.0, length = 0.0; };
    ValueExchange<LoopRequest> pendingLoop;
    std::atomic<bool> loopRangeChanged { false };

    std::atomic<bool> seekRequested { false }, seekDelayed { false };
    std::atomic<double> seekTarget { 0.0 };

    std::atomic<bool> loopingWanted { false };
    bool loopingWasOn = false;
    double rate = 1.0;
    std::atomic<double> announcedRate { 1.0 };
    std::atomic<bool> inLoop { false };
    std::atomic<double> leadIn { 0.0 }, leadOut { 0.0 };
    double playableStart = 0.0, playableLength = 0.0;
    double lastAnnouncedTempo = 0.0;

    std::atomic<BeatClock*> syncClock { nullptr };
    bool resyncRequest = false;
    std::atomic<double> phaseOffset { noPhase };
    bool phaseCapture = false;

    std::atomic<tracks::BeatGridBase*> grid { nullptr };
    std::atomic<tracks::BeatGridBase*> pendingGrid { nullptr };
    BeatGridTrasher trasher;

    QuantizedActionSlot slot { *this };
    QuantizedWaitTimer waitTimer;
    std::atomic<int> executing { 0 };
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> waitRunning { false }; // the audio thread's wait timer runs

    JUCE_DECLARE_NON_COPYABLE (SamplePlayerAudioProcessor)
};
} // namespace druvo
