#include <druvo/device/druvo_AudioIO.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/device/druvo_JackDeviceType.h>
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
ConcreteAudioIOFactory::ConcreteAudioIOFactory (WarningShower shower, WarningShower noticeShower)
    : showWarning (std::move (shower)), showNotice (std::move (noticeShower))
{
}

std::unique_ptr<AudioIO> ConcreteAudioIOFactory::createAudioIO()
{
    RoutingPresets::setProfile ({});
    ConcreteAudioIO::Options options;
    options.showWarning = showWarning;
    options.showNotice = showNotice;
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
        // A JACK server that stopped answering while its device was made or
        // opened: the framework's words would blame another program.
        if (initialError.isNotEmpty() && deviceManager->getCurrentAudioDevice() == nullptr)
            if (auto* jack = dynamic_cast<JackDeviceType*> (deviceManager->getCurrentDeviceTypeObject()))
                if (jack->isServerCallHanging())
                    initialError = JackDeviceType::notAnsweringText();
        if (initialError.isEmpty())
            break;
        const bool again = attempt < options.openRetries && mayAnswerLater();
        juce::Logger::writeToLog ("The audio device did not open at the start (try " + juce::String (attempt + 1) + "): "
                                  + initialError.replaceCharacters ("\n", " ")
                                  + (again ? "; it is tried again in " + juce::String (options.openRetryPauseMs) + " ms" : juce::String()));
        if (! again)
            break;
        juce::Thread::sleep (options.openRetryPauseMs);
        for (auto* type : deviceManager->getAvailableDeviceTypes())
        {
            if (auto* jack = dynamic_cast<JackDeviceType*> (type))
                jack->askServer();
            type->scanForDevices();
        }
    }

    // From now on each question to a JACK server waits its own time (the
    // watch's, the device list's).
    for (auto* type : deviceManager->getAvailableDeviceTypes())
        if (auto* jack = dynamic_cast<JackDeviceType*> (type))
            jack->endStart();

    // Shown once the start-up's messages run, after the settings had their
    // say about the device they name (and which one is waited for).
    if (initialError.isNotEmpty())
    {
        startWarning.text = openFailureText (initialError);
        startWarning.triggerAsyncUpdate();
        if (deviceManager->getCurrentAudioDevice() == nullptr)
            watchForMissingDevice ({});
    }

    deviceManager->setAudioIO (this);
    refresher.addListener (this);
}

ConcreteAudioIO::~ConcreteAudioIO()
{
    stoppedNotice.cancelPendingUpdate();
    startWarning.cancelPendingUpdate();
    watch.stopTimer();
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
           + TRANS ("\"DEVICE\" no longer plays: no sound is heard until a device is opened again.").replace ("DEVICE", deviceName)
           + "\n\n"
           + TRANS ("It is opened again by itself as soon as it answers. To play through another device, choose it in "
                    "Preferences > Audio.");
}

juce::String ConcreteAudioIO::deviceBackText (const juce::String& deviceName)
{
    return TRANS ("Sound is back on \"DEVICE\".").replace ("DEVICE", deviceName);
}

juce::String ConcreteAudioIO::titleText()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr ? app->getApplicationName() : juce::String ("TandroDeck");
}

void ConcreteAudioIO::showWarning (const juce::String& text) const
{
    // The log keeps what the DJ was told.
    const auto title = titleText();
    juce::Logger::writeToLog (title + ": " + text);
    if (options.showWarning)
        options.showWarning (title, text);
}

void ConcreteAudioIO::showNotice (const juce::String& text) const
{
    juce::Logger::writeToLog (text);
    if (options.showNotice)
        options.showNotice (titleText(), text);
    else
        showWarning (text);
}

bool ConcreteAudioIO::addToStartWarning (const juce::String& line)
{
    if (startWarning.shown || startWarning.text.isEmpty() || line.isEmpty())
        return false;
    startWarning.text << "\n\n" << line;
    startWarning.amended = true;
    return true;
}

void ConcreteAudioIO::StartWarning::handleAsyncUpdate()
{
    shown = true;
    // Nothing more known of the missing device: where to choose one.
    if (! amended)
        text << "\n\n" << TRANS ("No audio device is open. Start or connect one: it is opened by itself as soon as it answers.");
    owner.showWarning (text);
}

