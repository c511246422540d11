#include <druvo/session/druvo_SamplePlayerAudioProcessor.h>

#include <druvo/media/druvo_CachedAudioReader.h>
#include <druvo/media/druvo_MediaSource.h>

#include <tracks/tracks_BeatGrid.h>

#include <algorithm>
#include <cmath>

namespace druvo
{
std::atomic<float> SamplePlayerAudioProcessor::bendAmount { 0.01f };

namespace
{
bool playerValueDiffers (double a, double b) noexcept { return std::abs (a - b) > SamplePlayerAudioProcessor::epsilon; }
constexpr double leadOutAfterGrid = 960000.0;
} // namespace

SamplePlayerAudioProcessor::SamplePlayerAudioProcessor (StretchEngineFactory engines)
    : DruvoAudioProcessor ("Sample", 0, 2)
{
    parameters.add ("Pitch Mode", 1.0f);
    parameters.add ("Pitch Value", 0.0f);
    parameters.add ("Gain", 0.12f);
    parameters.add ("Playback State", 0.5f);
    parameters.add ("BPM", 0.0f);
    parameters.add ("Bend State", 0.0f);
    parameters.add ("Pitch Bend", 0.5f);
    parameters.add ("Looping Mode", 0.0f);
    parameters.add ("Volume", 1.0f);
    parameters.add ("Mute", 0.0f);
    parameters.add ("Sync", 1.0f);
    parameters.add ("Audio Playback Settings", 0.0f);
    parameters.add ("Resultant Pitch", parameters.getValue (pitchValue));
    parameters.add ("LoopChanged", 0.0f);

    warping = std::make_unique<WarpingAudioSource> (std::move (engines));
    // Most pads of a session stay empty: the time-stretch engine (megabytes
    // of buffers) is made when a pad first gets a sample.
    warping->getStretchStage().setEngineOnDemand (true);
    transport = std::make_unique<ReversibleAudioTransportSource> (warping.get(), 0.0);

    auto* empty = tracks::EmptyBeatGrid().clone().release();
    empty->incReferenceCount();
    trasher.add (empty);
    grid.store (empty);
}

SamplePlayerAudioProcessor::~SamplePlayerAudioProcessor()
{
    if (auto* g = grid.exchange (nullptr))
        g->decReferenceCount();
    if (auto* g = pendingGrid.exchange (nullptr))
        g->decReferenceCount();
    trasher.collect();

    transport->releaseResources();
    transport.reset();
    warping.reset();
    cursor.setSource (nullptr);

    auto* current = currentSource.exchange (nullptr);
    if (auto* pending = pendingSource.exchange (nullptr); pending != nullptr && pending != current)
    {
        pending->releaseResources();
        delete pending;
    }
    if (current != nullptr)
    {
        current->releaseResources();
        delete current;
    }
}

//==============================================================================
void SamplePlayerAudioProcessor::setPendingMediaSource (MediaSource* source)
{
    double length = 0.0;
    if (source != nullptr)
    {
        // Ready before the audio thread can adopt the source.
        warping->getStretchStage().prepareEngine();
        if (sampleRate > 0.0 && blockSize > 0)
            source->prepareToPlay (blockSize, sampleRate);
        length = source->getLengthMs();
        source->setLoopRange ({ 0.0, length });
        store (loopingMode, source->isLooping() ? 1.0f : 0.0f);
    }
    pendingSource.exchange (source, std::memory_order_acq_rel);
    sampleLength.store (length);
    loadPending.store (true, std::memory_order_release);
}

void SamplePlayerAudioProcessor::clearPendingMediaSource()
{
    loadPending.store (false);
    sampleLength.store (0.0);
    if (auto* pending = pendingSource.exchange (nullptr); pending != nullptr && pending != getSource())
        delete pending;
}

void SamplePlayerAudioProcessor::setPendingBeatGrid (const tracks::BeatGridBase& newGrid)
{
    if (auto* waitingGrid = pendingGrid.exchange (nullptr))
        waitingGrid->decReferenceCount();

    auto* copy = newGrid.clone().release();
    copy->incReferenceCount();
    trasher.add (copy);
    pendingGrid.store (copy, std::memory_order_release);
}

//==============================================================================
double SamplePlayerAudioProcessor::position() const noexcept
{
    return loadPending.load (std::memory_order_acquire) ? 0.0 : elapsed.load (std::memory_order_relaxed);
}

double SamplePlayerAudioProcessor::getElapsedPosition() const noexcept
{
    return position();
}

LoadedRange SamplePlayerAudioProcessor::getLoadedRange() const
{
    if (auto* s = getSource())
        return s->getLoadedRange();
    return {};
}

core::TimeRange SamplePlayerAudioProcessor::getSourceLoopRange() const
{
    if (auto* s = getSource())
        return s->getLoopRange();
    return {};
}

double SamplePlayerAudioProcessor::getTempoAt (double positionMs) const
{
    const auto* g = grid.load (std::memory_order_acquire);
    if (g != nullptr && ! g->isEmpty())
        return g->getTempoAt (positionMs);
    if (auto* s = getSource())
        return s->getBpm();
    return 0.0;
}

void SamplePlayerAudioProcessor::storeAndAnnounce (int index, float value) noexcept
{
    parameters.setValue (index, value);
    announceChange();
}

void SamplePlayerAudioProcessor::setGainDb (double dB)
{
    dB = std::clamp (dB, -12.0, 12.0);
    if (dB == getGainDb())
        return;
    storeAndAnnounce (gain, (float) ((dB + 12.0) / 100.0));
}

void SamplePlayerAudioProcessor::setVolume (float v)
{
    if (v != getVolume())
        storeAndAnnounce (volume, v);
}

void SamplePlayerAudioProcessor::setMuted (bool on)
{
    if (on != isMuted())
        storeAndAnnounce (mute, on ? 1.0f : 0.0f);
}

void SamplePlayerAudioProcessor::setSync (bool on)
{
    if (on != isSynced())
        storeAndAnnounce (sync, on ? 1.0f : 0.0f);
}

void SamplePlayerAudioProcessor::setLoopRange (double startMs, double lengthMs)
{
    pendingLoop.back() = { startMs, lengthMs };
    pendingLoop.publish();
    loopRangeChanged.store (true, std::memory_order_release);
}

void SamplePlayerAudioProcessor::requestSeek (double target, bool delayed) noexcept
{
    if (getSource() == nullptr)
        return;
    seekTarget.store (target, std::memory_order_relaxed);
    seekDelayed.store (delayed, std::memory_order_relaxed);
    seekRequested.store (true, std::memory_order_release);
}

bool SamplePlayerAudioProcessor::isActionPending() const noexcept
{
    return executing.load() == 0 && waitRunning.load (std::memory_order_acquire);
}

void SamplePlayerAudioProcessor::cancelPendingAction()
{
    int expected = 0;
    if (! executing.compare_exchange_strong (expected, 0))
        return;
    // The wait belongs to the audio thread: it drops it at its next block.
    slot.cancelQueued();
    cancelRequested.store (true, std::memory_order_release);
}

void SamplePlayerAudioProcessor::clearActionUnlessExecuting() noexcept
{
    waitTimer.reset();
    slot.clear();
}

void SamplePlayerAudioProcessor::startAt (double positionMs, int resolution)
{
    auto* clock = syncClock.load (std::memory_order_acquire);
    if (resolution != resolutionNone && clock != nullptr && clock->isRunning())
    {
        const auto* g = grid.load (std::memory_order_acquire);
        const double nearest = g != nullptr ? g->getNearestBeat (positionMs, resolution, 0.0) : positionMs;
        slot.queueJumpAndStart (resolution, positionMs, nearest - positionMs, nullptr);
        return;
    }
    requestSeek (positionMs, false);
    setParameter (playbackState, playbackValue (playing));
}

//==============================================================================
void SamplePlayerAudioProcessor::setParameter (int index, float value)
{
    switch (index)
    {
        case playbackState:
        {
            const int from = getPlaybackState();
            const int to = playbackStateOf<State> (value);
            if (to == playing && from == stopped)
                startPlayback();
            else if (to == stopped && from == playing)
                stopPlayback();
            else if (to == stopped && from == waiting)
            {
                cancelPendingAction();
                stopPlayback();
            }
            return;
        }
        case pitchValue: store (pitchValue, value); return;
        case bpm: announceChange(); return;
        case pitchMode: storeAndAnnounce (pitchMode, value); return;
        case bendState:
        {
            const float amount = bendAmount.load();
            switch ((int) (value * 2.0f))
            {
                case 1: setBend (amount); break;
                case 2: setBend (-amount); break;
                default: setBend (0.0f); break;
            }
            return;
        }
        case pitchBend: setBend (value * 2.0f - 1.0f); return;
        default: DruvoAudioProcessor::setParameter (index, value); return;
    }
}

void SamplePlayerAudioProcessor::setBend (float b) noexcept
{
    if (b == 0.0f)
    {
        storeAndAnnounce (bendState, 0.0f);
        storeAndAnnounce (pitchBend, 0.5f);
    }
    else if (b > 0.0f)
    {
        storeAndAnnounce (bendState, 0.5f);
        storeAndAnnounce (pitchBend, (1.0f + b) / 2.0f);
    }
    else
    {
        storeAndAnnounce (bendState, 1.0f);
        storeAndAnnounce (pitchBend, (1.0f - std::abs (b)) / 2.0f);
    }
}

void SamplePlayerAudioProcessor::startPlayback() noexcept
{
    transport->start (true);
    warping->setPlaying (true);
    storeAndAnnounce (playbackState, playbackValue (playing));
}

void SamplePlayerAudioProcessor::stopPlayback() noexcept
{
    transport->stop (true);
    warping->setPlaying (false);
    storeAndAnnounce (playbackState, playbackValue (stopped));
}

void SamplePlayerAudioProcessor::resetPitch() noexcept
{
    store (pitchValue, 0.5f);
    storeAndAnnounce (resultantPitch, 0.5f);
}

void SamplePlayerAudioProcessor::reset()
{
    resetPitch();
    setParameter (playbackState, playbackValue (stopped));
    requestSeek (0.0, true);
    elapsed.store (0.0);
}

//==============================================================================
void SamplePlayerAudioProcessor::prepareToPlay (double newRate, int newBlockSize)
{
    sampleRate = newRate;
    blockSize = newBlockSize;
    transport->prepareToPlay (newBlockSize, newRate);
    waitTimer.setRate (newRate);
    announceChange(); // "Audio Playback Settings"
}

void SamplePlayerAudioProcessor::releaseResources()
{
    transport->releaseResources();
}

void SamplePlayerAudioProcessor::adoptPendingSource() noexcept
{
    if (! loadPending.load (std::memory_order_acquire))
        return;
    auto* pending = pendingSource.load (std::memory_order_acquire);
    if (pending == getSource())
        return;

    pendingSource.store (nullptr, std::memory_order_release);
    currentSource.store (pending, std::memory_order_release);
    cursor.setSource (pending != nullptr ? &pending->getPlayedSegmentList() : nullptr);
    warping->setMediaSource (pending, false);
    transport->setNextReadPosition (0);
    elapsed.store (0.0);
    loadPending.store (false, std::memory_order_release);
    applyLeadInOut();
    sourceAdopted.store (true, std::memory_order_release);
}

void SamplePlayerAudioProcessor::adoptPendingGrid() noexcept
{
    auto* pending = pendingGrid.load (std::memory_order_acquire);
    if (pending == nullptr || pending == grid.load())
        return;
    pending = pendingGrid.exchange (nullptr, std::memory_order_acq_rel);
    if (pending == nullptr)
        return;
    if (auto* old = grid.exchange (pending, std::memory_order_acq_rel))
        old->decReferenceCount();
    leadIn.store (0.0);
    leadOut.store (leadOutAfterGrid);
}

void SamplePlayerAudioProcessor::applyLeadInOut() noexcept
{
    auto* s = getSource();
    if (s == nullptr)
        return;
    // The transport and the warping source play from the file's start; the
    // lead-in and lead-out bound the positions a seek may ask for.
    playableStart = -leadIn.load();
    playableLength = leadIn.load() + sampleLength.load() + leadOut.load();
    const double p = position();
    const double clamped = std::clamp (p, playableStart, playableStart + playableLength);
    if (playerValueDiffers (clamped, p))
        requestSeek (clamped, false);
}

void SamplePlayerAudioProcessor::applyLooping() noexcept
{
    auto* s = getSource();
    const bool modeOn = parameters.getValue (loopingMode) >= 0.5f;
    if (loopingWanted.load (std::memory_order_relaxed))
    {
        loopingWasOn = modeOn;
        if (s != nullptr)
            s->enableLooping();
        if (! modeOn)
            storeAndAnnounce (loopingMode, 1.0f);
    }
    else if (s != nullptr)
    {
        s->disableLooping();
        if (modeOn)
            storeAndAnnounce (loopingMode, 0.0f);
    }
}

void SamplePlayerAudioProcessor::updateRate() noexcept
{
    const float bendTerm = 2.0f * parameters.getValue (pitchBend) - 1.0f;
    const float pitchTerm = 2.0f * (1.0f - parameters.getValue (pitchValue));
    const float r = bendTerm + pitchTerm;
    const double newRate = std::max ((double) r, 0.0);
    const bool rateChanged = newRate != rate;
    rate = newRate;
    announcedRate.store (newRate, std::memory_order_relaxed);
    warping->setTargetSpeed (newRate);

    const float target = 1.0f - std::clamp (r / 2.0f, 0.0f, 1.0f);
    if (target != parameters.getValue (resultantPitch))
        storeAndAnnounce (resultantPitch, target);
    else if (rateChanged)
        announceChange();
}

void SamplePlayerAudioProcessor::prepareSegment (int) noexcept
{
    auto* s = getSource();
    if (s != nullptr && processingEnabled.load (std::memory_order_acquire))
    {
        if (loopRangeChanged.exchange (false, std::memory_order_acq_rel))
        {
            pendingLoop.adopt();
            const auto& range = pendingLoop.front();
            if (s->setLoopRange ({ range.start, range.length }))
            {
                const double p = elapsed.load();
                if (range.length > 0.0 && range.start + range.length <= p)
                    requestSeek (range.start + std::fmod (p - (range.start + range.length), range.length), false);
                announceChange(); // "LoopChanged"
            }
        }

        const bool requested = seekRequested.load (std::memory_order_acquire);
        const bool delayed = seekDelayed.load (std::memory_order_relaxed);
        if (requested && ! delayed)
            transport->setPositionMs (seekTarget.load (std::memory_order_relaxed));

        const double remembered = seekTarget.load (std::memory_order_relaxed);
        seekTarget.store (transport->getPositionMs(), std::memory_order_relaxed);
        updateRate();
        warping->setWarpMode ((int) parameters.getValue (pitchMode));

        if (requested && delayed)
        {
            seekDelayed.store (false, std::memory_order_relaxed);
            seekTarget.store (remembered, std::memory_order_relaxed);
        }
        else if (requested)
        {
            seekRequested.store (false, std::memory_order_release);
        }
    }
    else
    {
        seekRequested.store (false, std::memory_order_release);
        warping->setWarpMode ((int) parameters.getValue (pitchMode));
        updateRate();
    }
}

void SamplePlayerAudioProcessor::pull (juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    prepareSegment (numSamples);
    transport->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, start, numSamples));
}

