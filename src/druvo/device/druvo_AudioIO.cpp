#include <druvo/device/druvo_AudioIO.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/device/druvo_RoutingPresets.h>
#include <druvo/device/pace_AsioAudioIODevice.h>

#include <core/core_MessageThread.h>
#include <lunet/lunet_Library.h>


namespace druvo
{
//==============================================================================
void Refresher::schedule()
{
    if (armed)
        return;
    armed = true;
    startTimer (period);
}

void Refresher::timerCallback()
{
    armed = false;
    stopTimer();
    listeners.call ([this] (RefreshCallback& l) { l.refreshRequested (*this); });
}

//==============================================================================
AudioIO* AudioIO::getInstance() noexcept
{
    return EngineSlot<AudioIO>::get();
}

juce::String AudioIO::outputConfigurationName (int number)
{
    const auto& profile = RoutingPresets::getProfile();
    if (number >= 0 && number < RoutingPresets::numPresets && profile.displayName[(std::size_t) number].isNotEmpty())
        return profile.displayName[(std::size_t) number];
    return RoutingPresets::name (number);
}

bool AudioIO::isOutputConfigurationAvailable (int number)
{
    return number >= 0 && number < RoutingPresets::numPresets && RoutingPresets::getProfile().available[(std::size_t) number];
}

int AudioIO::outputConfigurationCount()
{
    int count = 0;
    for (int i = 0; i < RoutingPresets::numPresets; ++i)
        count += isOutputConfigurationAvailable (i) ? 1 : 0;
    return count;
}

int AudioIO::firstAvailableOutputConfiguration (int number)
{
    if (isOutputConfigurationAvailable (number))
        return number;
    for (int step = 1; step < RoutingPresets::numPresets; ++step)
    {
        const int candidate = ((number + step) % RoutingPresets::numPresets + RoutingPresets::numPresets) % RoutingPresets::numPresets;
        if (isOutputConfigurationAvailable (candidate))
            return candidate;
    }
    return number;
}

//==============================================================================
ConcreteAudioIOFactory::ConcreteAudioIOFactory (WarningShower shower) : showWarning (std::move (shower)) {}

std::unique_ptr<AudioIO> ConcreteAudioIOFactory::createAudioIO()
{
    RoutingPresets::setProfile ({});
    ConcreteAudioIO::Options options;
    options.showWarning = showWarning;
    options.recorder = recorder;
    options.validators = getDeviceManagerValidators();
    options.openRetries = 3;
    return std::make_unique<ConcreteAudioIO> (std::move (options));
}

ConcreteAudioIO::ConcreteAudioIO() : ConcreteAudioIO (Options()) {}

ConcreteAudioIO::ConcreteAudioIO (Options o) : options (std::move (o)), refresher (options.refreshPeriodMs)
{
    // The program's ASIO host joins the default device types, once per process.
    static std::atomic<bool> asioInstalled { false };
    pace::installAsioDeviceType (asioInstalled.exchange (true));
    deviceManager = std::make_unique<DruvoAudioDeviceManager> (options.validators, options.deviceTypes);

    for (int attempt = 0;; ++attempt)
    {
        initialError = deviceManager->initialiseDevice (options.numInputChannels, options.numOutputChannels, nullptr, true);
        // The framework may report success without opening anything (no
        // device at all): that is a failed start too, never a silent one.
        if (initialError.isEmpty() && deviceManager->getCurrentAudioDevice() == nullptr)
            initialError = TRANS ("Can't start device.");
        if (initialError.isEmpty() || attempt >= options.openRetries)
            break;
        juce::Thread::sleep (options.openRetryPauseMs);
        for (auto* type : deviceManager->getAvailableDeviceTypes())
            type->scanForDevices();
    }

    if (initialError.isNotEmpty())
        showWarning (openFailureText (initialError));

    deviceManager->setAudioIO (this);
    refresher.addListener (this);
}

ConcreteAudioIO::~ConcreteAudioIO()
{
    stoppedNotice.cancelPendingUpdate();
    if (options.recorder != nullptr && options.recorder->isRecording())
    {
        stopRecording();
        if (! options.recorder->isRecording())
            options.recorder->stopStem (-1);
    }
    refresher.removeListener (this);
    deviceManager->setAudioIO (nullptr);
    deviceManager.reset();
}

juce::String ConcreteAudioIO::openFailureText (const juce::String& error)
{
    return TRANS ("Couldn't open an output device!") + "\n\n" + error;
}

juce::String ConcreteAudioIO::deviceStoppedText (const juce::String& deviceName)
{
    return TRANS ("The audio device stopped!") + "\n\n"
           + TRANS ("\"DEVICE\" no longer plays: no sound is heard until a device is opened again.").replace ("DEVICE", deviceName);
}

void ConcreteAudioIO::showWarning (const juce::String& text) const
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    const juce::String title = app != nullptr ? app->getApplicationName() : juce::String ("TandroDeck");
    if (options.showWarning)
        options.showWarning (title, text);
    else
        juce::Logger::writeToLog (title + ": " + text);
}

