#pragma once

// What decks and sample players share for tempo-aware behaviour: a clock with
// a tempo and a beat phase, the targets of actions that wait for a beat, the
// slot holding one such action with its wait timer, and the cursor that maps
// played frames back to media positions.

#include <druvo/base/druvo_PlayedSegments.h>

#include <tracks/tracks_BeatGrid.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace druvo
{
class BeatClock;

class BeatClockListener
{
public:
    virtual ~BeatClockListener() = default;
    virtual void beatClockChanged (BeatClock& clock, int sourceId) = 0;
    virtual void beatClockTicked (BeatClock& clock, int sourceId, double a, double b) = 0;
    /** Sent only by the sampler's free-running clock. */
    virtual void beatClockValue (BeatClock&, double) {}
};

/** Beat resolutions (shared by beat jumps, quantized actions, sync and sample
    players) are the grid's, 0 an eighth of a beat to 6 sixteen beats, and: */
constexpr int resolutionNone = 8; // act at once

/** Anything with a tempo and a beat phase. Times are real milliseconds: track
    time divided by the absolute playback rate. */
class BeatClock
{
public:
    virtual ~BeatClock() = default;

    /** Signed time to the previous boundary (not above 0). */
    virtual double msToPreviousBeat (int resolution, double offset) const = 0;
    /** Time to the next boundary (not below 0). */
    virtual double msToNextBeat (int resolution, double offset) const = 0;
    virtual double msToNearestBeat (int resolution, double offset) const = 0;
    /** BPM as heard, or without the pitch bend when asked. */
    virtual double getTempo (bool withoutBend) const = 0;
    virtual bool isRunning() const = 0;
    virtual bool hasTempoChanged() const = 0;
    virtual bool syncTo (BeatClock&) { return false; }
    /** Aligns this clock with another: its tempo (other.getTempo (tempoArgument)),
        and unless tempoOnly its phase at the resolution; with jump a moved
        clock reports a jump. True when it jumped. Default: nothing done. */
    virtual bool syncTo (BeatClock&, bool /*tempoOnly*/, int /*resolution*/, bool /*tempoArgument*/, bool /*jump*/) { return false; }
    virtual bool isReverse() const { return false; }

    /** 60000 / tempo times the resolution's share of a beat; unknown resolutions give one beat. */
    double beatLengthMs (int resolution) const;
    static double beatFraction (int resolution) noexcept;

    void addListener (BeatClockListener* listener);
    void removeListener (BeatClockListener* listener);
    void notifyChanged (int sourceId);
    void notifyTick (int sourceId, double a, double b);
    void notifyValue (double value);

private:
    std::vector<BeatClockListener*> listeners;
};

/** Receives the actions of a quantized action slot when they fire (audio thread). */
class QuantizedActionTarget
{
public:
    virtual ~QuantizedActionTarget() = default;
    virtual void executeJump (double positionMs) = 0;
    virtual void executeStart() = 0;
    virtual void activateLoopAt (double positionMs) = 0;
    virtual void applyReverse (bool reverse) = 0;
};

/** Counts down the time until a waiting action fires, in segments of a block. */
class QuantizedWaitTimer
{
public:
    void setRate (double sampleRate) noexcept;
    void start (double ms) noexcept { remaining = ms; elapsedFrames = 0; }
    void reset() noexcept { remaining = 0.0; elapsedFrames = 0; }
    bool isActive() const noexcept { return remaining > 0.0 || elapsedFrames > 0; }

    /** True when the action fires inside a segment of `durationMs`; the duration
        is then cut to the firing point. */
    bool consume (double& durationMs) noexcept;

    double getRemaining() const noexcept { return remaining; }
    double getTolerance() const noexcept { return tolerance; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    int elapsedFrames = 0;
    double remaining = 0.0;
    double sampleRate = 0.0;
    double tolerance = 0.0;
};

/** One pending action of a target: a jump, a jump and start, a loop activation
    or a reverse, held back until a beat boundary of a reference clock.

    The message thread queues; the audio thread takes the latest request at the
    start of its block (takeQueued) and then works on its own copy, so it never
    reads a request half-written. */
class QuantizedActionSlot
{
public:
    enum class Action : std::uint8_t { none, jump, jumpAndStart, loopActivation, reverse };

    struct Request
    {
        Action action = Action::none;
        int resolution = resolutionNone;
        double positionMs = 0.0;
        double beatOffsetMs = 0.0;
        double latenessMs = 0.0;
        bool alwaysWait = false;
        bool reverseDirection = false;
        BeatClock* clock = nullptr;
        bool restartWait = true; // the request changed: the wait starts over
    };

    explicit QuantizedActionSlot (QuantizedActionTarget& targetToUse) noexcept : target (targetToUse) {}

    // Message thread. Each returns whether the request differs from the one queued before.
    bool queueJump (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock);
    bool queueJumpAndStart (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock);
    bool queueLoopActivation (int resolution, double positionMs, double beatOffsetMs, BeatClock* clock);
    bool queueReverse (bool reverse, int resolution, double positionMs, double beatOffsetMs, BeatClock* clock);
    /** Withdraws whatever is queued (message thread). */
    void cancelQueued();

    // Audio thread.
    /** Takes a newly queued request over (restarting the wait timer); false when none is new. */
    bool takeQueued (QuantizedWaitTimer& timer) noexcept;
    /** The clock to wait on: the request's reference clock, else the target's own. */
    BeatClock& clockFor (BeatClock& ownClock) const noexcept { return active.clock != nullptr ? *active.clock : ownClock; }
    void computeWait (BeatClock& clock, QuantizedWaitTimer& timer);
    void execute();
    void executeJumpOnly();
    void clear() noexcept;

    bool isSet() const noexcept { return active.action != Action::none; }
    bool isJump() const noexcept { return active.action == Action::jump; }
    bool isJumpAndStart() const noexcept { return active.action == Action::jumpAndStart; }
    bool isLoopActivation() const noexcept { return active.action == Action::loopActivation; }
    bool isReverseAction() const noexcept { return active.action == Action::reverse; }
    const Request& getActive() const noexcept { return active; }

private:
    bool queue (const Request& request);
    void publish (const Request& request) noexcept;

    QuantizedActionTarget& target;
    Request active;      // audio thread
    Request lastQueued;  // message thread
    int clearsSeen = 0;  // message thread: the count of clears when lastQueued was written
    std::atomic<int> clears { 0 }; // audio thread: actions executed or cleared

    // Triple buffer: the writer fills its slot and swaps it with the middle one,
    // the reader swaps the middle one with its own when it is marked fresh.
    static constexpr int freshBit = 4;
    Request buffers[3];
    int writeIndex = 0;              // message thread
    int readIndex = 1;               // audio thread
    std::atomic<int> middle { 2 };   // index | freshBit
};

/** Maps frames leaving the source chain back to the media positions they came from. */
class AudioCursor
{
public:
    virtual ~AudioCursor() = default;
    /** The media position reached after consuming that many played frames. */
    virtual std::int64_t advance (std::int64_t frames) = 0;
    virtual void reset (std::int64_t position) = 0;
    /** The end of the played segments; the list restarts there. */
    virtual std::int64_t takeEnd() = 0;
    virtual bool isEmpty() const = 0;
};

/** A cursor over one media source's played segments (none: an empty cursor). */
class PlayerAudioCursor : public AudioCursor
{
public:
    void setSource (PlayedSegments* segmentsOfSource) noexcept { segments = segmentsOfSource; }
    PlayedSegments* getSource() const noexcept { return segments; }

    std::int64_t advance (std::int64_t frames) override;
    void reset (std::int64_t position) override;
    std::int64_t takeEnd() override;
    bool isEmpty() const override;

private:
    PlayedSegments* segments = nullptr;
};
} // namespace druvo
