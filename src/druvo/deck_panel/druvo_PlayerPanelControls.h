#pragma once

// The vocabulary of a deck panel: the 136 controls that mappings, skins and
// scripts name on family Player, with their descriptions, and the mapping of
// the start and brake times between milliseconds and a 0-1 control value.

#include <control/control_ControlInfo.h>

namespace druvo
{
namespace PlayerControlIds
{
enum : int
{
    playPause = 1, playPauseNoTorque, cue, cuePlay, setCue, hybridCue, hybridPlayPause,
    loopIn, loopOut, loopOnOff, reloopOnOff, loopInAdjustOnOffInput, loopOutAdjustOnOffInput,
    loopHalve, loopDouble, autoLoopSelect, autoLoopTrigger, autoLoopSelectAndTrigger,
    autoLoopSelectAndTriggerFromInPoint, pitchValue, pitchRange, pitchMode, bendUp, bendDown,
    finePitchStepUp, finePitchStepDown, pitchStepUp, pitchStepDown, coarsePitchStepUp, coarsePitchStepDown,
    smartSeek, smartSeekLength, smartSeekLengthForward, smartSeekLengthBackward,
    activeLocatorSelect, activeLocatorControl, activeLocatorClear, activeLocatorSelectAndSeek,
    locator1Control, locator8Control = locator1Control + 7,
    locator1Clear, locator8Clear = locator1Clear + 7,
    reverse, vinylMode, scratchJog, cdJog, comboJog, pitchBendJog, pitchBend,
    tapTempo, confirmTappedTempo, discardTappedTempo,
    absoluteModeTrigger, relativeModeTrigger, flexibleModeTrigger, emptyPlayer,
    displayZoom, displayMode, timeDisplayMode, slipMode, needleSearch,
    beatGridEditOnOff, beatGridDefineDownBeat, beatGridShrink, beatGridExpand, beatGridShrinkExpand,
    beatGridAddGrid, beatGridRemoveGrid, beatGridMoveLeft, beatGridMoveRight, beatGridMove,
    beatGridDoubleBpm, beatGridHalveBpm, beatGridClearAnalyze, reloadAsClone, sideDisplayMode,
    startTime, brakeTime, startBrakeTime, pioneerRestrictions,
    trackFriendlyName, trackArtist, trackTitle, trackElapsedTime, trackRemainingTime, trackDurationTime,
    playerBpm, playerPitch, cueStateOutput, cueDisplayOutput, pitchZeroOutput, keyLockOutput,
    loopInSet, loopOutSet, absoluteMode, relativeMode, flexibleMode, loading, loaded, isActivePlayer,
    tapTempoState, tapTempoBlink, slipState, endOfTrackAlarm, beatFlash, invertedPitchValue,
    activeLocatorKindControl, locator1KindControl, locator8KindControl = locator1KindControl + 7,
    loopInAdjustOnOff, loopOutAdjustOnOff, artworkChanged, peakChanged, trackModified, safelyBreakable,
    targetFxOnOff, targetFxAmount, targetFxDepth,

    firstOutputOnly = trackFriendlyName,
    lastOutputOnly = safelyBreakable,
    count = targetFxDepth
};
}

/** Fills the description of control id (1 to 136) of a deck panel: name,
    label, value type, direction, hidden flag (the mode triggers and outputs
    are hidden unless the external-control page is enabled), group "Player",
    family Player, category (the four jog controls only) and the extra flag
    (id 88 only). Other ids answer false and leave the record alone. The
    address is not touched. */
bool describePlayerControl (int id, bool externalControlPageEnabled, control::ControlInfo& info);

/** The name of a control id ("PlayPause"), empty for ids outside 1 to 136. */
const char* getPlayerControlName (int id) noexcept;

/** Start and brake times: the control value x (0 to 1) and the stored time in
    milliseconds, ms = (1.69^(10x) * 0.0454 - 0.0454) * 0.6990682007 * 1000
    (0 gives 0 ms, 1 gives 6000 ms), and its inverse. */
double startBrakeValueToMs (double x) noexcept;
double startBrakeMsToValue (double ms) noexcept;
} // namespace druvo
