#include <gorvi/gorvi_AutoPlayController.h>

#include <druvo/analysis/druvo_AnalysisTaskOwner.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <stuff/stuff_NodeRows.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace gorvi
{
namespace
{
std::mutex autoPlayLock;
std::unique_ptr<AutoPlayController> autoPlay;

std::vector<std::pair<const void*, std::function<void()>>>& instanceFollowers()
{
    static std::vector<std::pair<const void*, std::function<void()>>> followers;
    return followers;
}

void showStartAlert (const char* text)
{
    const auto title = TRANS ("Could not start Autoplay");
    const auto message = juce::translate (text);
    if (auto& show = druvo::UiBehaviour::current().showAutoPlayAlert)
        show (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, TRANS ("OK"));
}

tracks_db::CollectionTrack* collectionTrackOf (tracks::Track* track)
{
    if (track == nullptr)
        return nullptr;
    if (auto* own = dynamic_cast<tracks_db::CollectionTrack*> (track))
        return own;
    return dynamic_cast<tracks_db::CollectionTrack*> (track->getSourceTrack());
}

/** Tests the file again; a track outside the collection counts as present. */
bool isFileMissing (tracks::Track* track)
{
    auto* collectionTrack = collectionTrackOf (track);
    if (collectionTrack == nullptr)
        return false;
    collectionTrack->checkFileExists();
    return collectionTrack->isSourceMissing();
}

/** What a deck holds for a list entry: its source track. */
bool holds (tracks::Track* entry, tracks::Track* held)
{
    return entry != nullptr && held != nullptr && (entry == held || entry->getSourceTrack() == held);
}
} // namespace

//==============================================================================
AutoPlayController* AutoPlayController::instance()
{
    const std::lock_guard<std::mutex> held (autoPlayLock);
    if (autoPlay == nullptr)
        autoPlay = std::make_unique<AutoPlayController>();
    return autoPlay.get();
}

void AutoPlayController::setInstance (AutoPlayController* controller)
{
    std::unique_ptr<AutoPlayController> old;
    {
        const std::lock_guard<std::mutex> held (autoPlayLock);
        if (controller == autoPlay.get())
            return;
        old = std::move (autoPlay);
        autoPlay.reset (controller);
    }
    // Deleted outside the lock (its stop may ask who is busy), once who
    // follows the controller has moved to the new one.
    for (const auto& follower : std::vector<std::pair<const void*, std::function<void()>>> (instanceFollowers()))
        follower.second();
    old.reset();
}

void AutoPlayController::addInstanceFollower (const void* owner, std::function<void()> follower)
{
    removeInstanceFollower (owner);
    instanceFollowers().emplace_back (owner, std::move (follower));
}

void AutoPlayController::removeInstanceFollower (const void* owner)
{
    auto& followers = instanceFollowers();
    followers.erase (std::remove_if (followers.begin(), followers.end(), [owner] (const auto& f) { return f.first == owner; }),
                     followers.end());
}

bool AutoPlayController::isInstalledBusy()
{
    const std::lock_guard<std::mutex> held (autoPlayLock);
    return autoPlay != nullptr && autoPlay->isBusy();
}

bool AutoPlayController::isInstalledEnabled()
{
    const std::lock_guard<std::mutex> held (autoPlayLock);
    return autoPlay != nullptr && autoPlay->isEnabled();
}

tracks_db::AutoPlaylistControllerListeners& AutoPlayController::listeners()
{
    static tracks_db::AutoPlaylistControllerListeners list;
    return list;
}

AutoPlayController* getAutoPlayController() { return AutoPlayController::instance(); }

//==============================================================================
AutoPlayController::AutoPlayController()
    : PlayerController ("Auto"), fader (std::make_unique<Autofader>())
{
    useListeners (&listeners());
    fader->getDurationPort().setValue (getFadeTimeMs());
    transitioning.setValue (false);
    externalWait.call = [this] { externalControlPoll(); };
    lateFinish.call = [this] { finishLateTransition(); };
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &deckAInput, &deckBInput, &mixerInput, &list })
        addPort (port);
}

AutoPlayController::~AutoPlayController()
{
    stopTimer();
    externalWait.stopTimer();
    lateFinish.stopTimer();
    for (auto* port : std::initializer_list<pipes::ConnectionPortBase*> { &deckAInput, &deckBInput, &mixerInput, &list })
        removePort (port);
    watchFader (false);
    if (auto* nodeRows = dynamic_cast<stuff::NodeRows*> (listRows.get()))
        nodeRows->removeListener (this);
    listRows = nullptr;
    setPlayer (nullptr, 1);
    setPlayer (nullptr, 2);
    setMixer (nullptr);
    fader.reset();
}