bool ConcreteAudioIO::mayAnswerLater()
{
    bool jackAbsent = false, othersListed = false;
    for (auto* type : deviceManager->getAvailableDeviceTypes())
    {
        if (auto* jack = dynamic_cast<JackDeviceType*> (type))
        {
            // A server that let its question's whole wait pass unanswered was
            // waited for longer than the tries would wait: the start goes on,
            // and the watch opens the device when the server answers.
            if (jack->getLastAnswer() == JackDeviceType::Server::silent)
                return false;
            jackAbsent = jack->getLastAnswer() == JackDeviceType::Server::absent;
        }
        else
            othersListed = othersListed || ! type->getDeviceNames (false).isEmpty();
    }
    return othersListed || ! jackAbsent;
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
    // The manager still holds the set-up the device played with.
    auto& watch = owner.watch;
    watch.lost = owner.deviceManager->getCurrentSettings();
    if (watch.lost.outputDeviceName.isEmpty())
        watch.lost.outputDeviceName = name;
    if (watch.lost.deviceTypeName.isEmpty())
        watch.lost.deviceTypeName = owner.deviceManager->getCurrentAudioDeviceType();
    watch.cardList = juce::File ("/proc/asound/cards").loadFileAsString();
    watch.startTimer (juce::jmax (100, owner.options.watchPeriodMs));
    owner.showWarning (deviceStoppedText (name));
}

void ConcreteAudioIO::watchForMissingDevice (const AudioDeviceSettings& wanted)
{
    if (auto* device = deviceManager->getCurrentAudioDevice(); device != nullptr && device->isPlaying())
        return;
    watch.lost = wanted;
    watch.lastOutcome = {};
    watch.cardList = juce::File ("/proc/asound/cards").loadFileAsString();
    if (! watch.isTimerRunning())
        watch.startTimer (juce::jmax (100, options.watchPeriodMs));
}

void ConcreteAudioIO::LostDeviceWatch::timerCallback()
{
    // Another device plays (the DJ chose one): the lost one is no longer waited for.
    auto& manager = *owner.deviceManager;
    if (auto* device = manager.getCurrentAudioDevice(); device != nullptr && device->isPlaying())
    {
        stopTimer();
        return;
    }

    // A card comes back into the system's list first: the cards are scanned
    // only when that list changed.
    auto cards = juce::File ("/proc/asound/cards").loadFileAsString();
    const bool cardsChanged = cards != cardList;
    cardList = std::move (cards);

    bool answers = false;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        if (lost.deviceTypeName.isNotEmpty() && type->getTypeName() != lost.deviceTypeName)
            continue;
        if (type->getTypeName() == "ALSA" && ! cardsChanged)
            continue;
        if (auto* jack = dynamic_cast<JackDeviceType*> (type))
            jack->askServer();
        type->scanForDevices();
        const auto names = type->getDeviceNames (false);
        answers = answers || (lost.outputDeviceName.isEmpty() ? ! names.isEmpty() : names.contains (lost.outputDeviceName));
    }
    if (! answers)
        return;

    if (owner.reopenLostDevice())
    {
        stopTimer();
        auto* device = manager.getCurrentAudioDevice();
        owner.showNotice (deviceBackText (device != nullptr ? device->getName() : lost.outputDeviceName));
    }
}

bool ConcreteAudioIO::reopenLostDevice()
{
    auto setup = watch.lost;
    if (setup.outputDeviceName.isEmpty())
    {
        const auto error = deviceManager->initialiseDevice (options.numInputChannels, options.numOutputChannels, nullptr, true);
        refreshCurrentDevice();
        auto* device = deviceManager->getCurrentAudioDevice();
        const bool playing = error.isEmpty() && device != nullptr && device->isPlaying();
        if (playing)
            juce::Logger::writeToLog ("An audio device answers: \"" + device->getName() + "\" plays");
        return playing;
    }
    // A JACK server sets the rate and the block size: it may come back with others.
    if (setup.deviceTypeName == "JACK")
    {
        setup.sampleRate = 0.0;
        setup.bufferSize = 0;
    }
    // The manager still holds the lost device, which cannot open again.
    deviceManager->closeAudioDevice();
    auto error = deviceManager->setAudioDeviceSetup (setup, false);
    if (error.isNotEmpty() && (setup.sampleRate > 0.0 || setup.bufferSize > 0))
    {
        // A card back with other rates or sizes plays at the ones it offers.
        setup.sampleRate = 0.0;
        setup.bufferSize = 0;
        error = deviceManager->setAudioDeviceSetup (setup, false);
    }
    refreshCurrentDevice();
    auto* device = deviceManager->getCurrentAudioDevice();
    const bool playing = error.isEmpty() && device != nullptr && device->isPlaying();
    // A device that answers but does not open is tried again each period; the log says it once.
    const auto outcome = playing ? juce::String ("it plays again") : "it did not open: " + error;
    if (outcome != watch.lastOutcome)
        juce::Logger::writeToLog ("The audio device \"" + setup.outputDeviceName + "\" answers again: " + outcome);
    watch.lastOutcome = playing ? juce::String() : outcome;
    return playing;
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
