#include <druvo/deck/druvo_Player.h>

#include <druvo/analysis/druvo_BpmAnalyser.h>
#include <druvo/deck/druvo_LoadedDeckMarks.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/deck_engine/druvo_HandOver.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/mixer/druvo_PluginManager.h>
#include <druvo/base/druvo_BeatClock.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/widgets/druvo_DeckNoticeWindow.h>
#include <control/control_ControlCenter.h>
#include <core/core_MessageThread.h>
#include <core/core_ProgramSlots.h>
#include <nolva/nolva_Module.h>
#include <services/services_Services.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace druvo
{
namespace
{
std::function<bool()>& autoplayQuestion()
{
    static std::function<bool()> question;
    return question;
}
} // namespace

void setAutoplayBusyQuestion (std::function<bool()> question) { autoplayQuestion() = std::move (question); }

namespace
{
const core::ProgramSlot autoplayQuestionSlot ("druvo::setAutoplayBusyQuestion", [] { return autoplayQuestion() != nullptr; });
} // namespace

bool isAutoplayBusy()
{
    const auto& question = autoplayQuestion();
    return question != nullptr && question();
}

static_assert (Player::noAudioThread == handOverLoadError);

namespace
{
using P = PlayerAudioProcessor;
namespace prop = tracks::property;

std::atomic<bool> lastLoadResult { false };
std::atomic<nolva::Module*> remoteOverride { nullptr };
std::atomic<double> endOfTrackAlarmMs { 30000.0 };

int stateOf (float value, int steps) noexcept
{
    // The nearest state: 5/6 stored as a float must read 5, not 4.
    return (int) std::lround ((double) value * steps);
}

juce::String textOf (const tracks::Track& track, uint64_t property)
{
    return track.getPresentedText (property);
}

/** A stored number of any numeric kind, else the fallback. */
double numberOf (const settings::PropertyValue& v, double fallback)
{
    return v.isInt() ? (double) v.getInt() : v.isDouble() ? v.getDouble() : fallback;
}

bool settingBool (settings::SettingsManager* manager, int32_t id, bool fallback)
{
    if (manager == nullptr || ! manager->hasSetting (id))
        return fallback;
    const auto& v = manager->getValue (id);
    return v.isBool() ? v.getBool() : fallback;
}

} // namespace

//==============================================================================
bool PostedNotificationQueue::post (const PostedNotification& record) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (int i = 0; i < count; ++i)
    {
        auto& r = records[(size_t) ((head + i) % capacity)];
        if (r.operation == record.operation && r.deck == record.deck)
        {
            r.arguments = record.arguments;
            return true;
        }
    }
    if (count == capacity)
        return false;
    records[(size_t) ((head + count) % capacity)] = record;
    ++count;
    return true;
}

bool PostedNotificationQueue::takeFront (PostedNotification& out) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    if (count == 0)
        return false;
    out = records[(size_t) head];
    head = (head + 1) % capacity;
    --count;
    return true;
}

bool PostedNotificationQueue::isEmpty() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return count == 0;
}

int PostedNotificationQueue::size() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return count;
}

//==============================================================================
// The deck-side delivery of every notification: side effects, then the
// listeners in the order of the listener vector. A delivery reads its
// arguments from the deck's argument block.
struct Player::Deliveries
{
    static const PostedArguments& args (Player& p) { return p.deliveryArguments; }

    /** The remote-control module numbers deck A 0 and every other deck 1. */
    static int remoteDeck (const Player& p) { return p.getDeckNumber() != 1 ? 1 : 0; }

