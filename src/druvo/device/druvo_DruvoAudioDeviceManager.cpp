#include <druvo/device/druvo_DruvoAudioDeviceManager.h>

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_JackDeviceType.h>
#include <druvo/device/druvo_KnownAudioDevices.h>

#include <atomic>

namespace druvo
{
DruvoAudioDeviceManager::DruvoAudioDeviceManager (std::vector<AudioDeviceValidator*> v, DeviceTypeFactory factory)
    : validators (std::move (v)), typeFactory (std::move (factory))
{
    powerMonitor = std::make_unique<PowerMonitor> ([this] { suspendCardThread(); }, [this] { resumeAfterSuspend(); });
}

DruvoAudioDeviceManager::~DruvoAudioDeviceManager()
{
    powerMonitor.reset();
    validators.clear();
    if (audioIO != nullptr)
        removeAudioCallback (audioIO);
}

namespace
{
std::atomic<DruvoAudioDeviceManager::AsioTypeFactory> asioTypeFactory { nullptr };
}

void DruvoAudioDeviceManager::setAsioDeviceTypeFactory (AsioTypeFactory factory) noexcept { asioTypeFactory.store (factory); }

void DruvoAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    if (typeFactory)
    {
        typeFactory (types);
        return;
    }
    // The platform's types stand in for the Windows driver types.
    if (auto* alsa = juce::AudioIODeviceType::createAudioIODeviceType_ALSA())
        types.add (alsa);
    // The framework's JACK type behind one question to the server a scan.
    types.add (new JackDeviceType());
    if (auto factory = asioTypeFactory.load())
        if (auto* asio = factory())
            types.add (asio);
}

