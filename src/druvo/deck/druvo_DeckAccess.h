#pragma once

// What the browser asks of the session's decks: to load the track of a
// selection of rows, and whether a track of some rows sits in a deck that
// cannot be emptied now. The session answers; the browser's panel, its track
// menus and the "load" command are given it when they are made, so that a
// browser without decks does not build. Message thread.

namespace stuff { class Rows; class Uri; }

namespace druvo
{
/** How a load from the browser goes. */
struct DeckLoadOptions
{
    /** Loads into a deck that refuses a load now (one that plays while the
        security setting is on). */
    bool force = false;
    /** The track's audio goes into the deck; without it the deck only tells
        the plug-ins that follow its loads. */
    bool audio = true;
    /** The plug-ins that follow the deck's loads (the video plug-in among
        them) are told; a load of the audio alone keeps the deck's position
        and playing state. */
    bool video = true;
};

class DeckAccess
{
public:
    /** The deck index that names the session's active deck. */
    static constexpr int activeDeck = 2;

    virtual ~DeckAccess() = default;

    /** Loads the selection's first track into deck 0 (A), 1 (B) or
        activeDeck by the deck's own rules: a deck that cannot load now
        refuses unless forced, a missing file is reported, and the track the
        other deck holds makes the deck a clone of the other one instead.
        Rows of another library (iTunes, the file browser) are brought into
        the open collection first. False when the deck did not load the track
        itself. */
    virtual bool loadSelection (const stuff::Uri& selection, int deckIndex, const DeckLoadOptions& options) = 0;

    /** Whether a deck that cannot be emptied now (playing while the security
        setting is on) holds a track of the rows. */
    virtual bool isLoadedInBusyDeck (stuff::Rows& rows) = 0;
};
} // namespace druvo
