#pragma once

// The active loop of a deck with the rules every loop edit follows: a loop
// stays within the track widened by the lead-in and the lead-out, is never
// shorter than the shortest power-of-two part of a beat longer than 10 ms,
// and is handed to the audio side as a whole request. The deck derives from
// it and says how a request reaches its processor.

#include <druvo/base/druvo_LoopRange.h>

namespace druvo
{
/** What a loop controller asks of its processor. */
struct LoopRequest
{
    /** The grid size index that means "at once". */
    static constexpr int atOnce = 8;

    LoopRange range;
    /** The loop plays. */
    bool engage = false;
    /** The play position moves to position. */
    bool jump = false;
    double position = 0.0;
    /** The loop length wanted, from beats, in ms. */
    bool useBeatLength = false;
    double beatLength = 0.0;
    /** 8: at once; else the change waits for that grid's next point. */
    int gridSize = atOnce;
    bool last = false;
};

class LoopController
{
public:
    LoopController() = default;
    virtual ~LoopController() = default;

    /** Hands the request to the processor; false when it was not handed over. */
    virtual bool requestLoop (const LoopRequest& request) = 0;
    virtual bool isReversed() const = 0;
    /** The loop plays now. */
    virtual bool isEngaged() const = 0;
    virtual double getPosition() const = 0;
    virtual void getLeadInOut (double& leadInMs, double& leadOutMs) const = 0;
    /** The range becomes the active loop, clamped; with request it is asked for. */
    virtual void setRange (const LoopRange& range, bool request);

    /** The active loop, its reversed and engaged flags refreshed. */
    LoopRange currentRange();
    bool hasLoopIn() { return currentRange().valid; }
    bool hasLoopOut() { return currentRange().active; }

    /** An active range within minus the lead-in and the track length plus
        the lead-out, at least the minimum loop length long. */
    void clampRange (LoopRange& range) const;
    /** Engages (answering the request's result, or true without one) or
        ends the loop (answering false). */
    bool setEngaged (bool engage, bool request);
    /** Engages the loop and jumps to its entry at the next point of the grid. */
    void jumpToEntry (int gridSize, bool flag);
    /** Half or double the engaged loop's length; the entry stays (the exit,
        reversed). Nothing when the result leaves the track's bounds. */
    void halveLoop();
    void doubleLoop();

    /** The in point; false when it equals the exit of an engaged loop. The
        answer says whether the entry lay at the position already. */
    bool setLoopIn (double positionMs, bool request);
    /** The out point; true when the exit lies at the position (within a
        32-bit float's step), then requested with request. */
    bool setLoopOut (double positionMs, bool request);
    /** The out point and the loop engaged: beats 0 continues at the entry
        plus the offset, below 0 without a jump, above 0 that many beats of
        the loop tempo long. */
    bool setLoopOutBeats (double positionMs, double beats, double offsetMs);
    /** The range becomes the active loop as it is (no clamping, no request). */
    void takeRange (const LoopRange& range) noexcept { activeLoop = range; }
    /** The loop tempo changed: a new minimum length, and the loop lengthened
        to it when shorter. */
    void tempoChanged();

    double getLoopTempo() const noexcept { return loopTempo; }
    void setLoopTempo (double bpm) noexcept { loopTempo = bpm; }
    double getMinimumLoopLength() const noexcept { return minimumLength; }
    double getLoopTrackLength() const noexcept { return trackLength; }

protected:
    void refreshFlags();
    /** The engaged loop's length times the factor, within the track's
        bounds; false (nothing changed) otherwise. */
    bool resizeLoop (double factor);
    /** A request of the range with the given engage flag, at once. */
    bool requestRange (const LoopRange& range, bool engage);

    LoopRange activeLoop;
    double trackLength = 0.0;
    double loopTempo = 0.0;
    double minimumLength = LoopRange::kMinimumLength;
};
} // namespace druvo
