#include <druvo/sampler/druvo_SamplePlayer.h>

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/deck_engine/druvo_HandOver.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/widgets/druvo_DeckNoticeWindow.h>
#include <druvo/deck/druvo_Player.h>
#include <druvo/sampler/druvo_MemoryTrack.h>
#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>
#include <druvo/session/druvo_SamplerAudioProcessor.h>

#include <core/core_MessageThread.h>
#include <control/control_ControlCenter.h>
#include <services/services_Services.h>
#include <tracks/tracks_BeatGrid.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
namespace
{
using P = SamplePlayerAudioProcessor;
namespace prop = tracks::property;

// The loop sizes 0 to 10 in beats.
constexpr double loopBeats[] = { 1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };

// Shared by every sample player: the end-warning time (ms).
std::atomic<double> endWarningMs { 30000.0 };

int padStateOf (float value) noexcept { return juce::jlimit (0, 2, (int) (value * 2.0f)); }
} // namespace

//==============================================================================
bool SampleNotificationSlots::post (int kind, double a, double b) noexcept
{
    if (kind < 0 || kind >= numKinds)
        return false;
    auto& slot = slots[(size_t) kind];
    // Claim: the sequence goes odd for the time of the copy. Two writers of
    // the same kind at once are rare; the second waits a few turns.
    for (int turn = 0; turn < 1000; ++turn)
    {
        auto seq = slot.sequence.load (std::memory_order_relaxed);
        if ((seq & 1u) == 0 && slot.sequence.compare_exchange_weak (seq, seq + 1, std::memory_order_acquire))
        {
            slot.words[0].store (a, std::memory_order_relaxed);
            slot.words[1].store (b, std::memory_order_relaxed);
            if (! slot.pending.load (std::memory_order_relaxed))
            {
                slot.order.store (nextOrder.fetch_add (1, std::memory_order_relaxed), std::memory_order_relaxed);
                slot.pending.store (true, std::memory_order_relaxed);
                waiting.fetch_add (1, std::memory_order_relaxed);
            }
            slot.sequence.store (seq + 2, std::memory_order_release);
            return true;
        }
    }
    return false;
}

int SampleNotificationSlots::take (std::array<Posted, numKinds>& out) noexcept
{
    int count = 0;
    std::array<uint64_t, numKinds> orders {};
    for (int kind = 0; kind < numKinds; ++kind)
    {
        auto& slot = slots[(size_t) kind];
        for (;;)
        {
            auto seq = slot.sequence.load (std::memory_order_acquire);
            if ((seq & 1u) != 0)
                continue;
            if (! slot.pending.load (std::memory_order_relaxed))
                break;
            // Taking it is a write too: claim the slot for the copy.
            if (! slot.sequence.compare_exchange_weak (seq, seq + 1, std::memory_order_acquire))
                continue;
            out[(size_t) count].kind = kind;
            out[(size_t) count].words = { slot.words[0].load (std::memory_order_relaxed), slot.words[1].load (std::memory_order_relaxed) };
            orders[(size_t) count] = slot.order.load (std::memory_order_relaxed);
            slot.pending.store (false, std::memory_order_relaxed);
            waiting.fetch_sub (1, std::memory_order_relaxed);
            slot.sequence.store (seq + 2, std::memory_order_release);
            ++count;
            break;
        }
    }
    // First posted first delivered.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && orders[(size_t) j] < orders[(size_t) j - 1]; --j)
        {
            std::swap (orders[(size_t) j], orders[(size_t) j - 1]);
            std::swap (out[(size_t) j], out[(size_t) j - 1]);
        }
    return count;
}

//==============================================================================
SamplePlayer::SamplePlayer (const int& samplerNumber, int pad, settings::SettingsManager* settingsManager)
    : Refreshable ("Sample", true),
      gorvi::Player (samplerNumber),
      gorvi::PlayerController ("Sampler"),
      padNumber (pad),
      settings (settingsManager)
{
    setLoadError (0, false);
    setRefreshing (true);
    if (settings != nullptr)
    {
        settings->addListener (this);
        settings->sendAllSettings (*this);
    }
    tempoTapper.addListener (this);

    parameters.reserve (64);
    const std::pair<const char*, float> defaults[] = { { "Pitch Mode", 1.0f }, { "Pitch Value", 0.0f }, { "Gain", 0.12f },
                                                       { "Playback State", 0.5f }, { "Bend State", 0.0f }, { "BPM", 0.0f },
                                                       { "Looping Mode", 0.0f }, { "Volume", 1.0f }, { "Mute", 0.0f },
                                                       { "Sync", 1.0f }, { "Pitch Bend", 0.5f } };
    for (const auto& [name, value] : defaults)
        parameters.add (name, value);

    gorvi::Player::addListener (static_cast<gorvi::PlayerController*> (this));
    addPort (&trackPort);
    unloader.getInput().connect (&trackPort, false);
}

SamplePlayer::~SamplePlayer()
{
    setSampler (nullptr);
    setAudioProcessor (nullptr);
    tempoTapper.removeListener (this);
    if (settings != nullptr)
        settings->removeListener (this);
    removePort (&trackPort);
    dropLoadedTrack();
    gorvi::Player::removeListener (static_cast<gorvi::PlayerController*> (this));
    for (auto* l : listeners)
        if (l != nullptr && l->samplePlayer == this)
            l->samplePlayer = nullptr;
}

bool SamplePlayer::settingBool (int32_t id, bool fallback) const
{
    if (settings == nullptr || ! settings->hasSetting (id))
        return fallback;
    const auto& v = settings->getValue (id);
    return v.isBool() ? v.getBool() : fallback;
}

