#include <druvo/deck_panel/druvo_PlayerPanelControls.h>

#include <control/control_ControlAddress.h>
#include <control/control_ControlValue.h>

#include <cmath>

namespace druvo
{
namespace
{
enum RowType : int
{
    T = control::ControlValue::triggerType,
    L = control::ControlValue::logicType,
    I = control::ControlValue::integerType,
    N = control::ControlValue::normalType,
    P = control::ControlValue::polarType,
    R = control::ControlValue::realType,
    S = control::ControlValue::scratchType,
    X = control::ControlValue::stringType
};

enum RowDirection : int
{
    in = control::ControlInfo::Input,
    out = control::ControlInfo::Output,
    inOut = control::ControlInfo::InputOutput
};

enum RowVisibility : int { shown, hidden, unlessTimecode };

struct ControlRow
{
    const char* name;
    const char* label;
    int type;
    int direction;
    int visibility;
};

// One row per control id, from id 1 on.
constexpr ControlRow controlRows[] = {
    { "PlayPause", "Play / Pause", L, inOut, shown }, // 1
    { "PlayPauseNoTorque", "Play / Pause No Torque", L, in, hidden }, // 2
    { "Cue", "Cue", L, in, shown }, // 3
    { "CuePlay", "Cue-Play", T, in, shown }, // 4
    { "SetCue", "Set Cue", T, inOut, shown }, // 5
    { "HybridCue", "Hybrid Cue", L, in, hidden }, // 6
    { "HybridPlayPause", "Hybrid Play/Pause", L, in, hidden }, // 7
    { "LoopIn", "Loop In", T, in, shown }, // 8
    { "LoopOut", "Loop Out", T, in, shown }, // 9
    { "LoopOnOff", "Loop ON/OFF", L, inOut, shown }, // 10
    { "ReloopOnOff", "Reloop ON/OFF", L, in, shown }, // 11
    { "LoopInAdjustOnOffInput", "Loop In Adjust ON/OFF -- Input", L, in, hidden }, // 12
    { "LoopOutAdjustOnOffInput", "Loop Out Adjust ON/OFF -- Input", L, in, hidden }, // 13
    { "LoopHalve", "Loop Halve", T, in, shown }, // 14
    { "LoopDouble", "Loop Double", T, in, shown }, // 15
    { "AutoLoopSelect", "Auto-Loop Select", I, inOut, shown }, // 16
    { "AutoLoopTrigger", "Auto-Loop Trigger", T, in, shown }, // 17
    { "AutoLoopSelectAndTrigger", "Auto-Loop Select & Trigger", I, inOut, shown }, // 18
    { "AutoLoopSelectAndTriggerFromInPoint", "Auto-Loop Select & Trigger From In Point", I, in, hidden }, // 19
    { "PitchValue", "Pitch Value", N, inOut, shown }, // 20
    { "PitchRange", "Pitch Range", I, inOut, shown }, // 21
    { "PitchMode", "Pitch Mode", I, inOut, shown }, // 22
    { "BendUp", "Bend Up", L, inOut, shown }, // 23
    { "BendDown", "Bend Down", L, inOut, shown }, // 24
    { "FinePitchStepUp", "Fine Pitch Step Up", L, in, shown }, // 25
    { "FinePitchStepDown", "Fine Pitch Step Down", L, in, shown }, // 26
    { "PitchStepUp", "Pitch Step Up", L, inOut, shown }, // 27
    { "PitchStepDown", "Pitch Step Down", L, inOut, shown }, // 28
    { "CoarsePitchStepUp", "Coarse Pitch Step Up", L, in, shown }, // 29
    { "CoarsePitchStepDown", "Coarse Pitch Step Down", L, in, shown }, // 30
    { "SmartSeek", "Smart-Seek", I, inOut, shown }, // 31
    { "SmartSeekLength", "Smart-Seek Length", I, in, shown }, // 32
    { "SmartSeekLengthSelectAndTriggerForward", "Smart-Seek Length Select & Trigger Forward", I, in, shown }, // 33
    { "SmartSeekLengthSelectAndTriggerBackward", "Smart-Seek Length Select & Trigger Backward", I, in, shown }, // 34
    { "ActiveLocatorSelect", "Active Locator Select", I, inOut, shown }, // 35
    { "ActiveLocatorControl", "Active Locator Control", L, inOut, shown }, // 36
    { "ActiveLocatorClear", "Active Locator Clear", T, in, shown }, // 37
    { "ActiveLocatorSelectAndSeekControl", "Active Locator Select & Seek", I, in, hidden }, // 38
    { "Locator1Control", "Locator 1 Control", L, inOut, shown }, // 39
    { "Locator2Control", "Locator 2 Control", L, inOut, shown }, // 40
    { "Locator3Control", "Locator 3 Control", L, inOut, shown }, // 41
    { "Locator4Control", "Locator 4 Control", L, inOut, shown }, // 42
    { "Locator5Control", "Locator 5 Control", L, inOut, shown }, // 43
    { "Locator6Control", "Locator 6 Control", L, inOut, shown }, // 44
    { "Locator7Control", "Locator 7 Control", L, inOut, shown }, // 45
    { "Locator8Control", "Locator 8 Control", L, inOut, shown }, // 46
    { "Locator1Clear", "Locator 1 Clear", T, in, shown }, // 47
    { "Locator2Clear", "Locator 2 Clear", T, in, shown }, // 48
    { "Locator3Clear", "Locator 3 Clear", T, in, shown }, // 49
    { "Locator4Clear", "Locator 4 Clear", T, in, shown }, // 50
    { "Locator5Clear", "Locator 5 Clear", T, in, shown }, // 51
    { "Locator6Clear", "Locator 6 Clear", T, in, shown }, // 52
    { "Locator7Clear", "Locator 7 Clear", T, in, shown }, // 53
    { "Locator8Clear", "Locator 8 Clear", T, in, shown }, // 54
    { "Reverse", "Reverse", L, inOut, shown }, // 55
    { "VinylMode", "Vinyl Mode", L, inOut, shown }, // 56
    { "ScratchJog", "Scratch Jog", S, in, shown }, // 57
    { "CdJog", "CD Jog", S, in, shown }, // 58
    { "ComboJog", "Combo Jog", S, in, shown }, // 59
    { "PitchBendJog", "Pitch Bend Jog", S, in, hidden }, // 60
    { "PitchBend", "Pitch Bend", P, in, shown }, // 61
    { "TapTempo", "Tap Tempo", T, in, shown }, // 62
    { "ConfirmTappedTempo", "Confirm Tapped Tempo", T, in, shown }, // 63
    { "DiscardTappedTempo", "Discard Tapped Tempo", T, in, shown }, // 64
    { "AbsoluteModeTrigger", "Absolute Mode Trigger", T, in, unlessTimecode }, // 65
    { "RelativeModeTrigger", "Relative Mode Trigger", T, in, unlessTimecode }, // 66
    { "FlexibleModeTrigger", "Flexible Mode Trigger", T, in, unlessTimecode }, // 67
    { "EmptyPlayer", "Empty Player", T, in, shown }, // 68
    { "DisplayZoom", "Display Zoom", N, in, shown }, // 69
    { "DisplayMode", "Display Mode", L, inOut, shown }, // 70
    { "TimeDisplayMode", "Time Display Mode", L, inOut, shown }, // 71
    { "SlipMode", "Slip Mode", L, inOut, shown }, // 72
    { "NeedleSearch", "Needle Search", N, inOut, shown }, // 73
    { "BeatGridEditOnOff", "BeatGrid Edit ON/OFF", L, inOut, shown }, // 74
    { "BeatGridDefineDownBeat", "BeatGrid Define Downbeat", T, in, shown }, // 75
    { "BeatGridShrink", "BeatGrid Shrink", T, in, shown }, // 76
    { "BeatGridExpand", "BeatGrid Expand", T, in, shown }, // 77
    { "BeatGridShirnkExpand", "BeatGrid Shrink / Expand", I, in, shown }, // 78
    { "BeatGridAddGrid", "BeatGrid Add Grid", T, in, shown }, // 79
    { "BeatGridRemoveGrid", "BeatGrid Remove Grid", T, in, shown }, // 80
    { "BeatGridMoveLeft", "BeatGrid Move Left", T, in, shown }, // 81
    { "BeatGridMoveRight", "BeatGrid Move Right", T, in, shown }, // 82
    { "BeatGridMove", "BeatGrid Move", I, in, shown }, // 83
    { "BeatGridDoubleBpm", "BeatGrid Double BPM", T, in, shown }, // 84
    { "BeatGridHalveBpm", "BeatGrid Halve BPM", T, in, shown }, // 85
    { "BeatGridClearAnalyze", "BeatGrid Clear/Analyze", T, in, shown }, // 86
    { "ReloadAsClone", "Reload As Clone", T, in, shown }, // 87
    { "SideDisplayMode", "Side Display Mode", I, inOut, shown }, // 88
    { "StartTime", "Start Time", N, in, shown }, // 89
    { "BrakeTime", "Brake Time", N, in, shown }, // 90
    { "StartBrakeTime", "Start/Brake Time", N, in, shown }, // 91
    { "PioneerRestrictions", "Pioneer Restrictions", L, inOut, hidden }, // 92
    { "TrackFriendlyName", "Output -- Track Friendly Name", X, out, hidden }, // 93
    { "TrackArtist", "Output -- Track Artist", X, out, shown }, // 94
    { "TrackTitle", "Output -- Track Title", X, out, shown }, // 95
    { "TrackElapsedTime", "Output -- Track elapsed time", X, out, shown }, // 96
    { "TrackRemainingTime", "Output -- Track remaining time", X, out, shown }, // 97
    { "TrackDurationTime", "Output -- Track duration time", X, out, shown }, // 98
    { "PlayerBPM", "Output -- Player BPM", R, out, hidden }, // 99
    { "PlayerPitch", "Output -- Player Pitch", R, out, hidden }, // 100
    { "CueStateOutput", "Output -- Cue State", I, out, shown }, // 101
    { "CueDisplayOutput", "Output -- Cue Display", L, out, shown }, // 102
    { "PitchZeroOutput", "Output -- Pitch Zero", L, out, shown }, // 103
    { "KeyLockOutput", "Output -- Key Lock", L, out, shown }, // 104
    { "LoopInSet", "Output -- Loop In Set", L, out, shown }, // 105
    { "LoopOutSet", "Output -- Loop Out Set", L, out, shown }, // 106
    { "AbsoluteMode", "Output -- Absolute Mode", L, out, unlessTimecode }, // 107
    { "RelativeMode", "Output -- Relative Mode", L, out, unlessTimecode }, // 108
    { "FlexibleMode", "Output -- Flexible Mode", L, out, unlessTimecode }, // 109
    { "Loading", "Output -- Loading", L, out, shown }, // 110
    { "Loaded", "Output -- Loaded", L, out, shown }, // 111
    { "IsActivePlayer", "Output -- Is Active Player", L, out, shown }, // 112
    { "TapTempoState", "Output -- Tap Tempo State", I, out, shown }, // 113
    { "TapTempoBlink", "Output -- Tap Tempo Blink", L, out, shown }, // 114
    { "SlipState", "Output -- Slip State", I, out, shown }, // 115
    { "EndOfTrackAlarm", "Output -- End Of Track Alarm", L, out, shown }, // 116
    { "BeatFlash", "Output -- Beat Flash", L, out, shown }, // 117
    { "InvertedPitchValue", "Output -- Inverted Pitch Value", N, out, shown }, // 118
    { "ActiveLocatorKindControl", "Output -- Active Locator Kind Control", L, out, shown }, // 119
    { "Locator1KindControl", "Output -- Locator 1 Kind Control", L, out, shown }, // 120
    { "Locator2KindControl", "Output -- Locator 2 Kind Control", L, out, shown }, // 121
    { "Locator3KindControl", "Output -- Locator 3 Kind Control", L, out, shown }, // 122
    { "Locator4KindControl", "Output -- Locator 4 Kind Control", L, out, shown }, // 123
    { "Locator5KindControl", "Output -- Locator 5 Kind Control", L, out, shown }, // 124
    { "Locator6KindControl", "Output -- Locator 6 Kind Control", L, out, shown }, // 125
    { "Locator7KindControl", "Output -- Locator 7 Kind Control", L, out, shown }, // 126
    { "Locator8KindControl", "Output -- Locator 8 Kind Control", L, out, shown }, // 127
    { "LoopInAdjustOnOff", "Output -- Loop In Adjust ON/OFF", L, out, shown }, // 128
    { "LoopOutAdjustOnOff", "Output -- Loop Out Adjust ON/OFF", L, out, shown }, // 129
    { "ArtworkChanged", "Output -- Artwork Changed", T, out, hidden }, // 130
    { "PeakChanged", "Output -- Peak Changed", T, out, hidden }, // 131
    { "TrackModified", "Output -- Track %Modified", T, out, hidden }, // 132
    { "SafelyBreakable", "Safely Breakable", L, out, hidden }, // 133
    { "TargetFxOnOff", "Target Fx OnOff Control", L, inOut, hidden }, // 134
    { "TargetFxAmount", "Targeted FX Amount Control", N, inOut, hidden }, // 135
    { "TargetFxDepth", "Targeted FX Depth Control", N, inOut, hidden }, // 136
};

static_assert (sizeof (controlRows) / sizeof (controlRows[0]) == PlayerControlIds::count);

constexpr double startBrakeBase = 1.69;
constexpr double startBrakeOffset = 0.0454;
constexpr double startBrakeScale = 0.6990682007;
} // namespace

bool describePlayerControl (int id, bool externalControlPageEnabled, control::ControlInfo& info)
{
    if (id < 1 || id > PlayerControlIds::count)
        return false;

    const auto& row = controlRows[id - 1];
    info.name = row.name;
    info.label = row.label;
    info.valueType = row.type;
    info.direction = row.direction;
    info.hidden = row.visibility == hidden || (row.visibility == unlessTimecode && ! externalControlPageEnabled);
    // A deck's controls are of the category "Player" (one node per deck in
    // the mapping editors). Each jog is a group of its own: mapped only as
    // one (by the jog presets, which know them by it), never by a key.
    const bool jog = id >= PlayerControlIds::scratchJog && id <= PlayerControlIds::pitchBendJog;
    info.category = "Player";
    info.group = jog ? juce::String (row.name) : juce::String();
    info.restricted = id == PlayerControlIds::sideDisplayMode;
    return true;
}

const char* getPlayerControlName (int id) noexcept
{
    return id >= 1 && id <= PlayerControlIds::count ? controlRows[id - 1].name : "";
}

double startBrakeValueToMs (double x) noexcept
{
    return (std::pow (startBrakeBase, 10.0 * x) * startBrakeOffset - startBrakeOffset) * startBrakeScale * 1000.0;
}

double startBrakeMsToValue (double ms) noexcept
{
    const auto inner = (ms * 0.001 / startBrakeScale + startBrakeOffset) / startBrakeOffset;
    if (! (inner > 0.0))
        return 0.0;
    return std::log (inner) / (10.0 * std::log (startBrakeBase));
}
} // namespace druvo
