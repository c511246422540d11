#pragma once

// Plays a loop of the source below seamlessly in either direction: a block
// that runs past the loop's exit continues at its entry, and 220 frames at
// the loop's edges are faded. Without a source it is silent.

#include <druvo/media/druvo_RangeEdgeFader.h>
#include <druvo/media/druvo_ReversibleAudioSource.h>

namespace druvo
{
class LoopingAudioSource : public ReversibleAudioSource
{
public:
    static constexpr int fadeFrames = 220;

    /** The loop starts as [0, total length − 1) of the source, looping off. */
    LoopingAudioSource (ReversibleAudioSource* source, bool ownsSource);
    ~LoopingAudioSource() override;

    void setLoopStart (juce::int64 frame) noexcept { loopStart = frame; }
    void setLoopEnd (juce::int64 frame) noexcept { loopEnd = frame; }
    juce::int64 getLoopStart() const noexcept { return loopStart; }
    juce::int64 getLoopEnd() const noexcept { return loopEnd; }

    void enableLooping() noexcept;
    /** A loop being played goes on wrapping until the next seek. */
    void disableLooping() noexcept { looping = false; }
    /** A loop being played stops wrapping here, without a seek (an exit). */
    void leaveLoop() noexcept { inLoop = false; straightPass = false; }
    bool isInLoop() const noexcept { return inLoop; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override { return looping; }
    bool isReversed() const override;
    void setReversed (bool shouldPlayBackwards) override;

private:
    void readSegment (const juce::AudioSourceChannelInfo& info, int offset, int count, juce::int64 position);

    ReversibleAudioSource* source;
    bool ownsSource;
    bool looping = false;
    bool inLoop = false;
    juce::int64 loopStart = 0;
    juce::int64 loopEnd = 0;
    bool justEnabled = false;
    // This pass through the loop began without a wrap (playback ran into the
    // loop, or looping was switched on inside it): the audio is continuous, so
    // no read of the pass fades in, however small the reads. The next wrap ends it.
    bool straightPass = false;
    RangeEdgeFader fader { fadeFrames };

    JUCE_DECLARE_NON_COPYABLE (LoopingAudioSource)
};
} // namespace druvo