    static void trackChanged (Player& p)
    {
        if (auto* remote = getRemoteModule())
        {
            juce::String artist, name, duration;
            if (auto* track = p.loadedTrack.get())
            {
                artist = textOf (*track, prop::artist);
                name = textOf (*track, prop::name);
                duration = textOf (*track, prop::duration);
            }
            remote->sendTitle (artist, name, duration, remoteDeck (p));
            remote->sendTotalTime ((float) p.getLengthMs(), remoteDeck (p));
        }
        p.callListeners ([&] (PlayerListener* l) { l->trackChanged (&p); });
    }
    static void positionChanged (Player& p)
    {
        const double pos = p.lastPosition;
        if (auto* remote = getRemoteModule())
            remote->sendElapsedTime ((float) pos, remoteDeck (p));
        p.callListeners ([&] (PlayerListener* l) { l->positionChanged (&p, pos); });
        if (p.processor != nullptr)
            p.processor->notifyChanged (p.getDeckNumber());
    }
    static void directionChanged (Player& p)
    {
        const bool forward = p.processor == nullptr || ! p.processor->isReverse();
        p.callListeners ([&] (PlayerListener* l) { l->directionChanged (&p, forward); });
    }
    static void playbackStateChanged (Player& p)
    {
        const int state = p.processor != nullptr ? p.processor->getPlaybackState() : P::stopped;
        const bool hasSource = p.processor != nullptr && p.processor->getMediaSource() != nullptr;
        p.callListeners ([&] (PlayerListener* l) { l->playbackStateChanged (&p, state, hasSource); });
    }
    static void pitchChanged (Player& p)
    {
        if (p.processor == nullptr)
            return;
        const double fader = p.processor->getRatioFaderPosition();
        const double ratio = p.processor->getResultantPitch();
        const bool unity = isAtUnity (*p.processor);
        if (auto* remote = getRemoteModule())
            remote->sendPitch ((float) (ratio * 100.0 - 100.0), remoteDeck (p));
        p.callListeners ([&] (PlayerListener* l) { l->pitchChanged (&p, fader, ratio, unity); });
        const auto range = p.getBpmDetectionRange();
        p.tempoTapper.setRange (range.first * ratio, range.second * ratio);
    }
    static void pitchModeChanged (Player& p)
    {
        const float v = p.processor != nullptr ? p.processor->getValue (P::pitchModeParam)
                                               : p.parameters.getValue (p.parameters.indexOf ("Pitch Mode"));
        const int mode = stateOf (v, 2);
        p.callListeners ([&] (PlayerListener* l) { l->pitchModeChanged (&p, mode); });
    }
    static void pitchRangeChanged (Player& p)
    {
        const int index = p.processor != nullptr ? p.processor->getPitchRangeIndex()
                                                 : stateOf (p.parameters.getValue (p.parameters.indexOf ("Pitch Range")), 6);
        p.callListeners ([&] (PlayerListener* l) { l->pitchRangeChanged (&p, index); });
    }
    static void vinylModeChanged (Player& p)
    {
        const int mode = p.processor != nullptr ? p.processor->getVinylMode() : 0;
        p.callListeners ([&] (PlayerListener* l) { l->vinylModeChanged (&p, mode); });
    }
    static void cueStateChanged (Player& p)
    {
        const int state = p.processor != nullptr ? stateOf (p.processor->getValue (P::cueStateParam), 2) : 0;
        p.callListeners ([&] (PlayerListener* l) { l->cueStateChanged (&p, state); });
    }
    static void cuePointChanged (Player& p)
    {
        const double pos = p.getCuePointPosition();
        if (auto* remote = getRemoteModule())
            remote->sendLocatorTime ((float) pos, 0, remoteDeck (p), pos >= 0.0);
        p.callListeners ([&] (PlayerListener* l) { l->cuePointChanged (&p, pos, pos >= 0.0); });
    }
    static void locatorChanged (Player& p)
    {
        const int n = args (p).integers[0];
        const auto loop = p.getLocator (n);
        const bool present = loop.getStart() >= 0.0;
        if (auto* remote = getRemoteModule())
        {
            // An absent locator's (-1, -1) is no time: its length is 0, as
            // the module holds it before anything was sent.
            remote->sendLocatorTime ((float) loop.getStart(), n, remoteDeck (p), present);
            remote->sendLocatorLength (present ? (float) loop.getEnd() : 0.0f, n, remoteDeck (p));
        }
        p.callListeners ([&] (PlayerListener* l) { l->locatorChanged (&p, n, loop, present); });
    }
    static void loopEngaged (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->loopEngaged (&p); }); }
    static void loopDisengaged (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->loopDisengaged (&p); }); }
    static void activeLoopChanged (Player& p)
    {
        const LoopRange loop = args (p).loop;
        if (auto* remote = getRemoteModule())
        {
            if (loop.valid)
                remote->sendLocatorTime ((float) loop.entryPosition(), nolva::Module::activeLoopIndex, remoteDeck (p), true);
            if (loop.isActive())
                remote->sendLocatorLength ((float) loop.range.length, nolva::Module::activeLoopIndex, remoteDeck (p));
        }
        p.callListeners ([&] (PlayerListener* l) { l->activeLoopChanged (&p, loop); });
        // The saved loop of the track follows the active one. An empty loop
        // (the reset of a load) never writes it, and an inactive one keeps
        // its bounds (the entry has no flag of its own to clear), so the
        // saved loop survives an exit and a reload.
        if (p.loadedTrack != nullptr && loop.isActive())
            p.loadedTrack->editCueLoop (0, true, loop.entryPosition(), loop.exitPosition(), {});
    }
    static void tempoChanged (Player& p)
    {
        const double bpm = p.getTempo();
        if (auto* remote = getRemoteModule())
            remote->sendBpm ((float) bpm, remoteDeck (p));
        p.callListeners ([&] (PlayerListener* l) { l->tempoChanged (&p, bpm); });
        if (p.processor != nullptr)
        {
            const double t = p.processor->getTempoAt (p.processor->getElapsedPosition());
            if (std::abs (t - p.loopTempo) >= P::changeEpsilon)
            {
                p.loopTempo = t;
                p.LoopController::tempoChanged();
            }
        }
    }
    static void bendStateChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->bendStateChanged (&p, a.flags[0], a.flags[1]); });
    }
    static void pitchStepStateChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->pitchStepStateChanged (&p, a.flags[0], a.flags[1], a.flags[2]); });
    }
    static void endOfTrackAlarmChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->endOfTrackAlarmChanged (&p, v); });
    }
    static void beatFlashChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->beatFlashChanged (&p, v); });
    }
    static void trackModified (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->trackModified (&p); }); }
    static void externallyControlledChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->externallyControlledChanged (&p, v); });
    }
    static void externalControlStateChanged (Player& p)
    {
        const auto a = args (p);
        const int mode = a.integers[0];
        const bool outOfSync = a.flags[0], tracking = a.flags[1];
        if (! p.externalFirst && mode == p.externalMode && outOfSync == p.externalOutOfSync
            && tracking == p.externalPositionTracking)
            return;
        p.externalFirst = false;
        p.externalMode = mode;
        p.externalOutOfSync = outOfSync;
        p.externalPositionTracking = tracking;
        p.callListeners ([&] (PlayerListener* l) { l->externalControlStateChanged (&p, mode, outOfSync, tracking); });
    }
    static void leadInOutChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->leadInOutChanged (&p, a.doubles[0], a.doubles[1]); });
    }
    static void keylockChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->keylockChanged (&p, v); });
    }
    static void gainChanged (Player& p)
    {
        const float g = args (p).gain;
        p.callListeners ([&] (PlayerListener* l) { l->gainChanged (&p, g); });
    }
    static void loadProgressChanged (Player& p)
    {
        const LoadProgress progress = args (p).progress;
        p.callListeners ([&] (PlayerListener* l) { l->loadProgressChanged (&p, &progress); });
    }
    static void audioPlaybackSettingsChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->audioPlaybackSettingsChanged (&p, a.doubles[0], a.integers[0]); });
    }
    static void smartSeekLengthChanged (Player& p)
    {
        const int v = args (p).integers[0];
        p.callListeners ([&] (PlayerListener* l) { l->smartSeekLengthChanged (&p, v); });
    }
    static void smartSeekChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->smartSeekChanged (&p, a.flags[0], a.flags[1]); });
    }
    static void loadingStateChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->loadingStateChanged (&p, a.flags[0], a.flags[1]); });
        // The clock's listeners hear the state as two flags.
        if (p.processor != nullptr)
            p.processor->notifyTick (p.getDeckNumber(), a.flags[0] ? 1.0 : 0.0, a.flags[1] ? 1.0 : 0.0);
    }
    static void slipStateChanged (Player& p)
    {
        const auto a = args (p);
        p.callListeners ([&] (PlayerListener* l) { l->slipStateChanged (&p, a.flags[0], a.flags[1]); });
    }
    static void slipPositionChanged (Player& p)
    {
        const double pos = p.lastSlipPosition;
        p.callListeners ([&] (PlayerListener* l) { l->slipPositionChanged (&p, pos); });
    }
    static void waitQuantizeChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->waitQuantizeChanged (&p, v); });
    }
    static void loopAdjustModeChanged (Player& p)
    {
        const int v = args (p).integers[0];
        p.callListeners ([&] (PlayerListener* l) { l->loopAdjustModeChanged (&p, v); });
    }
    static void loopAdjusting (Player& p) { p.startTimer (5, 10000); }
    static void duplicateRequested (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->duplicateRequested (&p); }); }
    static void artworkChanged (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->artworkChanged (&p); }); }
    static void peaksChanged (Player& p) { p.callListeners ([&] (PlayerListener* l) { l->peaksChanged (&p); }); }
    static void safelyBreakableChanged (Player& p)
    {
        const bool v = args (p).flags[0];
        p.callListeners ([&] (PlayerListener* l) { l->safelyBreakableChanged (&p, v); });
    }
};

//==============================================================================
Player::Player (const int& deckNumberToUse, settings::SettingsManager* settingsManager)
    : Refreshable ("Player", true),
      gorvi::Player (deckNumberToUse),
      settings (settingsManager),
      deckNumberValue (deckNumberToUse)
{
    setLoadError (0, false);
    setRefreshing (true);
    parameters.reserve (64);
    fillDefaults();
    if (settings != nullptr)
    {
        settings->addListener (this);
        settings->sendAllSettings (*this);
    }
    tempoTapper.addListener (this);
    gorvi::Player::addListener (&manual);
    addPort (&trackPort);
    unloader.getInput().connect (&trackPort, false);
}

Player::~Player()
{
    stopTimer (0);
    for (int id = 1; id <= 5; ++id)
        stopTimer (id);
    if (processor != nullptr)
    {
        processor->juce::AudioProcessor::removeListener (this);
        processor->setDisplayCallback (nullptr, nullptr, 1024);
        processor->setPlayerCallback (nullptr, nullptr);
    }
    tempoTapper.removeListener (this);
    if (settings != nullptr)
        settings->removeListener (this);
    removePort (&trackPort);
    if (loadedTrack != nullptr)
    {
        loadedTrack->removeListener (this);
        loadedTrack->removeAnalysisResultListener (this);
    }
    gorvi::Player::removeListener (&manual);
    for (auto* l : listeners)
        if (l != nullptr && l->getPlayer() == this)
            l->setPlayerPointer (nullptr);
}

void Player::fillDefaults()
{
    parameters.add ("Pitch Mode", 0.5f);
    parameters.add ("Pitch Range", 0.0f);
    parameters.add ("Pitch Value", 0.5f);
    parameters.add ("Vinyl Mode", 0.0f);
    parameters.add ("Slip Mode", 0.0f);
    parameters.add ("BPM", 0.0f);
    parameters.add ("Cue State", 0.0f);
    parameters.add ("Playback State", 0.5f);
    parameters.add ("Bend State", 0.0f);
    parameters.add ("Cue Point", 0.0f);
    parameters.add ("Pitch State", 0.0f);
    parameters.add ("Pitch Bend", 0.5f);
    parameters.add ("Reverse Mode", 0.0f);
    parameters.add ("External Control Mode", 1.0f / 3.0f);
    parameters.add ("Lead In", 0.0f);
    parameters.add ("Lead Out", 0.0f);
    parameters.add ("Looping Mode", 0.0f);
    parameters.add ("Gain", P::normalizeTrackGain (0.0));
    parameters.add ("Loop Adjust Mode", 0.0f);
    parameters.add ("Pioneer Restrictions", 0.0f);
    parameters.add ("Loop In Is Cue Point", 0.0f);
}

//==============================================================================
void Player::setAudioProcessor (PlayerAudioProcessor* newProcessor)
{
    if (newProcessor == processor)
        return;

    if (processor != nullptr)
    {
        processor->juce::AudioProcessor::removeListener (this);
        processor->setDisplayCallback (nullptr, nullptr, 1024);
        processor->setPlayerCallback (nullptr, nullptr);
    }

    processor = newProcessor;
    if (processor == nullptr)
        return;

    processor->setParameters (parameters);
    processor->juce::AudioProcessor::addListener (this);
    processor->setDisplayCallback (&Player::displayRelay, this, 1024);
    processor->setPlayerCallback (&Player::timeDisplayRelay, this);
    if (settings != nullptr)
        settings->sendAllSettings (*this);
    for (size_t i = 0; i < listeners.size(); ++i)
        sendCurrentState (listeners[i]);
}

