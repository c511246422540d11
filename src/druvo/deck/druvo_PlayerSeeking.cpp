// The deck's quantized direction change, smart seek and held pitch steps, on
// the message thread.

#include <druvo/deck/druvo_Player.h>

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_PlayerAudioProcessor.h>

#include <cmath>
#include <limits>

namespace druvo
{
namespace
{
using P = PlayerAudioProcessor;

// Timer 2 repeats a held smart seek; timer 3 runs a held pitch step; timer 4
// ends the seek buttons' lit state after a step.
constexpr int seekRepeatTimer = 2, pitchStepTimer = 3, seekShownTimer = 4, seekShownMs = 100;
constexpr double cdFrameMs = 1000.0 / 75.0;
constexpr double stepBeats[] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0 };
constexpr double maxHeldSteps = 5.0;

/** The whole steps of an amount; a wild amount from a controller seeks as
    far as the largest count (the move ends at the track's ends anyway). */
int stepsOf (double amount) noexcept
{
    if (! (amount > 0.0))
        return 0;
    return amount >= (double) std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : (int) amount;
}
} // namespace

void Player::setReverse (bool reverse, bool quantized)
{
    if (processor == nullptr || ! hasMediaSource())
        return;
    processor->setReverse (reverse, quantized ? quantizeSizeIndex : resolutionNone);
}

//==============================================================================
void Player::setSmartSeekLength (int index)
{
    seekStepIndex = index;
    announceSmartSeekLengthChanged (index);
}

double Player::getBeatLengthMs (double positionMs, int stepIndex) const
{
    if (stepIndex == 0)
        return cdFrameMs;
    if (stepIndex < 1 || stepIndex > 9)
        return 0.0;
    double tempo = processor != nullptr ? processor->getTempoAt (positionMs) : 0.0;
    if (! (tempo > 0.0))
        tempo = 120.0;
    return 60000.0 / tempo * stepBeats[stepIndex - 1];
}

void Player::smartSeek (bool backward, bool pressed, double amount)
{
    if (processor == nullptr)
        return;
    if (pressed)
    {
        seekAmount = amount;
        seekBackward = backward;
        seekPressed = true;
        announceSmartSeekChanged (backward, ! backward);
        smartSeekRepeat();
        return;
    }
    seekPressed = false;
    announceSmartSeekChanged (backward, ! backward);
    smartSeekStep (backward, stepsOf (amount));
    startTimer (seekShownTimer, seekShownMs);
}

void Player::stopSeek()
{
    if (seekPressed)
        smartSeek (seekBackward, false, seekAmount);
}

void Player::smartSeekStep (bool backward, int stepCount)
{
    stopTimer (seekRepeatTimer);
    if (processor == nullptr || stepCount <= 0)
        return;
    const double length = processor->getTrackLengthMs();
    const double step = getBeatLengthMs (length, seekStepIndex) * (double) stepCount;
    if (! (step > 0.0))
        return;
    double target = processor->getElapsedPosition() + (backward ? -step : step);
    const auto loop = getActiveLoop();
    if (loop.isActive() && loop.engaged && loop.range.length > 0.0)
    {
        // An engaged loop keeps the position inside it.
        const double offset = std::fmod (target - loop.range.start, loop.range.length);
        target = loop.range.start + (offset < 0.0 ? offset + loop.range.length : offset);
    }
    else if (length > 0.0)
    {
        target = juce::jlimit (0.0, length, target);
    }
    processor->seekTo (target, resolutionNone, false);
}

//==============================================================================
void Player::startPitchStep (bool up, int kind)
{
    if (processor == nullptr)
        return;
    pitchStepCode = kind == 0 ? (up ? 1 : 2) : kind == 1 ? (up ? 3 : 4) : kind == 2 ? (up ? 5 : 6) : (up ? 1 : 0);
    pitchStepPending = true;
    pitchStepHeld = true;
    startTimer (pitchStepTimer, pitchStepDelayMs);
}

void Player::endPitchStep()
{
    stopTimer (pitchStepTimer);
    pitchStepHeld = false;
    if (processor == nullptr)
        return;
    if (pitchStepPending && pitchStepCode != 0)
        processor->setParameter (P::pitchStateParam, (float) pitchStepCode / 7.0f);
    pitchStepPending = false;
    pitchStepCode = 0;
    processor->setParameter (P::pitchStateParam, 0.0f);
}

void Player::pitchStepTick()
{
    if (processor == nullptr)
    {
        stopTimer (pitchStepTimer);
        return;
    }
    if (pitchStepCode != 0)
        processor->setParameter (P::pitchStateParam, (float) pitchStepCode / 7.0f);
    if (! pitchStepPending)
        return;
    pitchStepPending = false;
    if (pitchStepHeld)
    {
        startTimer (pitchStepTimer, pitchStepRepeatMs);
        return;
    }
    stopTimer (pitchStepTimer);
    pitchStepCode = 0;
    processor->setParameter (P::pitchStateParam, 0.0f);
}

void Player::smartSeekRepeat()
{
    smartSeekStep (seekBackward, stepsOf (std::min (seekAmount, maxHeldSteps))); // stops the repeat timer
    if (seekAmount < maxHeldSteps)
        seekAmount += 0.1;
    startTimer (seekShownTimer, seekShownMs);
}
} // namespace druvo
