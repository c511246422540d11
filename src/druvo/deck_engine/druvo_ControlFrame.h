#pragma once

// What the external-control manager decodes from a control signal, per
// stretch of an input block, and hands to the decks.

namespace druvo
{
/** One stretch of a block as decoded from a control signal. */
struct ControlFrame
{
    double speed = 0.0;
    double positionMs = 0.0;
    int state = 1; // 1 normal, 2/4 leave the track, 3/6 restarted, 5 standing
    bool speedUnsteady = false;
    int frames = 0;
    bool positionReliable = false;
    bool noSignal = false;
    double secondSpeed = 0.0;
};

inline bool isControlRestart (int state) noexcept { return state == 3 || state == 6; }
}
