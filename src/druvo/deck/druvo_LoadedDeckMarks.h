#pragma once

// How a track shows the decks that hold it: status item 8, set when a deck
// loads the track and taken back when it lets go of it. The browser installs
// marks that keep every holding deck in the item; without them the item
// carries the number of the deck that loaded the track last.

namespace tracks { class Track; }

namespace druvo
{
class LoadedDeckMarks
{
public:
    static constexpr int statusKind = 8;
    /** The kind that marks a track as played once a deck announces its load. */
    static constexpr int playedStatusKind = 9;

    virtual ~LoadedDeckMarks() = default;
    virtual void trackLoaded (tracks::Track& track, int deckNumber);
    virtual void trackUnloaded (tracks::Track& track, int deckNumber);

    /** The installed marks, or the default ones. Message thread. */
    static LoadedDeckMarks& current() noexcept;
    /** Installs marks (not owned); null brings back the default ones. */
    static void install (LoadedDeckMarks* marks) noexcept;
};
} // namespace druvo
