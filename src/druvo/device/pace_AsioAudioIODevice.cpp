#include <druvo/device/pace_AsioAudioIODevice.h>

#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cstring>

namespace pace
{
namespace
{
// The driver's callbacks carry no context: they go to the device constructed
// (or opened) last. When that one goes, the one before it takes them again, so
// a device made and dropped meanwhile leaves a playing one its callbacks.
std::atomic<AsioAudioIODevice*> callbackTarget { nullptr };
std::vector<AsioAudioIODevice*>& liveDevices()  // message thread
{
    static std::vector<AsioAudioIODevice*> devices;
    return devices;
}

void targetBufferSwitch (std::int32_t half, ASIOBool direct)
{
    if (auto* device = callbackTarget.load (std::memory_order_acquire))
        device->bufferSwitch (half, direct != 0);
}

ASIOTime* targetBufferSwitchTimeInfo (ASIOTime* time, std::int32_t half, ASIOBool direct)
{
    if (auto* device = callbackTarget.load (std::memory_order_acquire))
        return device->bufferSwitchTimeInfo (time, half, direct != 0);
    return nullptr;
}

std::int32_t targetAsioMessage (std::int32_t selector, std::int32_t value, void*, double*)
{
    if (auto* device = callbackTarget.load (std::memory_order_acquire))
        return static_cast<std::int32_t> (device->asioMessage (selector, value));
    return 0;
}

void targetSampleRateDidChange (ASIOSampleRate rate)
{
    if (auto* device = callbackTarget.load (std::memory_order_acquire))
        device->sampleRateDidChange (rate);
}

constexpr int tickTimerId = 3;
constexpr int tickPeriodMs = 5;
} // namespace

//==============================================================================
void installAsioDeviceType (bool alreadyInstalled)
{
    if (! alreadyInstalled)
        druvo::DruvoAudioDeviceManager::setAsioDeviceTypeFactory (&createAsioDeviceType);
}

juce::AudioIODeviceType* createAsioDeviceType()
{
    return new (std::nothrow) AsioAudioIODeviceType();
}

//==============================================================================
AsioAudioIODeviceType::AsioAudioIODeviceType() : AsioAudioIODeviceType (driverList()) {}

AsioAudioIODeviceType::AsioAudioIODeviceType (AsioDriverList& list) : juce::AudioIODeviceType ("ASIO"), drivers (list)
{
    char buffers[AsioDriverList::maxDrivers][AsioDriverList::maxNameLength + 1] = {};
    char* names[AsioDriverList::maxDrivers];
    for (int i = 0; i < AsioDriverList::maxDrivers; ++i)
        names[i] = buffers[i];
    const int count = drivers.getDriverNames (names, AsioDriverList::maxDrivers);
    for (int i = 0; i < count; ++i)
        driverNames.add (juce::String::fromUTF8 (names[i]));
}

AsioAudioIODeviceType::~AsioAudioIODeviceType() = default;

AsioDriverList& AsioAudioIODeviceType::driverList()
{
    // Made on the message thread when the first type is made; read once.
    static AsioDriverList list;
    return list;
}

void AsioAudioIODeviceType::scanForDevices()
{
    deviceNames = driverNames;
    scanned = true;
}

juce::StringArray AsioAudioIODeviceType::getDeviceNames (bool) const { return deviceNames; }

int AsioAudioIODeviceType::getDefaultDeviceIndex (bool) const { return 0; }

int AsioAudioIODeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    return device != nullptr ? deviceNames.indexOf (device->getName()) : -1;
}

bool AsioAudioIODeviceType::hasSeparateInputsAndOutputs() const { return false; }

juce::AudioIODevice* AsioAudioIODeviceType::createDevice (const juce::String& outputName, const juce::String&)
{
    if (outputName.isEmpty() || ! deviceNames.contains (outputName))
        return nullptr;
    return new AsioAudioIODevice (outputName, drivers);
}

//==============================================================================
AsioAudioIODevice::AsioAudioIODevice (const juce::String& nameOfDriver)
    : AsioAudioIODevice (nameOfDriver, AsioAudioIODeviceType::driverList())
{
}