double Player::displayRelay (void* data)
{
    auto* p = static_cast<Player*> (data);
    auto hook = p->displayHook.load();
    return hook != nullptr ? hook (p->displayHookContext.load()) : 0.0;
}

bool Player::timeDisplayRelay (void* data, ControllerState& state)
{
    auto* p = static_cast<Player*> (data);
    auto hook = p->timeDisplayHook.load();
    return hook != nullptr && hook (p->timeDisplayHookContext.load(), state);
}

void Player::setDisplayHook (DisplayHook hook, void* context) noexcept
{
    displayHookContext.store (context);
    displayHook.store (hook);
}

void Player::setTimeDisplayHook (TimeDisplayHook hook, void* context) noexcept
{
    timeDisplayHookContext.store (context);
    timeDisplayHook.store (hook);
}

void Player::addListener (PlayerListener* listener)
{
    if (listener == nullptr)
        return;
    listener->setPlayerPointer (this);
    listeners.push_back (listener);
}

void Player::removeListener (PlayerListener* listener)
{
    if (listener != nullptr)
        listener->setPlayerPointer (nullptr);
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it != listeners.end())
        listeners.erase (it);
}

template <class Call>
void Player::callListeners (Call&& call)
{
    // Listeners may add or remove listeners while they are told.
    for (size_t i = 0; i < listeners.size(); ++i)
        call (listeners[i]);
}