void ConcreteAudioIO::StoppedDeviceNotice::handleAsyncUpdate()
{
    // Opened again meanwhile: nothing to say.
    if (auto* device = owner.deviceManager->getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        return;
    juce::String name;
    {
        const juce::ScopedLock held (nameLock);
        name = deviceName;
    }
    owner.showWarning (deviceStoppedText (name));
}

void ConcreteAudioIO::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                                        int numOutputs, int numSamples,
                                                        const juce::AudioIODeviceCallbackContext& context)
{
    lunet::Library::prepareAudioThread();
    {
        const juce::ScopedTryLock lock (audioLock);
        if (lock.isLocked() && callback != nullptr)
            callback->audioDeviceIOCallbackWithContext (inputs, numInputs, outputs, numOutputs, numSamples, context);
        else
            for (int c = 0; c < numOutputs; ++c)
                if (outputs[c] != nullptr)
                    juce::FloatVectorOperations::clear (outputs[c], numSamples);
    }

    const double rate = deviceRate.load (std::memory_order_relaxed);
    if (rate > 0.0)
        elapsedMs.store (elapsedMs.load (std::memory_order_relaxed) + numSamples / rate * 1000.0, std::memory_order_relaxed);
}

void ConcreteAudioIO::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    juce::AudioIODeviceCallback* installed = nullptr;
    {
        const juce::ScopedLock lock (audioLock);
        started = true;
        currentDevice = device;
        deviceRate.store (device != nullptr ? device->getCurrentSampleRate() : 0.0, std::memory_order_relaxed);
        installed = callback;
    }
    // The device is not running yet: no block can arrive before this returns.
    if (installed != nullptr)
        installed->audioDeviceAboutToStart (device);
}

void ConcreteAudioIO::audioDeviceStopped()
{
    if (options.recorder != nullptr && (options.recorder->isRecording() || options.recorder->isWaitingForAutoStart()))
        stopRecording();

    juce::AudioIODeviceCallback* installed = nullptr;
    juce::String stoppedName;
    {
        const juce::ScopedLock lock (audioLock);
        installed = callback;
        if (currentDevice != nullptr)
            stoppedName = currentDevice->getName();
        currentDevice = nullptr;
    }
    if (installed != nullptr)
        installed->audioDeviceStopped();

    // The program opens, changes and closes devices on the message thread;
    // a stop told on another thread is the device's own.
    if (! core::isMessageThread() && stoppedName.isNotEmpty())
    {
        {
            const juce::ScopedLock held (stoppedNotice.nameLock);
            stoppedNotice.deviceName = stoppedName;
        }
        stoppedNotice.triggerAsyncUpdate();
    }
}

void ConcreteAudioIO::setCallback (juce::AudioIODeviceCallback* newCallback)
{
    juce::AudioIODevice* running = nullptr;
    {
        const juce::ScopedLock lock (audioLock);
        running = started ? currentDevice : nullptr;
    }

    // Prepared before the exchange, stopped after it: the lock is held only
    // for the pointer store.
    if (newCallback != nullptr && running != nullptr)
        newCallback->audioDeviceAboutToStart (running);

    juce::AudioIODeviceCallback* old = nullptr;
    {
        const juce::ScopedLock lock (audioLock);
        old = callback;
        callback = newCallback;
    }

    if (old != nullptr && old != newCallback)
        old->audioDeviceStopped();
}

