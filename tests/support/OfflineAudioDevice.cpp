#include "OfflineAudioDevice.h"

namespace tandro::test
{
OfflineAudioIODevice::OfflineAudioIODevice (const OfflineDeviceSpec& s, OfflineAudioIODeviceType& type)
    : juce::AudioIODevice (s.name, type.getTypeName()), juce::Thread ("OfflineAudioDevice"), spec (s), owner (&type)
{
}

OfflineAudioIODevice::~OfflineAudioIODevice()
{
    close();
    if (owner->latest == this)
        owner->latest = nullptr;
}

juce::String OfflineAudioIODevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int block)
{
    close();
    if (auto refused = owner->refusals.find (spec.name); refused != owner->refusals.end() && refused->second.first > 0)
    {
        --refused->second.first;
        return refused->second.second;
    }
    if (! spec.sampleRates.contains (rate))
        return "Unsupported sample rate: " + juce::String (rate);
    if (! spec.blockSizes.contains (block))
        return "Unsupported block size: " + juce::String (block);

    activeInputs = inputs;
    activeInputs.setRange (spec.inputChannelNames.size(), juce::jmax (0, activeInputs.getHighestBit() + 1), false);
    activeOutputs = outputs;
    activeOutputs.setRange (spec.outputChannelNames.size(), juce::jmax (0, activeOutputs.getHighestBit() + 1), false);
    sampleRate = rate;
    blockSize = block;

    const int capacity = 2 * block;
    inputBuffer.setSize (juce::jmax (1, activeInputs.countNumberOfSetBits()), capacity);
    outputBuffer.setSize (juce::jmax (1, activeOutputs.countNumberOfSetBits()), capacity);
    inputPointers.assign ((std::size_t) activeInputs.countNumberOfSetBits(), nullptr);
    outputPointers.assign ((std::size_t) activeOutputs.countNumberOfSetBits(), nullptr);
    opened = true;
    return {};
}

void OfflineAudioIODevice::close()
{
    stop();
    opened = false;
}

void OfflineAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! opened || newCallback == nullptr)
        return;
    stop();
    newCallback->audioDeviceAboutToStart (this);
    {
        const std::lock_guard<std::mutex> lock (renderLock);
        callback = newCallback;
    }
    if (runsOnThread)
        startThread();
}

void OfflineAudioIODevice::stop()
{
    if (isThreadRunning() && stopThread (5000))
        runEnd.waitAfterStop (true, 5000);
    juce::AudioIODeviceCallback* old = nullptr;
    {
        const std::lock_guard<std::mutex> lock (renderLock);
        old = callback;
        callback = nullptr;
    }
    if (old != nullptr)
        old->audioDeviceStopped();
}

void OfflineAudioIODevice::setRunsOnThread (bool shouldRun)
{
    runsOnThread = shouldRun;
    if (! shouldRun && isThreadRunning() && stopThread (5000))
        runEnd.waitAfterStop (true, 5000);
    else if (shouldRun && callback != nullptr && ! isThreadRunning())
        startThread();
}

bool OfflineAudioIODevice::render (int numSamples)
{
    const std::lock_guard<std::mutex> lock (renderLock);
    if (callback == nullptr || numSamples <= 0 || numSamples > inputBuffer.getNumSamples())
        return false;
    renderLocked (numSamples);
    return true;
}

bool OfflineAudioIODevice::renderBlocks (int count)
{
    for (int i = 0; i < count; ++i)
        if (! render (blockSize))
            return false;
    return true;
}

void OfflineAudioIODevice::renderLocked (int n)
{
    for (int c = 0; c < (int) inputPointers.size(); ++c)
    {
        float* data = inputBuffer.getWritePointer (c);
        if (inputGenerator)
            inputGenerator (c, data, n, position);
        else
            juce::FloatVectorOperations::clear (data, n);
        inputPointers[(std::size_t) c] = data;
    }
    for (int c = 0; c < (int) outputPointers.size(); ++c)
        outputPointers[(std::size_t) c] = outputBuffer.getWritePointer (c);

    juce::AudioIODeviceCallbackContext context;
    callback->audioDeviceIOCallbackWithContext (inputPointers.data(), (int) inputPointers.size(), outputPointers.data(),
                                                (int) outputPointers.size(), n, context);
    position += n;

    {
        const std::lock_guard<std::mutex> lock (recordingLock);
        const int channels = (int) outputPointers.size();
        if (recording.getNumChannels() != channels || recording.getNumSamples() < recordedFrames + n)
            recording.setSize (channels, juce::jmax (recordedFrames + n, 2 * recording.getNumSamples()), true, true);
        for (int c = 0; c < channels; ++c)
            recording.copyFrom (c, recordedFrames, outputBuffer, c, 0, n);
        recordedFrames += n;
    }
    ++blocksRendered;
}