AsioAudioIODevice::AsioAudioIODevice (const juce::String& nameOfDriver, AsioDriverList& list)
    : juce::AudioIODevice (nameOfDriver, "ASIO"), drivers (list), driverName (nameOfDriver)
{
    liveDevices().push_back (this);
    callbackTarget.store (this, std::memory_order_release);
    driverCallbacks.bufferSwitch = targetBufferSwitch;
    driverCallbacks.bufferSwitchTimeInfo = targetBufferSwitchTimeInfo;
    driverCallbacks.asioMessage = targetAsioMessage;
    driverCallbacks.sampleRateDidChange = targetSampleRateDidChange;

    fillDriverInfo();
    if (! drivers.loadDriver (driverInfo.name) || host::ASIOInit (&driverInfo) != kAsioOk)
    {
        lastError = TRANS ("Can't load ASIO driver.");
        // The driver's own message, unless it holds characters beyond ASCII.
        driverInfo.errorMessage[sizeof (driverInfo.errorMessage) - 1] = 0;
        bool plain = true;
        for (const char* c = driverInfo.errorMessage; *c != 0; ++c)
            plain = plain && static_cast<unsigned char> (*c) < 128;
        if (plain)
            lastError << "\n\n" << juce::String (driverInfo.errorMessage);
    }
    else if (buildBufferSizeList() && buildSampleRateList())
    {
        stateFlags.store (stateInitialised);
        lastError = {};
        readChannelNames();
    }
    else
        lastError = TRANS ("Can't load ASIO driver.");
    host::ASIOExit();
    startTimer (tickTimerId, tickPeriodMs);
}

AsioAudioIODevice::~AsioAudioIODevice()
{
    stopTimer (tickTimerId);
    close();
    drivers.removeCurrentDriver();
    auto& live = liveDevices();
    live.erase (std::remove (live.begin(), live.end(), this), live.end());
    auto* self = this;
    callbackTarget.compare_exchange_strong (self, live.empty() ? nullptr : live.back());
    freeWorkBuffers();
}

void AsioAudioIODevice::fillDriverInfo()
{
    driverInfo = {};
    driverInfo.asioVersion = 2;
    driverInfo.sysRef = nullptr;  // no window of its own on this platform
    std::snprintf (driverInfo.name, sizeof (driverInfo.name), "%s", driverName.toRawUTF8());
}

bool AsioAudioIODevice::loadAndInitDriver()
{
    fillDriverInfo();
    return drivers.loadDriver (driverInfo.name) && host::ASIOInit (&driverInfo) == kAsioOk;
}

void AsioAudioIODevice::readChannelNames()
{
    // The framework picks its default channels by their names before it opens
    // a device, so the probe reads them too.
    std::int32_t ins = 0, outs = 0;
    if (host::ASIOGetChannels (&ins, &outs) != kAsioOk)
        return;
    driverInputCount = juce::jlimit (0, maxChannels, static_cast<int> (ins));
    driverOutputCount = juce::jlimit (0, maxChannels, static_cast<int> (outs));
    for (int i = 0; i < driverInputCount + driverOutputCount; ++i)
    {
        auto& record = channels[static_cast<std::size_t> (i)];
        const bool input = i < driverInputCount;
        record.info = {};
        record.info.channel = input ? i : i - driverInputCount;
        record.info.isInput = input;
        host::ASIOGetChannelInfo (&record.info);
        record.info.name[sizeof (record.info.name) - 1] = 0;
    }
}

juce::String AsioAudioIODevice::getErrorText (ASIOError error)
{
    switch (error)
    {
        case kAsioNotPresent: return TRANS ("ASIO hardware unavailable.");
        case kAsioHardwareMalfunction: return TRANS ("ASIO hardware malfunction.");
        case kAsioInvalidParameter: return TRANS ("Invalid input parameter.");
        case kAsioInvalidMode: return TRANS ("Invalid hardware mode.");
        case kAsioSamplePositionNotAdvancing: return TRANS ("Sample position not advancing.");
        case kAsioNoClock: return TRANS ("No ASIO clock.");
        case kAsioNoMemory: return TRANS ("Out of memory.");
        default: return {};
    }
}

bool AsioAudioIODevice::buildBufferSizeList()
{
    blockSizes.clear();
    std::int32_t mn = 0, mx = 0, pref = 0, gran = 0;
    if (const auto error = host::ASIOGetBufferSize (&mn, &mx, &pref, &gran); error != kAsioOk)
    {
        lastError = getErrorText (error);
        return false;
    }
    minimumSize = mn;
    maximumSize = mx;
    preferredSize = pref;
    granularity = gran;
    if (granularity < 0)
    {
        for (int size = 8; size <= 8192; size *= 2)
            if (size >= minimumSize && size <= maximumSize)
                blockSizes.insert (size);
    }
    else
    {
        const int step = std::max (1, granularity);
        const int top = std::min (maximumSize, 8192);
        for (int size = std::max (minimumSize, step); size <= top; size += step)
            blockSizes.insert (step * (size / step));
    }
    blockSizes.insert (preferredSize);
    return true;
}

