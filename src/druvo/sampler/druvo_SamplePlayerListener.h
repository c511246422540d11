#pragma once

// What the views of one sampler pad hear from its sample player: the loaded
// sample, the position, the playback state, pitch, loop, tempo, gain,
// volume, mute, sync, play mode and loop size. Every operation is called on
// the message thread (the audio settings excepted: they come on the thread
// that prepared the audio) with the sample player first.

#include <druvo/base/druvo_LoopRange.h>

#include <core/core_TimeRange.h>

namespace druvo
{
class SamplePlayer;

class SamplePlayerListener
{
public:
    virtual ~SamplePlayerListener() = default;

    /** Before a load stores its track, and during an unload. */
    virtual void sampleAboutToChange (SamplePlayer*) {}
    virtual void sampleChanged (SamplePlayer*) = 0;
    virtual void playPositionChanged (SamplePlayer*, double positionMs) = 0;
    /** 0 playing, 1 stopped, 2 waiting for a quantized start. */
    virtual void playbackStateChanged (SamplePlayer*, int state, bool hasSource) = 0;
    virtual void pitchChanged (SamplePlayer*, float resultantPitch, double absoluteRate) = 0;
    virtual void pitchModeChanged (SamplePlayer*, int mode) = 0;
    virtual void loopSwitchedOn (SamplePlayer*) = 0;
    virtual void loopSwitchedOff (SamplePlayer*) = 0;
    virtual void activeLoopChanged (SamplePlayer*, LoopRange loop) = 0;
    virtual void tempoChanged (SamplePlayer*, double bpm) = 0;
    virtual void bendChanged (SamplePlayer*, bool up, bool down) { (void) up; (void) down; }
    virtual void endWarningChanged (SamplePlayer*, bool on) { (void) on; }
    /** The loaded track's tempo or title changed. */
    virtual void sampleInfoChanged (SamplePlayer*) {}
    /** Only in the catch-up. */
    virtual void loopRangeChanged (SamplePlayer*, double start, double length) { (void) start; (void) length; }
    virtual void gainChanged (SamplePlayer*, float dB) { (void) dB; }
    virtual void readyRangeChanged (SamplePlayer*, const core::TimeRange&) {}
    virtual void audioSettingsChanged (SamplePlayer*, double sampleRate, int blockSize) { (void) sampleRate; (void) blockSize; }
    virtual void loadingChanged (SamplePlayer*, bool loading, bool hasSource) { (void) loading; (void) hasSource; }
    /** Never sent by the sample player. */
    virtual void notified (SamplePlayer*) {}
    virtual void volumeChanged (SamplePlayer*, float volume) { (void) volume; }
    virtual void muteChanged (SamplePlayer*, bool muted) { (void) muted; }
    virtual void playModeChanged (SamplePlayer*, int mode) { (void) mode; }
    virtual void syncChanged (SamplePlayer*, bool on) { (void) on; }
    virtual void loopSizeChanged (SamplePlayer*, int size) { (void) size; }

    SamplePlayer* getSamplePlayer() const noexcept { return samplePlayer; }

private:
    friend class SamplePlayer;
    SamplePlayer* samplePlayer = nullptr;
};

/** A listener that hears only what it overrides. */
class PartialSamplePlayerListener : public SamplePlayerListener
{
public:
    void sampleChanged (SamplePlayer*) override {}
    void playPositionChanged (SamplePlayer*, double) override {}
    void playbackStateChanged (SamplePlayer*, int, bool) override {}
    void pitchChanged (SamplePlayer*, float, double) override {}
    void pitchModeChanged (SamplePlayer*, int) override {}
    void loopSwitchedOn (SamplePlayer*) override {}
    void loopSwitchedOff (SamplePlayer*) override {}
    void activeLoopChanged (SamplePlayer*, LoopRange) override {}
    void tempoChanged (SamplePlayer*, double) override {}
};
} // namespace druvo