bool AutoPlayController::isBusy() const
{
    return current != nullptr || const_cast<pipes::Input<pipes::BoolPort>&> (transitioning).getValue();
}

bool AutoPlayController::isEnabled() const
{
    return const_cast<AutoPlayController*> (this)->ready.getValue();
}

Player* AutoPlayController::getDeck (int deckNumber)
{
    return (deckNumber == 2 ? deckBInput : deckAInput).getPointer();
}

int AutoPlayController::chooseTargetDeck()
{
    auto* deckA = getDeck (1);
    return deckA != nullptr && deckA->getTrack() != nullptr ? 2 : 1;
}

core::Ref<tracks::Track> AutoPlayController::getAdjacentTrack (bool forward)
{
    const int step = forward ? 1 : -1;
    const int count = getNumTracks();
    const auto positionOf = [this, count] (tracks::Track* track)
    {
        if (auto* entry = dynamic_cast<tracks::TrackListTrack*> (track))
            return (int) entry->getPositionValue();
        for (int i = 1; i <= count; ++i)
            if (getTrackAt (i).get() == track)
                return i;
        return 0;
    };

    int i = 0;
    if (pending != nullptr)
    {
        i = positionOf (pending.get()) + step;
        if (i >= 1 && i <= count && current != nullptr && getTrackAt (i).get() == current.get())
            i += step;
    }
    else if (current != nullptr)
        i = positionOf (current.get()) + step;
    else
        return nullptr;

    if (getRepeat())
    {
        if (count == 0)
            return nullptr;
        while (i <= 0)
            i += count;
        i = ((i - 1) % count) + 1;
    }
    if (i < 1 || i > count)
        return nullptr;
    return getTrackAt (i);
}

AutoPlayController::LoadResult AutoPlayController::loadIntoDeck (int deckNumber, tracks::Track* track)
{
    auto* deck = getDeck (deckNumber);
    if (deck == nullptr)
        return {};
    if (track == nullptr)
        return { deck->unloadTrack (this), false };
    if (isFileMissing (track))
        return {};
    if (deck->loadTrack (this, core::Ref<tracks::Track> (track->getSourceTrack()), false))
        return { true, false };
    return { false, deck->hasLoadError() };
}

//==============================================================================
void AutoPlayController::play (tracks::Track* track, int deckNumber)
{
    core::Ref<tracks::Track> chosen (track);
    if (chosen == nullptr && getNumTracks() > 0)
        chosen = getTrackAt (1);
    if (chosen == nullptr)
    {
        stop();
        return;
    }
    if (! isBusy())
    {
        startAutoplay (chosen.get(), deckNumber == 1 || deckNumber == 2 ? deckNumber : chooseTargetDeck());
        return;
    }
    removeItem (pending.get(), autoPlayingKind);
    pending = chosen;
    startTransition();
}

bool AutoPlayController::startAutoplay (tracks::Track* track, int deckNumber)
{
    if (getNumTracks() == 0)
        return false;
    if (isFileMissing (track))
    {
        showStartAlert ("The starting track could not be found.");
        return false;
    }
    const auto load = loadIntoDeck (deckNumber, track);
    if (! load.done)
    {
        if (! load.error)
            showStartAlert ("To start autoplay first stop playback in targeted player.");
        return false;
    }

    watchFader (true);
    fader->getValuePort().setValue ((float) crossfaderPosition());
    notifyStateChanged (true);

    pending = track;
    auto* deck = getDeck (deckNumber);
    if (deck != nullptr && deck->isExternallyControlled())
    {
        // The deck may take a moment to leave its external control: wait on
        // a timer, with the interface alive, at most one second.
        externalDeck = deckNumber;
        externalWaitedMs = 0;
        externalWait.startTimer (10);
        return true;
    }
    continueStart (deckNumber);
    return true;
}

void AutoPlayController::externalControlPoll()
{
    auto* deck = getDeck (externalDeck);
    externalWaitedMs += externalWait.getTimerInterval();
    if (deck != nullptr && ! deck->isExternallyControlled())
    {
        externalWait.stopTimer();
        continueStart (externalDeck);
        return;
    }
    if (deck != nullptr && externalWaitedMs < externalControlWaitMs)
        return;

    externalWait.stopTimer();
    watchFader (false);
    pending = nullptr;
    notifyStateChanged (false);
    showStartAlert ("The targeted player stays under external control.");
}