//==============================================================================
void SamplePlayer::setAudioProcessor (SamplePlayerAudioProcessor* newProcessor)
{
    if (newProcessor == processor)
        return;
    if (processor != nullptr)
    {
        processor->juce::AudioProcessor::removeListener (this);
        processor->removeChangeListener (this);
    }
    processor = newProcessor;
    seenValid = false;
    if (processor == nullptr)
        return;
    processor->setParameters (parameters);
    processor->juce::AudioProcessor::addListener (this);
    processor->addChangeListener (this);
    readProcessorParameters();
    if (settings != nullptr)
        settings->sendAllSettings (*this);
    for (size_t i = 0; i < listeners.size(); ++i)
        sendCurrentState (listeners[i]);
}

//==============================================================================
// Listeners and notifications
void SamplePlayer::addListener (SamplePlayerListener* listener)
{
    if (listener == nullptr)
        return;
    listener->samplePlayer = this;
    listeners.push_back (listener);
}

void SamplePlayer::removeListener (SamplePlayerListener* listener)
{
    auto it = std::find (listeners.begin(), listeners.end(), listener);
    if (it == listeners.end())
        return;
    listener->samplePlayer = nullptr;
    listeners.erase (it);
}

template <class Call>
void SamplePlayer::callListeners (Call&& call)
{
    // A listener added during a delivery hears it too.
    for (size_t i = 0; i < listeners.size(); ++i)
        call (listeners[i]);
}

void SamplePlayer::raise (int kind, double a, double b)
{
    if (kind == audioSettings)
    {
        deliver (kind, a, b);
        return;
    }
    if (core::isMessageThread())
    {
        deliver (kind, a, b);
        return;
    }
    if (kind == aboutToChange || kind == playModeKind || kind == loopRangeKind)
        return;
    posted.post (kind, a, b);
}

void SamplePlayer::deliver (int kind, double a, double b)
{
    auto* me = this;
    switch (kind)
    {
        case aboutToChange: callListeners ([&] (auto* l) { l->sampleAboutToChange (me); }); break;
        case changed: callListeners ([&] (auto* l) { l->sampleChanged (me); }); break;
        case position: callListeners ([&] (auto* l) { l->playPositionChanged (me, a); }); break;
        case state:
            callListeners ([&] (auto* l) { l->playbackStateChanged (me, (int) a, b != 0.0); });
            checkClockReference ((int) a);
            break;
        case pitch:
            callListeners ([&] (auto* l) { l->pitchChanged (me, (float) a, b); });
            if (settings != nullptr)
                settingChanged (*settings, SettingIds::bpmDetectionRange);
            break;
        case pitchMode: callListeners ([&] (auto* l) { l->pitchModeChanged (me, (int) a); }); break;
        case loopOn: callListeners ([&] (auto* l) { l->loopSwitchedOn (me); }); break;
        case loopOff: callListeners ([&] (auto* l) { l->loopSwitchedOff (me); }); break;
        case activeLoop:
        {
            refreshActiveLoop();
            const auto loop = activeLoopRange;
            callListeners ([&] (auto* l) { l->activeLoopChanged (me, loop); });
            break;
        }
        case tempo: callListeners ([&] (auto* l) { l->tempoChanged (me, a); }); break;
        case bend: callListeners ([&] (auto* l) { l->bendChanged (me, a != 0.0, b != 0.0); }); break;
        case endWarningKind: callListeners ([&] (auto* l) { l->endWarningChanged (me, a != 0.0); }); break;
        case info: callListeners ([&] (auto* l) { l->sampleInfoChanged (me); }); break;
        case loopRangeKind: callListeners ([&] (auto* l) { l->loopRangeChanged (me, a, b); }); break;
        case gainKind: callListeners ([&] (auto* l) { l->gainChanged (me, (float) a); }); break;
        case readyRange:
        {
            const auto range = lastReadyRange;
            callListeners ([&] (auto* l) { l->readyRangeChanged (me, range); });
            break;
        }
        case audioSettings: callListeners ([&] (auto* l) { l->audioSettingsChanged (me, a, (int) b); }); break;
        case loadingKind: callListeners ([&] (auto* l) { l->loadingChanged (me, a != 0.0, b != 0.0); }); break;
        case volumeKind: callListeners ([&] (auto* l) { l->volumeChanged (me, (float) a); }); break;
        case muteKind: callListeners ([&] (auto* l) { l->muteChanged (me, a != 0.0); }); break;
        case playModeKind: callListeners ([&] (auto* l) { l->playModeChanged (me, (int) a); }); break;
        case syncKind: callListeners ([&] (auto* l) { l->syncChanged (me, a != 0.0); }); break;
        case loopSizeKind: callListeners ([&] (auto* l) { l->loopSizeChanged (me, (int) a); }); break;
        default: break;
    }
}

void SamplePlayer::drainNotifications()
{
    std::array<SampleNotificationSlots::Posted, SampleNotificationSlots::numKinds> taken;
    while (! posted.isEmpty())
    {
        const int taken_ = posted.take (taken);
        for (int i = 0; i < taken_; ++i)
            deliver (taken[(size_t) i].kind, taken[(size_t) i].words[0], taken[(size_t) i].words[1]);
        if (taken_ == 0)
            break;
    }
}

void SamplePlayer::sendCurrentState (SamplePlayerListener* listener)
{
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        return;
    auto* me = this;
    auto* l = listener;
    const bool hasSource = getMediaSource() != nullptr;
    l->sampleInfoChanged (me);
    l->playPositionChanged (me, processor != nullptr ? processor->getElapsedPosition() : 0.0);
    l->playbackStateChanged (me, processor != nullptr ? (int) processor->getPlaybackState() : (int) stopped, hasSource);
    l->pitchChanged (me, processor != nullptr ? processor->getParameter (P::resultantPitch) : 0.5f,
                     processor != nullptr ? processor->getAbsoluteRate() : 1.0);
    l->pitchModeChanged (me, getPitchMode());
    l->activeLoopChanged (me, getActiveLoop());
    l->tempoChanged (me, getTempo());
    l->endWarningChanged (me, endWarning);
    const auto loop = processor != nullptr ? processor->getSourceLoopRange() : core::TimeRange();
    l->loopRangeChanged (me, loop.start, loop.length);
    l->audioSettingsChanged (me, processor != nullptr ? processor->getSampleRate() : 44100.0,
                             processor != nullptr ? processor->getBlockSize() : 512);
    l->loadingChanged (me, loading, hasSource);
    l->volumeChanged (me, getVolume());
    l->muteChanged (me, isMuted());
    l->playModeChanged (me, playMode);
    l->syncChanged (me, getSyncState());
    l->loopSizeChanged (me, loopSize);
    l->bendChanged (me, isBending (true), isBending (false));
}

