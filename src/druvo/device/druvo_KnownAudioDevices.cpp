#include <druvo/device/druvo_KnownAudioDevices.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/device/druvo_UsbPresence.h>
#include <druvo/device/druvo_AudioIO.h>

#include <core/core_AtShutdown.h>
#include <core/core_MessageThread.h>
#include <core/core_Singleton.h>
#include <settings/settings_SettingsFile.h>
#include <settings/settings_SettingsManager.h>

#include <cmath>

namespace druvo
{
namespace
{
// The instances go with the framework's shut-down objects when the program
// has not deleted them itself (their channel sets need the framework's
// statics), so a process that never runs the program's shut-down leaves
// none behind.
template <class Object>
core::Singleton<Object>& holderOf()
{
    static core::Singleton<Object> holder (core::Singleton<Object>::AfterDeletion::refuse);
    static const bool deletedAtShutdown = [] {
        core::callAtShutdown ([] { holder.deleteInstance(); });
        return true;
    }();
    juce::ignoreUnused (deletedAtShutdown);
    return holder;
}

juce::BigInteger channelRange (int count)
{
    juce::BigInteger bits;
    bits.setRange (0, count, true);
    return bits;
}
}

KnownAudioDevices* KnownAudioDevices::getInstance() noexcept
{
    return EngineSlot<KnownAudioDevices>::get();
}

void KnownAudioDevices::setDevices (std::vector<KnownAudioDevice> list)
{
    devices = std::move (list);
}

bool KnownAudioDevices::matchesDevice (juce::AudioIODevice& device) const
{
    for (const auto& known : devices)
        if (known.deviceName.contains (device.getName()) && known.typeName == device.getTypeName())
            return known.option;
    return true;
}

const KnownAudioDevice* KnownAudioDevices::find (const juce::String& deviceName, const juce::String& typeName) const
{
    for (const auto& known : devices)
        if (known.deviceName == deviceName && known.typeName == typeName)
            return &known;
    return nullptr;
}

namespace
{
bool anyContains (const juce::StringArray& names, const juce::String& part)
{
    for (const auto& name : names)
        if (name.contains (part))
            return true;
    return false;
}

void removeContaining (juce::StringArray& names, const juce::String& part)
{
    if (names.size() < 2)
        return;
    for (;;)
    {
        int found = -1;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].contains (part))
            {
                found = i;
                break;
            }
        if (found < 0)
            return;
        names.remove (found);
        if (! (found < names.size() - 1))
            return;
    }
}
}

void KnownAudioDevices::hideAlternatives (juce::StringArray& names, const juce::StringArray& all) const
{
    for (const auto& known : devices)
    {
        if (known.deviceName.isEmpty() || ! anyContains (names, known.deviceName))
            continue;
        for (const auto& alternative : known.alternatives)
            if (alternative.deviceName.isNotEmpty() && anyContains (all, alternative.deviceName))
            {
                removeContaining (names, known.deviceName);
                break;
            }
    }
}

bool KnownAudioDevices::autoSelect (AudioIO& audio, bool preferredOnly)
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto current = audio.getDeviceManager().getCurrentSettings();
    for (const auto& device : devices)
    {
        if (preferredOnly && ! device.preferred)
            continue;
        if (! audio.testDeviceIfPresent (device))
            continue;
        // The card is in use already.
        if (current.outputDeviceName == device.deviceName)
            return true;
        // Preferred only is the automatic choice, never the DJ's: no validator waits.
        if (audio.applyDeviceSettings (device, preferredOnly))
            return true;
    }
    if (! preferredOnly)
        audio.openDefaultDevice();
    return false;
}

bool KnownAudioDevices::autoSelect (bool preferredOnly)
{
    auto* audio = AudioIO::getInstance();
    return audio != nullptr && autoSelect (*audio, preferredOnly);
}

namespace
{
KnownAudioDevice row (const char* type, const char* name, double rate, int block)
{
    KnownAudioDevice device;
    device.typeName = type;
    device.deviceName = name;
    device.sampleRate = rate;
    device.blockSize = block;
    device.outputChannels = 3;
    return device;
}

// A card's own driver, with the validator's stored or default format.
KnownAudioDevice asioRow (const char* name, AudioDeviceValidator* validator, double rate, int block, bool controlPanel)
{
    auto device = row ("ASIO", name, rate, block);
    if (validator != nullptr)
        device.attachValidator (*validator);
    device.option = controlPanel;
    device.preferred = true;
    return device;
}

// The same card through the system: outputs 0 to 5, inputs 0 to 3.
KnownAudioDevice systemRow (const char* name, double rate, int block, const KnownAudioDevice& asio)
{
    auto device = row ("DirectSound", name, rate, block);
    device.outputChannels = channelRange (6);
    device.inputChannels = channelRange (4);
    device.hasInputChannels = device.hasOutputChannels = true;
    device.alternatives.push_back (asio);
    return device;
}
}

