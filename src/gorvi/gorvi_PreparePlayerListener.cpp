#include <gorvi/gorvi_PreparePlayerListener.h>
#include <gorvi/gorvi_TrackStatusItems.h>

#include <tracks_db/tracks_db_CollectionTrack.h>

namespace gorvi
{
lube::Id TrackPrepareEntries::getSourceTrackId (stuff::Row& entry) const
{
    auto* track = dynamic_cast<tracks::Track*> (&entry);
    auto* source = track != nullptr ? track->getSourceTrack() : nullptr;
    return source != nullptr ? source->getId() : lube::Id();
}

void TrackPrepareEntries::markPlayed (stuff::Row& entry)
{
    if (auto* track = dynamic_cast<tracks::Track*> (&entry))
        track->addStatusItem (PlayedTrackStatusItem::kind, 0.0f);
}

//==============================================================================
std::unique_ptr<PreparePlayerListener::PrepareRows> PreparePlayerListener::createRowsPort()
{
    return std::make_unique<PrepareRows>();
}

PreparePlayerListener::PreparePlayerListener()
    : ownEntries (std::make_unique<TrackPrepareEntries>()), entries (*ownEntries), prepare (createRowsPort())
{
    addPort (&deckAInput);
    addPort (&deckBInput);
    addPort (&nodeInput);
}

PreparePlayerListener::PreparePlayerListener (PrepareEntryPort& e) : entries (e), prepare (createRowsPort())
{
    addPort (&deckAInput);
    addPort (&deckBInput);
    addPort (&nodeInput);
}

PreparePlayerListener::~PreparePlayerListener()
{
    removePort (&deckAInput);
    removePort (&deckBInput);
    removePort (&nodeInput);
    setPlayer (nullptr, 1);
    setPlayer (nullptr, 2);
}

void PreparePlayerListener::portsChanged()
{
    if (hasChanged (&deckAInput) || hasChanged (&deckBInput))
        takeDecks();
    if (hasChanged (&nodeInput))
        takeNode();
}

void PreparePlayerListener::takeDecks()
{
    setPlayer (deckAInput.getReference(), 1);
    setPlayer (deckBInput.getReference(), 2);
}

void PreparePlayerListener::takeNode()
{
    auto next = nodeInput.getReference();
    if (next != node)
    {
        prepare->history.clear();
        prepare->lastId = lube::Id();
    }
    node = next;
    core::Ref<stuff::Rows> rows = node != nullptr ? node->getRows() : nullptr;
    prepare->rows.setReference (dynamic_cast<stuff::NodeRows*> (rows.get()));
}

void PreparePlayerListener::trackLoaded (Player* deck, const PlayerListener*, core::Ref<tracks::Track> track)
{
    // The deck's track, or the notified one when the deck tells a load
    // before it holds the track; a list row stands for its source.
    const auto collectionTrackOf = [] (tracks::Track* loaded) -> tracks_db::CollectionTrack*
    {
        return loaded != nullptr ? dynamic_cast<tracks_db::CollectionTrack*> (loaded->getSourceTrack()) : nullptr;
    };
    auto* loaded = deck != nullptr ? collectionTrackOf (deck->getTrack().get()) : nullptr;
    if (loaded == nullptr)
        loaded = collectionTrackOf (track.get());
    if (loaded != nullptr)
        collectionTrackLoaded (loaded->getId());
}

void PreparePlayerListener::collectionTrackLoaded (lube::Id trackId)
{
    if (nodeInput.isDirty())
        takeNode();
    auto* rows = prepare->rows.getPointer();
    if (rows == nullptr || ! trackId.isValid())
        return;
    for (lube::Index i (0); i < rows->getSize(); ++i)
    {
        auto entry = rows->getRow (i);
        if (entry != nullptr && entries.getSourceTrackId (*entry) == trackId)
        {
            entries.markPlayed (*entry);
            queueTrack (entry.get());
            return;
        }
    }
}

void PreparePlayerListener::queueTrack (stuff::Row* entry)
{
    if (entry == nullptr)
        return;
    const auto id = entry->getId();
    if (prepare->lastId.isValid())
        prepare->history.push_back (prepare->lastId);
    pruneHistory (id);
    while (prepare->history.size() > 3)
    {
        const auto oldest = prepare->history.front();
        prepare->history.pop_front();
        auto* rows = prepare->rows.getPointer();
        if (rows == nullptr)
            continue;
        if (auto row = rows->findRow (oldest))
        {
            rows->beginRemove();
            rows->removeRow (row.get(), true);
            rows->endRemove();
        }
    }
    prepare->lastId = id;
}

void PreparePlayerListener::pruneHistory (lube::Id id)
{
    prepare->history.remove (id);
}
}
