#pragma once

// The collection's side of autoplay: the autoplay list read in list order,
// the DJ's parameters (fade time, repeat, in sync), the listeners, and what
// the engine that drives the decks must do (play, stop, previous, next,
// follow a new fade time).

#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <stuff/stuff_RowsFilter.h>

#include <core/core_RefCounted.h>
#include <pipes/pipes_BoolPort.h>
#include <pipes/pipes_Input.h>

namespace tracks { class Track; }

namespace tracks_db
{
class AutoPlaylistController
{
public:
    AutoPlaylistController();
    virtual ~AutoPlaylistController();

    /** Starts the mix with the track (none: the list's first track) on the
        player, 1 (deck A) or 2 (deck B), or makes it the next one blended in
        when the mix already runs (the engine then chooses the deck; 0 asks
        for that alone). */
    virtual void play (tracks::Track* track, int player) = 0;
    virtual void stop() = 0;
    virtual void previous() = 0;
    virtual void next() = 0;
    /** Called after the fade time changed. */
    virtual void fadeTimeChanged() = 0;

    /** The track at a 1-based position of the list in list order; none
        outside the list. */
    core::Ref<tracks::Track> getTrackAt (int position);
    /** The number of tracks in the list. */
    int getNumTracks();
    /** The list in list order (brought up to date); none without a list. */
    core::Ref<stuff::Rows> getSortedList();

    double getFadeTime() const noexcept { return fadeTime; }
    double getMinFadeTime() const noexcept { return minFadeTime; }
    double getMaxFadeTime() const noexcept { return maxFadeTime; }
    double getDefaultFadeTime() const noexcept { return defaultFadeTime; }
    double getFadeTimeStep() const noexcept { return fadeTimeStep; }
    /** The fade time in whole milliseconds, a half rounded to the even one. */
    int getFadeTimeMs() const noexcept;
    /** Clamps to the range; a changed value is stored and fadeTimeChanged()
        called. */
    void setFadeTime (double seconds);

    bool getRepeat() const noexcept { return repeat; }
    void setRepeat (bool shouldRepeat) noexcept { repeat = shouldRepeat; }
    bool getInSync() const noexcept { return inSync; }
    void setInSync (bool shouldBeInSync) noexcept { inSync = shouldBeInSync; }

    /** Gives the list's entries a new random order. */
    void shuffle();

    /** Tell every listener, on the caller's thread. */
    void notifyStateChanged (bool running);
    void notifyTrackChanged (int value);

    AutoPlaylistControllerListeners& getListeners() noexcept { return *listeners; }
    /** Sends to another list (the program keeps one for the whole run);
        none returns to this controller's own. */
    void useListeners (AutoPlaylistControllerListeners* other) noexcept { listeners = other != nullptr ? other : &ownListeners; }

    /** Whether autoplay can run; the engine keeps it current. */
    pipes::Input<pipes::BoolPort> ready;
    /** The rows of the autoplay list; the engine connects it. */
    pipes::Input<stuff::RowsPort> list;

private:
    core::Ref<stuff::RowsSortByColumnFilter> sorted;
    AutoPlaylistControllerListeners ownListeners;
    AutoPlaylistControllerListeners* listeners = &ownListeners;
    double fadeTime = 7.0;
    const double minFadeTime = 0.0, maxFadeTime = 20.0, defaultFadeTime = 7.0, fadeTimeStep = 1.0;
    bool repeat = false, inSync = false;
};
}