void Player::sendCurrentState (PlayerListener* l)
{
    // Only a listener of this deck is brought up to date.
    if (l == nullptr || std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        return;
    const bool hasSource = hasMediaSource();
    const auto* proc = processor;
    l->trackModified (this);
    l->positionChanged (this, proc != nullptr ? proc->getElapsedPosition() : 0.0);
    l->directionChanged (this, proc == nullptr || ! proc->isReverse());
    l->playbackStateChanged (this, proc != nullptr ? proc->getPlaybackState() : P::stopped, hasSource);
    if (proc != nullptr)
        l->pitchChanged (this, proc->getRatioFaderPosition(), proc->getResultantPitch(), isAtUnity (*proc));
    else
        l->pitchChanged (this, 1.0, 1.0, true);
    l->pitchModeChanged (this, proc != nullptr ? stateOf (proc->getValue (P::pitchModeParam), 2) : 2);
    l->pitchRangeChanged (this, proc != nullptr ? proc->getPitchRangeIndex() : 6);
    l->vinylModeChanged (this, proc != nullptr ? proc->getVinylMode() : 1);
    l->cueStateChanged (this, proc != nullptr ? stateOf (proc->getValue (P::cueStateParam), 2) : 0);
    l->keylockChanged (this, proc != nullptr && proc->isOn (P::keylockParam));
    const double cue = getCuePointPosition();
    l->cuePointChanged (this, cue >= 0.0 ? cue : 0.0, cue >= 0.0);
    for (int n = 0; n < numLocators; ++n)
    {
        const auto loop = getLocatorLoop (n);
        l->locatorChanged (this, n, loop, loop.getStart() >= 0.0);
    }
    l->activeLoopChanged (this, getActiveLoop());
    l->tempoChanged (this, proc != nullptr ? getDisplayBpm() : 0.0);
    const int bend = proc != nullptr ? stateOf (proc->getValue (P::bendStateParam), 2) : 0;
    if (bend >= 0 && bend <= 2)
        l->bendStateChanged (this, bend == 1, bend == 2);
    l->endOfTrackAlarmChanged (this, endOfTrackAlarm);
    if (proc != nullptr)
        l->externalControlStateChanged (this, proc->getExternalControlMode(), proc->isOn (P::relativeModeOutOfSyncParam),
                                        proc->isOn (P::relativeModeWithPosTrackingParam));
    else
        l->externalControlStateChanged (this, 1, false, false);
    l->externallyControlledChanged (this, isExternallyControlled());
    double leadIn = 0.0, leadOut = 0.0;
    getLeadInOut (leadIn, leadOut);
    l->leadInOutChanged (this, leadIn, leadOut);
    l->audioPlaybackSettingsChanged (this, proc != nullptr ? proc->getSampleRate() : 44100.0, proc != nullptr ? proc->getBlockSize() : 512);
    l->smartSeekLengthChanged (this, seekStepIndex);
    const bool seeking = isTimerRunning (2) || isTimerRunning (4);
    l->smartSeekChanged (this, seeking && seekBackward, seeking && ! seekBackward);
    l->loadingStateChanged (this, loading, hasSource);
    l->waitQuantizeChanged (this, proc != nullptr && proc->isOn (P::waitQuantizeParam));
    // The deck's gain follows the catch-up (its view shows the loaded track's).
    l->gainChanged (this, trackGain);
}

bool Player::isAtUnity (const PlayerAudioProcessor& proc)
{
    const double r = proc.getResultantPitch();
    if (proc.isExternallyControlled())
        return ! proc.isActionPending() && r > 0.999 && r < 1.001;
    return r > 0.9999 && r < 1.0001;
}

//==============================================================================
void Player::announce (PostedNotification::Operation operation, const PostedArguments& arguments)
{
    if (core::isMessageThread())
    {
        const auto saved = deliveryArguments;
        deliveryArguments = arguments;
        operation (*this);
        deliveryArguments = saved;
        return;
    }

    PostedNotification record;
    record.arguments = arguments;
    record.operation = operation;
    record.deck = this;
    queue.post (record);
    dirty.store (true, std::memory_order_release);
}

void Player::drainPostedNotifications()
{
    // What waits when the drain starts is delivered; what is posted meanwhile
    // (by the audio thread, or by a listener announcing again) waits for the
    // next refresh, which the post asks for. Draining until empty would keep
    // the message thread here for as long as another thread posts.
    for (int waiting = queue.size(); waiting > 0; --waiting)
    {
        PostedNotification record;
        {
            const juce::ScopedLock sl (deliveryLock);
            if (! queue.takeFront (record))
                return;
        }
        deliveryArguments = record.arguments;
        if (record.operation != nullptr && record.deck != nullptr)
            record.operation (*record.deck);
    }
}

namespace
{
PostedArguments flags (bool a, bool b = false, bool c = false)
{
    PostedArguments x;
    x.flags[0] = a;
    x.flags[1] = b;
    x.flags[2] = c;
    return x;
}

PostedArguments integer (int v)
{
    PostedArguments x;
    x.integers[0] = v;
    return x;
}
}

void Player::announceTrackChanging()
{
    if (core::isMessageThread())
        callListeners ([this] (PlayerListener* l) { l->trackChanging (this); });
}
void Player::announceTrackChanged() { announce (&Deliveries::trackChanged, {}); }
void Player::announcePositionChanged() { announce (&Deliveries::positionChanged, {}); }
void Player::announceDirectionChanged() { announce (&Deliveries::directionChanged, {}); }
void Player::announcePlaybackStateChanged() { announce (&Deliveries::playbackStateChanged, {}); }
void Player::announcePitchChanged() { announce (&Deliveries::pitchChanged, {}); }
void Player::announcePitchModeChanged() { announce (&Deliveries::pitchModeChanged, {}); }
void Player::announcePitchRangeChanged() { announce (&Deliveries::pitchRangeChanged, {}); }
void Player::announceVinylModeChanged() { announce (&Deliveries::vinylModeChanged, {}); }
void Player::announceCueStateChanged() { announce (&Deliveries::cueStateChanged, {}); }
void Player::announceCuePointChanged() { announce (&Deliveries::cuePointChanged, {}); }
void Player::announceLocatorChanged (int n) { announce (&Deliveries::locatorChanged, integer (n)); }
void Player::announceLoopEngaged() { announce (&Deliveries::loopEngaged, {}); }
void Player::announceLoopDisengaged() { announce (&Deliveries::loopDisengaged, {}); }
void Player::announceActiveLoopChanged (const LoopRange& loop)
{
    PostedArguments a;
    a.loop = loop;
    announce (&Deliveries::activeLoopChanged, a);
}
void Player::announceTempoChanged() { announce (&Deliveries::tempoChanged, {}); }
void Player::announceBendStateChanged (bool up, bool down) { announce (&Deliveries::bendStateChanged, flags (up, down)); }
void Player::announcePitchStepStateChanged (bool a, bool b, bool c) { announce (&Deliveries::pitchStepStateChanged, flags (a, b, c)); }
void Player::announceEndOfTrackAlarmChanged (bool v) { announce (&Deliveries::endOfTrackAlarmChanged, flags (v)); }
void Player::announceBeatFlashChanged (bool v) { announce (&Deliveries::beatFlashChanged, flags (v)); }
void Player::announceTrackModified() { announce (&Deliveries::trackModified, {}); }
void Player::announceExternallyControlledChanged (bool v) { announce (&Deliveries::externallyControlledChanged, flags (v)); }
void Player::announceExternalControlStateChanged (int mode, bool outOfSync, bool tracking)
{
    auto a = flags (outOfSync, tracking);
    a.integers[0] = mode;
    announce (&Deliveries::externalControlStateChanged, a);
}
void Player::announceLeadInOutChanged (double in, double out)
{
    PostedArguments a;
    a.doubles[0] = in;
    a.doubles[1] = out;
    announce (&Deliveries::leadInOutChanged, a);
}
void Player::announceKeylockChanged (bool v) { announce (&Deliveries::keylockChanged, flags (v)); }
void Player::announceGainChanged (float g)
{
    PostedArguments a;
    a.gain = g;
    announce (&Deliveries::gainChanged, a);
}
void Player::announceLoadProgressChanged (const LoadProgress& progress)
{
    PostedArguments a;
    a.progress = progress;
    announce (&Deliveries::loadProgressChanged, a);
}
void Player::announceAudioPlaybackSettingsChanged (double sampleRate, int blockSize)
{
    PostedArguments a;
    a.doubles[0] = sampleRate;
    a.integers[0] = blockSize;
    announce (&Deliveries::audioPlaybackSettingsChanged, a);
}
void Player::announceSmartSeekLengthChanged (int index) { announce (&Deliveries::smartSeekLengthChanged, integer (index)); }
void Player::announceSmartSeekChanged (bool b, bool f) { announce (&Deliveries::smartSeekChanged, flags (b, f)); }
void Player::announceLoadingStateChanged (bool loadingNow, bool loaded)
{
    announce (&Deliveries::loadingStateChanged, flags (loadingNow, loaded));
}
void Player::announceSlipStateChanged (bool mode, bool running) { announce (&Deliveries::slipStateChanged, flags (mode, running)); }
void Player::announceSlipPositionChanged() { announce (&Deliveries::slipPositionChanged, {}); }
void Player::announceWaitQuantizeChanged (bool v) { announce (&Deliveries::waitQuantizeChanged, flags (v)); }
void Player::announceLoopAdjustModeChanged (int mode) { announce (&Deliveries::loopAdjustModeChanged, integer (mode)); }
void Player::announceDuplicateRequested() { announce (&Deliveries::duplicateRequested, {}); }
// Raised off the message thread these are posted like the rest: only the
// message thread walks the listener vector.
void Player::announceArtworkChanged() { announce (&Deliveries::artworkChanged, {}); }
void Player::announcePeaksChanged() { announce (&Deliveries::peaksChanged, {}); }
void Player::announceSafelyBreakableChanged (bool v) { announce (&Deliveries::safelyBreakableChanged, flags (v)); }

//==============================================================================
void Player::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    auto* proc = processor;
    if (proc == nullptr)
        return;

    const bool hasSource = proc->getMediaSource() != nullptr;
    switch (index)
    {
        case P::reverseModeParam: announceDirectionChanged(); break;
        case P::pitchModeParam: announcePitchModeChanged(); break;
        case P::loopingModeParam:
            if (hasSource && value < 0.5f)
                announceLoopDisengaged();
            announceActiveLoopChanged (getActiveLoop());
            break;
        case P::resultantPitchParam: announcePitchChanged(); break;
        case P::pitchRangeParam: announcePitchRangeChanged(); break;
        case P::vinylModeParam: announceVinylModeChanged(); break;
        case P::slipModeParam:
        case P::slipIsRunningParam:
            announceSlipStateChanged (proc->isOn (P::slipModeParam), proc->isOn (P::slipIsRunningParam));
            break;
        case P::playbackStateParam: announcePlaybackStateChanged(); break;
        case P::bpmParam: announceTempoChanged(); break;
        case P::cueStateParam: announceCueStateChanged(); break;
        case P::bendStateParam:
            switch (stateOf (value, 2))
            {
                case 0: announceBendStateChanged (false, false); break;
                case 1: announceBendStateChanged (true, false); break;
                case 2: announceBendStateChanged (false, true); break;
                default: break;
            }
            break;
        case P::pitchStateParam:
        {
            const int s = stateOf (value, 7);
            if (s == 0)
                announcePitchStepStateChanged (false, false, false);
            else if (s == 1 || s == 3 || s == 5)
                announcePitchStepStateChanged (true, false, false);
            else if (s == 2 || s == 4 || s == 6)
                announcePitchStepStateChanged (false, true, false);
            else if (s == 7)
                announcePitchStepStateChanged (false, false, true);
            break;
        }
        case P::cuePointParam: announceCuePointChanged(); break;
        case P::externallyControlledParam: announceExternallyControlledChanged (isExternallyControlled()); break;
        case P::leadInParam:
        case P::leadOutParam:
            announceLeadInOutChanged (proc->getValue (P::leadInParam) * 60000.0, proc->getValue (P::leadOutParam) * 60000.0);
            break;
        case P::keylockParam: announceKeylockChanged (value >= 0.5f); break;
        case P::gainParam:
            if (core::isMessageThread())
                trackGain = (float) proc->getTrackGainDb();
            announceGainChanged ((float) proc->getTrackGainDb());
            break;
        case P::audioPlaybackSettingsParam:
            announceAudioPlaybackSettingsChanged (proc->getSampleRate(), proc->getBlockSize());
            break;
        case P::loopChangedParam:
            if (auto* source = proc->getMediaSource(); source != nullptr)
            {
                const auto range = source->getLoopRange();
                LoopRange loop;
                loop.set (range.start, std::max (range.length, LoopRange::kMinimumLength));
                loop.active = true;
                loop.setReversed (proc->isReverseParameterSet());
                loop.setEngaged (source->isLooping());
                if (core::isMessageThread())
                    activeLoop = loop;
                announceActiveLoopChanged (loop);
            }
            break;
        case P::waitQuantizeParam: announceWaitQuantizeChanged (value >= 0.5f); break;
        case P::loopAdjustModeParam: announceLoopAdjustModeChanged (proc->getLoopAdjustMode()); break;
        case P::loopAdjustingParam: announce (&Deliveries::loopAdjusting, {}); break;
        default: break;
    }
}

juce::String Player::readFailureText (int error) const
{
    juce::String title;
    if (auto* track = loadedTrack.get())
        title = textOf (*track, prop::name);
    if (title.isEmpty())
        if (auto* track = loadedTrack.get())
            title = textOf (*track, prop::fileName);
    auto letter = getDeckLetter();
    if (letter.isEmpty())
        letter = juce::String (getDeckNumber());
    const auto what = error == core::StreamHealth::endedEarly ? TRANS ("The file of \"%1\" ended early")
                      : error == EIO || error == ENXIO || error == ENODEV || error == ENOMEDIUM || error == ESTALE || error == ENOTCONN || error == 0
                          ? TRANS ("The disk of \"%1\" cannot be read")
                          : TRANS ("The file of \"%1\" cannot be read") + " (" + juce::String (std::strerror (error)) + ")";
    return what.replace ("%1", title) + ": " + TRANS ("deck %1 stopped.").replace ("%1", letter);
}