bool AsioAudioIODevice::buildSampleRateList()
{
    sampleRates.clear();
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        if (host::ASIOCanSampleRate (rate) == kAsioOk)
            sampleRates.add (rate);
    if (sampleRates.isEmpty())
    {
        lastError = TRANS ("Can't setup ASIO driver.");
        return false;
    }
    return true;
}

juce::StringArray AsioAudioIODevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < driverOutputCount; ++i)
        names.add (juce::String::fromUTF8 (channels[static_cast<std::size_t> (driverInputCount + i)].info.name));
    return names;
}

juce::StringArray AsioAudioIODevice::getInputChannelNames()
{
    juce::StringArray names;
    for (int i = 0; i < driverInputCount; ++i)
        names.add (juce::String::fromUTF8 (channels[static_cast<std::size_t> (i)].info.name));
    return names;
}

juce::Array<double> AsioAudioIODevice::getAvailableSampleRates() { return sampleRates; }

juce::Array<int> AsioAudioIODevice::getAvailableBufferSizes()
{
    juce::Array<int> sizes;
    for (int size : blockSizes)
        sizes.add (size);
    return sizes;
}

double AsioAudioIODevice::getSampleRate (int index) const
{
    jassert (index >= 0 && index < sampleRates.size());
    return sampleRates[index];
}

int AsioAudioIODevice::getBufferSizeSamples (int index) const
{
    jassert (index >= 0 && index < getNumBufferSizesAvailable());
    auto it = blockSizes.begin();
    std::advance (it, juce::jlimit (0, std::max (0, getNumBufferSizesAvailable() - 1), index));
    return it != blockSizes.end() ? *it : 0;
}

void AsioAudioIODevice::freeWorkBuffers() noexcept
{
    if (workBlock != nullptr)
        lunet::freeAligned (workBlock);
    workBlock = nullptr;
    workCapacity = 0;
    inputPointers.fill (nullptr);
    outputPointers.fill (nullptr);
}

