#pragma once

// What the session graph asks of a deck's audio processor: rendering (it is a
// framework processor), its beat clock, the transport queries and requests
// the graph serves (deck copy, grid adoption before an alignment, the tempo
// taken from a sampler, the clock a pending quantized action waits on), and
// the external-control frames of each block.

#include <druvo/base/druvo_BeatClock.h>
#include <druvo/deck_engine/druvo_ControlMediaManager.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace druvo
{
class SessionDeck
{
public:
    virtual ~SessionDeck() = default;

    virtual juce::AudioProcessor& getProcessor() = 0;
    virtual BeatClock& getBeatClock() = 0;

    virtual bool isPlaying() const = 0;
    virtual double getElapsedPosition() const = 0;
    /** Takes over the other deck's playing state, tempo and settings. */
    virtual void copyStateFrom (SessionDeck& other) = 0;
    virtual void seekTo (double positionMs, int resolution, bool slipJump) = 0;
    virtual void adoptPendingBeatGrid() = 0;
    virtual void setBaseTempo (double bpm) = 0;
    /** The clock a pending quantized action waits on, or none. */
    virtual BeatClock* getPendingActionClock() const = 0;
    /** Whether external control may scratch the deck (its last block's flag). */
    virtual bool controlMayScratch() const = 0;
    /** The control frames of this block for the deck's control channel. */
    virtual void setExternalFrames (const ControlFrame* frames, int count, bool present,
                                    const ControlChannelStatus& status, bool idle) = 0;
    /** Aligns the deck's clock with another (its sync). */
    virtual bool alignClockTo (BeatClock& source, bool tempoOnly, int resolution, bool tempoArgument) = 0;
    /** The process-wide switches of the decks' external control modes. */
    virtual void setControlModeSwitches (bool automaticModeSwitching, bool scratchInKeyLockModes) = 0;
};

/** Makes deck 0 (A) and deck 1 (B) of a session. */
using SessionDeckFactory = std::function<std::unique_ptr<SessionDeck> (int index)>;
} // namespace druvo
