#pragma once

// Converts the source's rate (the file's) to the rate it is prepared with
// (the device's) through the framework's resampler; at equal rates it passes
// the source through. Its positions and lengths are frames of the output rate.

#include <juce_audio_basics/juce_audio_basics.h>

namespace druvo
{
class PositionableResamplingAudioSource : public juce::PositionableAudioSource
{
public:
    PositionableResamplingAudioSource (juce::PositionableAudioSource* source, bool ownsSource, double sourceSampleRate);
    ~PositionableResamplingAudioSource() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;

    /** The next read position in seconds of the output rate (0 before it is prepared). */
    double getNextReadPositionSeconds() const;
    /** A frame count of the source in output frames, rounded to nearest. */
    juce::int64 sourceToOutputFrames (juce::int64 frames) const noexcept;

    double getRatio() const noexcept { return ratio; }
    double getSourceSampleRate() const noexcept { return sourceSampleRate; }
    double getOutputSampleRate() const noexcept { return outputSampleRate; }

private:
    static double ratioOf (double sourceRate, double outputRate) noexcept;

    juce::PositionableAudioSource* source;
    bool ownsSource;
    juce::ResamplingAudioSource resampler;
    double sourceSampleRate;
    double outputSampleRate = 0.0;
    double ratio = 1.0;

    JUCE_DECLARE_NON_COPYABLE (PositionableResamplingAudioSource)
};
} // namespace druvo
