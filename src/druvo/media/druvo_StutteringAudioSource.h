#pragma once

// Repeats a 70 ms snippet of the source below while the stutter is on. The
// snippet is captured at the last requested position (faded in and out at
// its ends), and a restart at the same position carries on where the repeat
// was. Without a source it is silent.

#include <druvo/media/druvo_ReversibleAudioSource.h>

namespace druvo
{
class StutteringAudioSource : public ReversibleAudioSource
{
public:
    static constexpr double stutterSeconds = 0.07;

    StutteringAudioSource (ReversibleAudioSource* source, bool ownsSource);
    ~StutteringAudioSource() override;

    void startStutter();
    void stopStutter() noexcept { stuttering = false; }
    bool isStuttering() const noexcept { return stuttering; }
    /** The snippet becomes 70 ms at the current rate (its contents are discarded). */
    void resetStutterLength();
    double getStutterLengthMs() const noexcept { return stutterLength * 1000.0 / sampleRate; }
    int getStutterLength() const noexcept { return stutterLength; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    bool isReversed() const override;
    void setReversed (bool shouldPlayBackwards) override;

private:
    void capture();

    ReversibleAudioSource* source;
    bool ownsSource;
    bool stuttering = false;
    int stutterLength = (int) (44100 * stutterSeconds);
    juce::AudioBuffer<float> stutterBuffer;
    double sampleRate = 44100.0;
    juce::int64 requestedPosition = 0;
    juce::int64 capturedPosition = 0;
    int readOffset = 0;
    bool captureNeeded = true;
    bool rewindNeeded = false;

    JUCE_DECLARE_NON_COPYABLE (StutteringAudioSource)
};
} // namespace druvo