juce::AudioIODevice* ConcreteAudioIO::getCurrentDevice()
{
    const juce::ScopedLock lock (audioLock);
    return currentDevice;
}

bool ConcreteAudioIO::startRecording()
{
    auto* recorder = options.recorder;
    if (recorder == nullptr)
        return false;
    if (recorder->isRecording() || recorder->isWaitingForAutoStart())
        return true;

    auto* device = getCurrentDevice();
    juce::BigInteger channels;
    channels.setRange (0, 12, true);
    recorder->selectChannels (channels);
    recorder->setSampleRate (device != nullptr ? device->getCurrentSampleRate() : 44100.0);
    recorder->sinkAboutToStart (device);
    // What the recorder answers: true only when a recording (or its wait
    // for the automatic start) began.
    return device != nullptr && recorder->start();
}

void ConcreteAudioIO::stopRecording()
{
    auto* recorder = options.recorder;
    if (recorder == nullptr || ! (recorder->isRecording() || recorder->isWaitingForAutoStart()))
        return;
    recorder->stop();
    recorder->sinkStopped();
    recorder->finish();
}

bool ConcreteAudioIO::stopRecorderStem (int index)
{
    auto* recorder = options.recorder;
    if (recorder == nullptr || ! recorder->isRecording())
        return false;
    recorder->stopStem (index);
    return true;
}

juce::StringArray ConcreteAudioIO::getDirectSoundDeviceNames()
{
    return deviceManager->getDeviceNamesOfType ("DirectSound");
}

bool ConcreteAudioIO::hasDevice (const juce::String& typeName, const juce::String& deviceName)
{
    return deviceManager->getDeviceNamesOfType (typeName).contains (deviceName);
}

bool ConcreteAudioIO::testDeviceIfPresent (const KnownAudioDevice& device)
{
    return hasDevice (device.typeName, device.deviceName) && testDevice (device);
}

AudioDeviceSettings ConcreteAudioIO::makeSetup (const KnownAudioDevice& device) const
{
    AudioDeviceSettings setup;
    setup.deviceTypeName = device.typeName;
    setup.outputDeviceName = setup.inputDeviceName = device.deviceName;
    setup.sampleRate = device.sampleRate;
    setup.bufferSize = device.blockSize;
    setup.useDefaultInputChannels = ! device.hasInputChannels;
    setup.inputChannels = device.inputChannels;
    setup.useDefaultOutputChannels = ! device.hasOutputChannels;
    setup.outputChannels = device.outputChannels;
    return setup;
}

bool ConcreteAudioIO::testDevice (const KnownAudioDevice& device)
{
    const auto previous = deviceManager->getCurrentSettings();

    bool succeeded = false;
    for (auto* type : deviceManager->getAvailableDeviceTypes())
        if (type->getTypeName() == device.typeName)
        {
            type->scanForDevices();
            succeeded = deviceManager->setSingleDeviceSetup (makeSetup (device), false).isEmpty();
            break;
        }

    if (previous.outputDeviceName.isNotEmpty())
    {
        deviceManager->setAudioDeviceSetup (previous, true);
        refreshCurrentDevice();
    }
    return succeeded;
}

bool ConcreteAudioIO::applyDeviceSettings (const KnownAudioDevice& device, bool keepAsIs)
{
    return deviceManager->setSingleDeviceSetup (makeSetup (device), ! keepAsIs).isEmpty();
}

bool ConcreteAudioIO::openDefaultDevice()
{
    return deviceManager->initialiseDevice (options.numInputChannels, options.numOutputChannels, nullptr, true).isEmpty();
}

void ConcreteAudioIO::refreshCurrentDevice()
{
    const juce::ScopedLock lock (audioLock);
    currentDevice = deviceManager->getCurrentAudioDevice();
}

void ConcreteAudioIO::restartDevice()
{
    auto* device = getCurrentDevice();
    if (device == nullptr)
        return;
    auto setup = deviceManager->getCurrentSettings();
    requestReset (device);
    setup.useDefaultInputChannels = false;
    setup.useDefaultOutputChannels = false;
    deviceManager->setAudioDeviceSetup (setup, true);
    refreshCurrentDevice();
}

void ConcreteAudioIO::refreshRequested (Refresher&)
{
    deviceManager->refreshDevices();
}
} // namespace druvo
