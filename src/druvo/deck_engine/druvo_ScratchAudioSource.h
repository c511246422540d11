#pragma once

// The last stage of a deck's chain: plays its input at a continuously
// gliding speed from standstill to 20 times, with band-limited interpolation
// (the Kaiser-windowed sinc of audio::SincResampler), in chunks of 8 frames,
// holding the last sample at speed 0, and scaling the level with the speed
// the way a turntable does (audio::ScratchGain).

#include <audio/audio_ScratchGain.h>
#include <audio/audio_SincResampler.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace druvo
{
using ScratchGain = audio::ScratchGain;

/** A speed with its glide; the speed changes once per chunk. */
class Scratch
{
public:
    static constexpr int chunkFrames = 8;
    static constexpr float maxSpeed = 20.0f;
    static constexpr int maxChunkRead = chunkFrames * 20;  // 160
    static constexpr int historyPad = 5 * 20 + 1;           // 101
    static constexpr int historyFrames = maxChunkRead + 2 * historyPad; // 362

    Scratch() noexcept;
    virtual ~Scratch() = default;

    /** Clamped to at most 20; glides over the time in ms (0: at once). */
    void setSpeed (float value, float glideMs) noexcept;
    void setSpeed (float value) noexcept { setSpeed (value, defaultGlideTime); }
    float getSpeed() const noexcept { return speed; }
    float getPreviousSpeed() const noexcept { return previousSpeed; }
    float getTargetSpeed() const noexcept { return glideTarget; }
    void setSampleRate (int rate) noexcept { sampleRate = rate; }
    int getSampleRate() const noexcept { return sampleRate; }
    void setDefaultGlideTime (float ms) noexcept { defaultGlideTime = ms; }
    float getDefaultGlideTime() const noexcept { return defaultGlideTime; }

    /** Advances the glide by one chunk of n frames. */
    void glideStep (int n) noexcept;

protected:
    float glideStart = 1.0f, glideTarget = 1.0f, speed = 1.0f, previousSpeed = 1.0f;
    int sampleRate = 44100;
    int glideProgress = 0;
    double (*glideCurve) (double) noexcept;
    float glideTime = 0.0f, defaultGlideTime = 0.0f;
};

/** Renders its source at the glide's speed, chunk by chunk. */
class ScratchMethod : public Scratch
{
public:
    explicit ScratchMethod (int channels);
    ~ScratchMethod() override;

    /** n interleaved frames; returns n. */
    virtual int process (float* interleavedOut, int frames);
    virtual int getOutputSamplesFor (int interleavedInputSamples);
    virtual void reset();

    void setSource (juce::AudioSource* source, bool resetOnChange);
    bool hasSource() const noexcept { return source != nullptr; }
    juce::AudioSource* getSource() const noexcept { return source; }

    void setGainSpeed (float s) noexcept { gainSpeed = s; useGainSpeed = true; }
    void clearGainSpeed() noexcept { useGainSpeed = false; }
    void selectGainFunction (int index) noexcept { gain.setFunction (ScratchGain::getFunction (index)); }
    ScratchGain& getGain() noexcept { return gain; }

    double takeDistance() noexcept { const double d = distance; distance = 0.0; return d; }
    double getDistance() const noexcept { return distance; }
    void clearDistance() noexcept { distance = 0.0; }
    /** The frames the last chunk, or the last run at a steady speed of 1, pulled from the source. */
    int getLastRead() const noexcept { return lastRead; }
    double getReadPosition() const noexcept { return readPosition; }

private:
    // At speed 1 with no glide under way the chunks read whole frames: the
    // output is the input 5 frames (the kernel's half width) late.
    static constexpr int unitHalfWidth = 5;
    static constexpr int maxUnitRun = historyFrames / chunkFrames * chunkFrames;

    void processChunk (float* out, int n) noexcept;
    bool steadyAtUnitSpeed() const noexcept;
    void processUnitRun (float* out, int n) noexcept;
    /** Reads n frames of the source into interleaved frames (silence without a source), guarded against denormals. */
    void readInterleaved (float* to, int n) noexcept;

    float* interleaveScratch = nullptr;
    float* history = nullptr;
    int historyLength = 0;
    audio::SincResampler resampler;
    double readPosition = historyPad;
    int previousHalfWidth = 0;
    int numChannels = 2;
    juce::AudioSource* source = nullptr;
    juce::AudioSampleBuffer inputBuffer;
    const float* inputChannels[3] {};
    float gainSpeed = 1.0f;
    bool useGainSpeed = false;
    double distance = 0.0;
    int lastRead = 0;
    ScratchGain gain;
};

class ScratchAudioSource : public juce::AudioSource
{
public:
    ScratchAudioSource();
    ~ScratchAudioSource() override;

    void setStretchedInput (juce::AudioSource* source, bool owned);
    void setDirectInput (juce::AudioSource* source, bool owned);
    void setBypassStretch (bool bypass) noexcept { bypassStretch = bypass; }
    bool isBypassingStretch() const noexcept { return bypassStretch; }

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    void resetScratch() { method->reset(); }
    void setSpeed (float s) noexcept { method->setSpeed (s); }
    void setSpeed (float s, float glideMs) noexcept { method->setSpeed (s, glideMs); }
    float getSpeed() const noexcept { return method->getSpeed(); }
    float getTargetSpeed() const noexcept { return method->getTargetSpeed(); }
    void setGlideTime (float ms) noexcept
    {
        if (ms != method->getDefaultGlideTime())
            method->setDefaultGlideTime (ms);
    }
    float getGlideTime() const noexcept { return method->getDefaultGlideTime(); }
    void setGainSpeed (float s) noexcept { method->setGainSpeed (s); }
    void clearGainSpeed() noexcept { method->clearGainSpeed(); }
    void selectGainFunction (int index) noexcept { method->selectGainFunction (index); }

    double takeDistance() noexcept { return method->takeDistance(); }
    void clearDistance() noexcept { method->clearDistance(); }
    ScratchMethod& getMethod() noexcept { return *method; }

private:
    std::unique_ptr<ScratchMethod> method;
    float* interleaved = nullptr;
    int interleavedCapacity = 0;
    float* channels[3] {};
    juce::AudioSource* stretchedInput = nullptr;
    bool ownsStretchedInput = false;
    juce::AudioSource* directInput = nullptr;
    bool ownsDirectInput = false;
    bool bypassStretch = false;
};
} // namespace druvo
