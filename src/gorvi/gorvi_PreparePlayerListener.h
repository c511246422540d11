#pragma once

// The deck listener of the browser panel that keeps the prepare list short:
// when a deck loads a track that is lined up in the prepare list, the entry is
// marked as played, and of the entries loaded so far the list keeps the last
// one and the three loaded before it.

#include <druvo/deck/druvo_GorviPlayer.h>
#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeRows.h>

#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <list>
#include <memory>

namespace gorvi
{
/** What the listener needs of the prepare list's entries: the id of the
    collection track an entry stands for, and marking the entry as played. */
class PrepareEntryPort
{
public:
    virtual ~PrepareEntryPort() = default;
    virtual lube::Id getSourceTrackId (stuff::Row& entry) const = 0;
    virtual void markPlayed (stuff::Row& entry) = 0;
};

/** The entries of a collection's prepare list: track rows standing for a
    collection track; a played entry gets the "played" status item. */
class TrackPrepareEntries : public PrepareEntryPort
{
public:
    lube::Id getSourceTrackId (stuff::Row& entry) const override;
    void markPlayed (stuff::Row& entry) override;
};

class PreparePlayerListener : public PlayerListener, public pipes::PortHolder
{
public:
    using NodePort = pipes::RefConnectionPort<stuff::Node>;
    using RowsPort = pipes::RefConnectionPort<stuff::NodeRows>;
    using PlayerPort = pipes::RefConnectionPort<Player>;

    /** The rows of the prepare list with the short history of loaded entries. */
    struct PrepareRows
    {
        pipes::Input<RowsPort> rows;
        lube::Id lastId;
        std::list<lube::Id> history;
    };

    static std::unique_ptr<PrepareRows> createRowsPort();

    /** Over the track entries of a collection's prepare list. */
    PreparePlayerListener();
    /** Over other entries (not owned; must outlive the listener). */
    explicit PreparePlayerListener (PrepareEntryPort& entries);
    ~PreparePlayerListener() override;

    /** The deck A (1) and deck B (2) the listener follows. */
    pipes::Input<PlayerPort> deckAInput, deckBInput;
    /** The "Prepare" node whose rows are the prepare list. */
    pipes::Input<NodePort> nodeInput;

    /** A deck loaded a track: the entry standing for the deck's collection
        track is marked played and queued. */
    void trackLoaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track) override;
    /** The same for the collection track of the id (none: nothing). */
    void collectionTrackLoaded (lube::Id trackId);
    /** Called with the entry that matched a load, after it was marked played. */
    void queueTrack (stuff::Row* entry);
    /** Removes every element equal to the id from the history. */
    void pruneHistory (lube::Id id);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "PreparePlayerListener"; }

    PrepareRows& getPrepareRows() noexcept { return *prepare; }

private:
    /** Takes the rows of the node now on nodeInput. A node other than the
        one held before (another collection) empties the history and the
        last id, so that ids of the old list never remove entries of the new. */
    void takeNode();
    /** Follows the decks now on the deck inputs. */
    void takeDecks();

    std::unique_ptr<PrepareEntryPort> ownEntries;
    PrepareEntryPort& entries;
    std::unique_ptr<PrepareRows> prepare;
    core::Ref<stuff::Node> node;
};
}