//==============================================================================
void Player::refresh (double)
{
    dirty.store (false, std::memory_order_release);
    if (auto* proc = processor)
    {
        const double speed = proc->getRate();
        const double position = proc->getElapsedPosition();
        const double length = proc->getTrackLengthMs();
        const bool alarm = length - position < endOfTrackAlarmMs.load() && (proc->isPlaying() || proc->isCueing());

        auto* source = proc->getMediaSource();
        if (source != nullptr && source != toldUnreadable)
            tellUnreadable (*source);
        if (position != lastPosition || source != lastMediaSource)
        {
            lastPosition = position;
            lastMediaSource = source;
            notifyPositionChanged (&manual);
            announcePositionChanged();
            const double toBeat = proc->msToNearestBeat (tracks::BeatGridBase::oneBeat, 0.0);
            const double tempo = proc->getTempo (false);
            const bool flash = tempo > 0.0 && std::abs (toBeat) <= 60000.0 / tempo / 8.0;
            if (flash != beatFlash)
            {
                beatFlash = flash;
                announceBeatFlashChanged (flash);
            }
        }

        if (proc->isSlipRunning() && proc->getSlipPosition() != lastSlipPosition)
        {
            lastSlipPosition = proc->getSlipPosition();
            announceSlipPositionChanged();
        }

        if (alarm != endOfTrackAlarm)
        {
            announceEndOfTrackAlarmChanged (alarm);
            endOfTrackAlarm = alarm;
        }

        // A stop because the track's disk refused its reads is said once per loaded track.
        if (source != readFailureSource)
        {
            readFailureSource = source;
            readFailureSaid = false;
        }
        if (const auto stops = proc->getReadFailureStops(); stops != seenReadFailureStops)
        {
            seenReadFailureStops = stops;
            if (source != nullptr && ! readFailureSaid)
            {
                readFailureSaid = true;
                tellDeckNotice (TRANS ("Track Reading Error"), readFailureText (proc->getReadFailureError()));
            }
        }

        announceExternalControlStateChanged (stateOf (proc->getValue (P::externalControlModeParam), 3),
                                             proc->isOn (P::relativeModeOutOfSyncParam),
                                             proc->isOn (P::relativeModeWithPosTrackingParam));

        LoadProgress progress;
        if (source != nullptr)
        {
            const double total = (double) source->getTotalLengthInSamples();
            progress.start = 0.0;
            progress.length = total > 0.0 ? 1.0 : 0.0;
        }
        if (progress.start != loadProgress.start || progress.length != loadProgress.length)
        {
            loadProgress = progress;
            announceLoadProgressChanged (progress);
        }

        const bool external = isExternallyControlled();
        if ((! external && proc->isPlaying()) || (external && speed != 0.0 && loadedTrack != nullptr))
            notifyTrackUpdated (&manual, core::Ref<tracks::Track> (loadedTrack.get()), 0.0);

        const bool breakable = ! proc->isPlaying() || source == nullptr;
        if (breakable != safelyBreakable)
        {
            safelyBreakable = breakable;
            announceSafelyBreakableChanged (breakable);
        }
    }

    closeLoadErrorWindow();
    drainPostedNotifications();
}

void Player::timerCallback (int id)
{
    switch (id)
    {
        case 0: stopStutter(); break;
        case 1:
            if (processor != nullptr)
                processor->setParameterNotifyingListeners (P::bendStateParam, 0.0f);
            stopTimer (1);
            break;
        case 2: smartSeekRepeat(); break;
        case 3: pitchStepTick(); break;
        case 4:
            announceSmartSeekChanged (false, false);
            stopTimer (4);
            break;
        case 5:
            if (processor != nullptr)
                processor->setLoopAdjustMode (0);
            stopTimer (5);
            break;
        default: stopTimer (id); break;
    }
}

double Player::getEndOfTrackAlarmMs() noexcept { return endOfTrackAlarmMs.load(); }
void Player::setEndOfTrackAlarmMs (double ms) noexcept { endOfTrackAlarmMs.store (ms); }

void Player::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == SettingIds::endOfTrackAlarm)
    {
        const auto& v = manager.getValue (id);
        const double seconds = v.isInt() ? (double) v.getInt() : v.isDouble() ? v.getDouble() : 30.0;
        endOfTrackAlarmMs.store (seconds * 1000.0);
    }
    else if (id == SettingIds::quantizeActive || id == SettingIds::quantizeMode)
    {
        const auto& v = manager.getValue (id);
        if (id == SettingIds::quantizeActive)
            quantizeOn = v.isBool() ? v.getBool() : v.isInt() && v.getInt() != 0;
        else if (v.isInt())
            quantizeModeValue = v.getInt();
        quantizeSizeIndex = quantizeOn ? quantizeModeValue : resolutionNone;
    }
    else if (id == SettingIds::snapActive || id == SettingIds::snapMode)
    {
        // A setting the manager does not hold keeps the default.
        const auto& v = manager.getValue (id);
        if (id == SettingIds::snapActive && (v.isBool() || v.isInt()))
            snapOn = v.isBool() ? v.getBool() : v.getInt() != 0;
        else if (id == SettingIds::snapMode && v.isInt())
            snapModeValue = v.getInt();
        snapSizeIndex = snapOn ? snapModeValue : resolutionNone;
    }
    else if (id == SettingIds::bendValue)
    {
        const double percent = numberOf (manager.getValue (id), 1.0);
        P::bendAmount.store ((float) juce::jlimit (0.01, 0.5, percent / 100.0));
    }
    // The rest act on the bound processor; binding one replays every setting.
    if (processor == nullptr)
        return;
    const bool firstDeck = getDeckNumber() == 1;
    if (id == SettingIds::bpmDetectionRange)
    {
        int low = 0, high = 0;
        if (! BpmSettingsListener::parsePair (manager.getValue (id).toString(), low, high))
            low = BpmSettingsListener::defaultMinimum, high = BpmSettingsListener::defaultMaximum;
        const double ratio = processor->getPitchRatio();
        tempoTapper.setRange (low * ratio, high * ratio);
    }
    else if (id == SettingIds::leadIn || id == SettingIds::leadOut)
    {
        const double ms = std::max (0.0, numberOf (manager.getValue (id), id == SettingIds::leadIn ? 2000.0 : 5000.0));
        processor->setParameter (id == SettingIds::leadIn ? P::leadInParam : P::leadOutParam, (float) (ms / 60000.0));
    }
    else if (id == (firstDeck ? SettingIds::playerAControlMode : SettingIds::playerBControlMode))
    {
        const int mode = juce::jlimit (0, 3, (int) numberOf (manager.getValue (id), 1.0));
        setExternalControlMode (mode);
        processor->setSavedExternalMode (mode);
    }
    else if (id == (firstDeck ? SettingIds::startTimeA : SettingIds::startTimeB))
        processor->setStartTime (std::max (0.0, numberOf (manager.getValue (id), 0.0)));
    else if (id == (firstDeck ? SettingIds::brakeTimeA : SettingIds::brakeTimeB))
        processor->setBrakeTime (std::max (0.0, numberOf (manager.getValue (id), 0.0)));
}

std::pair<double, double> Player::getBpmDetectionRange() const
{
    const int low = BpmSettingsListener::getRecordedMinimum();
    const int high = BpmSettingsListener::getRecordedMaximum();
    if (low > 0 && high >= low)
        return { (double) low, (double) high };
    return { (double) BpmSettingsListener::defaultMinimum, (double) BpmSettingsListener::defaultMaximum };
}

//==============================================================================
// Loading
bool Player::getLastLoadResult() noexcept { return lastLoadResult.load(); }

void Player::setOtherDeck (Player* other) noexcept { otherDeck = other; }

bool Player::handOver (MediaSource* source)
{
    return handOverToAudioThread ([this, source] { processor->setPendingMediaSource (source); },
                                  [this, source] { return processor->getMediaSource() == source; });
}

bool Player::loadTrackWithDefaults (core::Ref<tracks::Track> track)
{
    return loadTrack (std::move (track), { .force = true, .silent = true, .recordResult = true, .requester = &manual });
}

