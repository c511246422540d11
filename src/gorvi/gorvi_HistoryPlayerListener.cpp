#include <gorvi/gorvi_HistoryPlayerListener.h>

#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_History.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_TimeSecsType.h>
#include <lube/types/lube_TimeType.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

namespace gorvi
{
namespace
{
namespace tp = tracks::property;

/** The template of a new history folder or session: name, folder flag and
    the creation time under "history-create-time". */
class HistoryTemplateNode : public stuff::EmptyReferenceNode
{
public:
    HistoryTemplateNode (const juce::String& nameToUse, bool folderToUse, juce::Time createdAt) : created (createdAt)
    {
        setRenamable (true);
        rename (nameToUse);
        setFolder (folderToUse);
    }
    bool getProperty (const juce::String& key, lube::Value& out) const override
    {
        if (key != tracks_db::HistoryModel::createTimeProperty)
            return stuff::EmptyReferenceNode::getProperty (key, out);
        out = lube::Value::of<lube::TimeType> ((int64_t) created.toMilliseconds());
        return true;
    }

private:
    juce::Time created;
};

tracks_db::HistoryFolderNode* historyFolderOf (stuff::Node* node) { return dynamic_cast<tracks_db::HistoryFolderNode*> (node); }

/** The folder child of the name, made when there is none. */
core::Ref<stuff::Node> folderNamed (tracks_db::HistoryFolderNode& parent, const juce::String& name, juce::Time t)
{
    parent.ensureChildrenLoaded();
    if (auto found = parent.findChild (name); found != nullptr && found->isFolder())
        return found;
    return parent.addHistoryChild (HistoryTemplateNode (name, true, t));
}

tracks::Track* sourceOf (tracks::Track* track)
{
    auto* source = track != nullptr ? track->getSourceTrack() : nullptr;
    return source != nullptr ? source : track;
}

stuff::NodeRows* rowsOfEntry (tracks::Track& entry) { return dynamic_cast<stuff::NodeRows*> (entry.getRows()); }

int64_t startOf (const tracks::Track& entry) { return (int64_t) entry.getValue (lube::Id (tp::startTime)).get<lube::TimeType>(); }

lube::Value timeValue (juce::Time t) { return lube::Value::of<lube::TimeSecsType> ((int64_t) t.toMilliseconds()); }
} // namespace

HistoryPlayerListener::HistoryPlayerListener() : clock ([] { return juce::Time::getCurrentTime(); })
{
    namingPatternInput.setValue (juce::String ("%c"));
    addPort (&deckAInput);
    addPort (&deckBInput);
    addPort (&historyRootInput);
    addPort (&newListInput);
    addPort (&closeListInput);
}

HistoryPlayerListener::~HistoryPlayerListener()
{
    closeSession();
    removePort (&deckAInput);
    removePort (&deckBInput);
    removePort (&historyRootInput);
    removePort (&newListInput);
    removePort (&closeListInput);
    setPlayer (nullptr, 1);
    setPlayer (nullptr, 2);
}

void HistoryPlayerListener::portsChanged()
{
    if (hasChanged (&deckAInput))
        takeDeck (deckAInput, 1);
    if (hasChanged (&deckBInput))
        takeDeck (deckBInput, 2);
    if (hasChanged (&historyRootInput))
        takeRoot();
    if (hasChanged (&closeListInput))
        closeSession();
    if (hasChanged (&newListInput))
        startNewSession();
}

void HistoryPlayerListener::takeDeck (pipes::Input<PlayerPort>& input, int deckNumber)
{
    auto next = input.getReference();
    auto* old = getPlayer (deckNumber);
    if (old == next.get())
        return;
    if (old != nullptr)
        if (auto held = old->getTrack())
            closeEntry (slotOf (deckNumber), sourceOf (held.get()));
    setPlayer (next, deckNumber);
}

void HistoryPlayerListener::takeRoot()
{
    auto next = historyRootInput.getReference();
    if (next != root)
    {
        // The session of another collection is no place for the next entry.
        clearPending();
        dropCurrentList();
    }
    root = next;
    auto* model = dynamic_cast<tracks_db::HistoryRootModel*> (tracks::trackListModelOf (root.get()));
    if (model != nullptr)
    {
        newListInput.connect (&model->newSessionTrigger, false);
        closeListInput.connect (&model->endSessionTrigger, false);
    }
    else
    {
        newListInput.disconnect();
        closeListInput.disconnect();
    }
}

bool HistoryPlayerListener::makeCurrentList()
{
    if (historyRootInput.isDirty())
        takeRoot();
    auto* top = historyFolderOf (root.get());
    if (top == nullptr)
        return false;
    const auto t = clock();
    auto year = folderNamed (*top, juce::String (t.getYear()), t);
    auto* yearFolder = historyFolderOf (year.get());
    auto month = yearFolder != nullptr ? folderNamed (*yearFolder, TRANS (t.getMonthName (false)), t) : nullptr;
    auto* monthFolder = historyFolderOf (month.get());
    if (monthFolder == nullptr)
        return false;
    const auto pattern = tracks_db::cleanHistoryNamingPattern (namingPatternInput.getValue());
    auto list = monthFolder->addHistoryChild (HistoryTemplateNode (t.formatted (pattern), false, t));
    if (list == nullptr)
        return false;
    currentList = list;
    currentList->addListener (this);
    return true;
}

void HistoryPlayerListener::dropCurrentList()
{
    if (currentList != nullptr)
        currentList->removeListener (this);
    currentList = nullptr;
}

void HistoryPlayerListener::trackLoaded (Player* deck, const PlayerListener* requester, core::Ref<tracks::Track> track)
{
    if (track == nullptr || deck == nullptr)
        return;
    auto* source = dynamic_cast<tracks_db::CollectionTrack*> (sourceOf (track.get()));
    if (source == nullptr)
        return;
    if (currentList == nullptr && ! makeCurrentList())
        return;

    const auto now = clock();
    const auto countPlay = [&]
    {
        const auto plays = (int32_t) source->getValue (lube::Id (tp::counter)).getNumeric();
        track->setValue (lube::Id (tp::counter), lube::Value::of<tracks::PlayCountType> (plays + 1));
        track->setValue (lube::Id (tp::lastPlayedDate), lube::Value::of<lube::DateAndTimeType> ((int64_t) now.toMilliseconds()));
    };

    auto rowsRef = currentList->getRows();
    auto* rows = dynamic_cast<stuff::NodeRows*> (rowsRef.get());
    if (rows == nullptr)
    {
        countPlay();
        return;
    }
    // The list's update opens its transaction first: the record update
    // thread, woken by the two values, then writes them after the entry
    // instead of making the message thread wait for its commit.
    rows->beginInsert();
    countPlay();
    const auto inserted = rows->insertRow (track.get(), true);
    core::Ref<tracks::Track> entry;
    if (inserted.added)
        entry = dynamic_cast<tracks::Track*> (rows->getRowById (inserted.rowId).get());
    if (entry != nullptr)
    {
        auto* controller = dynamic_cast<const PlayerController*> (requester);
        entry->setValue (lube::Id (tp::player), lube::Value (deck->getDeckLetter()));
        entry->setValue (lube::Id (tp::mixMode), lube::Value (controller != nullptr ? controller->getName() : juce::String()));
    }
    rows->endInsert();
    if (entry == nullptr)
        return;

    const auto slot = slotOf (deck->getDeckNumber());
    awaitingStart[(size_t) slot] = entry;
    open.push_back ({ entry, core::Ref<tracks::Track> (source), slot });
}

void HistoryPlayerListener::trackUpdated (Player* deck, core::Ref<tracks::Track>, double)
{
    if (deck == nullptr)
        return;
    auto& waiting = awaitingStart[(size_t) slotOf (deck->getDeckNumber())];
    if (waiting == nullptr)
        return;
    auto entry = waiting;
    waiting = nullptr;
    entry->setValue (lube::Id (tp::startTime), timeValue (clock()));
}

void HistoryPlayerListener::trackUnloaded (Player* deck, const PlayerListener*, core::Ref<tracks::Track> track)
{
    if (deck != nullptr && track != nullptr)
        closeEntry (slotOf (deck->getDeckNumber()), sourceOf (track.get()));
}

void HistoryPlayerListener::closeEntry (int slot, tracks::Track* source)
{
    // The entry this deck opened: the same track may be open on the other deck.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
    {
        if (it->slot != slot || it->source.get() != source)
            continue;
        auto entry = it->entry;
        open.erase (std::next (it).base());
        if (startOf (*entry) == 0)
            removeEntry (*entry);
        else
            completeEntry (*entry);
        awaitingStart[(size_t) slot] = nullptr;
        return;
    }
}

void HistoryPlayerListener::completeEntry (tracks::Track& entry)
{
    const auto now = clock();
    const auto start = startOf (entry);
    auto* rows = rowsOfEntry (entry);
    if (rows != nullptr)
        rows->beginInsert();
    entry.setValue (lube::Id (tp::stopTime), timeValue (now));
    entry.setValue (lube::Id (tp::playDuration), lube::Value::of<lube::RelativeTimeType> ((double) (now.toMilliseconds() - start) / 1000.0));
    if (rows != nullptr)
        rows->endInsert();
}

void HistoryPlayerListener::removeEntry (tracks::Track& entry)
{
    auto* rows = rowsOfEntry (entry);
    if (rows == nullptr)
        return;
    const core::Ref<tracks::Track> keep (&entry);
    rows->beginRemove();
    rows->removeRow (&entry, true);
    rows->endRemove();
}

void HistoryPlayerListener::clearPending()
{
    open.clear();
    awaitingStart.fill (nullptr);
}

void HistoryPlayerListener::closeSession()
{
    if (currentList != nullptr)
        currentList->removeListener (this);
    // Newest first; an entry never played has no meaningful duration, so it goes.
    auto closing = std::move (open);
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
    {
        if (startOf (*it->entry) == 0)
            removeEntry (*it->entry);
        else
            completeEntry (*it->entry);
    }
    currentList = nullptr;
    clearPending();
}

void HistoryPlayerListener::startNewSession()
{
    if (currentList != nullptr)
        closeSession();
    makeCurrentList();
}

void HistoryPlayerListener::nodeDeleted (stuff::Node* node)
{
    if (node == currentList.get())
        closeSession();
}
} // namespace gorvi
