#pragma once

// An audio device type of our own for tests: its devices have scripted names,
// channel names, sample rates and block sizes, and run no thread of their own
// unless asked. A test renders blocks with render(), on its own thread (which
// is then the audio thread); inputs come from a generator, outputs are kept.
//
//     auto* type = new tandro::test::OfflineAudioIODeviceType ("Offline", { spec });
//     manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (type));
//     ... open "Offline Device" through the manager ...
//     type->getOpenDevice()->render (512);
//
// Every rendered block can be checked by a ScopedRealtimeCheck armed inside
// the callback: RealtimeCallbackCheck wraps a callback and arms one around
// each block.

#include "RealtimeCheck.h"

#include <core/core_ThreadRunEnd.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <map>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tandro::test
{
class OfflineAudioIODeviceType;

struct OfflineDeviceSpec
{
    juce::String name = "Offline Device";
    juce::StringArray inputChannelNames { "In 1", "In 2", "In 3", "In 4", "In 5", "In 6" };
    juce::StringArray outputChannelNames { "Out 1", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6" };
    juce::Array<double> sampleRates { 44100.0, 48000.0 };
    juce::Array<int> blockSizes { 256, 512, 1024 };
    int defaultBlockSize = 512;
};

class OfflineAudioIODevice final : public juce::AudioIODevice, private juce::Thread
{
public:
    OfflineAudioIODevice (const OfflineDeviceSpec& spec, OfflineAudioIODeviceType& owner);
    ~OfflineAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override { return spec.outputChannelNames; }
    juce::StringArray getInputChannelNames() override { return spec.inputChannelNames; }
    juce::Array<double> getAvailableSampleRates() override { return spec.sampleRates; }
    juce::Array<int> getAvailableBufferSizes() override { return spec.blockSizes; }
    int getDefaultBufferSize() override { return spec.defaultBlockSize; }
    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate, int blockSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Fills an input channel (index among the active inputs) for a block
        starting at a frame position; zeros when no generator is set. */
    using InputGenerator = std::function<void (int channel, float* samples, int numSamples, juce::int64 position)>;
    void setInputGenerator (InputGenerator generator) { inputGenerator = std::move (generator); }

    /** Renders one block of numSamples frames (at most twice the block size)
        through the started callback, on the calling thread; the outputs are
        appended to the recording. False when not started. */
    bool render (int numSamples);
    /** Renders count blocks of the current block size. */
    bool renderBlocks (int count);

    /** Runs blocks on a thread of the device, paced like a real device,
        while the device is started (from now on when it already is). */
    void setRunsOnThread (bool shouldRun);
    /** Blocks rendered so far (any thread). */
    int getBlocksRendered() const noexcept { return blocksRendered.load(); }

    /** A copy of every output frame rendered since the last clear (active outputs). */
    juce::AudioBuffer<float> getRecording() const;
    void clearRecording();
    /** The outputs of the latest block. */
    const juce::AudioBuffer<float>& getLastOutput() const noexcept { return outputBuffer; }

private:
    void run() override;
    void renderLocked (int numSamples);

    OfflineDeviceSpec spec;
    bool opened = false;
    double sampleRate = 0.0;
    int blockSize = 0;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioBuffer<float> inputBuffer, outputBuffer;
    std::vector<const float*> inputPointers;
    std::vector<float*> outputPointers;
    juce::AudioIODeviceCallback* callback = nullptr;
    InputGenerator inputGenerator;
    juce::int64 position = 0;
    bool runsOnThread = false;
    core::ThreadRunEnd runEnd;
    std::atomic<int> blocksRendered { 0 };
    OfflineAudioIODeviceType* owner;

    std::mutex renderLock; // serialises render() and stop(); never taken inside the callback
    mutable std::mutex recordingLock;
    juce::AudioBuffer<float> recording;
    int recordedFrames = 0;
};

class OfflineAudioIODeviceType final : public juce::AudioIODeviceType
{
public:
    OfflineAudioIODeviceType (const juce::String& typeNameToUse, std::vector<OfflineDeviceSpec> devices);

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool) const override { return defaultIndex; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** How often scanForDevices ran. */
    int getScanCount() const noexcept { return scans.load(); }
    void setDefaultDeviceIndex (int index) noexcept { defaultIndex = index; }
    /** The device most recently created by this type that is still alive, or null. */
    OfflineAudioIODevice* getOpenDevice() const noexcept { return latest; }
    /** A device unplugged (false: neither listed nor made) or plugged in
        again, with the description it comes back with when one is given;
        a description of a device the type did not list adds it. */
    void setPresent (const juce::String& name, bool present);
    void setPresent (const OfflineDeviceSpec& spec);
    /** The device's next opens fail with that error, count times (a sound
        server that refuses a client a moment). */
    void refuseNextOpens (const juce::String& name, int count, const juce::String& error);
    /** The device is there, but the type's next `count` scans do not list
        it: a sound server that did not answer the scan's client. */
    void hideFromScans (const juce::String& name, int count);

private:
    friend class OfflineAudioIODevice;
    std::vector<OfflineDeviceSpec> devices;
    juce::StringArray absent;
    std::map<juce::String, int> hiddenFromScans;
    std::map<juce::String, std::pair<int, juce::String>> refusals;
    std::atomic<int> scans { 0 };
    int defaultIndex = 0;
    OfflineAudioIODevice* latest = nullptr;
};

/** A callback that arms a ScopedRealtimeCheck around every block of the
    callback it wraps, and keeps the totals and the account of the first
    block that broke the rules. */
class RealtimeCallbackCheck final : public juce::AudioIODeviceCallback
{
public:
    explicit RealtimeCallbackCheck (juce::AudioIODeviceCallback& innerToUse) : inner (innerToUse) {}

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override { inner.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override { inner.audioDeviceStopped(); }

    int blocks() const noexcept { return blockCount.load(); }
    int badBlocks() const noexcept { return badBlockCount.load(); }
    /** Success when every block was real-time safe; else the first bad block's account. */
    ::testing::AssertionResult allBlocksRealtimeSafe() const;

private:
    juce::AudioIODeviceCallback& inner;
    std::atomic<int> blockCount { 0 }, badBlockCount { 0 };
    mutable std::mutex accountLock;
    std::string firstAccount;
};
} // namespace tandro::test