juce::String AsioAudioIODevice::open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int blockSize)
{
    if (isOpen())
        close();

    if (! loadAndInitDriver())
    {
        lastError = TRANS ("Can't load ASIO driver.");
        return lastError;
    }
    stateFlags.fetch_or (stateInitialised);

    auto fail = [this] (ASIOError error) {
        lastError = getErrorText (error);
        return lastError;
    };

    if (! buildSampleRateList())
        return lastError;
    if (sampleRates.contains (rate))
        if (const auto error = host::ASIOSetSampleRate (rate); error != kAsioOk)
            return fail (error);
    double driverRate = 0.0;
    if (const auto error = host::ASIOGetSampleRate (&driverRate); error != kAsioOk)
        return fail (error);
    currentSampleRate.store (driverRate);

    if (! buildBufferSizeList())
        return lastError;
    currentBlockSize = blockSizes.count (blockSize) > 0 ? blockSize : preferredSize;

    std::int32_t ins = 0, outs = 0;
    if (const auto error = host::ASIOGetChannels (&ins, &outs); error != kAsioOk)
        return fail (error);
    driverInputCount = juce::jlimit (0, maxChannels, static_cast<int> (ins));
    driverOutputCount = juce::jlimit (0, maxChannels, static_cast<int> (outs));

    requestedInputCount = inputs.countNumberOfSetBits();
    requestedOutputCount = outputs.countNumberOfSetBits();

    activeInputChannels.clear();
    activeOutputChannels.clear();
    activeInputCount = activeOutputCount = 0;
    bufferInfos.clear();
    for (int i = 0; i < driverInputCount; ++i)
        if (inputs[i])
        {
            activeInputChannels.setBit (i);
            bufferInfos.push_back ({ 1, i, { nullptr, nullptr } });
            ++activeInputCount;
        }
    for (int i = 0; i < driverOutputCount; ++i)
        if (outputs[i])
        {
            activeOutputChannels.setBit (i);
            bufferInfos.push_back ({ 0, i, { nullptr, nullptr } });
            ++activeOutputCount;
        }

    callbackTarget.store (this, std::memory_order_release);
    if (const auto error = host::ASIOCreateBuffers (bufferInfos.data(), static_cast<std::int32_t> (bufferInfos.size()),
                                                    currentBlockSize, &driverCallbacks);
        error != kAsioOk)
    {
        // A driver that answers with a code of its own still fails the open.
        lastError = getErrorText (error);
        if (lastError.isEmpty())
            lastError = TRANS ("Can't setup ASIO driver.");
        return lastError;
    }

    const int stride = (currentBlockSize + 7) & ~7;
    const int needed = stride * (activeInputCount + activeOutputCount);
    if (needed > workCapacity || workBlock == nullptr)
    {
        freeWorkBuffers();
        workBlock = lunet::allocateFloat (std::max (needed, 8), 32);
        if (workBlock == nullptr)
        {
            host::ASIODisposeBuffers();
            lastError = TRANS ("Out of memory.");
            return lastError;
        }
        workCapacity = std::max (needed, 8);
    }
    lunet::zeroInt32 (workBlock, workCapacity);
    for (int i = 0; i < activeInputCount; ++i)
        inputPointers[static_cast<std::size_t> (i)] = workBlock + stride * i;
    for (int i = 0; i < activeOutputCount; ++i)
        outputPointers[static_cast<std::size_t> (i)] = workBlock + stride * (activeInputCount + i);

    int nextInput = 0, nextOutput = 0;
    for (int i = 0; i < driverInputCount + driverOutputCount; ++i)
    {
        auto& record = channels[static_cast<std::size_t> (i)];
        const bool input = i < driverInputCount;
        const int number = input ? i : i - driverInputCount;
        record = {};
        record.active = input ? inputs[number] : outputs[number];
        record.info.channel = number;
        record.info.isInput = input;
        if (const auto error = host::ASIOGetChannelInfo (&record.info); error != kAsioOk)
        {
            host::ASIODisposeBuffers();
            freeWorkBuffers();
            lastError = getErrorText (error);
            if (lastError.isEmpty())
                lastError = TRANS ("Can't setup ASIO driver.");
            return lastError;
        }
        record.info.name[sizeof (record.info.name) - 1] = 0;
        if (record.active)
        {
            record.workIndex = input ? nextInput++ : nextOutput++;
            // A type without a converter leaves the channel alone.
            if (input ? record.converter.setInputType (record.info.type) : record.converter.setOutputType (record.info.type))
                currentBitDepth = AsioSampleConverter::bitsPerSample (record.info.type);
        }
    }

    std::int32_t inLatency = 0, outLatency = 0;
    const auto latencyError = host::ASIOGetLatencies (&inLatency, &outLatency);
    inputLatency = inLatency;
    outputLatency = outLatency;
    lastError = getErrorText (latencyError);

    std::int32_t clockCount = static_cast<std::int32_t> (clockSources.size());
    host::ASIOGetClockSources (clockSources.data(), &clockCount);
    outputReadySupported = host::ASIOOutputReady() == kAsioOk;

    if (latencyError == kAsioOk)
        stateFlags.fetch_or (stateOpen);
    return lastError;
}

void AsioAudioIODevice::close()
{
    if (isPlaying())
        stop();
    stateFlags.fetch_and (~static_cast<std::uint32_t> (stateOpen));
    host::ASIODisposeBuffers();
    freeWorkBuffers();
    lastError = getErrorText (host::ASIOExit());
}

void AsioAudioIODevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (newCallback == nullptr)
        return;
    {
        const juce::ScopedLock sl (runLock);
        runFlags.store (runCallback);
        callback.store (newCallback);
        newCallback->audioDeviceAboutToStart (this);
    }
    lastError = getErrorText (host::ASIOStart());
    stateFlags.fetch_or (statePlaying);
}

void AsioAudioIODevice::stop()
{
    silenceFlags.fetch_or (silenceRequested | stopRequested);
    // The driver's thread acknowledges after one silent block; a driver that
    // stopped calling back is waited for 1000 ms at most, one never started
    // not at all.
    const auto until = juce::Time::getMillisecondCounterHiRes() + 1000.0;
    while ((stateFlags.load() & statePlaying) != 0 && (silenceFlags.load() & stopAcknowledged) == 0
           && juce::Time::getMillisecondCounterHiRes() < until)
        juce::Thread::sleep (1);
    if ((stateFlags.load() & statePlaying) != 0)
        lastError = getErrorText (host::ASIOStop());
    silenceFlags.store (0);
    runFlags.store (runIdle);
    stateFlags.fetch_and (~static_cast<std::uint32_t> (statePlaying));
    if (auto* cb = callback.load())
        cb->audioDeviceStopped();
}

