#pragma once

// The free-running clock of a sampler: a tempo of its own (120 BPM at first),
// running or standing, counting its place in a cycle of 16 beats. Its beat
// boundaries come from its tempo alone (no beat grid).
//
// Threads: the sampler starts, stops, advances and aligns it on the audio
// thread. The message thread reads it and asks for a new tempo with
// requestTempo, which the sampler applies at the start of its next block, so
// the two threads never write the same numbers. Changes reach the message
// thread through three flags raised on the audio thread and taken by the
// dispatch calls there.

#include <druvo/base/druvo_BeatClock.h>

#include <atomic>

namespace druvo
{
class SamplerBeatClock : public BeatClock
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr int beatsPerCycle = 16;
    static constexpr double epsilon = 2.220446049250313e-16;

    SamplerBeatClock();

    // Audio thread
    void setSampleRate (double rate) noexcept;
    void setTempo (double bpm) noexcept;
    void start (double positionMs) noexcept;
    void stop() noexcept;
    /** Moves the position on by a block of that many samples, while running. */
    void advance (int numSamples) noexcept;
    /** Lowers the jumped flag; true when it was up. */
    bool takeJumpFlag() noexcept { return takeFlag (jumped); }
    /** Applies a tempo asked for with requestTempo; true when there was one. */
    bool applyTempoRequest() noexcept;

    // Message thread
    /** A new tempo, taken at the start of the next block (applyTempoRequest). */
    void requestTempo (double bpm) noexcept;
    /** When the position changed: tells every listener (beatClockChanged). */
    void dispatchPositionChange (int value);
    /** When the tempo changed: tells every listener (beatClockValue). */
    void dispatchTempoChange (double value);

    // Any thread
    double getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    double getCycleLength() const noexcept { return cycle.load (std::memory_order_relaxed); }
    double getBeatLength() const noexcept { return beat.load (std::memory_order_relaxed); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }
    bool isPositionChangePending() const noexcept { return positionChanged.load() != 0; }
    bool isTempoChangePending() const noexcept { return tempoChanged.load() != 0; }
    /** A tempo asked for with requestTempo that no block has taken yet. */
    bool isTempoRequestPending() const noexcept { return tempoRequested.load (std::memory_order_acquire); }
    bool isJumpPending() const noexcept { return jumped.load() != 0; }

    // BeatClock
    double msToPreviousBeat (int resolution, double offset) const override;
    double msToNextBeat (int resolution, double offset) const override;
    double msToNearestBeat (int resolution, double offset) const override;
    double getTempo (bool) const override { return tempo.load (std::memory_order_relaxed); }
    bool isRunning() const override { return running.load (std::memory_order_relaxed); }
    bool hasTempoChanged() const override { return true; }
    using BeatClock::syncTo;
    bool syncTo (BeatClock& other, bool tempoOnly, int resolution, bool tempoArgument, bool jump) override;

private:
    static void raiseFlag (std::atomic<int>& flag) noexcept;
    static bool takeFlag (std::atomic<int>& flag) noexcept;
    void setPosition (double p) noexcept { position.store (p, std::memory_order_relaxed); }

    std::atomic<double> tempo { defaultTempo };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> position { 0.0 };
    std::atomic<bool> running { false };
    std::atomic<double> cycle { 60000.0 / defaultTempo * beatsPerCycle };
    std::atomic<double> beat { 60000.0 / defaultTempo };
    std::atomic<double> msPerSample { 0.0 };
    std::atomic<int> tempoChanged { 0 }, positionChanged { 0 }, jumped { 0 };

    std::atomic<double> requestedTempo { 0.0 };
    std::atomic<bool> tempoRequested { false };
};
} // namespace druvo