void AutoPlayController::continueStart (int deckNumber)
{
    auto* deck = getDeck (deckNumber);
    auto* other = getDeck (deckNumber == 2 ? 1 : 2);
    if (deck == nullptr || pending == nullptr)
        return;

    addItem (pending.get(), autoMixingKind, 0.0f);
    addItem (pending.get(), autoPlayingKind, (float) deckNumber);
    deck->play();
    preAnalyseFollowing();

    const bool towardsB = deckNumber == 2;
    if (other != nullptr && other->isPlaying())
    {
        if (getInSync())
            notifyTrackChanged (deckNumber);
        fader->getTowardsOnePort().setValue (towardsB);
        fader->getStartValuePort().setValue ((float) crossfaderPosition());
        setTransitioning (true);
        updateReadyState();
        lateFinish.startTimer (fader->getDurationPort().getValue() + lateFinishMarginMs);
        fader->getStartTrigger().fire();
        return;
    }
    fader->getValuePort().setValue (towardsB ? 1.0f : 0.0f);
    finishTransition (towardsB);
}

void AutoPlayController::startTransition()
{
    if (pending == nullptr)
    {
        stopTimer();
        return;
    }
    const int target = chooseTargetDeck();
    auto load = loadIntoDeck (target, pending.get());
    for (int tried = 0; ! load.done && ! load.error; ++tried)
    {
        removeItem (pending.get(), autoPlayingKind);
        auto following = tried < getNumTracks() ? getAdjacentTrack (true) : nullptr;
        if (following == nullptr || following == pending)
        {
            pending = nullptr;
            stopTimer();
            return;
        }
        pending = following;
        addItem (pending.get(), autoPlayingKind, (float) target);
        load = loadIntoDeck (target, pending.get());
    }
    if (load.error)
    {
        removeItem (pending.get(), autoPlayingKind);
        pending = nullptr;
        stopTimer();
        return;
    }

    auto* deck = getDeck (target);
    auto* other = getDeck (target == 2 ? 1 : 2);
    deck->play();
    if (other != nullptr && other->isPlaying() && getInSync())
        notifyTrackChanged (target);
    addItem (current.get(), autoMixingKind, 0.0f);
    addItem (pending.get(), autoMixingKind, 0.0f);
    addItem (pending.get(), autoPlayingKind, (float) target);
    preAnalyseFollowing();

    fader->getTowardsOnePort().setValue (target == 2);
    fader->getStartValuePort().setValue ((float) crossfaderPosition());
    setTransitioning (true);
    updateReadyState();
    if (deck->getTrack() != nullptr)
        fader->getDurationPort().setValue (juce::jmin ((int) deck->getLengthMs() / 2, getFadeTimeMs()));
    // The fade reaches its end in its length; past that and a margin it is
    // finished all the same (the fader stops without a mixer or a clock).
    lateFinish.startTimer (fader->getDurationPort().getValue() + lateFinishMarginMs);
    fader->getStartTrigger().fire();
    stopTimer();
}

void AutoPlayController::finishTransition (bool towardsB)
{
    lateFinish.stopTimer();
    if (isBusy())
    {
        removeItem (current.get(), autoMixingKind);
        removeItem (current.get(), autoPlayingKind);
    }
    if (auto* outgoing = getDeck (towardsB ? 1 : 2))
        outgoing->unloadTrack (this);
    removeItem (pending.get(), autoMixingKind);
    current = pending;
    pending = nullptr;
}

void AutoPlayController::finishLateTransition()
{
    lateFinish.stopTimer();
    if (! transitioning.getValue())
        return;
    const bool towardsB = fader->getTowardsOnePort().getValue();
    fader->getValuePort().disconnect();
    fader->getValuePort().setValue (towardsB ? 1.0f : 0.0f);
    setTransitioning (false);
    updateReadyState();
    finishTransition (towardsB);
}

void AutoPlayController::preAnalyseFollowing()
{
    auto following = getAdjacentTrack (true);
    auto* collectionTrack = collectionTrackOf (following.get());
    if (collectionTrack == nullptr || collectionTrack->getAnalysisStatusKind() != tracks_db::AnalysisStatus::missing)
        return;
    auto* rows = dynamic_cast<stuff::NodeRows*> (listRows.get());
    if (rows == nullptr)
        return;
    const auto selection = rows->makeSelectionUri (lube::IdSelection (std::vector<lube::Id> { following->getId() }));
    if (auto command = druvo::AnalyzeCommandFactory::getInstance().create (selection, 0x2F))
        command->execute();
}

//==============================================================================
void AutoPlayController::stop()
{
    externalWait.stopTimer();
    lateFinish.stopTimer();
    stopTimer();
    if (! isBusy())
        return;
    watchFader (false);
    setTransitioning (false);
    updateReadyState();
    for (auto* track : { current.get(), pending.get() })
    {
        removeItem (track, autoPlayingKind);
        removeItem (track, autoMixingKind);
    }
    current = nullptr;
    pending = nullptr;
    notifyStateChanged (false);
}

