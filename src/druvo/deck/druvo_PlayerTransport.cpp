// The deck's play, pause and cue operations, its queries and switches, the
// target pitch, pitch bend, vinyl mode and external control mode, on the
// message thread.

#include <druvo/deck/druvo_Player.h>

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>
#include <druvo/media/druvo_MediaSource.h>

#include <cmath>

namespace druvo
{
namespace
{
using P = PlayerAudioProcessor;
constexpr int bendTimer = 1, stutterAutoStopMs = 100;
constexpr double maxBpm = 999.99;

int parameterState (const P& processor, int index, int steps) noexcept
{
    return (int) std::lround ((double) processor.getValue (index) * steps);
}
} // namespace

//==============================================================================
// Play and cue
void Player::play()
{
    play (false);
}

void Player::play (bool restart)
{
    play (restart, false);
}

void Player::play (bool restart, bool instant)
{
    if (processor == nullptr)
        return;
    // A deck opening a track's file plays that track once it is in (an
    // autoplay's next track, a DJ who presses play at once), not the one it
    // still holds.
    if (opening != nullptr)
    {
        opening->playWhenLoaded = true;
        return;
    }
    if (restart)
        processor->requestRestart();
    if (requestSyncWithSamplerClock())
    {
        // The start waits for the sampler clock's grid point.
        processor->startQuantized (processor->getElapsedPosition(), quantizeSizeIndex, samplerSyncClock);
        return;
    }
    stopStutter();
    if (instant)
        processor->startPlayback (true);
    else
        processor->setParameter (P::playbackStateParam, playbackValue (P::playing));
}

void Player::pause (bool instant)
{
    if (processor != nullptr && instant)
        processor->requestImmediateStop();
    pause();
}

void Player::cueRelease()
{
    if (processor != nullptr)
        setCueState (0);
}

void Player::setPauseCueFlag (bool on)
{
    if (processor != nullptr)
        processor->setCueEnabled (on);
}

void Player::resetPitch()
{
    if (processor != nullptr)
        processor->resetPitch();
}

void Player::togglePlayPause()
{
    if (processor == nullptr)
        return;
    if (opening != nullptr)
    {
        opening->playWhenLoaded = ! opening->playWhenLoaded;
        return;
    }
    if (isStuttering() || ! isPlaying())
        play (false);
    else
        processor->setParameter (P::playbackStateParam, playbackValue (P::stopped));
}

void Player::pause()
{
    if (opening != nullptr)
        opening->playWhenLoaded = false;
    // Through the parameter, as a controller pauses: a paused deck arms its
    // cue button, whose next press sets the cue point there.
    if (processor != nullptr)
        processor->setParameter (P::playbackStateParam, playbackValue (P::stopped));
}

void Player::startCue()
{
    if (processor == nullptr)
        return;
    stopStutter();
    setCueState (1);
}

void Player::cuePlay()
{
    if (processor == nullptr)
        return;
    stopStutter();
    setCueState (1);
    processor->setParameter (P::playbackStateParam, playbackValue (P::playing));
    setCueState (0);
}

int Player::getCueState() const noexcept
{
    return processor != nullptr ? parameterState (*processor, P::cueStateParam, 2) : 0;
}

void Player::nudgePosition (double deltaMs, bool kind, bool startCue)
{
    if (processor == nullptr)
        return;
    processor->pushTimedEvent (deltaMs, kind ? 1 : 0, 0);
    if (! processor->isStuttering() && startCue && ! processor->isCueing() && ! isExternallyControlled())
        setCueState (2);
}

//==============================================================================
// Queries
bool Player::isCdMode() const noexcept
{
    return processor != nullptr && processor->getVinylMode() == 0 && ! processor->isExternallyControlled();
}

bool Player::isStuttering() const noexcept
{
    return processor != nullptr && processor->isStuttering();
}

bool Player::isCueing() const noexcept
{
    return processor != nullptr && processor->isCueing();
}

bool Player::isActionPending() const noexcept
{
    return processor != nullptr && processor->isActionPending();
}

bool Player::isKeylock() const noexcept
{
    return processor != nullptr && processor->isOn (P::keylockParam);
}

bool Player::isWaitQuantize() const noexcept
{
    return processor != nullptr && processor->isOn (P::waitQuantizeParam);
}

bool Player::isVinylModeOff() const noexcept
{
    return processor != nullptr && processor->getVinylMode() == 0;
}

double Player::getElapsedPosition() const noexcept
{
    return processor != nullptr ? processor->getElapsedPosition() : 0.0;
}

double Player::getPlayedFraction() const noexcept
{
    return trackLength > 0.0 ? getElapsedPosition() / trackLength : 0.0;
}

double Player::getTempoRatio() const noexcept
{
    return processor != nullptr ? processor->getResultantPitch() : 1.0;
}

juce::String Player::getSeekLengthLabel (int index)
{
    static const char* const labels[] = { "CD", "1/8", "1/4", "1/2", "1", "2", "4", "8", "16", "32" };
    return index >= 0 && index < 10 ? juce::String (labels[index]) : juce::String();
}

double Player::getDisplayBpm() const
{
    return juce::jlimit (0.0, maxBpm, getTempo());
}

bool Player::isNearBeat (double positionMs) const
{
    auto* grid = processor != nullptr ? processor->acquireBeatGrid() : nullptr;
    const auto& beats = grid != nullptr ? *grid : P::sharedEmptyGrid();
    bool near = false;
    if (! beats.isEmpty())
    {
        const double tempo = beats.getTempoAt (positionMs);
        if (tempo > 0.0)
            near = std::abs (beats.getNearestBeat (positionMs, tracks::BeatGridBase::oneBeat, 0.0) - positionMs) < 60000.0 / tempo * 0.125;
    }
    if (grid != nullptr)
        P::releaseBeatGrid (grid);
    return near;
}

//==============================================================================
// Switches
void Player::setTempo (double value, bool relative)
{
    if (processor == nullptr)
        return;
    processor->setTempo (juce::jlimit (0.0, 1.0, relative ? processor->getTempoReference() + value : value));
}

bool Player::setStutter (bool autoStop)
{
    if (processor == nullptr || ! hasMediaSource())
        return false;
    if (! processor->isStuttering() && (isPlaying() || isCueing()) && ! processor->isExternallyControlled())
        return false;
    if (! processor->startStutter (true))
        return false;
    stutterRunning = true;
    stutterAutoStop = autoStop;
    if (autoStop)
        startTimer (stutterTimerId, stutterAutoStopMs);
    return true;
}

bool Player::setTargetPitch (double ratio, bool mayChangeRange, bool mayHalve)
{
    tempoMultiplier = 1.0;
    if (processor == nullptr)
        return false;
    double low = processor->getMinRatio(), high = processor->getMaxRatio();
    const auto outside = [] (double x, double a, double b) { return x < a || x > b; };
    if (outside (ratio, low, high) && mayChangeRange)
    {
        const int index = processor->selectPitchRange (ratio);
        const auto span = P::getPitchRangeBounds (index);
        if (outside (ratio, span.start, span.length))
        {
            if (! mayHalve)
                return false;
            tempoMultiplier = 2.0;
            ratio *= 0.5;
        }
        if (! outside (ratio, span.start, span.length))
        {
            setPitchRangeIndex (index);
            const auto now = P::getPitchRangeBounds (processor->getPitchRangeIndex());
            low = now.start;
            high = now.length;
        }
    }
    if (outside (ratio, low, high) || ! (high > low))
        return false;
    processor->setTempo (1.0 - juce::jlimit (0.0, 1.0, (ratio - low) / (high - low)));
    return true;
}

//==============================================================================
// Vinyl mode, bend, pitch state and the external control mode
void Player::setVinylMode (int mode, bool force)
{
    const float value = mode != 0 ? 1.0f : 0.0f;
    if (processor == nullptr)
    {
        const int entry = parameters.indexOf ("Vinyl Mode");
        if (entry >= 0 && parameters.getValue (entry) != value)
            parameters.setValue (entry, value);
        return;
    }
    if (mode == 0 && isStuttering())
    {
        if (! force)
            return;
        stopStutter();
    }
    if (mode != 0 && processor->isActionPending())
    {
        if (! force)
            return;
        cancelPendingAction();
    }
    processor->setParameter (P::vinylModeParam, value);
}

void Player::setPitchBend (bool active, bool up)
{
    if (processor == nullptr)
        return;
    if (active)
        processor->setParameter (P::bendStateParam, up ? 0.5f : 1.0f);
    else
        endPitchBend();
}

void Player::endPitchBend()
{
    if (processor != nullptr)
        processor->setParameter (P::bendStateParam, 0.0f);
    stopTimer (bendTimer);
}

bool Player::isBendActive (bool up) const noexcept
{
    return processor != nullptr && parameterState (*processor, P::bendStateParam, 2) == (up ? 1 : 2);
}

bool Player::isNotBending() const noexcept
{
    return processor != nullptr && parameterState (*processor, P::bendStateParam, 2) == 0;
}

void Player::setPitchState (int code)
{
    const float value = (float) code / 7.0f;
    if (processor != nullptr)
    {
        processor->setParameter (P::pitchStateParam, value);
        return;
    }
    const int entry = parameters.indexOf ("Pitch State");
    if (entry >= 0 && parameters.getValue (entry) != value)
        parameters.setValue (entry, value);
}

void Player::setPitchStateTop()
{
    setPitchState (7);
}

void Player::setExternalControlMode (int mode)
{
    if (processor != nullptr)
        processor->setParameter (P::externalControlModeParam, (float) juce::jlimit (0, 3, mode) / 3.0f);
}

int Player::getExternalControlMode() const noexcept
{
    return processor != nullptr ? processor->getExternalControlMode() : 1;
}
} // namespace druvo