bool Player::loadTrack (core::Ref<tracks::Track> track, const LoadOptions& options)
{
    auto fail = [&]
    {
        // A file still being opened for an earlier load goes on.
        loading = opening != nullptr;
        if (options.recordResult)
            lastLoadResult.store (false);
        return false;
    };

    // Controllers must catch the values of the new track again.
    if (auto* centre = program::getControlCenter())
        centre->requireTakeOver();

    double keptPosition = -1.0;
    bool keptPlaying = false;
    if (options.load && ! options.announce && getTrack() != nullptr && processor != nullptr)
    {
        keptPosition = processor->getElapsedPosition();
        keptPlaying = processor->isPlaying();
    }

    // The same track on the other deck: nothing is loaded.
    if (options.load && ! options.recordResult && otherDeck != nullptr && track != nullptr
        && otherDeck->getLoadedTrack().get() == dynamic_cast<tracks_db::CollectionTrack*> (track.get()))
    {
        // A deck that refuses a load now (playing with the security setting
        // on) does not become the other deck's clone either.
        if (! options.force && ! canLoad())
            return false;
        announceDuplicateRequested();
        // Nothing was loaded, whatever the last recorded load did.
        return false;
    }

    loading = true;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->hasStopMessageBeenSent())
        return fail();

    if (processor == nullptr || (! canLoad() && ! options.force) || track == nullptr)
        return fail();

    auto* requester = options.requester != nullptr ? options.requester : &manual;
    const auto path = track->getFilePath();

    if (options.announce && (canLoad() || options.force))
        if (auto* plugins = PluginManager::getInstanceIfExists())
            plugins->forwardTrackLoaded (getDeckNumber(), path);

    if (! options.load)
    {
        if (options.announce)
            track->addStatusItem (LoadedDeckMarks::playedStatusKind, 0.0f);
        loading = false;
        return true;
    }

    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());

    if (processor->getMediaSource() != nullptr && loadedTrack != nullptr && loadedTrack.get() == collectionTrack)
    {
        stopStutter();
        if (processor->isActionPending())
            processor->flushPendingAction (false);
        processor->resetForLoad (false, false, false);
        // The track the deck holds was asked for again: a file being opened
        // for an earlier load is not wanted any more.
        cancelOpening();
        loading = false;
        announceLoadingStateChanged (false, true);
        if (options.recordResult)
            lastLoadResult.store (true);
        return true;
    }

    OpeningLoad load { track, options, keptPosition, keptPlaying };
    load.options.requester = requester;
    auto* formats = MediaFormatManager::getInstance();

    // A file no deck holds yet is opened on a thread of its own: a slow disk
    // would hold the window for as long as it takes to read its header and
    // find its length. The deck keeps what it holds meanwhile.
    if (formats != nullptr && ! UiBehaviour::current().decksOpenFilesHere && formats->getCachedReader (path) == nullptr)
    {
        if (opener == nullptr)
            opener = std::make_unique<TrackFileOpener>();
        // A disk that answers at once loads the track before the call
        // returns, as it always did; a slower one loads it later.
        auto quick = opener->open (formats->makeFileOpening (path), [this] (MediaFormatManager::OpenedFile opened) { fileOpened (std::move (opened)); },
                                   quickOpenMs);
        if (quick.has_value())
        {
            opening.reset();
            return takeOpenedFile (std::make_unique<OpeningLoad> (std::move (load)), std::move (*quick));
        }
        load.inBackground = true;
        opening = std::make_unique<OpeningLoad> (std::move (load));
        announceLoadingStateChanged (true, processor->getMediaSource() != nullptr);
        return true;
    }

    // Opened here: an earlier load's file still being opened is not wanted.
    if (opening != nullptr)
    {
        opening.reset();
        opener->cancel();
    }
    int32_t error = 0;
    MediaSource* source = nullptr;
    if (formats != nullptr)
        source = formats->createMediaSource (path, error);
    else
        error = unspecified;
    return completeLoad (load, source, error);
}

void Player::tellUnreadable (MediaSource& source)
{
    auto* reader = source.getReader();
    const auto from = reader != nullptr ? reader->getUnreadableFrom() : -1;
    if (from < 0 || reader->sampleRate <= 0.0)
        return;
    toldUnreadable = &source;
    const auto seconds = (int) ((double) from / reader->sampleRate);
    const auto title = loadedTrack != nullptr ? textOf (*loadedTrack, prop::name) : juce::String();
    const auto shown = title.isNotEmpty() ? title : juce::File (loadedTrack != nullptr ? loadedTrack->getFilePath() : juce::String()).getFileName();
    tellTrackTrouble (TRANS ("The disk of \"%s\" could not be read to the end: deck %c holds its first %t.")
                          .replace ("%s", shown)
                          .replace ("%c", juce::String::charToString (getDeckNumber() == 1 ? 'A' : 'B'))
                          .replace ("%t", juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2)));
}

void Player::cancelOpening()
{
    if (opening == nullptr)
        return;
    opening.reset();
    if (opener != nullptr)
        opener->cancel();
    loading = false;
    announceLoadingStateChanged (false, processor != nullptr && processor->getMediaSource() != nullptr);
}

void Player::fileOpened (MediaFormatManager::OpenedFile opened)
{
    takeOpenedFile (std::move (opening), std::move (opened));
}

bool Player::takeOpenedFile (std::unique_ptr<OpeningLoad> load, MediaFormatManager::OpenedFile opened)
{
    auto* formats = MediaFormatManager::getInstance();
    const bool quitting = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                          && juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    // The deck may have started playing meanwhile, with the security setting on.
    if (load == nullptr || formats == nullptr || processor == nullptr || quitting || (! canLoad() && ! load->options.force))
    {
        MediaFormatManager::closeElsewhere (std::move (opened.reader));
        loading = false;
        if (load != nullptr && load->options.recordResult)
            lastLoadResult.store (false);
        announceLoadingStateChanged (false, processor != nullptr && processor->getMediaSource() != nullptr);
        return false;
    }
    // A disk that found the file at once may still give its bytes slowly:
    // the load's analysis then reads it on the pool as well.
    if (opened.readsSlowly)
        load->inBackground = true;
    int32_t error = 0;
    auto* source = formats->createMediaSource (load->track->getFilePath(), std::move (opened), error);
    return completeLoad (*load, source, error);
}

bool Player::completeLoad (const OpeningLoad& load, MediaSource* source, int32_t error)
{
    const auto& track = load.track;
    const auto& options = load.options;
    auto* requester = options.requester != nullptr ? options.requester : &manual;
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    const double keptPosition = load.keptPosition;
    const bool keptPlaying = load.keptPlaying;
    auto fail = [&]
    {
        loading = false;
        if (options.recordResult)
            lastLoadResult.store (false);
        return false;
    };

    // A collection track's missing mark follows what the open found (the
    // file was looked for off the message thread).
    if (collectionTrack != nullptr && (source != nullptr || error == fileNotFound) && collectionTrack->isSourceMissing() != (source == nullptr))
    {
        if (source == nullptr)
            collectionTrack->addStatusItem (tracks::Track::missingFileKind);
        else
            collectionTrack->removeStatusItem (tracks::Track::missingFileKind);
    }

    if (source == nullptr)
    {
        setLoadError (error != 0 ? error : unspecified, ! options.silent);
        loading = false;
        announceLoadingStateChanged (false, processor->getMediaSource() != nullptr);
        return fail();
    }

    processor->requestClockResync();

    if (processor->getMediaSource() != nullptr && processor->getMediaSource() != source)
    {
        if (! unloadTrack ({ .announce = false, .requester = requester }))
        {
            processor->cancelClockResync();
            source->releaseResources();
            delete source;
            loading = false;
            announceLoadingStateChanged (false, processor->getMediaSource() != nullptr);
            return fail();
        }
    }
    else
    {
        announceLoadingStateChanged (true, false);
    }

    announceTrackChanging();

    loadedTrack = collectionTrack;
    setTrackPorts (track.get());
    if (loadedTrack != nullptr)
    {
        loadedTrack->addListener (this);
        loadedTrack->refreshAnalysisStatus();
        loadedTrack->addAnalysisResultListener (this);
    }

    if (! handOver (source))
    {
        processor->clearPendingMediaSource();
        setLoadError (noAudioThread, ! options.silent);
        loading = false;
        announceLoadingStateChanged (false, processor->getMediaSource() != nullptr);
        dropLoadedTrack();
        return fail();
    }

    trackLoaded = true;
    toldUnreadable = nullptr;
    lastLoadInBackground = load.inBackground;
    // Known before the change is told: its listeners (the overview among
    // them) read the new track's length, not the one before.
    trackLength = source->getLengthMs();
    resetForNewTrack (true, options.force, true, true, settingBool (settings, SettingIds::resetPlayersPitchAtTrackLoad, false));
    announceTrackChanged();

    // The new track's cue loops replace the old one's (a track without
    // any has none).
    cueLoops = tracks::CueLoops();
    if (auto* saved = collectionTrack != nullptr ? collectionTrack->getCueLoops() : nullptr)
        applyTrackCueLoops (*saved);

    const auto& bpm = track->getValue (lube::Id (prop::bpm));
    if (bpm.isDefined())
        source->setBpm ((float) bpm.getNumeric());

    double gain = 0.0;
    if (settingBool (settings, SettingIds::readTrackGainAtLoad, true))
    {
        const auto& g = track->getValue (lube::Id (prop::gainDb));
        if (g.isDefined())
            gain = g.getNumeric();
    }
    setTrackGain (gain, false);

    if (collectionTrack != nullptr)
    {
        const auto missing = applyAnalysisResult (*collectionTrack);
        if (missing != 0 && analyzer)
            analyzer (*collectionTrack, missing);
    }

    announceDirectionChanged();

    LoadedDeckMarks::current().trackLoaded (*track, getDeckNumber());
    track->addStatusItem (LoadedDeckMarks::playedStatusKind, 0.0f);

    notifyTrackLoaded (requester, track);
    notifyTrackChanged (requester, track);

    loading = false;
    announceLoadingStateChanged (false, processor->getMediaSource() != nullptr);
    if (options.recordResult)
        lastLoadResult.store (true);

    if (! options.announce && keptPosition >= 0.0)
    {
        processor->seekTo (std::min (keptPosition, trackLength), 0, false);
        if (keptPlaying)
            play();
    }
    else if (load.playWhenLoaded)
        play();
    return true;
}

