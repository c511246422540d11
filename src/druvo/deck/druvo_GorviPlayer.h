#pragma once

// The deck as the browser side sees it: decks and sample pads behind one
// interface, their listeners, the requester that names who acted, the holder
// that can be told to drop its track, and the display of track loading errors.
//
// These classes are in the gorvi namespace but live in this library: the deck
// (druvo::Player) implements them, and the browser library builds on this one.

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_Track.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace juce { class AlertWindow; }
namespace tracks_db { class CollectionTrack; }

namespace gorvi
{
class Player;

/** Hears a deck's loads, unloads, moves and parameter changes. Follows up to
    one deck per slot: deck number 2 is slot 1, every other number slot 0. */
class PlayerListener
{
public:
    PlayerListener() = default;
    PlayerListener (const PlayerListener&) = delete;
    PlayerListener& operator= (const PlayerListener&) = delete;

    /** Leaves every deck it follows, then lets them go. */
    virtual ~PlayerListener();

    virtual void trackLoaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track);
    virtual void trackUnloaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track);
    virtual void trackChanged (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track);
    /** No deck sends it. */
    virtual void playerReserved (Player* deck, const PlayerListener* requester);
    virtual void positionChanged (Player* deck, const PlayerListener* requester);
    virtual void parameterChanged (Player* deck, const PlayerListener* requester);
    virtual void trackUpdated (Player* deck, core::Ref<tracks::Track> track, double value);

    /** Follows the deck in the slot of the deck number (null leaves the slot's deck). */
    void setPlayer (const core::Ref<Player>& deck, int deckNumber);
    /** The deck followed in the slot of the deck number, or null. */
    Player* getPlayer (int deckNumber) const noexcept;

    /** The slot rule: deck number 2 is entry 1, every other number entry 0. */
    static int slotOf (int deckNumber) noexcept { return deckNumber == 2 ? 1 : 0; }

private:
    std::vector<core::Ref<Player>> followed;
};

/** Who asked for a load, unload or move: "Manual", "Sampler" or "Auto". */
class PlayerController : public PlayerListener
{
public:
    explicit PlayerController (const juce::String& controllerName) : name (controllerName) {}
    const juce::String& getName() const noexcept { return name; }

private:
    juce::String name;
};

/** Holds a track that it can be told to drop. */
class TrackHolder
{
public:
    virtual ~TrackHolder() = default;
    virtual void releaseTrack() = 0;
};

/** A port that carries a track. */
using TrackPort = pipes::Input<pipes::RefConnectionPort<tracks::Track>>;

/** Follows the track its holder holds and tells the holder to drop it when
    the track leaves its collection. Message thread. */
class CollectionTrackUnloader : private stuff::RowsListener
{
public:
    explicit CollectionTrackUnloader (TrackHolder& holder);
    ~CollectionTrackUnloader() override;

    /** Follows the track (null: none). The input takes it without telling
        anybody. */
    void setTrack (tracks::Track* track);
    tracks::Track* getTrack() const noexcept { return followed.get(); }

    /** The track input, connected to the holder's track port. */
    TrackPort& getInput() noexcept { return input; }

private:
    void rowsChanged (stuff::Rows*) override {}
    void rowsRemoved (stuff::Rows* rows, const lube::IdSelection& ids) override;
    void leaveRows();

    TrackHolder& holder;
    TrackPort input;
    core::Ref<tracks::Track> followed;
    core::Ref<stuff::Rows> watchedRows;
};

/** The deck interface of the browser side. */
class Player : public core::RefCounted, public virtual juce::AsyncUpdater
{
public:
    explicit Player (const int& deckNumber);
    ~Player() override;

    // The 14 operations
    virtual bool loadTrack (const PlayerController* requester, core::Ref<tracks::Track> track, bool option) = 0;
    virtual bool unloadTrack (const PlayerController* requester) = 0;
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
    virtual core::Ref<tracks::Track> getTrack() const = 0;
    virtual void setPosition (const PlayerController* requester, double positionMs) = 0;
    virtual double getPosition() const = 0;
    virtual void setValue (const PlayerController* requester, double value) = 0;
    virtual double getLengthMs() const = 0;
    virtual bool canLoad() const = 0;
    virtual bool canUnload() const = 0;
    virtual bool isExternallyControlled() const { return false; }
    virtual int getNoErrorCode() const { return 0; }
    virtual juce::String getLoadErrorMessage (int code) const;

