#pragma once

// A stand-in sound device for the engine benchmarks that drive the device
// stage (druvo::VirtualAudioIO) themselves: it only answers what the stage
// asks when it starts (rate, block size, active channels).

#include <juce_audio_devices/juce_audio_devices.h>

namespace tandro::bench
{
struct StandInDevice : juce::AudioIODevice
{
    /** A device at that rate and block size with the given number of active
        outputs (six inputs). */
    StandInDevice (double rate, int block, int outputs = 6)
        : juce::AudioIODevice ("Bench", "Bench"), sampleRate (rate), blockSize (block), numOutputs (outputs)
    {
    }
    juce::StringArray getOutputChannelNames() override
    {
        juce::StringArray names;
        for (int c = 0; c < numOutputs; ++c)
            names.add (juce::String (c + 1));
        return names;
    }
    juce::StringArray getInputChannelNames() override { return { "1", "2", "3", "4", "5", "6" }; }
    juce::Array<double> getAvailableSampleRates() override { return { sampleRate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return (1 << numOutputs) - 1; }
    juce::BigInteger getActiveInputChannels() const override { return 63; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    double sampleRate;
    int blockSize, numOutputs;
};
} // namespace tandro::bench
