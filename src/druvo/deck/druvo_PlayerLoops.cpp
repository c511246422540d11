// The deck's cue point, loop and locator operations on the message thread:
// the cue point is kept in step in the processor, the deck's cue loops and
// the loaded collection track; the active loop is the loop controller's and
// reaches the audio processor as whole requests; locators are the track's
// cue-loop slots after the cue point, written to the collection track at
// every change.

#include <druvo/deck/druvo_Player.h>

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/media/druvo_MediaSource.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <cmath>

namespace druvo
{
namespace
{
using P = PlayerAudioProcessor;
constexpr double inLoopTolerance = 0.05;
} // namespace

bool Player::hasMediaSource() const noexcept
{
    return processor != nullptr && processor->getMediaSource() != nullptr;
}

double Player::getTempoAt (double positionMs, double factor) const
{
    return processor != nullptr ? processor->getTempoAt (positionMs) * factor : 0.0;
}

bool Player::isSourceLooping() const noexcept
{
    return hasMediaSource() && processor->getMediaSource()->isLooping();
}

core::TimeRange Player::getRemainingRange() const
{
    if (! hasMediaSource())
        return {};
    const auto loop = getActiveLoop();
    if (processor->isLooping() && loop.engaged && isSourceLooping())
        return loop.range;
    const double length = trackLength > 0.0 ? trackLength : 0.0;
    const double position = length > 0.0 ? lastPosition : 0.0;
    if (processor->isOn (P::reverseModeParam))
        return { 0.0, std::max (0.0, position) };
    return { position, std::max (0.0, length - position) };
}

void Player::armPendingActionInCdMode()
{
    // A quantized action given up for a new cue or hot cue in CD mode also
    // ends the stutter that was previewing it.
    if (isCdMode())
        stopStutter();
}

int Player::getLoopAdjustMode() const noexcept
{
    return processor != nullptr ? processor->getLoopAdjustMode() : 0;
}

bool Player::setLoopAdjustMode (int mode)
{
    return processor != nullptr && processor->setLoopAdjustMode (mode) == mode;
}

bool Player::isAbsolutelyControlled() const noexcept
{
    return processor != nullptr && processor->isExternallyControlled() && processor->getExternalControlMode() == P::absoluteMode;
}

void Player::setCueState (int state)
{
    if (processor != nullptr)
        processor->setParameter (P::cueStateParam, (float) state / 2.0f);
}

//==============================================================================
// The loop controller's side of the processor
bool Player::requestLoop (const LoopRequest& request)
{
    if (! request.range.isActive() || ! hasMediaSource())
    {
        announceActiveLoop();
        return false;
    }
    const auto& range = request.range;
    LoopRecord record;
    record.startMs = range.range.start;
    record.lengthMs = range.range.length;
    if (request.useBeatLength && request.beatLength >= LoopRange::kMinimumLength)
    {
        record.lengthMs = request.beatLength;
        if (range.isReversed())
            record.startMs = range.range.getEnd() - request.beatLength;
    }
    record.enabled = request.engage;
    record.resolution = resolutionNone;
    // A loop of beats that ends behind the play position (made shorter
    // around it) folds the position into it.
    if (request.useBeatLength)
    {
        record.seamless = true;
        record.foldPeriodMs = record.lengthMs;
    }
    processor->setLoop (record);
    if (request.jump && ! request.useBeatLength)
        processor->seekTo (request.position, request.gridSize, false);
    return true;
}

bool Player::isReversed() const
{
    return processor != nullptr && processor->isReverseParameterSet();
}

bool Player::isEngaged() const
{
    return isSourceLooping();
}

void Player::getLeadInOut (double& leadInMs, double& leadOutMs) const
{
    leadInMs = processor != nullptr ? processor->getLeadInMs() : 0.0;
    leadOutMs = processor != nullptr ? processor->getLeadOutMs() : 0.0;
}

void Player::announceActiveLoop()
{
    refreshFlags();
    announceActiveLoopChanged (activeLoop);
}

LoopRange Player::getActiveLoop() const
{
    if (! hasMediaSource())
        return {};
    auto loop = activeLoop;
    loop.setReversed (isReversed());
    loop.setEngaged (loop.isActive() && isEngaged());
    return loop;
}

void Player::reapplyActiveLoop()
{
    requestRange (currentRange(), false);
}

bool Player::isInActiveLoop (double positionMs)
{
    if (! isSourceLooping())
        return false;
    refreshFlags();
    return activeLoop.contains (positionMs, inLoopTolerance);
}

bool Player::isPositionInActiveLoop()
{
    return isInActiveLoop (getPosition());
}

bool Player::setLoopFlags (bool engage, bool request)
{
    if (! hasMediaSource())
        return false;
    const bool result = setEngaged (engage, request);
    if (engage)
    {
        if (request && ! result)
            announceLoopEngaged();
    }
    else if (! (request && result))
    {
        announceLoopDisengaged();
    }
    return result;
}

//==============================================================================
// Loop points
double Player::snapOffset() const
{
    return snapSizeIndex != resolutionNone ? processor->quantizePosition (snapSizeIndex, 0.0) : 0.0;
}

bool Player::loopIn()
{
    return setLoopInAtPlayhead (snapSizeIndex != resolutionNone);
}

bool Player::setLoopInAtPlayhead (bool quantize)
{
    if (! hasMediaSource())
        return false;
    double position = processor->getElapsedPosition();
    if (quantize)
        position += snapOffset();
    setLoopIn (position, true);
    const bool absolute = isAbsolutelyControlled();
    if (! isPlaying() && ! absolute && activeLoop.entryPosition() == position)
        seek (position, false, false, true, false);
    if (hasPioneerRestrictions())
    {
        setCuePoint (false, position, true);
        setLoopInIsCuePoint (true);
        if (! isPlaying() && ! absolute)
            finishLoopInCue();
    }
    else
    {
        setLoopInIsCuePoint (false);
    }
    return true;
}

void Player::finishLoopInCue()
{
    if (! processor->isActionPending() || processor->isExternallyControlled())
    {
        stopStutter();
        setCueState (0);
        return;
    }
    setCuePoint (snapSizeIndex != resolutionNone, -1.0, true);
    setCueState (2);
}

bool Player::setLoopInAt (double positionMs)
{
    if (! hasMediaSource() || positionMs < 0.0)
        return false;
    return setLoopIn (positionMs, true);
}

bool Player::setLoopOut (bool quantized, double beats)
{
    if (! hasMediaSource())
        return false;
    refreshFlags();
    if (! activeLoop.valid)
        return false;
    const double elapsed = processor->getElapsedPosition();
    const bool backward = isReversed();
    double out = elapsed, offset = 0.0;
    if (quantized)
    {
        out = elapsed + snapOffset();
        if (out == activeLoop.entryPosition() && snapSizeIndex != resolutionNone)
            out = elapsed + (backward ? processor->beatDistancePrevious (snapSizeIndex, 0.0)
                                      : processor->beatDistanceNext (snapSizeIndex, 0.0));
        const bool ahead = backward ? out < elapsed : out > elapsed;
        beats = ahead ? -1.0 : 0.0;
        if (! ahead)
            offset = std::abs (elapsed - out);
    }
    if (beats > 0.0)
    {
        double tempo = processor->getTempoAt (activeLoop.entryPosition());
        if (! (tempo > 0.0))
            tempo = 120.0;
        const double length = beats * 60000.0 / tempo;
        out = activeLoop.entryPosition() + (backward ? -length : length);
    }
    double leadIn = 0.0, leadOut = 0.0;
    getLeadInOut (leadIn, leadOut);
    out = juce::jlimit (-leadIn, trackLength + leadOut, out);
    if (! setLoopOutBeats (out, beats, offset))
        return false;
    if (! isPlaying() && ! isAbsolutelyControlled())
        seek (activeLoop.entryPosition(), false, true, true, false);
    return true;
}

bool Player::setLoopOutSnapped (double beats)
{
    return setLoopOut (snapSizeIndex != resolutionNone, beats);
}

bool Player::reloopOrExit (bool reloop)
{
    if (! hasMediaSource())
        return false;
    refreshFlags();
    if (! activeLoop.isActive())
        return false;
    if (reloop)
        jumpIntoLoop (false);
    else
        setEngaged (false, true);
    return true;
}

void Player::jumpIntoLoop (bool flag)
{
    if (! hasMediaSource())
        return;
    refreshFlags();
    if (activeLoop.isActive())
        jumpToEntry (quantizeSizeIndex, flag);
}

bool Player::hasPioneerRestrictions() const noexcept
{
    return processor != nullptr && processor->hasPioneerRestrictions();
}

void Player::setPioneerRestrictions (bool on)
{
    setSwitchParameter (P::pioneerRestrictionsParam, "Pioneer Restrictions", on);
}

void Player::setLoopInIsCuePoint (bool on)
{
    setSwitchParameter (P::loopInIsCuePointParam, "Loop In Is Cue Point", on);
}

void Player::setSwitchParameter (int index, const char* parameterName, bool on)
{
    const float value = on ? 1.0f : 0.0f;
    if (processor != nullptr)
    {
        processor->setParameter (index, value);
        return;
    }
    const int entry = parameters.indexOf (parameterName);
    if (entry >= 0 && parameters.getValue (entry) != value)
        parameters.setValue (entry, value);
}

//==============================================================================
// Seeking
void Player::seek (double positionMs, bool quantize)
{
    seek (positionMs, quantize, false, false, false);
}

void Player::seek (double positionMs, bool quantize, bool wrap, bool startCue, bool processorFlag)
{
    if (! hasMediaSource())
        return;
    double leadIn = 0.0, leadOut = 0.0;
    getLeadInOut (leadIn, leadOut);
    double target = juce::jlimit (-leadIn, processor->getMediaSource()->getLengthMs() + leadOut, positionMs);
    if (wrap && isSourceLooping())
    {
        refreshFlags();
        const auto& r = activeLoop.range;
        if (activeLoop.contains (processor->getElapsedPosition(), 0.0) && r.length > 0.0)
            target = target >= r.start ? r.start + std::fmod (target - r.start, r.length)
                                       : r.start + r.length - std::fmod (r.start - target, r.length);
    }
    processor->seekTo (target, quantize ? quantizeSizeIndex : resolutionNone, processorFlag);
    if (stutterAutoStop && isTimerRunning (stutterTimerId))
        startTimer (stutterTimerId, 1);
    if (! processor->isStuttering() && startCue && ! processor->isCueing() && ! isExternallyControlled())
        setCueState (2);
}

void Player::seekToFraction (bool snap, double fraction, bool wrap, bool startCue)
{
    if (processor == nullptr)
        return;
    double target = juce::jlimit (0.0, trackLength, trackLength * fraction);
    if (snap && snapSizeIndex != resolutionNone)
        target = processor->gridPositionFor (target, snapSizeIndex);
    seek (target, quantizeSizeIndex != resolutionNone, wrap, startCue, false);
}

void Player::seekToFractionSnapped (double fraction, bool wrap, bool startCue)
{
    seekToFraction (snapSizeIndex != resolutionNone, fraction, wrap, startCue);
}

//==============================================================================
// The cue point
bool Player::setCuePoint (bool snap, double positionMs, bool announce)
{
    if (! hasMediaSource() || ! (trackLength > 0.0))
        return false;
    const bool pending = processor->isActionPending();
    if (pending)
        cancelPendingAction();
    double target = positionMs == -1.0 ? processor->getElapsedPosition() : positionMs;
    if (snap)
        target += snapOffset();
    target = juce::jlimit (0.0, trackLength, target);

    processor->setCuePoint (target / trackLength);
    cueLoops.setCuePoint (cuePointEntry, target);

    const bool underRestrictions = hasPioneerRestrictions();
    const bool inLoop = isPositionInActiveLoop();
    if (underRestrictions && inLoop)
    {
        reapplyActiveLoop();
        setRange (LoopRange(), true);
    }
    refreshFlags();
    if (activeLoop.isActive() && (! underRestrictions || inLoop))
    {
        setLoopInIsCuePoint (false);
    }
    else if (underRestrictions)
    {
        setLoopInAt (target);
        setLoopInIsCuePoint (true);
    }
    else
    {
        setLoopInIsCuePoint (false);
    }
    if (pending)
        armPendingActionInCdMode();
    if (loadedTrack != nullptr)
        loadedTrack->setCuePointPosition (true, target);
    if (announce)
        announceCuePointChanged();
    return true;
}

bool Player::setCuePointSnapped (double positionMs, bool announce)
{
    return setCuePoint (snapSizeIndex != resolutionNone, positionMs, announce);
}

void Player::returnToCuePoint()
{
    if (! hasMediaSource() || ! (trackLength > 0.0))
        return;
    const double target = processor->getValue (P::cuePointParam) * trackLength;
    seek (target, quantizeSizeIndex != resolutionNone, false, true, true);
}

void Player::recallCuePointFromTrack (const tracks::CueLoops& loops)
{
    double start = -1.0, end = -1.0;
    if (! loops.getCueLoop (cuePointEntry, start, end) || ! setCuePoint (false, start, true))
        return;
    // An absolute external control keeps the position its medium gives.
    if (! isAbsolutelyControlled())
        seek (getCuePointPosition(), false, false, false, false);
}

void Player::cancelPendingAction()
{
    if (processor != nullptr && processor->isActionPending())
        processor->flushPendingAction (false);
}

//==============================================================================
// Locators
tracks::CueLoop Player::getLocatorLoop (int index) const
{
    double start = -1.0, end = -1.0;
    if (hasMediaSource() && index >= 0 && index < numLocators && cueLoops.getCueLoop (firstLocatorEntry + index, start, end))
        return tracks::CueLoop (start, end);
    return tracks::CueLoop (-1.0, -1.0);
}

bool Player::hasLocator (int index) const
{
    double start = -1.0, end = -1.0;
    return index >= 0 && index < numLocators && cueLoops.getCueLoop (firstLocatorEntry + index, start, end);
}

juce::String Player::getLocatorName (int index) const
{
    if (! hasMediaSource() || index < 0 || index >= numLocators)
        return {};
    return cueLoops.getName (firstLocatorEntry + index);
}

bool Player::storeLocator (int index, bool quantize, const tracks::CueLoop& loop, bool storeInTrack)
{
    if (! hasMediaSource() || index < 0 || index >= numLocators)
        return false;
    const bool wasPending = processor->isActionPending();
    cancelPendingAction();

    const double position = processor->getElapsedPosition();
    const double length = trackLength;
    double start = position, end = position;
    if (loop.getStart() != -1.0 && loop.getEnd() != -1.0)
    {
        start = loop.getStart();
        end = loop.getEnd();
    }
    const auto quantized = [&] { const double q = start + snapOffset(); return std::make_pair (q, q); };
    std::pair<double, double> range { start, end };
    if (isInActiveLoop (position))
    {
        const auto active = activeLoop;
        bool held = false;
        for (int k = 0; k < numLocators; ++k)
        {
            double s = -1.0, e = -1.0;
            if (k != index && cueLoops.getCueLoop (firstLocatorEntry + k, s, e)
                && s == active.entryPosition() && e == active.exitPosition())
                held = true;
        }
        if (held)
            range = quantize ? quantized() : range;
        else
            range = { active.entryPosition(), active.exitPosition() };
    }
    else if (quantize)
    {
        range = quantized();
    }
    range.first = juce::jlimit (0.0, std::max (0.0, length), range.first);
    range.second = std::max (0.0, std::min (length, range.second));

    if (cueLoops.setCueLoop (firstLocatorEntry + index, range.first, range.second))
    {
        announceLocatorChanged (index);
        if (storeInTrack)
            storeLocatorInTrack (index);
    }
    if (wasPending)
        armPendingActionInCdMode();
    return true;
}

void Player::storeLocatorInTrack (int index)
{
    if (loadedTrack == nullptr || index < 0 || index >= numLocators)
        return;
    double start = -1.0, end = -1.0;
    const bool present = cueLoops.getCueLoop (firstLocatorEntry + index, start, end);
    const auto label = hasMediaSource() ? cueLoops.getName (firstLocatorEntry + index) : juce::String();
    loadedTrack->editCueLoopAndNotify (firstLocatorEntry + index, present, start, end, label);
}

bool Player::setLocatorName (int index, const juce::String& newName)
{
    if (! hasMediaSource() || index < 0 || index >= numLocators
        || ! cueLoops.setName (firstLocatorEntry + index, newName))
        return false;
    announceLocatorChanged (index);
    storeLocatorInTrack (index);
    return true;
}

bool Player::removeLocator (int index)
{
    if (index < 0 || index >= numLocators)
        return false;
    cueLoops.remove (firstLocatorEntry + index);
    if (previewLocator == index)
        previewLocator = -1;
    announceLocatorChanged (index);
    storeLocatorInTrack (index);
    return true;
}

bool Player::swapLocators (int a, int b)
{
    if (a < 0 || a >= numLocators || b < 0 || b >= numLocators || a == b)
        return false;
    double as = -1.0, ae = -1.0, bs = -1.0, be = -1.0;
    const bool hasA = cueLoops.getCueLoop (firstLocatorEntry + a, as, ae);
    const bool hasB = cueLoops.getCueLoop (firstLocatorEntry + b, bs, be);
    const auto nameA = cueLoops.getName (firstLocatorEntry + a), nameB = cueLoops.getName (firstLocatorEntry + b);
    const auto place = [this] (int n, bool present, double s, double e, const juce::String& label) {
        if (! present)
        {
            cueLoops.remove (firstLocatorEntry + n);
            return;
        }
        cueLoops.setCueLoop (firstLocatorEntry + n, s, e);
        cueLoops.setName (firstLocatorEntry + n, label);
    };
    place (b, hasA, as, ae, nameA);
    place (a, hasB, bs, be, nameB);
    announceLocatorChanged (b);
    announceLocatorChanged (a);
    storeLocatorInTrack (b);
    storeLocatorInTrack (a);
    return true;
}

void Player::setLocatorFromLoop (int index, const tracks::CueLoop& loop)
{
    storeLocator (index, snapSizeIndex != resolutionNone, loop, true);
    double start = -1.0, end = -1.0;
    if (! isPlaying() && ! isAbsolutelyControlled() && cueLoops.getCueLoop (firstLocatorEntry + index, start, end) && start == end)
        playLocator (index);
}

void Player::applyTrackCueLoops (const tracks::CueLoops& loops)
{
    double start = -1.0, end = -1.0;
    if (loops.getCueLoop (0, start, end))
    {
        if (hasMediaSource() && start >= 0.0)
            setLoopIn (start, true);
        if (hasMediaSource() && end >= 0.0 && end != start)
            LoopController::setLoopOut (end, true);
        // The views show the saved loop before the audio thread takes it.
        announceActiveLoop();
    }
    recallCuePointFromTrack (loops);
    announceCuePointChanged();
    for (int n = 0; n < numLocators; ++n)
        applyTrackLocator (loops, n);
}

void Player::applyTrackLocator (const tracks::CueLoops& loops, int index)
{
    double start = -1.0, end = -1.0;
    if (! loops.getCueLoop (firstLocatorEntry + index, start, end))
        return;
    storeLocator (index, false, tracks::CueLoop (start, end), false);
    if (hasMediaSource() && cueLoops.setName (firstLocatorEntry + index, loops.getName (firstLocatorEntry + index)))
    {
        announceLocatorChanged (index);
        storeLocatorInTrack (index);
    }
}

void Player::playLocator (int index)
{
    if (! hasMediaSource())
        return;
    // A press's playing ends where the locator is recalled.
    if (previewLocator >= 0)
    {
        previewLocator = -1;
        processor->stopPlayback (true, true);
    }
    const auto locator = getLocatorLoop (index);
    if (locator.getStart() == locator.getEnd())
    {
        // An absent locator (-1, -1) takes the deck to the track's start.
        seek (std::max (0.0, locator.getStart()), quantizeSizeIndex != resolutionNone, false, true, false);
    }
    else
    {
        LoopRange range;
        range.set (locator.getStart(), locator.getEnd() - locator.getStart());
        setRange (range, true);
        jumpIntoLoop (false);
    }
    if (processor->isExternallyControlled() && processor->getExternalControlMode() == P::flexibleMode && modeSwitched)
    {
        setExternalControlMode (P::flexibleStoppedMode);
        modeSwitched = false;
    }
}

void Player::triggerLocator (int index)
{
    if (processor == nullptr)
        return;
    stopStutter();
    if (! hasMediaSource())
        return;
    const auto locator = getLocatorLoop (index);
    const bool point = locator.getStart() == locator.getEnd();
    if (point)
    {
        seek (std::max (0.0, locator.getStart()), quantizeSizeIndex != resolutionNone, false, true, true);
    }
    else
    {
        setLoopInIsCuePoint (false);
        LoopRange range;
        range.set (locator.getStart(), locator.getEnd() - locator.getStart());
        setRange (range, false);
        jumpIntoLoop (true);
    }
    if (! processor->isExternallyControlled())
    {
        if (requestSyncWithSamplerClock())
            processor->startQuantized (locator.getStart(), quantizeSizeIndex, samplerSyncClock);
        else
        {
            stopStutter();
            processor->requestRestart();
            processor->setParameter (P::playbackStateParam, playbackValue (P::playing));
        }
    }
    else if (processor->getExternalControlMode() == P::flexibleStoppedMode)
    {
        setExternalControlMode (P::flexibleMode);
        modeSwitched = true;
    }
}

bool Player::pressLocator (int index)
{
    if (! hasMediaSource() || ! hasLocator (index))
        return false;
    const bool wasPlaying = isPlaying();
    triggerLocator (index);
    if (! wasPlaying)
        previewLocator = index;
    return true;
}

void Player::endLocatorPreview()
{
    if (previewLocator < 0 || ! hasMediaSource())
        return;
    const auto locator = getLocatorLoop (previewLocator);
    previewLocator = -1;
    processor->stopPlayback (true, true);
    if (locator.getStart() >= 0.0)
        seek (locator.getStart(), false, false, false, false);
}

void Player::requestStateRefresh (bool)
{
    announcePlaybackStateChanged();
}
//==============================================================================
int Player::sliceSemitones (int mode, int amount) noexcept
{
    static constexpr int majorUp[] { 0, 2, 4, 5, 7, 9, 11, 12 }, majorDown[] { 0, -1, -3, -5, -7, -8, -10, -12 };
    static constexpr int minorUp[] { 0, 2, 3, 5, 7, 8, 10, 12 }, minorDown[] { 0, -2, -4, -5, -7, -9, -10, -12 };
    const int degree = juce::jlimit (0, 7, std::abs (amount));
    switch (mode)
    {
        case 3: return amount >= 0 ? majorUp[degree] : majorDown[degree];
        case 4: return amount >= 0 ? minorUp[degree] : minorDown[degree];
        case 5: return amount;
        default: return 0;
    }
}

double Player::getSampleRate() const noexcept { return processor != nullptr ? processor->getSampleRate() : 0.0; }

ExtendedSampleMemoryReadWriter* Player::cutSlice (int& result, core::TimeRange& range, int amount, int mode)
{
    result = 0;
    auto* source = processor != nullptr ? processor->getMediaSource() : nullptr;
    auto* reader = source != nullptr ? source->getReader() : nullptr;
    if (reader == nullptr || reader->sampleRate <= 0.0)
        return nullptr;

    auto slice = lastSlice;
    if (amount == 0)
    {
        lastSliceSemitones = 0;
        if (isSourceLooping())
            slice = getActiveLoop().range;
        else
        {
            const double position = getElapsedPosition();
            if (slice.getEnd() < position)
                slice.length = 0.0;
            slice.start = position;
            if (snapSizeIndex != 8)
                slice.start = position + processor->quantizePosition (snapSizeIndex, 0.0);
            if (autoLoopBeats > 0.0)
            {
                double tempo = processor->getTempoAt (slice.start);
                if (! (tempo > 0.0))
                    tempo = 120.0;
                slice.length = 60000.0 * autoLoopBeats / tempo;
            }
            if (isReversed())
                slice.start -= slice.length;
        }
        lastSlice = slice;
    }
    else
    {
        // A variation starts from the slice last cut, which it leaves as it
        // is: a hot bank's pads take slices 1, 2, 3 ... of one cut.
        switch (mode)
        {
            case 1: slice.start += amount * slice.length; break;
            case 2: slice.length *= std::pow (2.0, (double) amount); break;
            case 3:
            case 4:
            case 5: lastSliceSemitones = sliceSemitones (mode, amount); break;
            default: break;
        }
    }
    range = slice;

    const double trackMs = source->getLengthMs();
    if (! (slice.length > 0.0) || slice.getEnd() <= 0.0 || slice.start >= trackMs)
    {
        result = -1;
        return nullptr;
    }

    const double rate = reader->sampleRate;
    const auto start = (int32_t) std::llround (slice.start * rate / 1000.0);
    const auto frames = (int32_t) std::llround (slice.length * rate / 1000.0);
    auto* formats = MediaFormatManager::getInstance();
    auto* memory = formats != nullptr ? formats->createSampleMemory (reader, start, frames, juce::jmin (rate, 44100.0), lastSliceSemitones)
                                      : nullptr;
    result = memory != nullptr ? 1 : 0;
    return memory;
}
} // namespace druvo
