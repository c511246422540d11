#pragma once

// The program's own ASIO host: the device type that lists the installed
// drivers, and the device that drives one of them. The device converts
// between the driver's sample types and floats and survives a driver's reset
// requests and rate changes: the driver's callback only sets flags and sends
// silence, and the reopening happens on the message thread.
//
// Threads: open, close, start, stop and the timers run on the message thread.
// The driver calls bufferSwitch and bufferSwitchTimeInfo on its real-time
// thread: they allocate nothing and never wait; the flags the two threads
// share are atomics, the reset request is looked at under a try-lock (a busy
// lock is looked at again in the next block), and the timers the callback
// (re)starts are deadlines that a message-thread tick serves. At most one
// device is the callback target: the one constructed last.

#include <druvo/device/druvo_AudioDeviceSettings.h>
#include <druvo/device/pace_AsioDriverList.h>
#include <druvo/device/pace_AsioSampleConverter.h>

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace pace
{
/** Makes createAsioDeviceType the device manager's ASIO type factory, unless
    the flag says it is installed already. Call once, before the manager is made. */
void installAsioDeviceType (bool alreadyInstalled);
/** A new ASIO device type (the device manager owns it), or null. */
juce::AudioIODeviceType* createAsioDeviceType();

class AsioAudioIODeviceType : public juce::AudioIODeviceType
{
public:
    /** Reads the process's driver list (made on first need). */
    AsioAudioIODeviceType();
    /** Reads the given list, which outlives the type and its devices. */
    explicit AsioAudioIODeviceType (AsioDriverList& list);
    ~AsioAudioIODeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames = false) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

    /** The process's driver list, read once from the drivers folder. */
    static AsioDriverList& driverList();

private:
    AsioDriverList& drivers;
    juce::StringArray driverNames;  // as the list reported them when the type was made
    juce::StringArray deviceNames;
    bool scanned = false;

    JUCE_DECLARE_NON_COPYABLE (AsioAudioIODeviceType)
};

class AsioAudioIODevice : public juce::AudioIODevice, private juce::MultiTimer, public druvo::RestartableAudioDevice
{
public:
    static constexpr int maxChannels = 64;

    /** Probes the named driver and releases it; the last error says why it
        cannot be used. */
    explicit AsioAudioIODevice (const juce::String& driverName);
    /** The same with the driver from the given list, which outlives the device. */
    AsioAudioIODevice (const juce::String& driverName, AsioDriverList& list);
    ~AsioAudioIODevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getNumSampleRates() const { return sampleRates.size(); }
    double getSampleRate (int index) const;
    int getNumBufferSizesAvailable() const { return static_cast<int> (blockSizes.size()); }
    int getBufferSizeSamples (int index) const;
    int getDefaultBufferSize() override { return preferredSize; }

    juce::String open (const juce::BigInteger& inputChannels, const juce::BigInteger& outputChannels, double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override { return (stateFlags.load() & stateOpen) != 0; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return (stateFlags.load() & statePlaying) != 0 && callback.load() != nullptr; }
    juce::String getLastError() override { return lastError; }

    int getCurrentBufferSizeSamples() override { return currentBlockSize; }
    double getCurrentSampleRate() override { return currentSampleRate.load(); }
    int getCurrentBitDepth() override { return currentBitDepth; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputChannels; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputChannels; }
    int getOutputLatencyInSamples() override { return outputLatency; }
    int getInputLatencyInSamples() override { return inputLatency; }
    bool hasControlPanel() const override { return true; }
    bool showControlPanel() override;

    /** Silence now, and the driver reopened on the message thread soon. */
    void requestReset() override;

    // The driver's callbacks (for this device while it is the target).
    void bufferSwitch (int half, bool directProcess) noexcept;
    ASIOTime* bufferSwitchTimeInfo (ASIOTime* time, int half, bool directProcess) noexcept;
    long asioMessage (long selector, long value) noexcept;
    void sampleRateDidChange (double rate);

    /** The text of a driver's error code: empty for success and unknown codes. */
    static juce::String getErrorText (ASIOError error);

    // Flag values (see the members below).
    enum : std::uint32_t
    {
        stateInitialised = 16, stateOpen = 64, statePlaying = 128,
        resetIdle = 1, resetRequested = 2, resetTaken = 4, resetInProgress = 8,
        runIdle = 1, rateChangeRequested = 2, rateChangeTaken = 4, restartInProgress = 8, runCallback = 16,
        silenceRequested = 2, silenceDelivered = 4, stopRequested = 16, stopAcknowledged = 32, resyncSilence = 256
    };

    std::atomic<std::uint32_t> stateFlags { 1 }, resetFlags { resetIdle }, runFlags { runIdle }, silenceFlags { 0 };

    /** Whether the virtual timer (0 block timer, 1 reset timer, 2 rate timer) is running. */
    bool isTimerArmed (int id) const noexcept { return timers[static_cast<std::size_t> (id)].due.load() >= 0.0; }
    /** Serves the timers that fell due (the tick does this every few ms). */
    void serveTimers();

private:
    bool buildBufferSizeList();
    bool buildSampleRateList();
    bool loadAndInitDriver();
    void readChannelNames();
    void fillDriverInfo();
    void freeWorkBuffers() noexcept;

    void timerCallback (int timerId) override;
    void resetDriver();
    void restartAfterRateChange();

    // Timers the driver thread may start: a deadline and a period, in ms.
    struct VirtualTimer
    {
        std::atomic<double> due { -1.0 };
        std::atomic<int> period { 0 };
    };
    void armTimer (int id, int periodMs) noexcept;
    void disarmTimer (int id) noexcept;

    struct ChannelRecord
    {
        bool active = false;
        int workIndex = -1;
        ASIOChannelInfo info {};
        AsioSampleConverter converter;
    };

    AsioDriverList& drivers;
    juce::String driverName;
    juce::String lastError;
    ASIODriverInfo driverInfo {};
    int minimumSize = 0, maximumSize = 0, preferredSize = 0, granularity = 0;
    std::set<int> blockSizes;
    juce::Array<double> sampleRates;
    ASIOTime timeInfo {};
    bool outputReadySupported = false;
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    juce::BigInteger activeOutputChannels, activeInputChannels;
    std::atomic<double> currentSampleRate { 0.0 };
    int currentBlockSize = 0, currentBitDepth = 16;
    juce::SpinLock resetLock;
    juce::CriticalSection runLock;

    int driverOutputCount = 0, driverInputCount = 0;
    int requestedOutputCount = 0, requestedInputCount = 0;
    int activeInputCount = 0, activeOutputCount = 0;
    int outputLatency = 0, inputLatency = 0;

    float* workBlock = nullptr;
    int workCapacity = 0;
    std::array<float*, maxChannels> inputPointers {}, outputPointers {};
    std::array<ChannelRecord, 2 * maxChannels> channels {};
    std::vector<ASIOBufferInfo> bufferInfos;
    std::array<ASIOClockSource, 16> clockSources {};
    ASIOCallbacks driverCallbacks {};

    std::array<VirtualTimer, 3> timers;

    JUCE_DECLARE_NON_COPYABLE (AsioAudioIODevice)
};
} // namespace pace