void OfflineAudioIODevice::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);
    const int periodMs = juce::jmax (1, (int) (blockSize * 1000.0 / sampleRate));
    while (! threadShouldExit())
    {
        {
            const std::lock_guard<std::mutex> lock (renderLock);
            if (callback != nullptr)
                renderLocked (blockSize);
        }
        wait (periodMs);
    }
}

juce::AudioBuffer<float> OfflineAudioIODevice::getRecording() const
{
    const std::lock_guard<std::mutex> lock (recordingLock);
    juce::AudioBuffer<float> copy (juce::jmax (1, recording.getNumChannels()), recordedFrames);
    copy.clear();
    for (int c = 0; c < recording.getNumChannels(); ++c)
        copy.copyFrom (c, 0, recording, c, 0, recordedFrames);
    return copy;
}

void OfflineAudioIODevice::clearRecording()
{
    const std::lock_guard<std::mutex> lock (recordingLock);
    recordedFrames = 0;
}

//==============================================================================
OfflineAudioIODeviceType::OfflineAudioIODeviceType (const juce::String& typeNameToUse, std::vector<OfflineDeviceSpec> d)
    : juce::AudioIODeviceType (typeNameToUse), devices (std::move (d))
{
}

juce::StringArray OfflineAudioIODeviceType::getDeviceNames (bool) const
{
    juce::StringArray names;
    for (const auto& d : devices)
        if (! absent.contains (d.name))
            names.add (d.name);
    return names;
}

int OfflineAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    if (device != nullptr)
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (devices[i].name == device->getName())
                return (int) i;
    return -1;
}

juce::AudioIODevice* OfflineAudioIODeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    const auto& name = outputName.isNotEmpty() ? outputName : inputName;
    for (const auto& d : devices)
        if (d.name == name && ! absent.contains (name))
        {
            latest = new OfflineAudioIODevice (d, *this);
            return latest;
        }
    return nullptr;
}

void OfflineAudioIODeviceType::setPresent (const juce::String& name, bool present)
{
    if (present)
        absent.removeString (name);
    else
        absent.addIfNotAlreadyThere (name);
}

void OfflineAudioIODeviceType::refuseNextOpens (const juce::String& name, int count, const juce::String& error)
{
    refusals[name] = { count, error };
}

void OfflineAudioIODeviceType::scanForDevices()
{
    ++scans;
    for (auto it = hiddenFromScans.begin(); it != hiddenFromScans.end();)
        if (--it->second < 0)
        {
            absent.removeString (it->first);
            it = hiddenFromScans.erase (it);
        }
        else
            ++it;
}

void OfflineAudioIODeviceType::hideFromScans (const juce::String& name, int count)
{
    absent.addIfNotAlreadyThere (name);
    hiddenFromScans[name] = count;
}

void OfflineAudioIODeviceType::setPresent (const OfflineDeviceSpec& spec)
{
    bool listed = false;
    for (auto& d : devices)
        if (d.name == spec.name)
        {
            d = spec;
            listed = true;
        }
    // A device the type never had: a card plugged in, a server started.
    if (! listed)
        devices.push_back (spec);
    setPresent (spec.name, true);
}

//==============================================================================
void RealtimeCallbackCheck::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                              int numOutputs, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext& context)
{
    bool safe = true;
    {
        ScopedRealtimeCheck check;
        inner.audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        const bool ok = check.allocations() == 0 && check.deallocations() == 0 && check.mallocCalls() == 0
                        && check.freeCalls() == 0 && check.lockWaits() == 0 && check.ioCalls() == 0;
        if (! ok)
        {
            safe = false;
            ScopedRealtimeCheck::Pause pause;
            if (badBlockCount.load() == 0)
            {
                auto account = check.summary();
                const std::lock_guard<std::mutex> lock (accountLock);
                firstAccount = account;
            }
        }
    }
    ++blockCount;
    if (! safe)
        ++badBlockCount;
}

::testing::AssertionResult RealtimeCallbackCheck::allBlocksRealtimeSafe() const
{
    if (badBlockCount.load() == 0)
        return ::testing::AssertionSuccess();
    const std::lock_guard<std::mutex> lock (accountLock);
    return ::testing::AssertionFailure() << badBlockCount.load() << " of " << blockCount.load()
                                         << " block(s) broke the real-time rules; the first: " << firstAccount;
}
} // namespace tandro::test
