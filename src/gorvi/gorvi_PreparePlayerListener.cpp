#include <gorvi/gorvi_PreparePlayerListener.h>

namespace gorvi
{
std::unique_ptr<PreparePlayerListener::PrepareRows> PreparePlayerListener::createRowsPort()
{
    return std::make_unique<PrepareRows>();
}

PreparePlayerListener::PreparePlayerListener (PrepareEntryPort& e) : entries (e), prepare (createRowsPort())
{
    addPort (&nodeInput);
}

PreparePlayerListener::~PreparePlayerListener()
{
    setPlayer (1, nullptr);
    setPlayer (2, nullptr);
    removePort (&nodeInput);
}

void PreparePlayerListener::setPlayer (int entry, DeckLoadSource* deck)
{
    if (entry < 1 || entry > 2)
        return;
    auto*& slot = players[entry - 1];
    if (slot == deck)
        return;
    if (slot != nullptr)
        slot->removeLoadListener (this);
    slot = deck;
    if (slot != nullptr)
        slot->addLoadListener (this);
}

void PreparePlayerListener::portsChanged()
{
    if (hasChanged (&nodeInput))
        takeNode();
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

void PreparePlayerListener::trackLoaded (int, const juce::String&, lube::Id trackId)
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