void SamplePlayerAudioProcessor::followSyncClock() noexcept
{
    auto* clock = syncClock.load (std::memory_order_relaxed);
    auto* s = getSource();
    if (s == nullptr || clock == nullptr || ! isSynced() || ! clock->isRunning())
    {
        phaseOffset.store (noPhase, std::memory_order_relaxed);
        if (! isSynced())
        {
            store (pitchValue, 0.5f);
            if (parameters.getValue (resultantPitch) != 0.5f)
                storeAndAnnounce (resultantPitch, 0.5f);
        }
        return;
    }

    const double clockTempo = clock->getTempo (false);
    const double p = position();
    const double sampleTempo = getTempoAt (p);
    if (sampleTempo == 0.0)
    {
        phaseOffset.store (noPhase, std::memory_order_relaxed);
        return;
    }

    const float pitch = 1.0f - (float) std::clamp ((clockTempo / sampleTempo) / 2.0, 0.0, 1.0);
    if (pitch != parameters.getValue (pitchValue))
        store (pitchValue, pitch);

    if (resyncRequest && clockTempo > 0.0)
    {
        const auto* g = grid.load (std::memory_order_acquire);
        const double sampleCycle = 60000.0 / sampleTempo * 16.0;
        const double diff = std::min (0.0, (g != nullptr ? g->getPreviousBeat (p, tracks::BeatGridBase::sixteenBeats, 0.0) : p) - p);
        const double clockCycle = 60000.0 / clockTempo * 16.0;
        const double c = clockCycle != 0.0 ? -clock->msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0) / clockCycle : 0.0;
        const double offset = phaseOffset.load (std::memory_order_relaxed);
        double gFraction = (offset >= -1.0 && offset <= 1.0) ? c - offset : c;
        if (gFraction < 0.0)
            gFraction += 1.0;
        else if (gFraction > 1.0)
            gFraction -= 1.0;

        double j = diff + gFraction * sampleCycle;
        if (j > sampleCycle / 2.0)
            j -= sampleCycle;
        else if (j < -sampleCycle / 2.0)
            j += sampleCycle;
        double target = p + j;

        if (s->isLooping())
        {
            const auto range = s->getLoopRange();
            const double start = range.start, length = range.length;
            if (length > 0.0)
            {
                if (target < start)
                    target = start + length - std::fmod (start - target, length);
                else if (target >= start + length)
                    target = start + std::fmod (target - (start + length), length);
            }
            requestSeek (target, false);
        }
    }
    phaseCapture = true;
}