void Player::dropLoadedTrack()
{
    if (loadedTrack != nullptr)
    {
        loadedTrack->removeListener (this);
        loadedTrack->removeAnalysisResultListener (this);
    }
    loadedTrack = nullptr;
    setTrackPorts (nullptr);
}

bool Player::unloadTrack (const UnloadOptions& options)
{
    // An unload asked for while a file is being opened gives that load up too.
    if (! options.onlyWhenLoadable || canLoad())
        cancelOpening();
    if (! trackLoaded || processor == nullptr || processor->getMediaSource() == nullptr || (options.onlyWhenLoadable && ! canLoad()))
        return false;

    auto* old = processor->getMediaSource();
    if (! handOver (nullptr))
    {
        processor->clearPendingMediaSource();
        setLoadError (noAudioThread, ! options.silent);
        return false;
    }

    auto* requester = options.requester != nullptr ? options.requester : &manual;

    core::Ref<tracks::Track> released (loadedTrack.get());
    if (loadedTrack != nullptr)
    {
        loadedTrack->removeListener (this);
        loadedTrack->removeAnalysisResultListener (this);
        LoadedDeckMarks::current().trackUnloaded (*loadedTrack, getDeckNumber());
        notifyTrackUnloaded (requester, released);
    }

    announceTrackChanging();
    loadedTrack = nullptr;
    setTrackPorts (nullptr);
    trackLoaded = false;
    resetForNewTrack (true, options.restoreExternalMode, true, true, false);
    announceTrackChanged();

    if (options.announce)
        if (auto* plugins = PluginManager::getInstanceIfExists())
            plugins->forwardTrackLoaded (getDeckNumber(), {});

    announceActiveLoopChanged (getActiveLoop());
    setTrackGain (0.0, false);

    old->releaseResources();
    delete old;

    announceLoadingStateChanged (loading, processor->getMediaSource() != nullptr);
    return true;
}

void Player::resetForNewTrack (bool clearLocators, bool option, bool resetLoop, bool resetBeatGrid, bool resetPitch)
{
    if (processor == nullptr)
        return;

    if (resetBeatGrid)
        processor->setPendingBeatGrid (P::sharedEmptyGrid());

    stopStutter();
    if (processor->isActionPending())
        processor->flushPendingAction (false);

    processor->resetForLoad (clearLocators, option, resetPitch);

    if (clearLocators)
    {
        for (int n = 0; n < numLocators; ++n)
            cueLoops.remove (firstLocatorEntry + n);
        for (int n = 0; n < numLocators; ++n)
            announceLocatorChanged (n);
    }

    if (resetLoop)
        activeLoop = LoopRange();
}

uint32_t Player::applyAnalysisResult (tracks_db::CollectionTrack& track)
{
    // The parts an analysis computes: 1 length, 2 peaks, 4 tempo with grid,
    // 8 gain, 32 video.
    constexpr uint32_t lengthPart = 1, peaksPart = 2, gridPart = 4;
    constexpr uint32_t everything = 1 | 2 | 4 | 8 | 32;
    auto* source = processor != nullptr ? processor->getMediaSource() : nullptr;
    if (source == nullptr || source->getTotalLengthInSamples() <= 0)
        return lengthPart;

    auto result = track.getAnalysisResult();
    if (result == nullptr || result->isEmpty())
        return everything;

    uint32_t missing = 0;
    const bool hasGrid = result->hasBeatGrid();
    const tracks::BeatGridBase* grid = nullptr;
    if (hasGrid)
    {
        grid = &result->lockBeatGrid();
        processor->setPendingBeatGrid (*grid);
        requestSyncWithSamplerClock();
    }
    else
    {
        missing |= gridPart | lengthPart;
        processor->setPendingBeatGrid (P::sharedEmptyGrid());
    }

    // A track without a cue point gets one on its grid's first beat, and a
    // deck that waits at the start of it moves there.
    double start = -1.0, end = -1.0;
    const auto* stored = track.getCueLoops();
    if (stored == nullptr || ! stored->getCueLoop (cuePointEntry, start, end))
    {
        if (grid != nullptr && ! grid->isEmpty())
        {
            const double firstBeat = grid->getFirstBeatPosition (0.0);
            setCuePoint (false, firstBeat, true);
            const bool absolute = processor->isExternallyControlled() && processor->getExternalControlMode() == 0;
            if (! isPlaying() && processor->getElapsedPosition() == 0.0 && ! absolute)
                seekToFraction (false, processor->getValue (P::cuePointParam), false, false);
        }
    }
    if (hasGrid)
        result->unlockBeatGrid();

    if (! result->hasPeaks())
        missing |= peaksPart | lengthPart;
    return missing;
}

namespace
{
Player::SamplerClockSync& samplerClockSync()
{
    static Player::SamplerClockSync sync;
    return sync;
}
}

void Player::setSamplerClockSync (SamplerClockSync sync) { samplerClockSync() = std::move (sync); }

bool Player::requestSyncWithSamplerClock()
{
    samplerSyncClock = nullptr;
    if (processor != nullptr && ! isPlaying())
        if (auto& sync = samplerClockSync())
            samplerSyncClock = sync (*this);
    if (samplerSyncClock != nullptr)
        return true;
    // No linked sampler clock: the deck's clock reports its tempo again.
    if (processor != nullptr)
        processor->cancelClockResync();
    return false;
}

void Player::forwardTrackToPlugins()
{
    if (! portLoadOptions.announce)
        return;
    if (auto* plugins = PluginManager::getInstanceIfExists())
        plugins->forwardTrackLoaded (getDeckNumber(), loadedTrack != nullptr ? loadedTrack->getFilePath() : juce::String());
}

void Player::setAnalyzer (Analyzer a) { analyzer = std::move (a); }

//==============================================================================
// gorvi::Player
bool Player::loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> track, bool option)
{
    return loadTrack (std::move (track), { .force = option, .requester = requester });
}

bool Player::unloadTrack (const gorvi::PlayerController* requester)
{
    return unloadTrack (UnloadOptions { .requester = requester });
}

void Player::releaseTrack() { unloadTrack (UnloadOptions { .requester = &manual }); }

void Player::stopStutter()
{
    stopTimer (0);
    if (processor != nullptr && (stutterRunning || processor->isStuttering()))
        processor->stopStutter();
    stutterRunning = false;
}

bool Player::isPlaying() const { return processor != nullptr && processor->isPlaying(); }

core::Ref<tracks::Track> Player::getTrack() const { return core::Ref<tracks::Track> (loadedTrack.get()); }

void Player::setPosition (const gorvi::PlayerController* requester, double positionMs)
{
    if (processor != nullptr)
    {
        processor->seekTo (positionMs, 0, false);
        announcePositionChanged();
    }
    notifyPositionChanged (requester);
}

double Player::getPosition() const { return processor != nullptr ? processor->getElapsedPosition() : 0.0; }

