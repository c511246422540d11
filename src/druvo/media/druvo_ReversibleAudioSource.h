#pragma once

// The interface of every stage of the playback chain: a positionable audio
// source that can also play backwards. A position is always the boundary
// between the frames already played and those still to play: forward, a block
// read at P covers P to P+n−1 and the next position is P+n; reversed, it
// covers P−1 down to P−n, in that order, and the next position is P−n.
// A stage that wraps another forwards the direction to it unless it says
// otherwise. Positions and lengths are frames at the stage's output rate.

#include <juce_audio_basics/juce_audio_basics.h>

namespace druvo
{
class ReversibleAudioSource : public juce::PositionableAudioSource
{
public:
    ~ReversibleAudioSource() override = default;

    virtual bool isReversed() const = 0;
    virtual void setReversed (bool shouldPlayBackwards) = 0;
};
} // namespace druvo