void SamplePlayerAudioProcessor::updatePhaseOffset()
{
    const double p = elapsed.load();
    const double tempo = getTempoAt (p);
    if (tempo == 0.0)
    {
        phaseCapture = false;
        phaseOffset.store (noPhase, std::memory_order_relaxed);
        return;
    }
    auto* clock = syncClock.load (std::memory_order_relaxed);
    if (clock != nullptr && phaseCapture)
    {
        const auto* g = grid.load (std::memory_order_acquire);
        const double previous = g != nullptr ? g->getPreviousBeat (p, tracks::BeatGridBase::sixteenBeats, 0.0) : p;
        const double s = -(previous - p) / (60000.0 / tempo * 16.0);
        const double clockTempo = clock->getTempo (false);
        const double clockCycle = clockTempo > 0.0 ? 60000.0 / clockTempo * 16.0 : 0.0;
        const double c = clockCycle != 0.0 ? -clock->msToPreviousBeat (tracks::BeatGridBase::sixteenBeats, 0.0) / clockCycle : 0.0;
        phaseOffset.store (clockTempo > 0.0 && clockCycle != 0.0 && c != 0.0 ? c - s : noPhase, std::memory_order_relaxed);
    }
    phaseCapture = false;
}

void SamplePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();

    adoptPendingSource();
    adoptPendingGrid();
    applyLooping();

    auto* s = getSource();
    cursor.setSource (s != nullptr ? &s->getPlayedSegmentList() : nullptr);
    warping->setCursor (&cursor);

    const float g = parameters.getValue (mute) < 0.5f
                        ? std::pow (10.0f, (parameters.getValue (gain) * 100.0f - 12.0f) / 20.0f) * parameters.getValue (volume)
                        : 0.0f;
    if (g != transport->getGain())
        transport->setGain (g);

    followSyncClock();
    resyncRequest = false;

    executing.store (1);
    if (cancelRequested.exchange (false, std::memory_order_acq_rel))
        clearActionUnlessExecuting();
    slot.takeQueued (waitTimer);
    if (! waitTimer.isActive() && slot.isSet())
    {
        auto* clock = syncClock.load (std::memory_order_relaxed);
        BeatClock& reference = (clock != nullptr && clock->isRunning()) ? *clock : static_cast<BeatClock&> (*this);
        slot.computeWait (reference, waitTimer);
    }
    if (waitTimer.isActive() && getPlaybackState() != waiting)
        storeAndAnnounce (playbackState, playbackValue (waiting));

    int done = 0;
    double durationMs = n * 1000.0 / sampleRate;
    if (waitTimer.consume (durationMs))
    {
        const int first = std::clamp ((int) std::lround (sampleRate * durationMs / 1000.0), 0, n);
        pull (buffer, 0, first);
        slot.execute();
        done = first;
    }
    executing.store (0);
    pull (buffer, done, n - done);
    for (int c = 2; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    const int oldState = getPlaybackState();
    int newState = stopped;
    if (s != nullptr)
    {
        const double p = transport->getPositionMs();
        elapsed.store (p);
        const auto range = s->getLoopRange();
        inLoop.store (range.length != 0.0 && range.start <= p && p <= range.start + range.length);
        if (! s->isLooping() && p >= sampleLength.load())
        {
            if (oldState == playing || oldState == waiting)
            {
                clearActionUnlessExecuting();
                requestSeek (0.0, false);
                newState = stopped;
            }
            else
                newState = transport->isPlaying() ? playing : stopped;
        }
        else if (oldState == waiting)
            newState = waiting;
        else
            newState = transport->isPlaying() ? playing : stopped;
    }
    else
    {
        elapsed.store (0.0);
        inLoop.store (false);
        newState = stopped;
    }

    const double effectiveTempo = getTempoAt (position()) * std::abs (rate);
    if (playerValueDiffers (effectiveTempo, lastAnnouncedTempo))
    {
        lastAnnouncedTempo = effectiveTempo;
        announceChange(); // "BPM"
    }

    if (newState != oldState)
        setParameter (playbackState, (float) newState / 2.0f);
    waitRunning.store (waitTimer.isActive(), std::memory_order_release);

    warping->setCursor (nullptr);
}

//==============================================================================
double SamplePlayerAudioProcessor::msToPreviousBeat (int resolution, double offset) const
{
    const auto* g = grid.load (std::memory_order_acquire);
    if (g == nullptr || g->isEmpty())
        return 0.0;
    const double p = position();
    return g->getPreviousBeat (p, resolution, offset) - p;
}

double SamplePlayerAudioProcessor::msToNextBeat (int resolution, double offset) const
{
    const auto* g = grid.load (std::memory_order_acquire);
    if (g == nullptr || g->isEmpty())
        return 0.0;
    const double p = position();
    return g->getNextBeat (p, resolution, offset) - p;
}

double SamplePlayerAudioProcessor::msToNearestBeat (int resolution, double offset) const
{
    const auto* g = grid.load (std::memory_order_acquire);
    if (g == nullptr || g->isEmpty())
        return 0.0;
    const double p = position();
    return g->getNearestBeat (p, resolution, offset) - p;
}
} // namespace druvo
