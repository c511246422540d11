#include <druvo/session/druvo_SamplerAudioProcessor.h>

#include <tracks/tracks_BeatGrid.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
SamplerAudioProcessor::SamplerAudioProcessor (StretchEngineFactory engines)
    : DruvoAudioProcessor ("Sampler", 0, 2)
{
    for (auto& p : players)
        p = std::make_unique<SamplePlayerAudioProcessor> (engines);
}

SamplerAudioProcessor::~SamplerAudioProcessor() = default;

SamplePlayerAudioProcessor* SamplerAudioProcessor::getSamplePlayerProcessor (int index) const noexcept
{
    return index >= 0 && index < numPlayers ? players[(size_t) index].get() : nullptr;
}

bool SamplerAudioProcessor::isAnySlotPlaying() const noexcept
{
    return std::any_of (players.begin(), players.end(), [] (const auto& p) { return p->isPlaying(); });
}

void SamplerAudioProcessor::setClockRunning (bool run, bool wait)
{
    pendingTempoAlignment.store (! run && getClockState() != clockStopped);
    clockState.store (run ? clockInPhase : clockStopped, std::memory_order_release);
    waiting.store (run && wait);
    cancelPendingUpdate();
    notifyListeners();
}

void SamplerAudioProcessor::setClockReference (SamplePlayerAudioProcessor* player)
{
    int index = -1;
    for (int i = 0; i < numPlayers; ++i)
        if (player != nullptr && players[(size_t) i].get() == player)
            index = i;
    referenceIndex.store (index);
    referenceChanged.store (true, std::memory_order_release);
}

void SamplerAudioProcessor::resetClockReference()
{
    waiting.store (false);
    referenceChanged.store (false);
    resetPending.store (true, std::memory_order_release);
    referenceIndex.store (-1);
}

void SamplerAudioProcessor::removeClockListener (LinkStateListener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void SamplerAudioProcessor::notifyListeners()
{
    const int state = getClockState();
    for (size_t i = 0; i < listeners.size(); ++i)
        listeners[i]->linkStateChanged (*this, state != clockStopped, state);
}

void SamplerAudioProcessor::setState (int state) noexcept
{
    if (state != clockState.load (std::memory_order_relaxed))
    {
        clockState.store (state, std::memory_order_release);
        triggerAsyncUpdate();
    }
}

void SamplerAudioProcessor::setFollowedClock (BeatClock* followed, bool stop) noexcept
{
    followedClock = followed;
    if (stop && getClockState() != clockStopped)
        setState (clockStopped);
}

void SamplerAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    clock.setSampleRate (sampleRate);
    for (auto& p : players)
        p->prepareToPlay (sampleRate, maximumBlockSize);
    mix.setSize (2, 2 * maximumBlockSize);
    phaseTolerance = defaultPhaseTolerance;
}

void SamplerAudioProcessor::releaseResources()
{
    for (auto& p : players)
        p->releaseResources();
}

bool SamplerAudioProcessor::updateClockState() noexcept
{
    const int state = getClockState();
    if (followedClock != nullptr && state != clockStopped)
    {
        auto& followed = *followedClock;
        pendingTempoAlignment.store (false);
        const bool wasRunning = clock.isRunning();
        bool waitingChanged = false;

        if (waiting.load() && followed.isRunning())
        {
            clock.syncTo (followed, false, tracks::BeatGridBase::sixteenBeats, false, false);
            waiting.store (false);
        }
        else if (! followed.isRunning())
        {
            const bool before = waiting.load();
            waiting.store (before || (wasActive && state != clockStopped));
            waitingChanged = before != waiting.load();
        }

        const bool resync = resyncRequested.load (std::memory_order_acquire);
        clock.syncTo (followed, ! resync, tracks::BeatGridBase::sixteenBeats, false, resync);
        const bool jumped = clock.takeJumpFlag();

        bool result = true;
        if (wasActive)
            result = jumped;
        wasActive = true;

        if (clock.getTempo (false) == followed.getTempo (false))
        {
            int newState = clockFollowedStands;
            if (followed.isRunning())
            {
                const double mine = clock.msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0);
                const double theirs = followed.msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0);
                newState = std::abs (mine - theirs) < phaseTolerance ? clockInPhase : clockOutOfPhase;
            }
            setState (newState);
        }

        if (waitingChanged || wasRunning != clock.isRunning() || result)
            announceChange();
        return result;
    }

    if (state == clockStopped && followedClock != nullptr && pendingTempoAlignment.load())
        clock.syncTo (*followedClock, true, tracks::BeatGridBase::sixteenBeats, true, false);
    pendingTempoAlignment.store (false);
    if (waiting.load())
    {
        waiting.store (false);
        announceChange();
    }
    wasActive = state != clockStopped;
    return clock.takeJumpFlag();
}

void SamplerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    mix.setSize (2, n, false, false, true);
    clock.applyTempoRequest();

    if (referenceChanged.exchange (false, std::memory_order_acq_rel))
    {
        if (auto* reference = getSamplePlayerProcessor (referenceIndex.load()))
        {
            clock.setTempo (reference->getTempo (false));
            clock.start (std::abs (reference->msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0)));
        }
        else
            clock.start (0.0);
        announceChange();
    }

    if (resetPending.exchange (false, std::memory_order_acq_rel))
    {
        clock.stop();
        waiting.store (waiting.load() || getClockState() != clockStopped);
        announceChange();
    }

    const bool resync = updateClockState();

    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, n);
    BeatClock* syncClock = clock.isRunning() ? &clock : nullptr;
    for (auto& p : players)
    {
        p->setSyncClock (syncClock);
        p->setResyncRequest (resync);
        p->processBlock (mix, midi);
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            buffer.addFrom (c, 0, mix, c, 0, n);
    }

    clock.advance (n);
    for (auto& p : players)
        p->updatePhaseOffset();
    resyncRequested.store (false, std::memory_order_release);
}
} // namespace druvo