//==============================================================================
// Parameter changes of the processor
void SamplePlayer::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (core::isMessageThread())
    {
        readProcessorParameters();
        return;
    }
    // Another thread: only what a slot carries, delivered at the next refresh.
    switch (index)
    {
        case P::playbackState: posted.post (state, playbackStateOf<P::State> (value), getMediaSource() != nullptr ? 1.0 : 0.0); break;
        case P::volume: posted.post (volumeKind, value); break;
        case P::mute: posted.post (muteKind, value >= 0.5f ? 1.0 : 0.0); break;
        case P::sync: posted.post (syncKind, value >= 0.5f ? 1.0 : 0.0); break;
        case P::pitchMode: posted.post (pitchMode, (int) value); break;
        case P::gain: posted.post (gainKind, value * 100.0 - 12.0); break;
        case P::resultantPitch: posted.post (pitch, value, processor != nullptr ? processor->getAbsoluteRate() : 1.0); break;
        case P::audioPlaybackSettings:
            if (processor != nullptr)
                deliver (audioSettings, processor->getSampleRate(), processor->getBlockSize());
            break;
        default: break;
    }
}

void SamplePlayer::changeListenerCallback (juce::ChangeBroadcaster*) { readProcessorParameters(); }

void SamplePlayer::readProcessorParameters()
{
    if (processor == nullptr)
        return;
    for (int i = 0; i < P::parameterCount; ++i)
    {
        const float value = processor->getParameter (i);
        const bool first = ! seenValid;
        if (! first && value == seen[(size_t) i] && i != P::audioPlaybackSettings && i != P::loopChanged)
            continue;
        seen[(size_t) i] = value;
        if (! first)
            parameterChangedOnMessageThread (i, value);
    }
    if (! seenValid)
    {
        seenValid = true;
        deliver (audioSettings, processor->getSampleRate(), processor->getBlockSize());
    }
}

void SamplePlayer::parameterChangedOnMessageThread (int index, float value)
{
    switch (index)
    {
        case P::pitchMode: raise (pitchMode, (int) value); break;
        case P::loopingMode:
            if (getMediaSource() != nullptr)
            {
                if (value < 0.5f && isSourceLooping())
                    raise (loopOff);
                else if (value >= 0.5f)
                {
                    applyLoopSize();
                    if (! isSourceLooping())
                        raise (loopOn);
                }
            }
            break;
        case P::resultantPitch: raise (pitch, value, processor->getAbsoluteRate()); break;
        case P::playbackState:
        {
            const int s = playbackStateOf<P::State> (value);
            raise (state, s, getMediaSource() != nullptr ? 1.0 : 0.0);
            if (! processor->isPlaying() && ! processor->isWaiting())
            {
                seekTo (0.0);
                setLooping (false);
            }
            break;
        }
        case P::bpm: raise (tempo, getTempo()); break;
        case P::gain: raise (gainKind, processor->getGainDb()); break;
        case P::volume: raise (volumeKind, value); break;
        case P::mute: raise (muteKind, value >= 0.5f ? 1.0 : 0.0); break;
        case P::sync: raise (syncKind, value >= 0.5f ? 1.0 : 0.0); break;
        case P::loopChanged: raise (activeLoop); break;
        case P::bendState:
        {
            const int b = padStateOf (value);
            raise (bend, b == 1 ? 1.0 : 0.0, b == 2 ? 1.0 : 0.0);
            break;
        }
        case P::audioPlaybackSettings: raise (audioSettings, processor->getSampleRate(), processor->getBlockSize()); break;
        default: break;
    }
}

void SamplePlayer::checkClockReference (int newState)
{
    if (newState != playing || owningSampler == nullptr || processor == nullptr)
        return;
    if (! owningSampler->getClock().isRunning() && processor->getTempo (false) > 0.0)
        owningSampler->setClockReference (processor);
}

//==============================================================================
// Values kept in the table until a processor is bound
void SamplePlayer::setParameterValue (int index, float value)
{
    if (processor != nullptr)
    {
        processor->setParameter (index, value);
        readProcessorParameters();
        return;
    }
    static const char* names[] = { "Pitch Mode", "Pitch Value", "Gain", "Playback State", "BPM", "Bend State", "Pitch Bend",
                                   "Looping Mode", "Volume", "Mute", "Sync" };
    if (index >= 0 && index < (int) std::size (names))
    {
        const int entry = parameters.indexOf (names[index]);
        if (entry < parameters.size())
            parameters.setValue (entry, value);
    }
}

namespace
{
float tableValue (const ParameterTable& table, const char* name, float fallback)
{
    const int i = table.indexOf (name);
    return i < table.size() ? table.getValue (i) : fallback;
}
} // namespace

void SamplePlayer::setVolume (float volume) { setParameterValue (P::volume, juce::jlimit (0.0f, 1.0f, volume)); }
float SamplePlayer::getVolume() const { return processor != nullptr ? processor->getVolume() : tableValue (parameters, "Volume", 1.0f); }
void SamplePlayer::setMute (bool on) { setParameterValue (P::mute, on ? 1.0f : 0.0f); }
bool SamplePlayer::isMuted() const { return (processor != nullptr ? processor->getParameter (P::mute) : tableValue (parameters, "Mute", 0.0f)) >= 0.5f; }
void SamplePlayer::setSync (bool on) { setParameterValue (P::sync, on ? 1.0f : 0.0f); }
bool SamplePlayer::getSyncState() const { return (processor != nullptr ? processor->getParameter (P::sync) : tableValue (parameters, "Sync", 1.0f)) >= 0.5f; }
void SamplePlayer::setPitchMode (int mode) { setParameterValue (P::pitchMode, mode != 0 ? 1.0f : 0.0f); }
int SamplePlayer::getPitchMode() const { return processor != nullptr ? (processor->getParameter (P::pitchMode) >= 0.5f ? 1 : 0) : 0; }