void Player::setValue (const gorvi::PlayerController* requester, double value)
{
    trackLength = value;
    notifyParameterChanged (requester);
}

double Player::getLengthMs() const { return processor != nullptr ? processor->getTrackLengthMs() : 0.0; }

bool Player::canLoad() const
{
    if (! settingBool (settings, SettingIds::securityMode, true))
        return true;
    if (processor == nullptr)
        return false;
    if (processor->isExternallyControlled())
        return processor->isStandingStill();
    return ! processor->isPlaying() && ! processor->isHeldOrScratching();
}

bool Player::canUnload() const
{
    if (! settingBool (settings, SettingIds::securityMode, true))
        return true;
    if (processor == nullptr)
        return false;
    if (! isExternallyControlled())
        return ! processor->isPlaying();
    return processor->getMediaSource() == nullptr;
}

bool Player::isExternallyControlled() const { return processor != nullptr && processor->isExternallyControlled(); }

juce::String Player::getLoadErrorMessage (int code) const
{
    switch (code)
    {
        case 0: return juce::translate ("No Error");
        case 1: return juce::translate ("File too big to be loaded into memory");
        case 2: return juce::translate ("Unknown Format");
        case 3: return juce::translate ("Invalid File");
        case 4: return juce::translate ("File access is restricted, try relocating the track first");
        case 6: return juce::translate ("File not found");
        case 7: return juce::translate ("Check your audio settings");
        default: return juce::translate ("Unspecified Error");
    }
}

void Player::handleAsyncUpdate()
{
    // The load error first, then the ports.
    gorvi::Player::handleAsyncUpdate();
    if (hasQueuedPorts())
        dispatchHandlerFirst();
}

void Player::setRemoteModule (nolva::Module* module) noexcept { remoteOverride.store (module); }

nolva::Module* Player::getRemoteModule()
{
    if (auto* module = remoteOverride.load())
        return module;
    return nolva::Module::getInstance();
}

void Player::setTrackPorts (tracks::Track* track)
{
    trackPort.update();
    trackPort.disableNotifications();
    trackPort.setReference (track);
    trackPort.enableNotifications();
    unloader.setTrack (track);
}

void Player::portsChanged()
{
    if (! hasChanged (&trackPort))
        return;

    auto track = trackPort.getReference();
    // Whether the file is there is the open's question, asked off the message
    // thread (a disk that stalls would hold the window on a look at it): only
    // a path that names no file is refused here, and a deck that takes no
    // load now (it plays) asks here, to say why nothing loads.
    if (auto* collectionTrack = gorvi::toCollectionTrack (track))
    {
        const bool loads = canLoad() || portLoadOptions.force;
        if (! juce::File::isAbsolutePath (collectionTrack->getFilePath()) || (! loads && ! collectionTrack->checkFileExists()))
        {
            if (! collectionTrack->isSourceMissing())
                collectionTrack->addStatusItem (tracks::Track::missingFileKind);
            // The window shows at once; nothing is loaded and the port goes
            // back to the track the deck holds.
            setLoadError (fileNotFound, false);
            gorvi::Player::handleAsyncUpdate();
            setTrackPorts (loadedTrack.get());
            return;
        }
    }

    const auto options = portLoadOptions;
    portLoadOptions = {};
    if (track == nullptr)
        return;
    // A port load that loaded nothing leaves the port on the track the deck holds.
    const LoadOptions load { .force = options.force, .load = options.load, .announce = options.announce, .requester = options.requester };
    if (! loadTrack (std::move (track), load))
        setTrackPorts (loadedTrack.get());
}

//==============================================================================
bool Player::isIdle() const
{
    if (processor != nullptr && (processor->isPlaying() || processor->isCueing() || processor->isActionPending()))
        return false;
    return processor == nullptr || processor->getMediaSource() == nullptr;
}

bool Player::isIdleAndEmpty() const { return isIdle() && ! isAutoplayBusy(); }

double Player::getAdjustPosition() const
{
    if (processor == nullptr)
        return 0.0;
    const auto loop = getActiveLoop();
    switch (processor->getLoopAdjustMode())
    {
        case 1: return loop.entryPosition();
        case 2: return loop.exitPosition();
        default: return processor->getElapsedPosition();
    }
}

void Player::setTrackGain (double gainDb, bool writeToCollection)
{
    if (std::isnan (gainDb))
        gainDb = 0.0;

    if (processor != nullptr)
    {
        processor->setTrackGainDb (gainDb);
        trackGain = (float) processor->getTrackGainDb();
        if (writeToCollection && loadedTrack != nullptr)
            loadedTrack->setValue (lube::Id (prop::gainDb), lube::Value::of<tracks::GainType> ((float) gainDb));
        return;
    }

    const float stored = P::normalizeTrackGain (juce::jlimit (-12.0, 12.0, gainDb));
    const int index = parameters.indexOf ("Gain");
    if (parameters.getValue (index) != stored)
        parameters.setValue (index, stored);
}

bool Player::setPitchMode (int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    const float value = (float) mode / 2.0f;
    if (processor != nullptr)
    {
        if (stateOf (processor->getValue (P::pitchModeParam), 2) == mode)
            announcePitchModeChanged();
        else
            processor->setParameterNotifyingListeners (P::pitchModeParam, value);
        return true;
    }
    const int index = parameters.indexOf ("Pitch Mode");
    if (parameters.getValue (index) != value)
        parameters.setValue (index, value);
    return true;
}

bool Player::setPitchRangeIndex (int rangeIndex)
{
    if (rangeIndex < 0 || rangeIndex > 6)
        return false;
    const float value = (float) rangeIndex / 6.0f;
    if (processor != nullptr)
    {
        if (processor->getPitchRangeIndex() == rangeIndex)
            announcePitchRangeChanged();
        else
            processor->setParameterNotifyingListeners (P::pitchRangeParam, value);
        return true;
    }
    const int index = parameters.indexOf ("Pitch Range");
    if (parameters.getValue (index) != value)
        parameters.setValue (index, value);
    return true;
}

bool timeRangesOverlap (const core::TimeRange& a, const core::TimeRange& b) noexcept
{
    return std::min (a.getEnd(), b.getEnd()) - std::max (a.start, b.start) >= 0.0;
}

void Player::tempoTapped (double tempo)
{
    if (getTrack() != nullptr)
        applyTappedTempo (tempo);
}

void Player::applyTappedTempo (double tempo)
{
    if (processor == nullptr)
        return;
    const double ratio = processor->getPitchRatio();
    if (ratio == 0.0)
        return;
    const double trackTempo = tempo / ratio;
    if (auto* source = processor->getMediaSource())
        source->setBpm ((float) trackTempo);
    if (loadedTrack != nullptr)
        loadedTrack->setValue (lube::Id (prop::bpm), lube::Value::of<tracks::TempoType> (trackTempo));
}

double Player::getCuePointPosition() const
{
    double start = -1.0, end = -1.0;
    if (trackLoaded && hasMediaSource() && cueLoops.getCueLoop (cuePointEntry, start, end))
        return start;
    return -1.0;
}

double Player::getTempo() const
{
    return processor != nullptr ? processor->getTempo (false) : 0.0;
}

//==============================================================================
void Player::rowChanged (stuff::Row*, lube::Id column, const lube::Value& value)
{
    const auto id = column.get();
    if (id == prop::bpm)
    {
        if (processor != nullptr)
            if (auto* source = processor->getMediaSource())
                source->setBpm ((float) value.getNumeric());
        announceTrackModified();
    }
    else if (id >= prop::name && id <= prop::genre)
        announceTrackModified();
    else if (id == prop::gainDb)
        setTrackGain (value.getNumeric(), false);
    else if (id == prop::artwork)
        announceArtworkChanged();
}

void Player::analysisResultChanged (tracks_db::AnalysisResult*, uint32_t changedParts)
{
    // A new beat grid (an analysis finished after the load, or the grid was
    // edited): the deck takes it.
    if ((changedParts & tracks_db::AnalysisResult::beatGridPart) != 0 && processor != nullptr && loadedTrack != nullptr)
    {
        processor->requestClockResync();
        applyAnalysisResult (*loadedTrack);
        processor->cancelClockResync();
    }
    if ((changedParts & 2) != 0)
        announcePeaksChanged();
}
} // namespace druvo