bool AsioAudioIODevice::showControlPanel()
{
    const auto error = host::ASIOControlPanel();
    lastError = getErrorText (error);
    return error == kAsioOk;
}

//==============================================================================
void AsioAudioIODevice::bufferSwitch (int half, bool directProcess) noexcept
{
    std::int64_t position = 0, systemTime = 0;
    if (host::ASIOGetSamplePosition (&position, &systemTime) == kAsioOk)
    {
        timeInfo.timeInfo.samplePosition = position;
        timeInfo.timeInfo.systemTime = systemTime;
        timeInfo.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid;
    }
    bufferSwitchTimeInfo (&timeInfo, half, directProcess);
}

ASIOTime* AsioAudioIODevice::bufferSwitchTimeInfo (ASIOTime* time, int half, bool) noexcept
{
    const int frames = currentBlockSize;
    {
        // A busy lock (the message thread taking a request) is looked at in the next block.
        const juce::SpinLock::ScopedTryLockType look (resetLock);
        if (look.isLocked() && (resetFlags.load() & resetRequested) != 0)
        {
            silenceFlags.fetch_or (silenceRequested);
            const double rate = currentSampleRate.load();
            armTimer (0, rate > 0.0 ? static_cast<int> (frames * 8000.0 / rate) : 100);
        }
    }
    const int h = half != 0 ? 1 : 0;

    const auto silence = silenceFlags.load();
    if ((silence & (silenceRequested | stopRequested | resyncSilence)) != 0)
    {
        for (int i = 0; i < activeOutputCount; ++i)
            lunet::zeroInt32 (outputPointers[static_cast<std::size_t> (i)], frames);
        silenceFlags.fetch_and (~static_cast<std::uint32_t> (resyncSilence));
        if ((silence & silenceRequested) != 0)
        {
            silenceFlags.fetch_and (~static_cast<std::uint32_t> (silenceRequested));
            silenceFlags.fetch_or (silenceDelivered);
        }
    }
    else
    {
        if (time != nullptr && time != &timeInfo)
            timeInfo = *time;
        for (int i = 0; i < driverInputCount; ++i)
        {
            const auto& record = channels[static_cast<std::size_t> (i)];
            if (record.active)
                record.converter.convert (inputPointers[static_cast<std::size_t> (record.workIndex)],
                                          bufferInfos[static_cast<std::size_t> (record.workIndex)].buffers[h], frames);
        }
        if (runFlags.load() == runCallback)
            if (auto* cb = callback.load())
                cb->audioDeviceIOCallbackWithContext (inputPointers.data(), activeInputCount, outputPointers.data(),
                                                      activeOutputCount, frames, {});
    }

    for (int i = 0; i < driverOutputCount; ++i)
    {
        const auto& record = channels[static_cast<std::size_t> (driverInputCount + i)];
        if (record.active)
            record.converter.convert (bufferInfos[static_cast<std::size_t> (activeInputCount + record.workIndex)].buffers[h],
                                      outputPointers[static_cast<std::size_t> (record.workIndex)], frames);
    }
    if (outputReadySupported)
        host::ASIOOutputReady();

    if ((silenceFlags.load() & silenceDelivered) != 0)
    {
        silenceFlags.fetch_and (~static_cast<std::uint32_t> (silenceDelivered));
        if ((silenceFlags.load() & stopRequested) != 0)
        {
            silenceFlags.fetch_and (~static_cast<std::uint32_t> (stopRequested));
            silenceFlags.fetch_or (stopAcknowledged);
        }
    }
    return &timeInfo;
}

long AsioAudioIODevice::asioMessage (long selector, long value) noexcept
{
    switch (selector)
    {
        case kAsioSelectorSupported: return value >= 2 && value <= 8 ? 1 : 0;
        case kAsioEngineVersion: return 2;
        case kAsioResetRequest:
        case kAsioBufferSizeChange:
        case kAsioLatenciesChanged:
            requestReset();
            return 0;
        case kAsioResyncRequest:
            silenceFlags.fetch_or (resyncSilence);
            return 0;
        case kAsioSupportsTimeInfo:
        case kAsioSupportsTimeCode:
            return 1;
        default:
            return 0;
    }
}

