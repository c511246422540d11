#include <druvo/preferences/druvo_AudioSettings.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/device/druvo_AudioIO.h>
#include <druvo/preferences/druvo_AudioDeviceSelector.h>
#include <druvo/preferences/druvo_PageSlots.h>

#include <settings/settings_SettingsManager.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace druvo
{
namespace
{
AudioSettings::ExtraPageMaker& extraPageMaker()
{
    static AudioSettings::ExtraPageMaker maker;
    return maker;
}
} // namespace

AudioSettings::AudioSettings (settings::SettingsManager& s)
    : AudioSettings (AudioIO::getInstance()->getDeviceManager(), s)
{
}

AudioSettings::AudioSettings (DruvoAudioDeviceManager& m, settings::SettingsManager& s, int32_t inputs, int32_t outputs)
    : settings::AudioSettings (m, s, inputs, outputs), druvoManager (m)
{
}

AudioSettings::~AudioSettings() = default;

void AudioSettings::setExtraPageMaker (ExtraPageMaker maker)
{
    extraPageMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> AudioSettings::createExtraPage()
{
    return extraPageMaker() ? extraPageMaker() (druvoManager, manager) : nullptr;
}

std::unique_ptr<juce::Component> AudioSettings::createPage()
{
    return wrapInSlot (std::make_unique<AudioSettingsEditor> (druvoManager, numInputChannels, numOutputChannels, &manager),
                       "audioSetingsComp", "50%c 50%c 600 0M");
}

void AudioSettings::saveTo (juce::PropertySet& set)
{
    // The framework's own state is the set-up last chosen explicitly, which
    // names no device when the program opened its default one by itself: the
    // device that is open is what a new start should find again. With none
    // open (the stored card is missing this time) the stored choice stays.
    if (druvoManager.getCurrentAudioDevice() != nullptr)
    {
        const auto setup = druvoManager.getAudioDeviceSetup();
        auto state = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        state->setAttribute ("deviceType", druvoManager.getCurrentAudioDeviceType());
        state->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
        state->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
        if (setup.sampleRate > 0)
            state->setAttribute ("audioDeviceRate", setup.sampleRate);
        if (setup.bufferSize > 0)
            state->setAttribute ("audioDeviceBufferSize", setup.bufferSize);
        if (! setup.useDefaultInputChannels)
            state->setAttribute ("audioDeviceInChans", setup.inputChannels.toString (2));
        if (! setup.useDefaultOutputChannels)
            state->setAttribute ("audioDeviceOutChans", setup.outputChannels.toString (2));
        set.setValue (stateKey, state.get());
    }
}

void AudioSettings::tell (const juce::String& message) const
{
    juce::Logger::writeToLog (message);
    const auto title = TRANS ("Audio device");
    if (auto& show = UiBehaviour::current().showAudioNotice)
        show (title, message);
    else if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

bool AudioSettings::interfaceWarnedAtStart() const
{
    auto* io = dynamic_cast<ConcreteAudioIO*> (druvoManager.getAudioIO());
    return io != nullptr && io->getInitialError().isNotEmpty();
}

juce::String AudioSettings::describeOpenDevice (const juce::String& wanted) const
{
    if (auto* device = druvoManager.getCurrentAudioDevice())
    {
        // The default is the device that was asked for: it opened, but not
        // as it was stored.
        if (wanted.isNotEmpty() && device->getName() == wanted)
            return TRANS ("It is open with its default settings instead.");
        return TRANS ("The device \"%s\" is open instead.").replace ("%s", device->getName());
    }
    return TRANS ("No audio device is open.");
}

juce::Result AudioSettings::loadFrom (juce::PropertySet& set)
{
    const auto stored = set.getValue (stateKey);
    if (stored.isEmpty())
        return juce::Result::ok();

    auto parsed = xmlsafe::parse (stored, "setting \"" + juce::String (stateKey) + "\"");
    auto state = std::move (parsed.element);
    if (state == nullptr || ! state->hasTagName ("DEVICESETUP"))
    {
        // The device opened at start-up (the default one) stays.
        const auto message = TRANS ("The stored audio device set-up cannot be read.") + " " + describeOpenDevice();
        tell (message);
        return juce::Result::fail (message);
    }

    loading = true;
    auto result = juce::Result::ok();
    // A state that names no device (written before any device was chosen) means the default one.
    const bool namesDevice = state->getStringAttribute ("audioOutputDeviceName").isNotEmpty()
                             || state->getStringAttribute ("audioInputDeviceName").isNotEmpty()
                             || state->getStringAttribute ("audioDeviceName").isNotEmpty();
    auto error = druvoManager.initialiseDevice (numInputChannels, numOutputChannels, namesDevice ? state.get() : nullptr,
                                                ! namesDevice);
    // A sound server that refused the client a moment (a busy machine) is
    // asked once more before anything is said; a known card that is not
    // there is not (its wait is the card's own).
    if (error.isNotEmpty() && namesDevice && error != druvoManager.getLastRefusal())
    {
        juce::Logger::writeToLog ("The stored audio device did not open (" + error + "); asked once more");
        error = druvoManager.initialiseDevice (numInputChannels, numOutputChannels, state.get(), false);
    }
    if (error.isNotEmpty() && namesDevice)
    {
        // A known card that is not there says so in its own words, whatever
        // the device list holds.
        const bool cardRefused = error == druvoManager.getLastRefusal();
        const auto wanted = state->getStringAttribute ("audioOutputDeviceName");
        const auto typeName = state->getStringAttribute ("deviceType");
        druvoManager.refreshDevices();
        const bool present = cardRefused || wanted.isEmpty()
                             || (typeName.isNotEmpty() ? druvoManager.getDeviceNamesOfType (typeName)
                                                       : druvoManager.getAllDeviceNames())
                                    .contains (wanted);
        druvoManager.initialiseDevice (numInputChannels, numOutputChannels, nullptr, true);
        // The default is the device asked for: the server did not answer the
        // scans of both asks (a busy machine) and answers now. It is asked
        // for once more as it was stored.
        if (auto* open = druvoManager.getCurrentAudioDevice();
            ! cardRefused && open != nullptr && open->getName() == wanted
            && (typeName.isEmpty() || druvoManager.getCurrentAudioDeviceType() == typeName))
        {
            juce::Logger::writeToLog ("The stored audio device is listed again; asked as stored once more");
            error = druvoManager.initialiseDevice (numInputChannels, numOutputChannels, state.get(), false);
            if (error.isNotEmpty())
                druvoManager.initialiseDevice (numInputChannels, numOutputChannels, nullptr, true);
        }
        if (error.isNotEmpty())
        {
            const auto first = present ? TRANS ("The audio device \"%s\" could not be opened:").replace ("%s", wanted) + " " + error
                                       : TRANS ("The audio device \"%s\" is missing.").replace ("%s", wanted);
            auto message = first + " " + describeOpenDevice (wanted);
            const bool noneOpen = druvoManager.getCurrentAudioDevice() == nullptr;
            if (noneOpen)
            {
                message << " " << TRANS ("Start or connect it: it is opened by itself as soon as it answers.");
                if (auto* io = dynamic_cast<ConcreteAudioIO*> (druvoManager.getAudioIO()))
                    io->watchForMissingDevice (DruvoAudioDeviceManager::storedDeviceSettings (*state));
            }
            // With nothing open the audio interface says at its start that it
            // could open no device: one cause, one box, which then names the
            // missing device and what to do.
            if (noneOpen && interfaceWarnedAtStart())
            {
                juce::Logger::writeToLog (message);
                if (auto* io = dynamic_cast<ConcreteAudioIO*> (druvoManager.getAudioIO()))
                    io->addToStartWarning (message);
            }
            else
                tell (message);
            result = juce::Result::fail (message);
        }
    }
    druvoManager.dispatchPendingMessages();
    loading = false;
    return result;
}
} // namespace druvo