    int getDeckNumber() const noexcept { return deckNumber; }
    /** "A" for 1, "B" for 2, empty otherwise. */
    juce::String getDeckLetter() const;

    void addListener (PlayerListener* listener);
    void removeListener (PlayerListener* listener);

    void notifyTrackLoaded (const PlayerListener* requester, core::Ref<tracks::Track> track);
    void notifyTrackUnloaded (const PlayerListener* requester, core::Ref<tracks::Track> track);
    void notifyTrackChanged (const PlayerListener* requester, core::Ref<tracks::Track> track);
    void notifyTrackUpdated (const PlayerListener* requester, core::Ref<tracks::Track> track, double value);
    void notifyPositionChanged (const PlayerListener* requester);
    void notifyParameterChanged (const PlayerListener* requester);

    /** Stores the code (any thread); with show, schedules its display. */
    void setLoadError (int code, bool show);
    bool hasLoadError() const noexcept { return loadError.load() != getNoErrorCode(); }
    int getLoadError() const noexcept { return loadError.load(); }
    int getLastShownError() const noexcept { return lastShownError; }

    /** A file the deck was given could not become a track (a dropped file
        the collection would not take): shows the load error of the code with
        the file's path under it, and the deck keeps what it has. Message thread. */
    void refuseFile (const juce::File& file, int code);

    /** Shows what went wrong with the deck's track in the load error window
        (a disk that gave out while the track was being read). Message thread. */
    void tellTrackTrouble (const juce::String& message) { showErrorWindow (message); }

    /** Shows a pending load error. */
    void handleAsyncUpdate() override;
    /** Hides the error window when it is up but not in its modal loop. */
    void closeLoadErrorWindow();

    /** The message a load error code shows ("Can't load track: ..."). */
    juce::String getLoadErrorText (int code) const;

    /** The loaded track as a collection track, or null. */
    tracks_db::CollectionTrack* getCollectionTrack() const;

    /** The message shown last. */
    const juce::String& getLoadErrorWindowMessage() const noexcept { return errorMessage; }
    /** The error window, once made. */
    juce::AlertWindow* getLoadErrorWindow() const noexcept { return errorWindow.get(); }

    using ListenerList = core::Notifier<Player, PlayerListener>;
    ListenerList& getTrackListeners() noexcept { return trackListeners; }
    ListenerList& getParameterListeners() noexcept { return parameterListeners; }

private:
    void deliver (ListenerList& list, const PlayerListener* requester, const ListenerList::NotificationBase& n);
    void showErrorWindow (const juce::String& message);

    int deckNumber;
    std::atomic<int> loadError { 0 };
    int lastShownError = 0;
    std::unique_ptr<juce::AlertWindow> errorWindow;
    bool errorWindowRunning = false;
    juce::String errorMessage;
    juce::String refusedFile;   // named under the pending error, once
    ListenerList trackListeners;
    ListenerList parameterListeners;
};

/** The held track as a collection track, or null. */
tracks_db::CollectionTrack* toCollectionTrack (const core::Ref<tracks::Track>& track);

/** The process-wide list of decks, in registration order (deck A first). */
class PlayerRegistry
{
public:
    /** The registry, made on first use; null once shut-down has begun. */
    static PlayerRegistry* getInstance();
    /** Shut-down: clears and deletes the registry; later getInstance() answers null. */
    static void shutdown();
    /** Tests: makes getInstance() work again after shutdown(). */
    static void resetForTesting();

    void add (const core::Ref<Player>& deck);
    /** The deck at the index with a new reference, or null. */
    core::Ref<Player> getPlayer (int index) const;
    int size() const;
    void clear();

private:
    PlayerRegistry() = default;
    mutable juce::CriticalSection lock;
    std::vector<core::Ref<Player>> decks;
};
} // namespace gorvi
