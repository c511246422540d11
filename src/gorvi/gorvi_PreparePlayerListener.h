#pragma once

// The deck listener of the browser panel that keeps the prepare list short:
// when a deck loads a track that is lined up in the prepare list, the entry is
// marked as played, and of the entries loaded so far the list keeps the last
// one and the three loaded before it.

#include <stuff/stuff_Node.h>
#include <stuff/stuff_NodeRows.h>

#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <list>
#include <memory>

namespace gorvi
{
/** Hears a deck load a track. */
class DeckLoadListener
{
public:
    virtual ~DeckLoadListener() = default;
    /** deck 1 (A) or 2 (B); the id of the loaded track. */
    virtual void trackLoaded (int deck, const juce::String& requester, lube::Id trackId) = 0;
};

/** The side of a deck that tells its loads (the decks implement it). */
class DeckLoadSource
{
public:
    virtual ~DeckLoadSource() = default;
    virtual void addLoadListener (DeckLoadListener* listener) = 0;
    virtual void removeLoadListener (DeckLoadListener* listener) = 0;
};

/** What the listener needs of the prepare list's entries: the id of the
    collection track an entry stands for, and marking the entry as played. */
class PrepareEntryPort
{
public:
    virtual ~PrepareEntryPort() = default;
    virtual lube::Id getSourceTrackId (stuff::Row& entry) const = 0;
    virtual void markPlayed (stuff::Row& entry) = 0;
};

class PreparePlayerListener : public DeckLoadListener, public pipes::PortHolder
{
public:
    using NodePort = pipes::RefConnectionPort<stuff::Node>;
    using RowsPort = pipes::RefConnectionPort<stuff::NodeRows>;

    /** The rows of the prepare list with the short history of loaded entries. */
    struct PrepareRows
    {
        pipes::Input<RowsPort> rows;
        lube::Id lastId;
        std::list<lube::Id> history;
    };

    static std::unique_ptr<PrepareRows> createRowsPort();

    explicit PreparePlayerListener (PrepareEntryPort& entries);
    ~PreparePlayerListener() override;

    /** Follows a deck as entry 1 or 2 (null: none). */
    void setPlayer (int entry, DeckLoadSource* deck);

    void trackLoaded (int deck, const juce::String& requester, lube::Id trackId) override;
    /** Called with the entry that matched a load, after it was marked played. */
    void queueTrack (stuff::Row* entry);
    /** Removes every element equal to the id from the history. */
    void pruneHistory (lube::Id id);

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "PreparePlayerListener"; }

    /** The "Prepare" node whose rows are the prepare list. */
    pipes::Input<NodePort> nodeInput;

    PrepareRows& getPrepareRows() noexcept { return *prepare; }

private:
    /** Takes the rows of the node now on nodeInput. A node other than the
        one held before (another collection) empties the history and the
        last id, so that ids of the old list never remove entries of the new. */
    void takeNode();

    PrepareEntryPort& entries;
    std::unique_ptr<PrepareRows> prepare;
    core::Ref<stuff::Node> node;
    DeckLoadSource* players[2] {};
};
}