void KnownAudioDevices::registerBuiltInDevices()
{
    const auto tirvo = asioRow ("Quorvel ASIO Tirvo", U46Validator::getInstance(), 44100.0, 256, false);
    devices.push_back (tirvo);
    devices.push_back (systemRow ("U46DJ", 44100.0, 2048, tirvo));
    const auto parvo = asioRow ("QuorvelAsioParvo44", Parvo44Validator::getInstance(), 44100.0, 256, false);
    devices.push_back (parvo);
    devices.push_back (systemRow ("Quorvel PARVO44 Sound Device", 44100.0, 2048, parvo));
    const auto brast = asioRow ("Quorvel ASIO PARVO CONTROL PRO", BrastValidator::getInstance(), 48000.0, 256, false);
    devices.push_back (brast);
    devices.push_back (systemRow ("Quorvel PARVO CONTROL PRO", 44100.0, 2048, brast));

    const auto gemini = asioRow ("Gemini ASIO", FirstMIXValidator::getInstance(), 96000.0, 512, true);
    devices.push_back (gemini);
    auto speakers = row ("DirectSound", "Speakers (FirstMIX Master Out)", 96000.0, 512);
    speakers.hasOutputChannels = true;
    speakers.preferred = true;
    speakers.alternatives.push_back (gemini);
    devices.push_back (speakers);
}

//==============================================================================
AudioDeviceValidator::AudioDeviceValidator (juce::String display, juce::String asio, juce::String system)
    : displayName (std::move (display)), asioDriverName (std::move (asio)), directSoundName (std::move (system))
{
}

AudioDeviceValidator::~AudioDeviceValidator() { stopTimer(); }

bool AudioDeviceValidator::usesAsioDriver (const AudioDeviceSettings& setup)
{
    return asioDriverName.isNotEmpty() && setup.outputDeviceName == asioDriverName;
}

juce::String AudioDeviceValidator::getNotFoundMessage() const
{
    return TRANS ("Unable to find the %s soundcard.").replace ("%s", displayName);
}

juce::String AudioDeviceValidator::getWaitingMessage() const
{
    return TRANS ("Please plug in and power on the %s soundcard.").replace ("%s", displayName);
}

bool AudioDeviceValidator::validate (const AudioDeviceSettings& setup, juce::String& error, bool interactive)
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto& name = setup.outputDeviceName;
    if (directSoundName.isNotEmpty() && name.contains (directSoundName))
    {
        if (isPresent())
        {
            prepare();
            return true;
        }
        error = getNotFoundMessage();
        return false;
    }
    if (! usesAsioDriver (setup))
        return true;
    if (prepare() || isPresent())
        return true;

    const auto& wait = UiBehaviour::current().runWaitingWindow;
    if (! interactive || ! wait)
    {
        error = getNotFoundMessage();
        return false;
    }

    const int result = wait ("Tandro", getWaitingMessage(), TRANS ("Cancel"), [this] (WaitingWindow* window) {
        waiting = window;
        if (window != nullptr)
            startTimer (750);
        else
            stopTimer();
    });
    waiting = nullptr;
    stopTimer();

    // The card may have gone again between the tick that ended the wait and now.
    if (result != 0 && isPresent())
    {
        prepare();
        return true;
    }
    error = getNotFoundMessage();
    return false;
}

void AudioDeviceValidator::tick()
{
    if (waiting != nullptr && waiting->isWaiting() && (prepare() || isPresent()))
        waiting->finish (1);
    dotCount = (dotCount + 1) % 4;
    if (waiting != nullptr)
        waiting->setMessage (getWaitingMessage() + "\n\n" + TRANS ("Waiting") + juce::String::repeatedString (".", dotCount));
}

//==============================================================================
juce::String USBAudioOEMDeviceValidator::settingsName (const juce::String& displayName)
{
    return displayName.removeCharacters (" ");
}

USBAudioOEMDeviceValidator::USBAudioOEMDeviceValidator (const Card& c, juce::File settingsFile,
                                                        std::unique_ptr<volume::Traverser::Impl> impl)
    : AudioDeviceValidator (c.displayName, c.asioDriverName, c.directSoundName), card (c)
{
    traverser = impl != nullptr ? std::make_unique<volume::Traverser> (std::move (impl))
                                : std::make_unique<volume::Traverser> (directSoundName);
    cardFile = openCardSettings (settingsFile, settingsName (displayName));
    settings = &cardFile->getPropertiesFile();
    traverser->addListener (this);
}

