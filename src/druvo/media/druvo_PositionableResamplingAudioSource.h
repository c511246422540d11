#pragma once

// Converts the source's rate (the file's) to the rate it is prepared with
// (the device's): linear interpolation with a second-order low-pass (before
// it when the rate goes down, after it when it goes up), the same arithmetic
// as the framework's resampler but without its locks and with every buffer
// sized at prepare time (a longer block is done in pieces); at equal rates it
// passes the source through. Its positions and lengths are frames of the
// output rate.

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

    struct FilterState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    static constexpr int resampledChannels = 2;
    void makeLowPass() noexcept;
    void applyLowPass (float* samples, int num, FilterState& state) const noexcept;
    /** At most piece output frames, from the frames read ahead. */
    void resamplePiece (juce::AudioBuffer<float>& destination, int start, int num) noexcept;

    juce::PositionableAudioSource* source;
    bool ownsSource;
    juce::AudioBuffer<float> readAhead;
    int piece = 0;
    int readPos = 0, framesAhead = 0;
    double subSampleOffset = 0.0;
    double coefficients[6] {};
    FilterState filterStates[resampledChannels];
    double sourceSampleRate;
    double outputSampleRate = 0.0;
    double ratio = 1.0;

    JUCE_DECLARE_NON_COPYABLE (PositionableResamplingAudioSource)
};
} // namespace druvo