void SamplePlayer::setPitchValue (double value, bool relative)
{
    if (processor == nullptr)
        return;
    if (relative)
        value += processor->getParameter (P::pitchValue);
    setParameterValue (P::pitchValue, (float) juce::jlimit (0.0, 1.0, value));
}

void SamplePlayer::setPitchBend (double amount)
{
    setParameterValue (P::pitchBend, (float) ((juce::jlimit (-1.0, 1.0, amount) + 1.0) / 2.0));
}

double SamplePlayer::getPitchBend() const
{
    const float stored = processor != nullptr ? processor->getParameter (P::pitchBend) : tableValue (parameters, "Pitch Bend", 0.5f);
    return stored * 2.0 - 1.0;
}

void SamplePlayer::setBend (bool pressed, bool up) { setParameterValue (P::bendState, pressed ? (up ? 0.5f : 1.0f) : 0.0f); }

bool SamplePlayer::isBending (bool up) const
{
    if (processor == nullptr)
        return false;
    return padStateOf (processor->getParameter (P::bendState)) == (up ? 1 : 2);
}

void SamplePlayer::setGain (float dB)
{
    if (std::isnan (dB))
        dB = 0.0f;
    if (processor != nullptr)
    {
        processor->setGainDb (dB);
        readProcessorParameters();
        return;
    }
    const int i = parameters.indexOf ("Gain");
    if (i < parameters.size())
        parameters.setValue (i, (juce::jlimit (-12.0f, 12.0f, dB) + 12.0f) / 100.0f);
}

double SamplePlayer::getGainDb() const
{
    return processor != nullptr ? processor->getGainDb() : tableValue (parameters, "Gain", 0.12f) * 100.0 - 12.0;
}

double SamplePlayer::getTempo() const
{
    if (processor == nullptr)
        return 0.0;
    return juce::jlimit (0.0, 999.99, processor->getTempo (false));
}

double SamplePlayer::getSampleTempo (float factor) const
{
    if (processor == nullptr)
        return 0.0;
    double t = processor->getTempoAt (processor->getElapsedPosition());
    if (t <= 0.0)
        if (auto* source = getMediaSource())
            t = source->getBpm();
    return t * factor;
}

double SamplePlayer::getPlayedFraction() const
{
    const double length = getTrackLengthMs();
    return length > 0.0 && processor != nullptr ? processor->getElapsedPosition() / length : 0.0;
}

double SamplePlayer::getTrackLengthMs() const
{
    auto* source = getMediaSource();
    return source != nullptr ? source->getLengthMs() : 0.0;
}

MediaSource* SamplePlayer::getMediaSource() const { return processor != nullptr ? processor->getSource() : nullptr; }

bool SamplePlayer::isSourceLooping() const
{
    auto* source = getMediaSource();
    return source != nullptr && source->isLooping();
}

//==============================================================================
// Playback
bool SamplePlayer::isPlaying() const { return processor != nullptr && processor->isPlaying(); }
bool SamplePlayer::isWaiting() const { return processor != nullptr && processor->isWaiting(); }

void SamplePlayer::stop() { setParameterValue (P::playbackState, playbackValue (P::stopped)); }
void SamplePlayer::play() { setParameterValue (P::playbackState, playbackValue (P::playing)); }

void SamplePlayer::triggerPad()
{
    if (processor == nullptr)
        return;
    auto stopAtStart = [this]
    {
        stop();
        seekTo (0.0);
    };
    switch (playMode)
    {
        case toggle:
            setLooping (true);
            if (processor->isPlaying())
                return stopAtStart();
            if (processor->isActionPending() || processor->isWaiting())
            {
                processor->cancelPendingAction();
                return stopAtStart();
            }
            break;
        case trigger: setLooping (false); break;
        case hold: setLooping (true); break;
        default: break;
    }
    processor->startAt (0.0, quantize);
    readProcessorParameters();
}

void SamplePlayer::releasePad()
{
    if (processor == nullptr || playMode != hold)
        return;
    processor->cancelPendingAction();
    stop();
    seekTo (0.0);
}

void SamplePlayer::setPlayMode (int mode)
{
    if (mode < toggle || mode > hold)
        return;
    if (mode == trigger)
        setLooping (false);
    else
    {
        if (mode == hold && playMode != hold && isPlaying())
        {
            stop();
            seekTo (0.0);
        }
        setLooping (true);
    }
    playMode = mode;
    if (core::isMessageThread())
        deliver (playModeKind, mode, 0.0);
}

void SamplePlayer::setLooping (bool on)
{
    auto* source = getMediaSource();
    if (source == nullptr)
        return;
    const bool wasLooping = source->isLooping();
    if (on)
        applyLoopSize();
    // The audio thread switches the source at its next block.
    processor->setLooping (on);
    if (on && ! wasLooping)
        raise (loopOn);
    else if (! on && wasLooping)
        raise (loopOff);
}

void SamplePlayer::setLoopSize (int size)
{
    loopSize = size;
    applyLoopSize();
    raise (loopSizeKind, size);
}

void SamplePlayer::applyLoopSize()
{
    auto* source = getMediaSource();
    if (source == nullptr)
        return;
    double length = getTrackLengthMs();
    if (loopSize >= 0 && loopSize < fullLoop && clockTempo > 0.0)
    {
        const double own = getSampleTempo (1.0f);
        const double t = getSyncState() && own > 0.0 ? own : clockTempo;
        length = 60000.0 / t * loopBeats[loopSize];
    }
    // At least 256 samples.
    if (const double rate = processor->getSampleRate(); rate > 0.0)
        length = std::max (length, 256000.0 / rate);
    // The audio thread takes the loop at its next block and announces it.
    processor->setLoopRange (0.0, length);
    activeLoopRange = {};
    activeLoopRange.set (0.0, length);
    activeLoopRange.active = true;
    activeLoopRange.setEngaged (source->isLooping());
    const auto loop = activeLoopRange;
    auto* me = this;
    callListeners ([&] (auto* l) { l->activeLoopChanged (me, loop); });
}

