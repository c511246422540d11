#pragma once

// A sampler: eight sample players rendered one after the other into one
// stereo output, and the free-running clock they follow. The clock follows a
// deck's beat clock when the session gives it one: it takes the deck's tempo,
// waits for it to start, and reports whether it runs in phase with it
// (clock states 0 stopped, 1 running out of phase, 2 in phase, 3 running
// while the followed clock stands).
//
// Threads: the message thread sets the run and reference requests (plain
// flags the audio thread reads at its next block); state changes made on the
// audio thread reach the clock listeners through the polled hand-over.

#include <druvo/base/druvo_DruvoAudioProcessor.h>
#include <druvo/base/druvo_MacFriendlyAsyncUpdater.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerBeatClock.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace druvo
{
class SamplerAudioProcessor;

class LinkStateListener
{
public:
    virtual ~LinkStateListener() = default;
    virtual void linkStateChanged (SamplerAudioProcessor& sampler, bool running, int state) = 0;
};

class SamplerAudioProcessor : public DruvoAudioProcessor, private MacFriendlyAsyncUpdater
{
public:
    static constexpr int numPlayers = 8;
    static constexpr double defaultPhaseTolerance = 15.0;
    enum ClockState { clockStopped = 0, clockOutOfPhase = 1, clockInPhase = 2, clockFollowedStands = 3 };

    explicit SamplerAudioProcessor (StretchEngineFactory engines = createRubberBandEngine);
    ~SamplerAudioProcessor() override;

    SamplePlayerAudioProcessor* getSamplePlayerProcessor (int index) const noexcept;
    SamplerBeatClock& getClock() noexcept { return clock; }

    int getClockState() const noexcept { return clockState.load (std::memory_order_acquire); }
    bool isClockStopped() const noexcept { return getClockState() == clockStopped; }
    bool isClockStarting() const noexcept { return getClockState() == clockOutOfPhase; }
    bool isClockRunning() const noexcept { return getClockState() != clockStopped; }
    bool isAnySlotPlaying() const noexcept;
    double getPhaseTolerance() const noexcept { return phaseTolerance; }

    // Message thread
    void setClockRunning (bool run, bool wait);
    void setClockReference (SamplePlayerAudioProcessor* player);
    void resetClockReference();
    void requestResync() noexcept { resyncRequested.store (true, std::memory_order_release); }
    void addClockListener (LinkStateListener* listener) { listeners.push_back (listener); }
    void removeClockListener (LinkStateListener* listener);

    // Audio thread
    void setFollowedClock (BeatClock* followed, bool stop) noexcept;
    BeatClock* getFollowedClock() const noexcept { return followedClock; }
    bool isWaiting() const noexcept { return waiting.load (std::memory_order_relaxed); }

    // Framework
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    bool updateClockState() noexcept;
    void setState (int state) noexcept;
    void handleAsyncUpdate() override { notifyListeners(); }
    void notifyListeners();

    std::array<std::unique_ptr<SamplePlayerAudioProcessor>, numPlayers> players;
    juce::AudioBuffer<float> mix { 2, 0 };
    SamplerBeatClock clock;
    std::atomic<int> clockState { clockStopped };
    bool wasActive = false;
    std::atomic<bool> waiting { false };
    std::atomic<bool> pendingTempoAlignment { false };
    BeatClock* followedClock = nullptr;
    std::atomic<int> referenceIndex { -1 };
    std::atomic<bool> referenceChanged { false }, resetPending { false }, resyncRequested { false };
    double phaseTolerance = 0.0;
    std::vector<LinkStateListener*> listeners;
};
} // namespace druvo
