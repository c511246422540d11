#include <druvo/device/druvo_KnownAudioDevices.h>

#include <druvo/base/druvo_EngineSlot.h>
#include <druvo/device/druvo_AudioIO.h>

#include <core/core_AtShutdown.h>
#include <core/core_MessageThread.h>
#include <core/core_Singleton.h>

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
        if (known.deviceName == device.getName() && known.typeName == device.getTypeName())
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

bool KnownAudioDevices::autoSelect (AudioIO& audio, bool preferredOnly)
{
    CORE_ASSERT_MESSAGE_THREAD;
    const auto tryOne = [&audio] (const KnownAudioDevice& device)
    {
        return audio.testDeviceIfPresent (device) && audio.applyDeviceSettings (device, false);
    };

    for (const auto& device : devices)
    {
        if (preferredOnly && ! device.preferred)
            continue;
        if (tryOne (device))
            return true;
        for (const auto& alternative : device.alternatives)
            if (tryOne (alternative))
                return true;
    }
    return false;
}

bool KnownAudioDevices::autoSelect (bool preferredOnly)
{
    auto* audio = AudioIO::getInstance();
    return audio != nullptr && autoSelect (*audio, preferredOnly);
}

//==============================================================================
NamedCardValidator::NamedCardValidator (juce::String name, int block, double rate, int numInputs, int numOutputs)
    : driverName (std::move (name)), blockSize (block), sampleRate (rate),
      inputs (channelRange (numInputs)), outputs (channelRange (numOutputs))
{
}

bool NamedCardValidator::validate (const AudioDeviceSettings& setup, juce::String& error, bool)
{
    // Only a set-up of this card is checked; any other device passes.
    if (setup.outputDeviceName != driverName)
        return true;
    if (setup.bufferSize != 0 && setup.bufferSize != blockSize)
    {
        error = driverName + ": block size " + juce::String (blockSize) + " required";
        return false;
    }
    return true;
}

bool NamedCardValidator::usesAsioDriver (const AudioDeviceSettings& setup)
{
    return setup.outputDeviceName == driverName;
}

U46Validator::U46Validator() : NamedCardValidator ("Quorvel ASIO Tirvo", 256, 44100.0, 4, 6) {}
Parvo44Validator::Parvo44Validator() : NamedCardValidator ("QuorvelAsioParvo44", 256, 44100.0, 4, 6) {}
BrastValidator::BrastValidator() : NamedCardValidator ("Quorvel ASIO PARVO CONTROL PRO", 256, 44100.0, 4, 6) {}
FirstMIXValidator::FirstMIXValidator() : NamedCardValidator ("Gemini ASIO", 512, 96000.0, 2, 4) {}

U46Validator* U46Validator::getInstance() { return holderOf<U46Validator>().get ([] { return new U46Validator(); }); }
void U46Validator::deleteInstance() { holderOf<U46Validator>().deleteInstance(); }
Parvo44Validator* Parvo44Validator::getInstance() { return holderOf<Parvo44Validator>().get ([] { return new Parvo44Validator(); }); }
BrastValidator* BrastValidator::getInstance() { return holderOf<BrastValidator>().get ([] { return new BrastValidator(); }); }
FirstMIXValidator* FirstMIXValidator::getInstance() { return holderOf<FirstMIXValidator>().get ([] { return new FirstMIXValidator(); }); }

U46* U46::instance() { return holderOf<U46>().get ([] { return new U46(); }); }

int U46::getInputStatus (int pair) const noexcept
{
    return pair == 0 || pair == 1 ? status[(size_t) pair].load() : -1;
}

void U46::setState (bool isConnected, int firstPairStatus, int secondPairStatus, bool alternativeFlag)
{
    bool changed = connected.exchange (isConnected) != isConnected;
    changed |= status[0].exchange (firstPairStatus) != firstPairStatus;
    changed |= status[1].exchange (secondPairStatus) != secondPairStatus;
    changed |= alternative.exchange (alternativeFlag) != alternativeFlag;
    if (changed)
        sendChangeMessage();
}

U46Manager* U46Manager::getInstance() { return holderOf<U46Manager>().get ([] { return new U46Manager(); }); }
void U46Manager::deleteInstance() { holderOf<U46Manager>().deleteInstance(); }
} // namespace druvo