void SamplePlayer::refreshActiveLoop()
{
    activeLoopRange = {};
    auto* source = getMediaSource();
    if (source == nullptr)
        return;
    const auto range = source->getLoopRange();
    activeLoopRange.set (range.start, range.length);
    activeLoopRange.active = true;
    activeLoopRange.setReversed (false);
    activeLoopRange.setEngaged (activeLoopRange.isActive() && source->isLooping());
}

LoopRange SamplePlayer::getActiveLoop()
{
    refreshActiveLoop();
    return activeLoopRange;
}

void SamplePlayer::seekTo (double target)
{
    auto* source = getMediaSource();
    if (source == nullptr)
        return;
    const auto loop = source->getLoopRange();
    target = juce::jlimit (-loop.start, getTrackLengthMs() + loop.length, target);
    refreshActiveLoop();
    const double start = activeLoopRange.range.start, length = activeLoopRange.range.length;
    if (source->isLooping() && activeLoopRange.isActive() && length > 0.0
        && activeLoopRange.contains (processor->getElapsedPosition(), 0.0))
    {
        if (target >= start)
            target = start + std::fmod (target - start, length);
        else
            target = start + length - std::fmod (start - target, length);
    }
    processor->seekTo (target);
}

//==============================================================================
// gorvi::Player
bool SamplePlayer::loadTrack (const gorvi::PlayerController* requester, core::Ref<tracks::Track> track, bool option)
{
    return loadTrack (std::move (track), option, false, false, requester);
}

bool SamplePlayer::unloadTrack (const gorvi::PlayerController* requester) { return unloadSample (requester, false, false); }

void SamplePlayer::setPosition (const gorvi::PlayerController* requester, double positionMs)
{
    if (processor != nullptr)
    {
        processor->seekTo (positionMs);
        raise (position, positionMs);
    }
    notifyPositionChanged (requester);
}

double SamplePlayer::getPosition() const
{
    return processor != nullptr && ! loading ? processor->getElapsedPosition() : 0.0;
}

void SamplePlayer::setValue (const gorvi::PlayerController* requester, double) { notifyParameterChanged (requester); }

bool SamplePlayer::canLoad() const
{
    if (! settingBool (SettingIds::securityMode, true))
        return true;
    return processor != nullptr && ! processor->isPlaying();
}

//==============================================================================
// Loading
bool SamplePlayer::handOver (MediaSource* source, bool quiet)
{
    // The audio thread takes the source at the start of its next block; one
    // that does not come within about a second leaves everything as it was.
    processor->processingEnabled.store (false);
    processor->sourceAdopted.store (false);
    const bool taken = handOverToAudioThread ([this, source] { processor->setPendingMediaSource (source); },
                                              [this, source] { return processor->getSource() == source; });
    if (! taken)
    {
        processor->clearPendingMediaSource();
        setLoadError (noAudioThread, ! quiet);
    }
    processor->processingEnabled.store (true);
    return taken;
}

void SamplePlayer::setTrackPorts (tracks::Track* track)
{
    trackPort.update();
    trackPort.disableNotifications();
    trackPort.setReference (track);
    trackPort.enableNotifications();
    unloader.setTrack (track);
}

void SamplePlayer::dropLoadedTrack()
{
    listenTo (nullptr);
    setTrackPorts (nullptr);
}

bool SamplePlayer::loadTrack (core::Ref<tracks::Track> track, bool force, bool quiet, bool, const gorvi::PlayerController* requester)
{
    return startLoad (PadLoad { std::move (track), force, quiet, requester, {} });
}

bool SamplePlayer::loadBankSample (core::Ref<tracks::Track> sample, SampleRefused refused)
{
    if (sample == nullptr)
        return false;
    // A path that names no file anywhere is not there: nothing to ask a disk.
    if (const auto path = sample->getFilePath(); dynamic_cast<MemoryTrack*> (sample.get()) == nullptr && ! juce::File::isAbsolutePath (path))
    {
        if (refused)
            refused (fileNotFound);
        return false;
    }
    return startLoad (PadLoad { std::move (sample), true, false, this, std::move (refused) });
}

bool SamplePlayer::startLoad (PadLoad load)
{
    auto& track = load.track;
    const bool force = load.force;
    if (load.requester == nullptr)
        load.requester = this;
    if (auto* centre = program::getControlCenter())
        centre->requireTakeOver();
    loading = true;
    auto end = [this] (bool result, bool announce)
    {
        loading = openingLoad != nullptr;
        if (announce)
            raise (loadingKind, loading ? 1.0 : 0.0, getMediaSource() != nullptr ? 1.0 : 0.0);
        return result;
    };

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->hasStopMessageBeenSent())
        return end (false, false);
    if (processor == nullptr || (! canLoadNow() && ! force) || track == nullptr)
        return end (false, false);

    if (track.get() == loadedTrack.get() && getMediaSource() != nullptr)
    {
        // The sample the pad holds was asked for again: a file being opened
        // for an earlier load is not wanted any more.
        cancelOpening();
        processor->reset();
        return end (true, true);
    }

    auto* memoryTrack = dynamic_cast<MemoryTrack*> (track.get());
    auto* formats = MediaFormatManager::getInstance();
    const auto path = track->getFilePath();

    // A file no pad or deck holds yet is looked for and opened on a thread
    // of its own: a slow disk would hold the window for as long as it takes
    // to say whether the file is there, read its header, find its length and
    // decode it. The pad keeps what it holds.
    if (formats != nullptr && memoryTrack == nullptr && ! UiBehaviour::current().decksOpenFilesHere
        && formats->getCachedReader (path) == nullptr)
    {
        if (opener == nullptr)
            opener = std::make_unique<TrackFileOpener>();
        auto quick = opener->open (withDiskTrouble (formats->makeFileOpening (path), path),
                                   [this] (MediaFormatManager::OpenedFile opened) { fileOpened (std::move (opened)); }, quickOpenMs);
        if (quick.has_value())
        {
            openingLoad.reset();
            return takeOpenedFile (load, std::move (*quick));
        }
        openingLoad = std::make_unique<PadLoad> (load);
        openingSince = juce::Time::getMillisecondCounterHiRes();
        toldWaiting = false;
        return end (true, true);
    }

    // Opened here: an earlier load's file still being opened is not wanted.
    cancelOpening();
    loading = true;
    int32_t error = 0;
    MediaSource* source = nullptr;
    if (formats != nullptr && memoryTrack != nullptr)
    {
        if (auto* memory = memoryTrack->getSampleMemory())
            if ((source = new (std::nothrow) MediaSource (memory, formats)) == nullptr)
                formats->releaseReader (memory);
        error = source != nullptr ? 0 : (int32_t) invalidFile;
    }
    else if (formats != nullptr)
        source = formats->createMediaSource (path, error);
    return completeLoad (load, source, error, {});
}

