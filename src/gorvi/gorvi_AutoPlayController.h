#pragma once

// The autoplay engine: it plays the collection's autoplay list on decks A (1)
// and B (2) without a DJ. It loads the next track into the free deck, starts
// it, moves the mixer's crossfader over from the playing deck during the fade
// time, then empties the deck that was faded out, and so on down the list
// (from its top again with repeat on). While it runs or a transition is under
// way it is busy, and the browser, the decks and their drop zones refuse to
// load a deck by hand. Message thread only.

#include <gorvi/gorvi_Autofader.h>
#include <gorvi/gorvi_Mixer.h>

#include <druvo/deck/druvo_GorviPlayer.h>
#include <tracks_db/tracks_db_AutoPlaylistController.h>

#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <stuff/stuff_Rows.h>

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace gorvi
{
class AutoPlayController : public tracks_db::AutoPlaylistController,
                           public stuff::RowsListener,
                           public pipes::PortHolder,
                           public PlayerController,
                           public MixerController,
                           private juce::Timer
{
public:
    /** The status kinds autoplay puts on the tracks of its list. */
    static constexpr int autoMixingKind = 6, autoPlayingKind = 7;
    /** A skip starts its transition this long after the last press. */
    static constexpr int skipDelayMs = 1000;
    /** How long a deck may stay under external control after a start. */
    static constexpr int externalControlWaitMs = 1000;
    /** A transition whose fader never arrives is finished this long after
        its fade length. */
    static constexpr int lateFinishMarginMs = 2000;

    using PlayerPort = pipes::RefConnectionPort<Player>;
    using MixerPort = pipes::RefConnectionPort<Mixer>;

    AutoPlayController();
    ~AutoPlayController() override;

    // tracks_db::AutoPlaylistController
    /** Starts with the track (none: the list's first) on the deck, 1 or 2
        (0: the one chooseTargetDeck() names); while busy mixes into the
        track now, on the deck chooseTargetDeck() names. */
    void play (tracks::Track* track, int deckNumber) override;
    /** Ends autoplay; the decks keep playing what they play. */
    void stop() override;
    void previous() override;
    void next() override;
    void fadeTimeChanged() override;

    /** A current track or a transition under way. */
    virtual bool isBusy() const;
    /** Both decks are bound and no transition runs. */
    virtual bool isEnabled() const;

    /** The process-wide controller, made on first use. */
    static AutoPlayController* instance();
    /** Replaces the controller (the old one is deleted); none deletes it.
        The followers hear of it while the old one still lives. */
    static void setInstance (AutoPlayController* controller);
    /** Who follows the installed controller (an autoplay list's view), under
        its owner: told after every replacement, before the old controller
        goes. */
    static void addInstanceFollower (const void* owner, std::function<void()> follower);
    static void removeInstanceFollower (const void* owner);
    /** Whether the installed controller is busy, or enabled; false when none
        is installed (makes none). */
    static bool isInstalledBusy();
    static bool isInstalledEnabled();
    /** Who hears autoplay start, stop and fall in sync (the mixer panel, the
        beat matcher). One list for the whole run, whichever controller is
        installed, so that a listener is never left on a replaced one. */
    static tracks_db::AutoPlaylistControllerListeners& listeners();

    /** Deck A (1) and deck B (2), and the mixer whose crossfader moves. */
    pipes::Input<PlayerPort> deckAInput, deckBInput;
    pipes::Input<MixerPort> mixerInput;
    /** True from the start of a crossfade until it has arrived. */
    pipes::Input<pipes::BoolPort> transitioning;

    /** Deck B (2) when deck A holds a track, otherwise deck A (1). */
    int chooseTargetDeck();
    /** The track after (or before) the pending track, or with none the
        current one; the current track is stepped over; repeat wraps. */
    core::Ref<tracks::Track> getAdjacentTrack (bool forward);

    struct LoadResult
    {
        bool done = false;
        bool error = false;
    };
    /** Loads the track's source into the deck (none: empties the deck). A
        missing file is not done, without error; a deck that refuses with a
        load error is an error. */
    LoadResult loadIntoDeck (int deckNumber, tracks::Track* track);

    tracks::Track* getCurrentTrack() const noexcept { return current.get(); }
    tracks::Track* getPendingTrack() const noexcept { return pending.get(); }
    Autofader& getFader() noexcept { return *fader; }
    Player* getDeck (int deckNumber);
    /** Whether a skip waits to start its transition. */
    bool isSkipArmed() const { return isTimerRunning(); }

    // Listener callbacks
    void trackUnloaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    void positionChanged (Player* deck, const PlayerListener* requester) override;
    void rowsChanged (stuff::Rows* rows) override;
    void rowsRemoved (stuff::Rows*, const lube::IdSelection&) override {}
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AutoPlayController"; }

private:
    /** A message-thread timer that calls a function. */
    struct CallTimer final : juce::Timer
    {
        std::function<void()> call;
        void timerCallback() override { call(); }
    };

    bool startAutoplay (tracks::Track* track, int deckNumber);
    /** Steps 7 on of a start, once the deck is no longer under external
        control. */
    void continueStart (int deckNumber);
    void externalControlPoll();
    void startTransition();
    void skip (bool forward);
    void finishTransition (bool towardsB);
    void finishLateTransition();
    void preAnalyseFollowing();
    void watchFader (bool watch);
    void setTransitioning (bool value);
    void updateReadyState();
    void followList();
    double crossfaderPosition();
    void timerCallback() override;
    static void addItem (tracks::Track* track, int kind, float parameter);
    static void removeItem (tracks::Track* track, int kind);

    std::unique_ptr<Autofader> fader;
    core::Ref<tracks::Track> current, pending;
    core::Ref<stuff::Rows> listRows;
    CallTimer externalWait, lateFinish;
    int externalDeck = 0, externalWaitedMs = 0;
    bool watchingFader = false;
};

/** The autoplay controller for the shell: the installed one. */
AutoPlayController* getAutoPlayController();
} // namespace gorvi
