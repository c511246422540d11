#pragma once

// A deck listener of one of the listener kinds (CueListener,
// ActiveLoopListener, ...) that hears only what that kind keeps: the track,
// position, playback, pitch, vinyl and tempo notifications are heard and let
// go, so that a display following the cues or the loop writes only its own.

#include <druvo/deck/druvo_PlayerListener.h>

namespace druvo
{
template <class Listener>
class QuietPlayerListener : public Listener
{
public:
    void trackChanged (Player*) override {}
    void positionChanged (Player*, double) override {}
    void playbackStateChanged (Player*, int, bool) override {}
    void pitchChanged (Player*, double, double, bool) override {}
    void pitchModeChanged (Player*, int) override {}
    void vinylModeChanged (Player*, int) override {}
    void tempoChanged (Player*, double) override {}
};
} // namespace druvo