void SamplePlayer::cancelOpening()
{
    if (openingLoad == nullptr)
        return;
    openingLoad.reset();
    if (opener != nullptr)
        opener->cancel();
    loading = false;
    raise (loadingKind, 0.0, getMediaSource() != nullptr ? 1.0 : 0.0);
}

void SamplePlayer::fileOpened (MediaFormatManager::OpenedFile opened)
{
    auto load = std::move (openingLoad);
    if (load == nullptr)
    {
        MediaFormatManager::closeElsewhere (std::move (opened.reader));
        return;
    }
    takeOpenedFile (*load, std::move (opened));
}

bool SamplePlayer::takeOpenedFile (const PadLoad& load, MediaFormatManager::OpenedFile opened)
{
    auto* formats = MediaFormatManager::getInstance();
    const bool quitting = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                          && juce::MessageManager::getInstance()->hasStopMessageBeenSent();
    // The pad may have started playing meanwhile, with the security setting
    // on, or a capture mode may have begun.
    if (formats == nullptr || processor == nullptr || quitting || (! canLoadNow() && ! load.force))
    {
        MediaFormatManager::closeElsewhere (std::move (opened.reader));
        loading = false;
        raise (loadingKind, 0.0, getMediaSource() != nullptr ? 1.0 : 0.0);
        return false;
    }
    loading = true;
    const auto trouble = opened.reader == nullptr ? diskTroubleOf (opened) : juce::String();
    int32_t error = 0;
    auto* source = formats->createMediaSource (load.track->getFilePath(), std::move (opened), error);
    return completeLoad (load, source, error, trouble);
}

void SamplePlayer::refuseUnreadable (MediaSource& source)
{
    // A sample is played again and again and saved into banks: one that its
    // disk gave only in part is refused, as an open the disk refused is,
    // rather than kept with silence where the rest should be.
    toldUnreadable = &source;
    auto track = loadedTrack;
    auto* reader = source.getReader();
    const int why = reader != nullptr ? reader->getUnreadableError() : 0;
    const auto trouble = core::StreamHealth::describe (why != 0 ? why : EIO);
    unloadSample (this, false, false);
    if (track != nullptr)
        tellDiskTrouble (*track, trouble);
}

void SamplePlayer::tellDiskTrouble (const tracks::Track& track, const juce::String& trouble)
{
    const auto& title = track.getValue (lube::Id (prop::name));
    const auto shown = title.isDefined() && title.getPresentationText().isNotEmpty() ? title.getPresentationText()
                                                                                   : juce::File (track.getFilePath()).getFileName();
    const auto text = TRANS ("Pad %p of sampler %c did not load \"%s\": %w.")
                          .replace ("%p", juce::String (padNumber))
                          .replace ("%c", juce::String::charToString (getSamplerNumber() == 2 ? 'D' : 'C'))
                          .replace ("%s", shown)
                          .replace ("%w", trouble);
    tellDeckNotice (TRANS ("Track Loading Error"), text);
}