USBAudioOEMDeviceValidator::~USBAudioOEMDeviceValidator()
{
    traverser->removeListener (this);
    settings = nullptr;
    cardFile.reset();
}

bool USBAudioOEMDeviceValidator::isPresent() { return isUsbDevicePresent (card.vendorId, card.productId); }

bool USBAudioOEMDeviceValidator::prepare()
{
    bool input = false, output = false;
    if (! traverser->isAvailable (input, output))
        return false;
    traverser->setInputVolume ((float) getInputLevel(), false);
    traverser->setOutputVolume ((float) getOutputLevel(), false);
    return true;
}

void USBAudioOEMDeviceValidator::saveSettings (juce::AudioIODevice& device)
{
    if (cardFile != nullptr)
        storeDeviceSettings (*cardFile, device);
}

int USBAudioOEMDeviceValidator::getBlockSize()
{
    const int size = settings != nullptr ? settings->getIntValue ("blockSize", card.defaultBlockSize) : card.defaultBlockSize;
    return size > 0 ? size : card.defaultBlockSize;
}

double USBAudioOEMDeviceValidator::getSampleRate()
{
    const double rate = settings != nullptr ? settings->getDoubleValue ("sampleRate", card.defaultSampleRate) : card.defaultSampleRate;
    return rate > 0.0 && std::isfinite (rate) ? rate : card.defaultSampleRate;
}

juce::BigInteger USBAudioOEMDeviceValidator::getInputChannels()
{
    return parseChannelBits (settings != nullptr ? settings->getValue ("inputChannels", card.defaultInputs) : juce::String(),
                             card.defaultInputs);
}

juce::BigInteger USBAudioOEMDeviceValidator::getOutputChannels()
{
    return parseChannelBits (settings != nullptr ? settings->getValue ("outputChannels", card.defaultOutputs) : juce::String(),
                             card.defaultOutputs);
}

const USBAudioOEMDeviceValidator::Card Parvo44Validator::card { "PARVO44", "QuorvelAsioParvo44", "Quorvel PARVO44", "0x200c", "0x1002",
                                                                "1111", "1111", 256, 44100.0, 0.09, 1.0 };
const USBAudioOEMDeviceValidator::Card BrastValidator::card { "PARVO CONTROL PRO", "Quorvel ASIO PARVO CONTROL PRO",
                                                              "Quorvel PARVO CONTROL PRO", "0x4446", "0x0001",
                                                              "1111", "1111", 256, 48000.0, 1.0, 1.0 };
const USBAudioOEMDeviceValidator::Card Brast2Validator::card { "PARVO CONTROL PRO", "Quorvel ASIO PARVO CONTROL PRO 2",
                                                               "Quorvel PARVO CONTROL PRO 2", "0x4446", "0x0001",
                                                               "1111", "1111", 256, 48000.0, 1.0, 1.0 };
const USBAudioOEMDeviceValidator::Card ZendoValidator::card { "Zendo Control", "Quorvel ASIO Zendo Control", "Zendo Control",
                                                              "0x200c", "0x8002", "00", "1111", 256, 48000.0, 1.0, 1.0 };

//==============================================================================
U46Validator::U46Validator() : AudioDeviceValidator ("Tirvo", "Quorvel ASIO Tirvo", "U46DJ")
{
    if (auto* card = U46::instance())
        card->addChangeListener (this);
}

U46Validator::~U46Validator()
{
    if (auto* card = U46::instance())
        card->removeChangeListener (this);
}

bool U46Validator::matchesDeviceName (const juce::String& name)
{
    return name.contains ("U46DJ") || name == "Quorvel ASIO Tirvo";
}

bool U46Validator::isPresent()
{
    auto* card = U46::instance();
    return card != nullptr && card->isConnected();
}

bool U46Validator::prepare()
{
    auto* card = U46::instance();
    if (card == nullptr)
        return false;
    card->setMonitorsMuted (true);
    card->resetToDefaults();
    return card->isConnected();
}

void U46Validator::saveSettings (juce::AudioIODevice& device)
{
    if (auto* card = U46::instance())
        card->saveDeviceSettings (device);
}

