// The deck's pitch fader, pitch ranges, bend, tempo display, beat clock and sync.

#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace druvo
{
namespace
{
bool moved (double a, double b) noexcept
{
    return std::abs (a - b) > PlayerAudioProcessor::changeEpsilon;
}

double stepForKind (int kind) noexcept
{
    switch (kind)
    {
        case 1: case 2: return 0.0001;
        case 3: case 4: return 0.00001;
        case 5: case 6: return 0.01;
        default: return 0.0;
    }
}
} // namespace

void PlayerAudioProcessor::setTempo (double f)
{
    if (f != pitchFader.load() && extModeInt.load() == absoluteMode && autoSwitchAllowed())
        requestRelativeSwitch();
    pitchFader.store (f);
    int expected = 0;
    tempoChanged.compare_exchange_strong (expected, 1);
}

double PlayerAudioProcessor::faderForRatio (double ratio) const noexcept
{
    const double lo = minRatio.load(), hi = maxRatio.load();
    return hi > lo ? 1.0 - (ratio - lo) / (hi - lo) : 0.5;
}

void PlayerAudioProcessor::nudgePitchUp (int kind)
{
    const float state = (float) kind / 7.0f;
    if (state != getValue (pitchStateParam))
        store (pitchStateParam, state);
    const double r = std::min (ratioForFader (pitchFader.load()) + stepForKind (kind), maxRatio.load());
    setTempo (faderForRatio (r));
}

void PlayerAudioProcessor::nudgePitchDown (int kind)
{
    const float state = (float) kind / 7.0f;
    if (state != getValue (pitchStateParam))
        store (pitchStateParam, state);
    double r = std::max (ratioForFader (pitchFader.load()) - stepForKind (kind), 0.0);
    r = juce::jlimit (minRatio.load(), maxRatio.load(), r);
    setTempo (faderForRatio (r));
}

void PlayerAudioProcessor::resetPitch()
{
    store (pitchStateParam, 1.0f);
    setTempo (0.5);
    store (pitchStateParam, 0.0f);
    heardRateFader.store (0.5);
    announce (resultantPitchParam, 0.0f);
}

void PlayerAudioProcessor::bend (double amount)
{
    if (amount == 0.0)
    {
        store (bendStateParam, 0.0f);
        store (pitchBendParam, 0.5f);
    }
    else if (amount > 0.0)
    {
        store (bendStateParam, 0.5f);
        store (pitchBendParam, (float) ((amount + 1.0) / 2.0));
    }
    else
    {
        store (bendStateParam, 1.0f);
        store (pitchBendParam, (float) ((1.0 - std::abs (amount)) / 2.0));
    }
}

core::TimeRange PlayerAudioProcessor::getPitchRangeBounds (int index) noexcept
{
    const double r = pitchRanges[juce::jlimit (0, numPitchRanges - 1, index)];
    return { 1.0 - r, 1.0 + r }; // start = lower bound, length = upper bound
}

bool PlayerAudioProcessor::isPitchRangeAllowed (int index) const noexcept
{
    if (index < 0 || index >= numPitchRanges)
        return false;
    return ! hasPioneerRestrictions() || allowedRanges[index];
}

bool PlayerAudioProcessor::isPitchModeAllowed (int mode) const noexcept
{
    if (mode < 0 || mode > 2)
        return false;
    return ! hasPioneerRestrictions() || allowedModes[mode];
}

int PlayerAudioProcessor::selectPitchRange (double ratio) const noexcept
{
    for (int i = 0; i < numPitchRanges; ++i)
    {
        if (! isPitchRangeAllowed (i))
            continue;
        if (1.0 - pitchRanges[i] <= ratio && ratio <= 1.0 + pitchRanges[i])
            return i;
    }
    return numPitchRanges - 1;
}

int PlayerAudioProcessor::nextAllowedPitchRange (int wanted) const noexcept
{
    const int current = getPitchRangeIndex();
    if (isPitchRangeAllowed (wanted) || wanted == current)
        return wanted;
    if (wanted > current)
    {
        for (int i = wanted + 1; i < numPitchRanges; ++i)
            if (isPitchRangeAllowed (i))
                return i;
        for (int i = 0; i < numPitchRanges; ++i)
            if (isPitchRangeAllowed (i))
                return i;
    }
    else
    {
        for (int i = wanted - 1; i >= 0; --i)
            if (isPitchRangeAllowed (i))
                return i;
        for (int i = numPitchRanges - 1; i >= 0; --i)
            if (isPitchRangeAllowed (i))
                return i;
    }
    return current;
}

int PlayerAudioProcessor::nextAllowedPitchMode (int wanted) const noexcept
{
    const int current = getState (pitchModeParam, 2);
    if (isPitchModeAllowed (wanted) || wanted == current)
        return wanted;
    if (wanted > current)
    {
        for (int i = wanted + 1; i <= 2; ++i)
            if (isPitchModeAllowed (i))
                return i;
        for (int i = 0; i <= 2; ++i)
            if (isPitchModeAllowed (i))
                return i;
    }
    else
    {
        for (int i = wanted - 1; i >= 0; --i)
            if (isPitchModeAllowed (i))
                return i;
        for (int i = 2; i >= 0; --i)
            if (isPitchModeAllowed (i))
                return i;
    }
    return current;
}

bool PlayerAudioProcessor::isRatioWithinRange (int index) const noexcept
{
    if (! isPitchRangeAllowed (index))
        return false;
    const double r = ratioForFader (pitchFader.load());
    return 1.0 - pitchRanges[index] <= r && r <= 1.0 + pitchRanges[index];
}

void PlayerAudioProcessor::applyPitchRange()
{
    int i = juce::jlimit (0, numPitchRanges - 1, getPitchRangeIndex());
    if (hasPioneerRestrictions())
    {
        int allowed = i;
        while (allowed < numPitchRanges && ! allowedRanges[allowed])
            ++allowed;
        if (allowed >= numPitchRanges)
            allowed = numPitchRanges - 1;
        if (allowed != i)
        {
            i = allowed;
            storeQuietly (pitchRangeParam, (float) i / 6.0f);
        }
    }
    const double oldMin = minRatio.load(), oldMax = maxRatio.load();
    const double newMin = 1.0 - pitchRanges[i], newMax = 1.0 + pitchRanges[i];
    if (newMin != oldMin || newMax != oldMax)
    {
        minRatio.store (newMin);
        maxRatio.store (newMax);
        announce (pitchRangeParam, getValue (pitchRangeParam));
    }
    // The deviation stays; it is not clamped into the new range.
    setTempo (((oldMax - oldMin) / 2.0) / pitchRanges[i] * (pitchFader.load() - 0.5) + 0.5);
}

void PlayerAudioProcessor::applyPitchMode()
{
    int m = juce::jlimit (0, 2, getState (pitchModeParam, 2));
    if (hasPioneerRestrictions())
        while (! allowedModes[m])
            m = (m + 1) % 3;
    warping.setWarpMode (m);
}

void PlayerAudioProcessor::applyPitch (bool toSource)
{
    const double ratio = ratioForFader (pitchFader.load());
    const double bendValue = (double) getValue (pitchBendParam) * 2.0 - 1.0;
    const double own = std::max (ratio + bendValue, 0.0);
    const double sign = isOn (reverseModeParam) ? -1.0 : 1.0;
    const double previous = effectiveRate.load();

    ownRate.store (sign * own);
    effectiveRate.store (sign * own);
    pitchRatioSigned.store (sign * ratio);
    heardRate.store (sign * own);
    heardRatio.store (sign * ratio);
    rateSmoother.clear();

    if (scratchJustEnded)
    {
        scratchJustEnded = false;
        warping.resetProcessing();
    }
    if (toSource)
        warping.setTargetSpeed (sign * own);

    const double lo = minRatio.load(), hi = maxRatio.load();
    auto norm = [lo, hi] (double r) { return r < lo ? 0.0 : (r > hi ? 1.0 : (hi > lo ? (r - lo) / (hi - lo) : 0.5)); };
    bool faderMoved = false;
    const double rateFader = 1.0 - norm (own), ratioFader = 1.0 - norm (ratio);
    if (moved (rateFader, heardRateFader.load()))
    {
        heardRateFader.store (rateFader);
        faderMoved = true;
    }
    if (moved (ratioFader, heardRatioFader.load()))
    {
        heardRatioFader.store (ratioFader);
        faderMoved = true;
    }
    if (std::abs (previous) != own || faderMoved)
        announce (resultantPitchParam, 0.0f);
}

void PlayerAudioProcessor::applyRate (double rate, bool addToSmoother, int frames)
{
    effectiveRate.store (rate);
    const double smoothed = addToSmoother ? rateSmoother.push (rate, frames) : rateSmoother.mean();
    bool changed = false;
    if (moved (smoothed, heardRate.load()))
    {
        heardRate.store (smoothed);
        heardRatio.store (smoothed);
        changed = true;
    }
    if (heardRateFader.load() != 0.5 || heardRatioFader.load() != 0.5)
        changed = true;
    heardRateFader.store (0.5);
    heardRatioFader.store (0.5);
    if (changed || pitchFader.load() != 0.5)
        announce (resultantPitchParam, 0.0f);
}

double PlayerAudioProcessor::getTempoAt (double positionMs) const
{
    auto* media = getMediaSource();
    if (media == nullptr)
        return 0.0;
    auto* g = acquireBeatGrid();
    double tempo;
    if (g == nullptr || g->isEmpty())
        tempo = media->getBpm();
    else
        tempo = g->getTempoAt (positionMs);
    releaseBeatGrid (g);
    return tempo;
}

void PlayerAudioProcessor::updateTempoDisplay()
{
    const double track = getMediaSource() != nullptr ? getTempoAt (elapsedMs.load()) : baseTempo.load();
    const double heard = track * roundTo5 (heardRate.load());
    const double withoutBend = track * roundTo5 (heardRatio.load());
    bool changed = false;
    if (moved (heard, tempoHeard.load()))
    {
        tempoHeard.store (heard);
        changed = true;
    }
    if (moved (withoutBend, tempoWithoutBend.load()))
    {
        tempoWithoutBend.store (withoutBend);
        changed = true;
    }
    if (changed)
        announce (bpmParam, 0.0f);
    int expected = 1;
    tempoChanged.compare_exchange_strong (expected, 0);
}

void PlayerAudioProcessor::setBaseTempo (double bpm)
{
    const double r = roundTo5 (heardRate.load());
    if (r != 0.0)
        baseTempo.store (bpm / r);
    if (getMediaSource() == nullptr)
    {
        int expected = 0;
        tempoChanged.compare_exchange_strong (expected, 1);
    }
}

//==============================================================================
double PlayerAudioProcessor::positionForClock() const noexcept
{
    if (isLoadPending())
        return 0.0;
    return trackPosition();
}

double PlayerAudioProcessor::beatDistancePrevious (int resolution, double offset) const
{
    auto* g = grid();
    if (g == nullptr || g->isEmpty())
        return 0.0;
    const double p = positionForClock();
    return g->getPreviousBeat (p, resolution, offset) - p;
}

double PlayerAudioProcessor::beatDistanceNext (int resolution, double offset) const
{
    auto* g = grid();
    if (g == nullptr || g->isEmpty())
        return 0.0;
    const double p = positionForClock();
    return g->getNextBeat (p, resolution, offset) - p;
}

double PlayerAudioProcessor::msToPreviousBeat (int resolution, double offset) const
{
    const double rate = std::abs (effectiveRate.load());
    return rate == 0.0 ? 0.0 : beatDistancePrevious (resolution, offset) / rate;
}

double PlayerAudioProcessor::msToNextBeat (int resolution, double offset) const
{
    const double rate = std::abs (effectiveRate.load());
    return rate == 0.0 ? 0.0 : beatDistanceNext (resolution, offset) / rate;
}

double PlayerAudioProcessor::msToNearestBeat (int resolution, double offset) const
{
    const double rate = std::abs (effectiveRate.load());
    auto* g = grid();
    if (rate == 0.0 || g == nullptr || g->isEmpty())
        return 0.0;
    const double p = positionForClock();
    return (g->getNearestBeat (p, resolution, offset) - p) / rate;
}

bool PlayerAudioProcessor::isRunning() const
{
    return isPlaying() || isExternallyControlled();
}

bool PlayerAudioProcessor::hasTempoChanged() const
{
    // A tempo the deck has, not only one changed since the last block: the
    // flag is lowered after every block, so a deck whose fader stands would
    // never lead a sync.
    if (clockResync.load())
        return false;
    return getTempoAt (positionForClock()) > 0.0 || baseTempo.load() != 0.0;
}

bool PlayerAudioProcessor::syncTo (BeatClock& other, bool tempoOnly, int resolution, bool withoutBend)
{
    const double position = positionForClock();
    const double own = getTempoAt (position);
    if (! other.hasTempoChanged() || own <= 0.0)
        return false;

    // Tempo
    double ratio = other.getTempo (withoutBend) / own;
    double halving = 1.0;
    if (ratio < minRatio.load() || ratio > maxRatio.load())
    {
        const int index = selectPitchRange (ratio);
        const double r = pitchRanges[index];
        if (ratio < 1.0 - r || ratio > 1.0 + r)
        {
            ratio /= 2.0;
            halving = 2.0;
        }
        if (ratio >= 1.0 - r && ratio <= 1.0 + r)
            setParameter (pitchRangeParam, (float) index / 6.0f);
    }
    setTempo (juce::jlimit (0.0, 1.0, faderForRatio (ratio)));

    if (tempoOnly)
        return false;

    // Phase
    const bool otherRuns = other.isRunning(), iRun = isPlaying();
    if (otherRuns && ! iRun)
    {
        if (isStuttering())
            stopStutter();
        requestImmediateStart();
        setParameter (playbackStateParam, playbackValue (playing));
        return false;
    }
    if (otherRuns != iRun)
        return false;

    const double factor = resolution == tracks::BeatGridBase::oneBar ? 4.0 : (resolution == tracks::BeatGridBase::sixteenBeats ? 16.0 : 1.0);
    const double otherPrevious = other.msToPreviousBeat (resolution, 0.0), otherNext = other.msToNextBeat (resolution, 0.0);
    double B = (otherNext - otherPrevious) * ratio;
    if (B == 0.0)
        B = 60000.0 / (other.getTempo (withoutBend) / ratio) * factor;
    const double g = (-otherPrevious * ratio) / (B * halving);

    const double previous = beatDistancePrevious (resolution, 0.0), next = beatDistanceNext (resolution, 0.0);
    double W = next - previous;
    if (W == 0.0)
        W = 60000.0 / own * factor;
    double move = previous + g * W;
    if (move > W / 2.0)
        move -= W;
    else if (move < -W / 2.0)
        move += W;
    const double lower = -getLeadInMs(), upper = getTrackLengthMs() + getLeadOutMs();
    while (position + move < lower && W > 0.0)
        move += W;
    while (position + move >= upper && W > 0.0 && position + move - W >= lower)
        move -= W;
    if (move == 0.0)
        return false;
    pushTimedEvent (move, 0, 1);
    return true;
}

void PlayerAudioProcessor::copyStateFrom (PlayerAudioProcessor& other)
{
    const bool mine = isExternallyControlled(), theirs = other.isExternallyControlled();
    auto takePitch = [this, &other] {
        setParameter (pitchRangeParam, other.getValue (pitchRangeParam));
        setTempo (other.getTempoReference());
        setParameter (reverseModeParam, other.getValue (reverseModeParam));
    };
    if (! mine && theirs)
    {
        const bool standing = other.getExternalControlMode() == flexibleStoppedMode || other.heardRate.load() == 0.0;
        if (standing)
        {
            requestImmediateStop();
            setParameter (playbackStateParam, playbackValue (stopped));
        }
        else
        {
            requestImmediateStart();
            setParameter (playbackStateParam, playbackValue (playing));
        }
        setParameter (pitchRangeParam, other.getValue (pitchRangeParam));
        if (standing || other.getExternalControlMode() == flexibleMode)
        {
            setTempo (other.getTempoReference());
            setParameter (reverseModeParam, other.getValue (reverseModeParam));
        }
        else
        {
            const double rate = other.heardRate.load();
            setParameter (pitchRangeParam, (float) selectPitchRange (std::abs (rate)) / 6.0f);
            setTempo (faderForRatio (std::abs (rate)));
            setParameter (reverseModeParam, rate < 0.0 ? 1.0f : 0.0f);
        }
    }
    else if (mine && ! theirs)
    {
        setParameter (playbackStateParam, other.getValue (playbackStateParam));
        const int mode = getExternalControlMode();
        if (mode == flexibleMode || mode == flexibleStoppedMode)
            setParameter (externalControlModeParam, other.isPlaying() ? 2.0f / 3.0f : 1.0f);
    }
    else
    {
        if (other.isPlaying())
            requestImmediateStart();
        else
            requestImmediateStop();
        setParameter (playbackStateParam, other.getValue (playbackStateParam));
        setParameter (externalControlModeParam, other.getValue (externalControlModeParam));
        takePitch();
    }

    if (! (mine && getExternalControlMode() == absoluteMode && ! autoSwitchAllowed()))
    {
        const double p = other.positionForClock();
        trackedPositionMs.store (p);
        requestSeek (p, false, false, false);
    }
    setParameter (pitchModeParam, other.getValue (pitchModeParam));
    setParameter (vinylModeParam, other.getValue (vinylModeParam));
}
} // namespace druvo

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
