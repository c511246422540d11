#include <druvo/deck/druvo_GorviPlayer.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace gorvi
{
namespace
{
template <auto Method>
using TrackNotification = core::BinaryNotification<Player, PlayerListener, Method, const PlayerListener*, core::Ref<tracks::Track>>;
}

//==============================================================================
PlayerListener::~PlayerListener()
{
    auto decks = std::move (followed);
    for (auto& deck : decks)
        if (deck != nullptr)
            deck->removeListener (this);
}

void PlayerListener::trackLoaded (Player*, const PlayerListener*, core::Ref<tracks::Track>) {}
void PlayerListener::trackUnloaded (Player*, const PlayerListener*, core::Ref<tracks::Track>) {}
void PlayerListener::trackChanged (Player*, const PlayerListener*, core::Ref<tracks::Track>) {}
void PlayerListener::playerReserved (Player*, const PlayerListener*) {}
void PlayerListener::positionChanged (Player*, const PlayerListener*) {}
void PlayerListener::parameterChanged (Player*, const PlayerListener*) {}
void PlayerListener::trackUpdated (Player*, core::Ref<tracks::Track>, double) {}

void PlayerListener::setPlayer (const core::Ref<Player>& deck, int deckNumber)
{
    const auto slot = (size_t) slotOf (deckNumber);
    if (followed.size() <= slot)
        followed.resize (slot + 1);

    if (followed[slot].get() == deck.get())
        return;

    if (followed[slot] != nullptr)
        followed[slot]->removeListener (this);

    followed[slot] = deck;

    if (deck != nullptr)
        deck->addListener (this);
}

Player* PlayerListener::getPlayer (int deckNumber) const noexcept
{
    const auto slot = (size_t) slotOf (deckNumber);
    return slot < followed.size() ? followed[slot].get() : nullptr;
}

//==============================================================================
Player::Player (const int& number) : deckNumber (number) {}

Player::~Player()
{
    cancelPendingUpdate();
    if (errorWindow != nullptr && errorWindow->isCurrentlyModal())
        errorWindow->exitModalState (0);
    errorWindow.reset();
}

juce::String Player::getLoadErrorMessage (int) const { return {}; }

juce::String Player::getDeckLetter() const
{
    if (deckNumber == 1)
        return "A";
    if (deckNumber == 2)
        return "B";
    return {};
}

void Player::addListener (PlayerListener* listener)
{
    trackListeners.addListener (listener);
    parameterListeners.addListener (listener);
}

void Player::removeListener (PlayerListener* listener)
{
    trackListeners.removeListener (listener);
    parameterListeners.removeListener (listener);
}

void Player::deliver (ListenerList& list, const PlayerListener* requester, const ListenerList::NotificationBase& n)
{
    // The requester does not hear of its own change.
    list.notifyExcept (this, const_cast<PlayerListener*> (requester), n);
}

void Player::notifyTrackLoaded (const PlayerListener* requester, core::Ref<tracks::Track> track)
{
    deliver (trackListeners, requester, TrackNotification<&PlayerListener::trackLoaded> (requester, std::move (track)));
}

void Player::notifyTrackUnloaded (const PlayerListener* requester, core::Ref<tracks::Track> track)
{
    deliver (trackListeners, requester, TrackNotification<&PlayerListener::trackUnloaded> (requester, std::move (track)));
}

void Player::notifyTrackChanged (const PlayerListener* requester, core::Ref<tracks::Track> track)
{
    deliver (trackListeners, requester, TrackNotification<&PlayerListener::trackChanged> (requester, std::move (track)));
}

void Player::notifyTrackUpdated (const PlayerListener* requester, core::Ref<tracks::Track> track, double value)
{
    using N = core::BinaryNotification<Player, PlayerListener, &PlayerListener::trackUpdated, core::Ref<tracks::Track>, double>;
    deliver (trackListeners, requester, N (std::move (track), value));
}

void Player::notifyPositionChanged (const PlayerListener* requester)
{
    using N = core::UnaryNotification<Player, PlayerListener, &PlayerListener::positionChanged, const PlayerListener*>;
    deliver (trackListeners, requester, N (requester));
}

void Player::notifyParameterChanged (const PlayerListener* requester)
{
    using N = core::UnaryNotification<Player, PlayerListener, &PlayerListener::parameterChanged, const PlayerListener*>;
    deliver (parameterListeners, requester, N (requester));
}

//==============================================================================
void Player::setLoadError (int code, bool show)
{
    loadError.store (code);
    if (show)
        triggerAsyncUpdate();
}

juce::String Player::getLoadErrorText (int code) const
{
    const auto text = getLoadErrorMessage (code);
    if (text.isEmpty())
        return juce::translate ("Can't load track.");
    return juce::translate ("Can't load track") + juce::translate (":") + " " + text + ".";
}

void Player::refuseFile (const juce::File& file, int code)
{
    refusedFile = file.getFullPathName();
    setLoadError (code, true);
}

void Player::handleAsyncUpdate()
{
    const auto code = loadError.load();
    if (code == getNoErrorCode())
        return;

    auto message = getLoadErrorText (code);
    if (refusedFile.isNotEmpty())
        message << "\n\n" << refusedFile;
    refusedFile.clear();
    showErrorWindow (message);
    lastShownError = code;
    loadError.store (getNoErrorCode());
}

void Player::showErrorWindow (const juce::String& message)
{
    // A refused file is named under the code's text: two files refused for
    // one code show different messages.
    const bool otherFile = message != errorMessage;
    errorMessage = message;
    if (errorWindow == nullptr)
    {
        errorWindow = std::make_unique<juce::AlertWindow> (juce::translate ("Track Loading Error"), message,
                                                           juce::MessageBoxIconType::WarningIcon, nullptr);
        errorWindow->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
    }
    else if (lastShownError != loadError.load() || otherFile)
    {
        errorWindow->setMessage (message);
    }

    if (errorWindowRunning)
        return;

    errorWindowRunning = true;
    if (auto& runner = druvo::UiBehaviour::current().runErrorWindow)
        runner (*errorWindow, message);
    else
    {
       #if JUCE_MODAL_LOOPS_PERMITTED
        errorWindow->runModalLoop();
       #else
        errorWindow->enterModalState (true);
       #endif
    }
    errorWindowRunning = false;
}

void Player::closeLoadErrorWindow()
{
    if (errorWindow != nullptr && ! errorWindowRunning && ! errorWindow->isCurrentlyModal() && errorWindow->isVisible())
        errorWindow->setVisible (false);
}

tracks_db::CollectionTrack* Player::getCollectionTrack() const
{
    return toCollectionTrack (getTrack());
}

tracks_db::CollectionTrack* toCollectionTrack (const core::Ref<tracks::Track>& track)
{
    return dynamic_cast<tracks_db::CollectionTrack*> (track.get());
}

//==============================================================================
namespace
{
std::mutex registryLock;
PlayerRegistry* registryInstance = nullptr;
bool registryShutDown = false;
}

PlayerRegistry* PlayerRegistry::getInstance()
{
    std::lock_guard<std::mutex> guard (registryLock);
    if (registryInstance == nullptr && ! registryShutDown)
        registryInstance = new PlayerRegistry();
    return registryInstance;
}

void PlayerRegistry::shutdown()
{
    PlayerRegistry* doomed = nullptr;
    {
        std::lock_guard<std::mutex> guard (registryLock);
        registryShutDown = true;
        doomed = std::exchange (registryInstance, nullptr);
    }
    if (doomed != nullptr)
        doomed->clear();
    delete doomed;
}

void PlayerRegistry::resetForTesting()
{
    shutdown();
    std::lock_guard<std::mutex> guard (registryLock);
    registryShutDown = false;
}

void PlayerRegistry::add (const core::Ref<Player>& deck)
{
    const juce::ScopedLock sl (lock);
    decks.push_back (deck);
}

core::Ref<Player> PlayerRegistry::getPlayer (int index) const
{
    const juce::ScopedLock sl (lock);
    if (index < 0 || index >= (int) decks.size())
        return nullptr;
    return decks[(size_t) index];
}

int PlayerRegistry::size() const
{
    const juce::ScopedLock sl (lock);
    return (int) decks.size();
}

void PlayerRegistry::clear()
{
    std::vector<core::Ref<Player>> released;
    {
        const juce::ScopedLock sl (lock);
        released.swap (decks);
    }
}
//==============================================================================
CollectionTrackUnloader::CollectionTrackUnloader (TrackHolder& h) : holder (h) {}

CollectionTrackUnloader::~CollectionTrackUnloader() { leaveRows(); }

void CollectionTrackUnloader::setTrack (tracks::Track* track)
{
    input.update();
    input.disableNotifications();
    input.setReference (track);
    input.enableNotifications();

    if (track == followed.get())
        return;
    leaveRows();
    followed = track;
    if (track != nullptr)
        if (auto* rows = dynamic_cast<stuff::NodeRows*> (track->getRows()))
        {
            rows->addListener (this);
            watchedRows = rows;
        }
}

void CollectionTrackUnloader::leaveRows()
{
    if (auto* rows = dynamic_cast<stuff::NodeRows*> (watchedRows.get()))
        rows->removeListener (this);
    watchedRows = nullptr;
}

void CollectionTrackUnloader::rowsRemoved (stuff::Rows* rows, const lube::IdSelection& ids)
{
    if (followed == nullptr || rows != watchedRows.get() || ! ids.contains (followed->getId()))
        return;
    // The holder's release clears what this follows.
    holder.releaseTrack();
}
} // namespace gorvi