void AutoPlayController::previous() { skip (false); }

void AutoPlayController::next() { skip (true); }

void AutoPlayController::skip (bool forward)
{
    auto t = getAdjacentTrack (forward);
    if (transitioning.getValue() || t == nullptr)
        return;
    removeItem (pending.get(), autoPlayingKind);
    // Missing files are passed over, counting on from each of them.
    // With repeat on the list goes round: once round is enough.
    for (int tried = 0; t != nullptr && isFileMissing (t.get()); ++tried)
    {
        pending = t;
        t = tried < getNumTracks() ? getAdjacentTrack (forward) : nullptr;
    }
    if (t == nullptr)
    {
        // Nothing playable that way: the current track plays on, and its end
        // still opens the next transition.
        pending = nullptr;
        stopTimer();
        return;
    }
    pending = t;
    addItem (pending.get(), autoPlayingKind, (float) chooseTargetDeck());
    startTimer (skipDelayMs);
}

void AutoPlayController::fadeTimeChanged() { fader->getDurationPort().setValue (getFadeTimeMs()); }

void AutoPlayController::timerCallback() { startTransition(); }

//==============================================================================
void AutoPlayController::trackUnloaded (Player*, const PlayerListener*, core::Ref<tracks::Track> track)
{
    if (holds (current.get(), track.get()))
        stop();
}

void AutoPlayController::positionChanged (Player* deck, const PlayerListener*)
{
    if (deck == nullptr || deck->getTrack() == nullptr || ! isBusy())
        return;
    if (pending != nullptr)
        return;
    // A deck that does not know its track's length yet tells nothing.
    const double fadeLength = fader->getDurationPort().getValue();
    if (deck->getLengthMs() <= 0.0 || deck->getLengthMs() > deck->getPosition() + fadeLength)
        return;
    if (auto following = getAdjacentTrack (true))
    {
        pending = following;
        startTransition();
    }
}

void AutoPlayController::rowsChanged (stuff::Rows*)
{
    if (getNumTracks() == 0)
        stop();
}

void AutoPlayController::portsChanged()
{
    if (hasChanged (&deckAInput))
        setPlayer (deckAInput.getReference(), 1);
    if (hasChanged (&deckBInput))
        setPlayer (deckBInput.getReference(), 2);
    updateReadyState();
    if (hasChanged (&mixerInput))
        setMixer (mixerInput.getPointer());
    else if (watchingFader && hasChanged (&fader->getFinishedTrigger()))
    {
        setTransitioning (false);
        updateReadyState();
        finishTransition (fader->getTowardsOnePort().getValue());
    }
    if (watchingFader && hasChanged (&fader->getValuePort()))
        if (auto* bound = mixerInput.getPointer())
            bound->setCrossfader (fader->getValuePort().getValue());
    if (hasChanged (&list))
        followList();
}

void AutoPlayController::followList()
{
    auto rows = list.getReference();
    if (rows == listRows)
        return;
    if (auto* old = dynamic_cast<stuff::NodeRows*> (listRows.get()))
        old->removeListener (this);
    listRows = rows;
    if (auto* nodeRows = dynamic_cast<stuff::NodeRows*> (listRows.get()))
        nodeRows->addListener (this);
}

//==============================================================================
void AutoPlayController::watchFader (bool watch)
{
    if (watch == watchingFader)
        return;
    watchingFader = watch;
    if (watch)
    {
        addPort (&fader->getValuePort());
        addPort (&fader->getFinishedTrigger());
    }
    else
    {
        removePort (&fader->getValuePort());
        removePort (&fader->getFinishedTrigger());
    }
}

void AutoPlayController::setTransitioning (bool value)
{
    transitioning.setValue (value);
}

void AutoPlayController::updateReadyState()
{
    const bool isReady = deckAInput.getPointer() != nullptr && deckBInput.getPointer() != nullptr && ! transitioning.getValue();
    if (ready.getValue() != isReady)
        ready.setValue (isReady);
}

double AutoPlayController::crossfaderPosition()
{
    auto* bound = mixerInput.getPointer();
    return bound != nullptr ? bound->getCrossfader() : 0.0;
}

void AutoPlayController::addItem (tracks::Track* track, int kind, float parameter)
{
    if (track != nullptr)
        track->addStatusItem (kind, parameter);
}

void AutoPlayController::removeItem (tracks::Track* track, int kind)
{
    if (track != nullptr)
        track->removeStatusItem (kind);
}
} // namespace gorvi