bool SamplePlayer::completeLoad (const PadLoad& load, MediaSource* source, int32_t error, const juce::String& trouble)
{
    const auto& track = load.track;
    const bool quiet = load.quiet;
    const auto* requester = load.requester;
    auto* memoryTrack = dynamic_cast<MemoryTrack*> (track.get());
    auto end = [this] (bool result, bool announce)
    {
        loading = openingLoad != nullptr;
        if (announce)
            raise (loadingKind, loading ? 1.0 : 0.0, getMediaSource() != nullptr ? 1.0 : 0.0);
        return result;
    };
    const juce::ScopedValueSetter<tracks::Track*> handing (handingOver, track.get());

    // A sample of a bank brings its pad settings.
    if (const auto& warp = track->getValue (lube::Id (prop::warpMode)); warp.isDefined())
    {
        const int mode = (int) warp.getNumeric();
        setSync (mode != 2);
        if (mode != 2)
            setPitchMode (mode);
        if (const auto& size = track->getValue (lube::Id (prop::rollingFrequency)); size.isDefined())
            setLoopSize ((int) size.getNumeric());
        if (const auto& mode2 = track->getValue (lube::Id (prop::playbackMode)); mode2.isDefined())
            setPlayMode ((int) mode2.getNumeric());
    }

    // A collection track's missing mark follows what the open found (the
    // file was looked for off the message thread).
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get());
    if (collectionTrack != nullptr && (source != nullptr || error == fileNotFound) && collectionTrack->isSourceMissing() != (source == nullptr))
    {
        if (source == nullptr)
            collectionTrack->addStatusItem (tracks::Track::missingFileKind);
        else
            collectionTrack->removeStatusItem (tracks::Track::missingFileKind);
    }

    if (source == nullptr)
    {
        // A bank says its missing samples itself, once for all its pads.
        if (trouble.isNotEmpty())
        {
            if (! quiet)
                tellDiskTrouble (*track, trouble);
        }
        else if (! load.refused || error != fileNotFound)
            setLoadError (error != 0 ? error : 5, ! quiet);
        // The track port names what the pad holds again.
        setTrackPorts (loadedTrack.get());
        const auto refused = load.refused;
        end (false, true);
        if (refused)
            refused (error != 0 ? error : (int32_t) unspecifiedError);
        return false;
    }

    if (getMediaSource() != nullptr && ! unloadSample (requester, false, false))
    {
        source->releaseResources();
        delete source;
        return end (false, true);
    }

    raise (aboutToChange);
    listenTo (track);
    setTrackPorts (track.get());

    if (! handOver (source, quiet))
    {
        dropLoadedTrack();
        return end (false, true);
    }
    loaded = true;
    toldUnreadable = nullptr;
    processor->setPendingBeatGrid (tracks::EmptyBeatGrid());
    processor->reset();

    raise (changed);
    refreshActiveLoop();
    raise (activeLoop);

    if (const auto& bpm = track->getValue (lube::Id (prop::bpm)); bpm.isDefined())
        source->setBpm ((float) bpm.getNumeric());

    double gain = 0.0;
    if (settingBool (SettingIds::readTrackGainAtLoad, true))
        if (const auto& g = track->getValue (lube::Id (prop::gainDb)); g.isDefined())
            gain = g.getNumeric();
    setGain ((float) gain);

    if (listenedAnalysis != nullptr)
    {
        auto result = listenedAnalysis->getAnalysisResult();
        applyAnalysisResult (result.get());
    }
    else if (memoryTrack != nullptr)
    {
        // A capture brings its own cut of the analysis and is never analysed.
        auto result = memoryTrack->getAnalysisResult();
        applyAnalysisResult (result.get());
    }

    notifyTrackLoaded (requester, track);
    notifyTrackChanged (requester, track);
    return end (true, true);
}

int SamplePlayer::captureFromDeck (int slice, int mode)
{
    druvo::Player* deck = deckLookup ? deckLookup (getSamplerNumber() == 2 ? 1 : 0) : nullptr;
    if (deck == nullptr)
        return 0;
    const auto& track = deck->getLoadedTrack();
    if (track == nullptr || track->getAnalysisStatusKind() != tracks_db::AnalysisStatus::existing)
        return 0;
    int status = 0;
    core::TimeRange range;
    auto* memory = deck->cutSlice (status, range, slice, mode);
    if (memory == nullptr)
        return status;
    auto* formats = MediaFormatManager::getInstance();
    auto memoryTrack = createMemoryTrack (track->getId());
    if (memoryTrack != nullptr)
        memoryTrack->setSampleMemory (memory, range, deck->getSampleRate());
    // The memory track holds its own use now.
    if (formats != nullptr)
        formats->releaseReader (memory);
    if (memoryTrack == nullptr)
        return 0;
    setCaptureMode (0);
    return loadTrack (this, core::Ref<tracks::Track> (memoryTrack.get()), true) ? 1 : 0;
}

uint32_t SamplePlayer::applyAnalysisResult (tracks_db::AnalysisResult* result)
{
    auto* source = getMediaSource();
    if (source == nullptr || source->getLengthMs() <= 0.0)
        return 1;
    if (result == nullptr || result->isEmpty())
        return 1 | 2 | 4 | 8 | 32;
    uint32_t parts = 0;
    if (result->hasBeatGrid())
    {
        processor->setPendingBeatGrid (result->lockBeatGrid());
        result->unlockBeatGrid();
    }
    else
    {
        parts |= 4 | 1;
        processor->setPendingBeatGrid (tracks::EmptyBeatGrid());
    }
    if (! result->hasPeaks())
        parts |= 2 | 1;
    return parts;
}

bool SamplePlayer::unloadSample (const gorvi::PlayerController* requester, bool quiet, bool respectLock)
{
    // An unload drops the open in progress as well.
    if (openingLoad != nullptr && (! respectLock || canLoad()))
        cancelOpening();
    if (! loaded || processor == nullptr || processor->getSource() == nullptr || (respectLock && ! canLoad()))
        return false;
    auto* old = processor->getSource();
    if (! handOver (nullptr, quiet))
        return false;
    if (requester == nullptr)
        requester = this;
    core::Ref<tracks::Track> released = loadedTrack;
    if (released != nullptr)
        notifyTrackUnloaded (requester, released);

    raise (aboutToChange);
    dropLoadedTrack();
    loaded = false;
    processor->setPendingBeatGrid (tracks::EmptyBeatGrid());
    processor->reset();

    raise (changed);
    refreshActiveLoop();
    raise (activeLoop);
    setGain (0.0f);

    old->releaseResources();
    delete old;
    raise (loadingKind, loading ? 1.0 : 0.0, 0.0);
    return true;
}

void SamplePlayer::listenTo (core::Ref<tracks::Track> track)
{
    if (loadedTrack != nullptr)
        loadedTrack->removeListener (this);
    if (listenedAnalysis != nullptr)
        listenedAnalysis->removeAnalysisResultListener (this);
    listenedAnalysis = nullptr;
    loadedTrack = track;
    if (track == nullptr)
        return;
    track->addListener (this);
    if (auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track.get()))
    {
        collectionTrack->addAnalysisResultListener (this);
        listenedAnalysis = collectionTrack;
    }
}

void SamplePlayer::replaceLoadedTrack (core::Ref<tracks::Track> track)
{
    listenTo (track);
    setTrackPorts (track.get());
}

void SamplePlayer::portsChanged()
{
    if (hasChanged (&trackPort))
        loadThroughPort (trackPort.getReference());
}

