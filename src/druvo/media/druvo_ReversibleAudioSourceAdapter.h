#pragma once

// Adds backward play to a plain positionable source: reversed, each block is
// read from the frames just below the position and delivered in descending
// order. The source below is only re-sought when its position differs from
// the one wanted, so a read-ahead buffer below is not disturbed needlessly.

#include <druvo/media/druvo_ReversibleAudioSource.h>

namespace druvo
{
/** Reverses the frame order of every channel of a block (nothing under 2 frames). */
void reverseFrames (const juce::AudioSourceChannelInfo& info) noexcept;

class ReversibleAudioSourceAdapter : public ReversibleAudioSource
{
public:
    ReversibleAudioSourceAdapter (juce::PositionableAudioSource* source, bool ownsSource);
    ~ReversibleAudioSourceAdapter() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override { return position; }
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    bool isReversed() const override { return reversed; }
    void setReversed (bool shouldPlayBackwards) override { reversed = shouldPlayBackwards; }

    juce::PositionableAudioSource* getSource() const noexcept { return source; }

private:
    juce::PositionableAudioSource* source;
    bool ownsSource;
    bool reversed = false;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE (ReversibleAudioSourceAdapter)
};
} // namespace druvo