int U46Validator::getBlockSize() { auto* c = U46::instance(); return c != nullptr ? c->getBlockSize() : 256; }
double U46Validator::getSampleRate() { auto* c = U46::instance(); return c != nullptr ? c->getSampleRate() : 44100.0; }
juce::BigInteger U46Validator::getInputChannels() { auto* c = U46::instance(); return c != nullptr ? c->getInputChannels() : channelRange (4); }
juce::BigInteger U46Validator::getOutputChannels() { auto* c = U46::instance(); return c != nullptr ? c->getOutputChannels() : channelRange (6); }

void U46Validator::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* card = U46::instance();
    if (card == nullptr || ! card->isConnected() || ! card->takeSettingsApplied())
        return;
    card->setMonitorsMuted (true);
    if (auto* audio = AudioIO::getInstance())
        if (auto* device = audio->getCurrentDevice(); device != nullptr && matchesDeviceName (device->getName()))
            audio->restartDevice();
}

FirstMIXValidator::FirstMIXValidator() : AudioDeviceValidator ("Gemini FirstMIX Device", "Gemini ASIO", "FirstMIX Master Out") {}

bool FirstMIXValidator::isPresent()
{
    return isUsbDevicePresent ("23C7", "04CF") || isUsbDevicePresent ("23C7", "04C5");
}

U46Validator* U46Validator::getInstance() { return holderOf<U46Validator>().get ([] { return new U46Validator(); }); }
void U46Validator::deleteInstance() { holderOf<U46Validator>().deleteInstance(); }
template <class Validator>
Validator* USBCardValidator<Validator>::getInstance()
{
    return holderOf<Validator>().get ([] { return new Validator(); });
}
template class USBCardValidator<Parvo44Validator>;
template class USBCardValidator<BrastValidator>;
template class USBCardValidator<Brast2Validator>;
template class USBCardValidator<ZendoValidator>;

FirstMIXValidator* FirstMIXValidator::getInstance() { return holderOf<FirstMIXValidator>().get ([] { return new FirstMIXValidator(); }); }

std::vector<AudioDeviceValidator*> getDeviceManagerValidators()
{
    std::vector<AudioDeviceValidator*> list;
    for (AudioDeviceValidator* v : { (AudioDeviceValidator*) U46Validator::getInstance(), (AudioDeviceValidator*) Parvo44Validator::getInstance(),
                                     (AudioDeviceValidator*) BrastValidator::getInstance(), (AudioDeviceValidator*) Brast2Validator::getInstance(),
                                     (AudioDeviceValidator*) ZendoValidator::getInstance() })
        if (v != nullptr)
            list.push_back (v);
    return list;
}

//==============================================================================
U46Manager* U46Manager::getInstance() { return holderOf<U46Manager>().get ([] { return new U46Manager(); }); }
void U46Manager::deleteInstance() { holderOf<U46Manager>().deleteInstance(); }

U46Manager::U46Manager()
{
    if (auto* card = U46::instance())
        card->addChangeListener (this);
}

U46Manager::~U46Manager()
{
    if (auto* card = U46::instance())
        card->removeChangeListener (this);
}

int U46Manager::preampFor (int status) noexcept
{
    return status == 0 ? 3 : status == 1 ? 40 : 0;
}

void U46Manager::setEnabled (bool on)
{
    enabled = on;
    if (auto* card = U46::instance(); on && card != nullptr && card->isConnected())
        update();
}

void U46Manager::update()
{
    if (! enabled)
        return;
    auto* audio = AudioIO::getInstance();
    auto* device = audio != nullptr ? audio->getDeviceManager().getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return;
    auto* card = U46::instance();
    auto* known = KnownAudioDevices::getInstance();
    auto* settings = settingsManager;
    if (card != nullptr && known != nullptr && settings != nullptr && device->getName().containsIgnoreCase ("U46")
        && known->find (device->getName(), device->getTypeName()) != nullptr && card->isConnected())
    {
        const int first = card->getInputStatus (0), second = card->getInputStatus (1);
        settings->setValue (SettingIds::inputPreampLeft, settings::PropertyValue ((int32_t) preampFor (first)));
        settings->setValue (SettingIds::inputPreampRight, settings::PropertyValue ((int32_t) preampFor (second)));
        const auto media = [settings] (int32_t id) {
            const int value = settings->getValue (id).getInt();
            return value == 0 || value == 2;
        };
        const bool left = media (SettingIds::controlMediaLeft) && first != 0;
        const bool right = media (SettingIds::controlMediaRight) && second != 0;
        settings->setValue (SettingIds::inputLevelLeft, settings::PropertyValue ((int32_t) (left ? 1 : 0)));
        settings->setValue (SettingIds::inputLevelRight, settings::PropertyValue ((int32_t) (right ? 1 : 0)));
    }
    enabled = false;
}
} // namespace druvo