void SamplePlayer::loadThroughPort (core::Ref<tracks::Track> track)
{
    // Whether the file is there is the open's question, asked off the
    // message thread: only a path that names no file is refused here.
    if (auto* collectionTrack = gorvi::toCollectionTrack (track))
        if (const auto path = collectionTrack->getFilePath(); ! juce::File::isAbsolutePath (path))
        {
            if (! collectionTrack->isSourceMissing())
                collectionTrack->addStatusItem (tracks::Track::missingFileKind);
            setLoadError (fileNotFound, false);
            gorvi::Player::handleAsyncUpdate();
            setTrackPorts (loadedTrack.get());
            return;
        }
    const bool force = portForce;
    const auto* requester = portRequester;
    portForce = false;
    portRequester = nullptr;
    if (track == nullptr)
    {
        unloadSample (requester, false, false);
        return;
    }
    if (! loadTrack (std::move (track), force, false, true, requester))
        setTrackPorts (loadedTrack.get());
}

//==============================================================================
// Other listeners
void SamplePlayer::rowChanged (stuff::Row*, lube::Id column, const lube::Value& value)
{
    const auto id = column.get();
    if (id == prop::bpm)
    {
        if (auto* source = getMediaSource(); source != nullptr && value.isDefined())
            source->setBpm ((float) value.getNumeric());
        raise (info);
    }
    else if (id == prop::gainDb)
        setGain (value.isDefined() ? (float) value.getNumeric() : 0.0f);
    else if (id == prop::name)
        raise (info);
}

void SamplePlayer::analysisResultChanged (tracks_db::AnalysisResult* result, uint32_t changedParts)
{
    if ((changedParts & 1) != 0 && listenedAnalysis != nullptr)
        applyAnalysisResult (result);
}

void SamplePlayer::tempoTapped (double bpm)
{
    if (loadedTrack == nullptr || processor == nullptr)
        return;
    const double rate = processor->getAbsoluteRate();
    if (rate == 0.0)
        return;
    const double own = bpm / rate;
    if (own < 0.0 || own > 999.99)
        return;
    if (auto* source = getMediaSource())
        source->setBpm ((float) own);
    loadedTrack->setValue (lube::Id (prop::bpm), lube::Value::of<tracks::TempoType> (own));
}

void SamplePlayer::beatClockChanged (BeatClock& clock, int)
{
    clockTempo = clock.getTempo (false);
    applyLoopSize();
}

void SamplePlayer::beatClockValue (BeatClock&, double bpm)
{
    if (bpm == clockTempo)
        return;
    clockTempo = bpm;
    applyLoopSize();
}

void SamplePlayer::setSampler (SamplerAudioProcessor* sampler)
{
    if (sampler == owningSampler)
        return;
    if (owningSampler != nullptr)
        owningSampler->getClock().removeListener (this);
    owningSampler = sampler;
    if (owningSampler == nullptr)
        return;
    owningSampler->getClock().addListener (this);
    beatClockChanged (owningSampler->getClock(), 0);
}

void SamplePlayer::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (! manager.hasSetting (id))
        return;
    const auto& v = manager.getValue (id);
    if (id == SettingIds::endOfTrackAlarm && (v.isInt() || v.isDouble()))
        endWarningMs.store (v.getDouble() * 1000.0);
    else if (id == SettingIds::bendValue && (v.isInt() || v.isDouble()))
        P::bendAmount.store ((float) juce::jlimit (0.01, 0.5, v.getDouble() / 100.0));
    else if (id == SettingIds::quantizeActive || id == SettingIds::quantizeMode)
    {
        const bool active = manager.hasSetting (SettingIds::quantizeActive) && manager.getValue (SettingIds::quantizeActive).isBool()
                                ? manager.getValue (SettingIds::quantizeActive).getBool() : true;
        const int mode = manager.hasSetting (SettingIds::quantizeMode) && manager.getValue (SettingIds::quantizeMode).isInt()
                             ? manager.getValue (SettingIds::quantizeMode).getInt() : 3;
        quantize = active ? mode : resolutionNone;
    }
}

void SamplePlayer::handleAsyncUpdate()
{
    // The load error first, then the ports.
    gorvi::Player::handleAsyncUpdate();
    if (hasQueuedPorts())
        dispatchHandlerFirst();
}

//==============================================================================
void SamplePlayer::refresh (double)
{
    if (openingLoad != nullptr && ! toldWaiting && juce::Time::getMillisecondCounterHiRes() - openingSince >= waitingForDiskMs)
    {
        toldWaiting = true;
        raise (loadingKind, 1.0, getMediaSource() != nullptr ? 1.0 : 0.0);
    }
    if (processor != nullptr)
    {
        if (auto* held = getMediaSource(); held != nullptr && held != toldUnreadable)
            if (auto* reader = held->getReader(); reader != nullptr && reader->getUnreadableFrom() >= 0)
            {
                refuseUnreadable (*held);
                return;
            }
        const double pos = processor->getElapsedPosition();
        const double length = getTrackLengthMs();
        const bool warning = processor->isPlaying() && length - pos < endWarningMs.load();
        auto* source = getMediaSource();
        if (pos != lastPosition || source != lastSource)
        {
            lastPosition = pos;
            lastSource = source;
            raise (position, pos);
            notifyPositionChanged (this);
        }
        if (owningSampler != nullptr)
        {
            auto& clock = owningSampler->getClock();
            if (clock.isTempoChangePending())
                clock.dispatchTempoChange (clock.getTempo (false));
        }
        if (warning != endWarning)
        {
            endWarning = warning;
            raise (endWarningKind, warning ? 1.0 : 0.0);
        }
        if (source != nullptr)
        {
            const auto ready = processor->getLoadedRange();
            const core::TimeRange range { ready.start, ready.length };
            if (range.start != lastReadyRange.start || range.length != lastReadyRange.length)
            {
                lastReadyRange = range;
                raise (readyRange);
            }
        }
        if (loadedTrack != nullptr && processor->isPlaying())
            notifyTrackUpdated (this, loadedTrack, pos);
        readProcessorParameters();
    }
    closeLoadErrorWindow();
    drainNotifications();
}
} // namespace druvo