juce::AudioIODeviceType* DruvoAudioDeviceManager::findTypeByName (const juce::String& typeName) const
{
    for (auto* type : const_cast<DruvoAudioDeviceManager*> (this)->getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            return type;
    return nullptr;
}

juce::String DruvoAudioDeviceManager::initialiseDevice (int numInputs, int numOutputs, const juce::XmlElement* state,
                                                        bool selectDefaultOnFailure)
{
    // The framework records the channel counts; the state it is given names
    // no device, so it opens nothing (and closes what was open).
    getAvailableDeviceTypes();
    juce::String typeName = getCurrentAudioDeviceType();
    auto* current = findTypeByName (typeName);
    if (typeName.isEmpty() || current == nullptr)
        for (auto* type : getAvailableDeviceTypes())
        {
            type->scanForDevices();
            if (typeName.isEmpty())
                typeName = type->getTypeName();
            if (type->getDeviceNames().size() > 0)
            {
                typeName = type->getTypeName();
                break;
            }
        }
    else if (state == nullptr && current->getDeviceNames().isEmpty())
    {
        // Without a stored device the default is the first type that lists
        // one as last scanned: the type made current when none listed
        // anything (the cards, at a start before the sound server) made a
        // server that came later never opened.
        for (auto* type : getAvailableDeviceTypes())
            if (! type->getDeviceNames().isEmpty())
            {
                typeName = type->getTypeName();
                break;
            }
    }
    juce::XmlElement counts ("DEVICESETUP");
    counts.setAttribute ("deviceType", typeName);
    juce::AudioDeviceManager::initialise (numInputs, numOutputs, &counts, false);

    juce::String error;
    if (state != nullptr && state->hasTagName ("DEVICESETUP"))
    {
        const auto setup = storedDeviceSettings (*state);
        error = setAudioDeviceSetup (setup, true);
        if (error.isEmpty() && getCurrentAudioDevice() == nullptr && setup.outputDeviceName.isNotEmpty())
            error = TRANS ("Can't start device.");
        if (error.isEmpty() || ! selectDefaultOnFailure)
            return error;
    }

    AudioDeviceSettings setup;
    insertDefaultDeviceNames (setup);
    return setAudioDeviceSetup (setup, false);
}

AudioDeviceSettings DruvoAudioDeviceManager::storedDeviceSettings (const juce::XmlElement& state)
{
    AudioDeviceSettings setup;
    if (state.getStringAttribute ("audioDeviceName").isNotEmpty())
        setup.inputDeviceName = setup.outputDeviceName = state.getStringAttribute ("audioDeviceName");
    else
    {
        setup.inputDeviceName = state.getStringAttribute ("audioInputDeviceName");
        setup.outputDeviceName = state.getStringAttribute ("audioOutputDeviceName");
    }
    setup.deviceTypeName = state.getStringAttribute ("deviceType");
    setup.bufferSize = state.getIntAttribute ("audioDeviceBufferSize", 0);
    setup.sampleRate = state.getDoubleAttribute ("audioDeviceRate", 0.0);
    setup.inputChannels.parseString (state.getStringAttribute ("audioDeviceInChans", "11"), 2);
    setup.outputChannels.parseString (state.getStringAttribute ("audioDeviceOutChans", "11"), 2);
    setup.useDefaultInputChannels = ! state.hasAttribute ("audioDeviceInChans");
    setup.useDefaultOutputChannels = ! state.hasAttribute ("audioDeviceOutChans");
    return setup;
}

juce::String DruvoAudioDeviceManager::setSingleDeviceSetup (const AudioDeviceSettings& setup, bool chosen)
{
    AudioDeviceSettings copy (setup);
    copy.inputDeviceName = copy.outputDeviceName;
    return setAudioDeviceSetup (copy, chosen);
}

bool DruvoAudioDeviceManager::hasNotConnectedChannel (const juce::StringArray& names)
{
    for (const auto& name : names)
        if (name.containsIgnoreCase ("not connected"))
            return true;
    return false;
}

juce::String DruvoAudioDeviceManager::setAudioDeviceSetup (const AudioDeviceSettings& setup, bool chosen)
{
    AudioDeviceSettings w (setup);
    if (w.outputDeviceName.isEmpty() && w.inputDeviceName.isEmpty())
        return {};
    lastRefusal = {};

    w.skipInputDeviceCheck = true;

    auto* open = getCurrentAudioDevice();
    const bool changed = (open != nullptr ? open->getName() : juce::String()) != w.outputDeviceName;

    juce::String error;
    bool known = false;
    int index = -1;
    for (std::size_t i = 0; i < validators.size(); ++i)
    {
        if (! validators[i]->validate (w, error, chosen))
        {
            lastRefusal = error;
            return error;
        }
        if (index == -1 && validators[i]->usesAsioDriver (w))
        {
            known = true;
            index = (int) i;
        }
    }
    auto* knownCard = known ? validators[(std::size_t) index] : nullptr;

    if (changed && known)
    {
        w.bufferSize = knownCard->getBlockSize();
        w.sampleRate = knownCard->getSampleRate();
        w.inputChannels = knownCard->getInputChannels();
        w.outputChannels = knownCard->getOutputChannels();
        w.useDefaultInputChannels = false;
        w.useDefaultOutputChannels = false;
    }

    // The device type: by name when the record names one.
    if (w.deviceTypeName.isNotEmpty())
    {
        if (findTypeByName (w.deviceTypeName) == nullptr)
            return "No such device type: " + w.deviceTypeName;
        if (getCurrentAudioDeviceType() != w.deviceTypeName)
            setCurrentAudioDeviceType (w.deviceTypeName, chosen);
    }

    if (auto* type = getCurrentDeviceTypeObject())
    {
        type->scanForDevices();
        if (w.skipInputDeviceCheck && w.inputDeviceName.isNotEmpty()
            && ! type->getDeviceNames (true).contains (w.inputDeviceName))
            w.inputDeviceName = {};
    }

    error = juce::AudioDeviceManager::setAudioDeviceSetup (w, chosen);

    // The framework picks the nearest rate or block size when the device
    // does not offer the requested one; the program reports that instead.
    if (error.isEmpty())
        if (auto* device = getCurrentAudioDevice())
        {
            if (w.sampleRate > 0 && ! device->getAvailableSampleRates().contains (w.sampleRate))
                error = "The device does not support a sample rate of " + juce::String (w.sampleRate) + " Hz.";
            else if (w.bufferSize > 0 && ! device->getAvailableBufferSizes().contains (w.bufferSize))
                error = "The device does not support a block size of " + juce::String (w.bufferSize) + " samples.";
            if (error.isNotEmpty())
            {
                juce::AudioDeviceManager::setAudioDeviceSetup (juce::AudioDeviceManager::AudioDeviceSetup(), false);
                return error;
            }
        }

    const bool check = error.isEmpty() && (known || w.outputDeviceName.containsIgnoreCase ("Asio4All"));
    if (! check)
    {
        if (known && getCurrentAudioDevice() != nullptr)
            knownCard->saveSettings (*getCurrentAudioDevice());
        return error;
    }

    auto* device = getCurrentAudioDevice();
    if (device == nullptr)
        return TRANS ("Can't start device.");

    const bool inputsMissing = ! w.inputChannels.isZero() && hasNotConnectedChannel (device->getInputChannelNames());
    const bool outputsMissing = ! w.outputChannels.isZero() && hasNotConnectedChannel (device->getOutputChannelNames());

    if (! inputsMissing && ! outputsMissing)
    {
        if (known)
            knownCard->saveSettings (*device);
        return {};
    }

    if (known)
    {
        error = TRANS ("Your device is already used by some other processes. Quit them all and retry.");
        juce::AudioDeviceManager::AudioDeviceSetup current;
        getAudioDeviceSetup (current);
        if (juce::AudioDeviceManager::setAudioDeviceSetup (current, true).isNotEmpty())
            juce::AudioDeviceManager::setAudioDeviceSetup (juce::AudioDeviceManager::AudioDeviceSetup(), false);
        return error;
    }

    juce::String text;
    if (inputsMissing && outputsMissing)
        text = "WARNING\n\nSome of your device's channels %s are already used by some other processes and can't be opened.\nQuit them all and retry.";
    else if (inputsMissing)
        text = "WARNING\n\nSome of your device's input channels %s are already used by some other processes and can't be opened.\nQuit them all and retry.";
    else
        text = "WARNING\n\nSome of your device's output channels %s are already used by some other processes and can't be opened.\nQuit them all and retry.";
    return TRANS (text).replace ("%s", "(Not Connected ##)", true);
}

void DruvoAudioDeviceManager::insertDefaultDeviceNames (AudioDeviceSettings& setup) const
{
    auto* type = getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;
    const int idx = type->getDefaultDeviceIndex (false);
    for (const auto& entry : getDeviceList())
        if (entry.typeName == type->getTypeName())
        {
            setup.inputDeviceName = setup.outputDeviceName = entry.names[idx];
            return;
        }
}

std::unique_ptr<juce::XmlElement> DruvoAudioDeviceManager::createStateXml() const
{
    auto xml = juce::AudioDeviceManager::createStateXml();
    if (xml != nullptr)
        xml->removeAttribute ("audioDeviceName");
    return xml;
}

AudioDeviceSettings DruvoAudioDeviceManager::getCurrentSettings() const
{
    AudioDeviceSettings settings (getAudioDeviceSetup());
    settings.deviceTypeName = getCurrentAudioDeviceType();
    return settings;
}

void DruvoAudioDeviceManager::setAudioIO (AudioIO* newAudioIO)
{
    if (audioIO != nullptr)
        removeAudioCallback (audioIO);
    audioIO = newAudioIO;
    if (audioIO != nullptr)
        addAudioCallback (audioIO);
}

void DruvoAudioDeviceManager::refreshDevices()
{
    for (auto* type : getAvailableDeviceTypes())
        type->scanForDevices();
}

juce::StringArray DruvoAudioDeviceManager::getDeviceNamesOfType (const juce::String& typeName) const
{
    juce::StringArray names;
    for (auto* type : const_cast<DruvoAudioDeviceManager*> (this)->getAvailableDeviceTypes())
        if (type->getTypeName() == typeName)
            names.addArray (type->getDeviceNames (false));
    return names;
}

juce::StringArray DruvoAudioDeviceManager::getAllDeviceNames() const
{
    juce::StringArray names;
    for (auto* type : const_cast<DruvoAudioDeviceManager*> (this)->getAvailableDeviceTypes())
        names.addArray (type->getDeviceNames (false));
    return names;
}

std::vector<DeviceTypeNames> DruvoAudioDeviceManager::getDeviceList() const
{
    // A known card listed through its own driver is not listed again
    // through the system's.
    std::vector<DeviceTypeNames> list;
    const auto all = getAllDeviceNames();
    auto* known = KnownAudioDevices::getInstance();
    for (auto* type : const_cast<DruvoAudioDeviceManager*> (this)->getAvailableDeviceTypes())
    {
        auto names = getDeviceNamesOfType (type->getTypeName());
        if (known != nullptr)
            known->hideAlternatives (names, all);
        if (! names.isEmpty())
            list.push_back ({ type->getTypeName(), names });
    }
    return list;
}

int DruvoAudioDeviceManager::getDeviceItemId (const juce::String& typeName, const juce::String& deviceName) const
{
    int count = 0;
    for (const auto& entry : getDeviceList())
    {
        if (entry.typeName != typeName)
        {
            count += entry.names.size();
            continue;
        }
        for (const auto& name : entry.names)
        {
            ++count;
            if (name == deviceName)
                return count;
        }
    }
    return -1;
}

juce::AudioIODeviceType* DruvoAudioDeviceManager::getDeviceTypeForItemId (int itemId) const
{
    int count = 0;
    for (const auto& entry : getDeviceList())
        for (int i = 0; i < entry.names.size(); ++i)
            if (++count == itemId)
                return findTypeByName (entry.typeName);
    return nullptr;
}

juce::String DruvoAudioDeviceManager::getDeviceTypeNameFor (int itemId) const
{
    if (auto* type = getDeviceTypeForItemId (itemId))
        return type->getTypeName();
    return {};
}

void DruvoAudioDeviceManager::suspendCardThread()
{
    if (auto* card = U46::instance())
        card->suspend();
}

void DruvoAudioDeviceManager::resumeAfterSuspend()
{
    if (auto* card = U46::instance())
        card->resume();
    if (auto* device = getCurrentAudioDevice(); device != nullptr && ! U46Validator::matchesDeviceName (device->getName()))
        requestReset (device);
}
} // namespace druvo
