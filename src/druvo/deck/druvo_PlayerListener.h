#pragma once

// What a deck tells the views that watch it, on the message thread, and two
// adapters that keep the cue point, locators and active loop the deck
// announced.

#include <druvo/base/druvo_LoopRange.h>
#include <tracks/tracks_CueLoop.h>

#include <vector>

namespace druvo
{
class Player;

/** Start and length of the part of a track already available, as fractions. */
struct LoadProgress
{
    double start = 0.0;
    double length = 0.0;
};

class PlayerListener
{
public:
    virtual ~PlayerListener() = default;

    virtual void trackChanging (Player*) {}
    virtual void trackChanged (Player*) = 0;
    virtual void positionChanged (Player*, double positionMs) = 0;
    virtual void directionChanged (Player*, bool forward) = 0;
    virtual void playbackStateChanged (Player*, int state, bool hasSource) = 0;
    virtual void pitchChanged (Player*, double faderValue, double pitchRatio, bool atUnity) = 0;
    virtual void pitchModeChanged (Player*, int mode) = 0;
    virtual void pitchRangeChanged (Player*, int /*rangeIndex*/) {}
    virtual void vinylModeChanged (Player*, int vinylMode) = 0;
    virtual void cueStateChanged (Player*, int /*cueState*/) {}
    virtual void cuePointChanged (Player*, double /*positionMs*/, bool /*valid*/) {}
    virtual void locatorChanged (Player*, int /*locatorIndex*/, tracks::CueLoop /*loop*/, bool /*present*/) {}
    virtual void loopEngaged (Player*) = 0;
    virtual void loopDisengaged (Player*) = 0;
    virtual void activeLoopChanged (Player*, LoopRange loop) = 0;
    virtual void tempoChanged (Player*, double bpm) = 0;
    virtual void bendStateChanged (Player*, bool /*up*/, bool /*down*/) {}
    virtual void pitchStepStateChanged (Player*, bool, bool, bool) {}
    virtual void endOfTrackAlarmChanged (Player*, bool /*alarm*/) {}
    virtual void beatFlashChanged (Player*, bool /*nearBeat*/) {}
    virtual void trackModified (Player*) {}
    virtual void externallyControlledChanged (Player*, bool) {}
    virtual void externalControlStateChanged (Player*, int /*mode*/, bool /*outOfSync*/, bool /*positionTracking*/) {}
    virtual void leadInOutChanged (Player*, double /*leadInMs*/, double /*leadOutMs*/) {}
    virtual void keylockChanged (Player*, bool) {}
    virtual void gainChanged (Player*, float /*gainDb*/) {}
    virtual void loadProgressChanged (Player*, const LoadProgress*) {}
    virtual void audioPlaybackSettingsChanged (Player*, double /*sampleRate*/, int /*blockSize*/) {}
    virtual void smartSeekLengthChanged (Player*, int /*stepSizeIndex*/) {}
    virtual void smartSeekChanged (Player*, bool /*backward*/, bool /*forward*/) {}
    virtual void loadingStateChanged (Player*, bool /*loading*/, bool /*loaded*/) {}
    virtual void slipStateChanged (Player*, bool /*slipMode*/, bool /*slipRunning*/) {}
    virtual void slipPositionChanged (Player*, double /*slipPositionMs*/) {}
    virtual void waitQuantizeChanged (Player*, bool) {}
    virtual void loopAdjustModeChanged (Player*, int /*mode*/) {}
    virtual void duplicateRequested (Player*) {}
    virtual void artworkChanged (Player*) {}
    virtual void peaksChanged (Player*) {}
    virtual void safelyBreakableChanged (Player*, bool) {}

    /** The deck this listener is registered with, or null. */
    Player* getPlayer() const noexcept { return player; }
    void setPlayerPointer (Player* deck) noexcept { player = deck; }

private:
    Player* player = nullptr;
};

/** Hears only what it overrides: every notification does nothing unless
    overridden (the track change stays to be written). */
class TrackChangeListener : public PlayerListener
{
public:
    void positionChanged (Player*, double) override {}
    void directionChanged (Player*, bool) override {}
    void playbackStateChanged (Player*, int, bool) override {}
    void pitchChanged (Player*, double, double, bool) override {}
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void loopEngaged (Player*) override {}
    void loopDisengaged (Player*) override {}
    void activeLoopChanged (Player*, LoopRange) override {}
    void tempoChanged (Player*, double) override {}
};

class MediaSource;

/** A deck listener that follows the deck's media: on every track change it
    hands the deck's current media source (null without a track) to
    activeMediaChanged; it ignores every other notification. */
class ActiveMediaListener : public TrackChangeListener
{
public:
    void trackChanged (Player* deck) override;

    /** The deck's media (null: none); answers whether there is media. */
    virtual bool activeMediaChanged (MediaSource* source) = 0;
};

/** Keeps the cue point (element 0) and the locators (element n + 1); -1 is none. */
class CueListener : public PlayerListener
{
public:
    CueListener() : positions (1, -1.0) {}

    void directionChanged (Player*, bool forward) override;
    void cuePointChanged (Player*, double positionMs, bool valid) override;
    void locatorChanged (Player*, int locatorIndex, tracks::CueLoop loop, bool present) override;

    virtual void cueChanged (double positionMs, bool reversed, bool valid) = 0;
    virtual void locatorPositionChanged (double positionMs, int locatorIndex, bool reversed, bool present) = 0;

    const std::vector<double>& getPositions() const noexcept { return positions; }
    bool isReversed() const noexcept { return reversed; }

protected:
    bool reversed = false;
    std::vector<double> positions;
};

/** Keeps the deck's active loop. */
class ActiveLoopListener : public PlayerListener
{
public:
    void directionChanged (Player*, bool forward) override;
    void activeLoopChanged (Player*, LoopRange loop) override;
    void loopEngaged (Player*) override;
    void loopDisengaged (Player*) override;

    virtual void loopReserved() {}
    virtual void loopChanged (const LoopRange* loop) = 0;

    const LoopRange& getLoop() const noexcept { return loop; }
    bool isReversed() const noexcept { return reversed; }

protected:
    void takeDeckLoop (Player* deck);

    LoopRange loop;
    bool reversed = false;
};

/** Several listeners that follow one deck together, kept in address order. */
class PlayerListenerList
{
public:
    PlayerListenerList() = default;
    ~PlayerListenerList();
    PlayerListenerList (const PlayerListenerList&) = delete;
    PlayerListenerList& operator= (const PlayerListenerList&) = delete;

    void add (PlayerListener* listener);
    void remove (PlayerListener* listener);
    void setPlayer (Player* deck);
    Player* getPlayer() const noexcept { return player; }
    void attachAll (Player* deck);
    void detachAll (Player* deck);
    int size() const noexcept { return (int) listeners.size(); }

private:
    Player* player = nullptr;
    std::vector<PlayerListener*> listeners;
};
} // namespace druvo