void AsioAudioIODevice::requestReset()
{
    const juce::SpinLock::ScopedLockType sl (resetLock);
    silenceFlags.fetch_or (silenceRequested);
    resetFlags.fetch_or (resetRequested);
    armTimer (1, 1000);
}

void AsioAudioIODevice::sampleRateDidChange (double rate)
{
    if (callback.load() == nullptr || rate == currentSampleRate.load())
        return;
    const juce::ScopedLock sl (runLock);
    currentSampleRate.store (rate);
    runFlags.fetch_or (rateChangeRequested);
    armTimer (2, 100);
}

//==============================================================================
void AsioAudioIODevice::armTimer (int id, int periodMs) noexcept
{
    auto& timer = timers[static_cast<std::size_t> (id)];
    timer.period.store (periodMs);
    timer.due.store (juce::Time::getMillisecondCounterHiRes() + periodMs);
}

void AsioAudioIODevice::disarmTimer (int id) noexcept { timers[static_cast<std::size_t> (id)].due.store (-1.0); }

void AsioAudioIODevice::serveTimers()
{
    for (int id = 0; id < static_cast<int> (timers.size()); ++id)
    {
        auto& timer = timers[static_cast<std::size_t> (id)];
        auto due = timer.due.load();
        const auto now = juce::Time::getMillisecondCounterHiRes();
        // A timer runs on at its period until stopped; a restart meanwhile wins.
        if (due >= 0.0 && now >= due && timer.due.compare_exchange_strong (due, now + timer.period.load()))
            timerCallback (id);
    }
}

void AsioAudioIODevice::timerCallback (int id)
{
    if (id == tickTimerId)
        serveTimers();
    else if (id == 0 || id == 1)
        resetDriver();
    else if (id == 2)
        restartAfterRateChange();
}

void AsioAudioIODevice::resetDriver()
{
    {
        const juce::SpinLock::ScopedLockType sl (resetLock);
        if ((resetFlags.load() & resetRequested) != 0)
        {
            resetFlags.fetch_and (~static_cast<std::uint32_t> (resetRequested));
            resetFlags.fetch_or (resetTaken);
        }
        const auto flags = resetFlags.load();
        if ((flags & resetTaken) == 0 || (flags & resetInProgress) != 0)
        {
            // Nothing asked for (a late tick of a timer): it stops.
            if (flags == resetIdle)
            {
                disarmTimer (0);
                disarmTimer (1);
            }
            return;
        }
        resetFlags.store ((flags & ~static_cast<std::uint32_t> (resetTaken)) | resetInProgress);
    }

    juce::BigInteger ins, outs;
    ins.setRange (0, requestedInputCount, true);
    outs.setRange (0, requestedOutputCount, true);
    open (ins, outs, currentSampleRate.load(), 0);
    if (auto* cb = callback.load())
        start (cb);

    const juce::SpinLock::ScopedLockType sl (resetLock);
    resetFlags.fetch_and (~static_cast<std::uint32_t> (resetInProgress));
    // A request that came meanwhile keeps the timers for their next tick.
    if ((resetFlags.load() & (resetRequested | resetTaken)) == 0)
    {
        disarmTimer (0);
        disarmTimer (1);
        resetFlags.store (resetIdle);
    }
}

void AsioAudioIODevice::restartAfterRateChange()
{
    bool goOn = false;
    {
        const juce::ScopedLock sl (runLock);
        if ((runFlags.load() & rateChangeRequested) != 0)
        {
            runFlags.fetch_and (~static_cast<std::uint32_t> (rateChangeRequested));
            runFlags.fetch_or (rateChangeTaken);
        }
        const bool taken = (runFlags.load() & rateChangeTaken) != 0;
        runFlags.fetch_and (~static_cast<std::uint32_t> (rateChangeTaken));
        if (taken && (runFlags.load() & restartInProgress) == 0)
        {
            runFlags.fetch_or (restartInProgress);
            goOn = true;
        }
    }
    if (goOn)
        if (auto* cb = callback.load())
        {
            stop();
            start (cb);
        }
    const juce::ScopedLock sl (runLock);
    runFlags.fetch_and (~static_cast<std::uint32_t> (restartInProgress));
    if ((runFlags.load() & (rateChangeRequested | rateChangeTaken)) == 0)
    {
        disarmTimer (2);
        if (callback.load() != nullptr && (stateFlags.load() & statePlaying) != 0)
            runFlags.store (runCallback);
    }
}
} // namespace pace
