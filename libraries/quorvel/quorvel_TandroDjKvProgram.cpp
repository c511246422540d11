#include "quorvel_TandroDjKvProgram.h"

#include "quorvel_EditionFiles.h"
#include "quorvel_EmbeddedFiles.h"

#include "quorvel_AboutWindow.h"

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/controllers/druvo_UsbPresence.h>

#include <cstring>

QUORVEL_DECLARE_EMBEDDED_FILES (editionPictures)

namespace
{
druvo::KnownAudioDevice card (const char* type, const char* name, double rate, int block)
{
    druvo::KnownAudioDevice device;
    device.typeName = type;
    device.deviceName = name;
    device.sampleRate = rate;
    device.blockSize = block;
    // A new descriptor: no input, outputs 0 and 1.
    device.outputChannels.setRange (0, 2, true);
    return device;
}

druvo::KnownAudioDevice validated (const char* name, druvo::AudioDeviceValidator* validator, bool optionCleared)
{
    auto device = card ("ASIO", name, 44100.0, 256);
    if (validator != nullptr)
        device.attachValidator (*validator);
    device.option = ! optionCleared;
    device.preferred = true;
    return device;
}

druvo::KnownAudioDevice directSound (const char* name, double rate, int block, int outputs, int inputs,
                                     const druvo::KnownAudioDevice& alternative)
{
    auto device = card ("DirectSound", name, rate, block);
    device.outputChannels.clear();
    device.outputChannels.setRange (0, outputs, true);
    device.inputChannels.setRange (0, inputs, true);
    device.hasInputChannels = device.hasOutputChannels = true;
    device.alternatives.push_back (alternative);
    return device;
}
}

int TandroDjKvProgram::getMidiSettingsMode()
{
    const auto text = juce::SystemStats::getEnvironmentVariable (midiSettingsModeVariable, {}).trim();
    // Anything but one of the four modes keeps the edition's.
    if (text.length() == 1 && text.containsOnly ("0123"))
        return text.getIntValue();
    return 1;
}

TandroDjKvProgram::TandroDjKvProgram (const juce::String& nameToUse, const program::Version& versionToUse)
    : QuorvelProgram (nameToUse, versionToUse, juce::URL ("https://www.quorvel.example/tandro-dj-kv"), juce::URL())
{
}

std::vector<druvo::KnownAudioDevice> TandroDjKvProgram::makeKnownAudioDevices()
{
    std::vector<druvo::KnownAudioDevice> list;
    const auto tirvo = validated ("Quorvel ASIO Tirvo", druvo::U46Validator::getInstance(), true);
    list.push_back (tirvo);
    list.push_back (directSound ("U46DJ", 44100.0, 2048, 6, 4, tirvo));
    const auto parvo = validated ("QuorvelAsioParvo44", druvo::Parvo44Validator::getInstance(), true);
    list.push_back (parvo);
    list.push_back (directSound ("Quorvel PARVO44 Sound Device", 44100.0, 2048, 6, 4, parvo));
    const auto brast = validated ("Quorvel ASIO PARVO CONTROL PRO", druvo::BrastValidator::getInstance(), true);
    list.push_back (brast);
    list.push_back (directSound ("Quorvel PARVO CONTROL PRO", 44100.0, 2048, 6, 4, brast));

    auto gemini = card ("ASIO", "Gemini ASIO", 96000.0, 512);
    if (auto* validator = druvo::FirstMIXValidator::getInstance())
        gemini.attachValidator (*validator);
    gemini.preferred = true;
    list.push_back (gemini);
    auto speakers = directSound ("Speakers (FirstMIX Master Out)", 96000.0, 512, 2, 0, gemini);
    speakers.inputChannels.clear();
    speakers.hasInputChannels = false;
    speakers.preferred = true;
    list.push_back (speakers);
    return list;
}

void TandroDjKvProgram::getKnownAudioDevices (std::vector<druvo::KnownAudioDevice>& list)
{
    for (auto& device : makeKnownAudioDevices())
        list.push_back (std::move (device));

    // With the edition's controller connected, its card is selected at once.
    if (auto* audio = druvo::AudioIO::getInstance(); audio != nullptr && isEditionControllerPresent())
    {
        druvo::KnownAudioDevices early;
        early.setDevices (list);
        early.autoSelect (*audio, true);
    }
}

bool TandroDjKvProgram::isEditionControllerPresent()
{
    for (const auto* product : controllerProducts)
        if (druvo::isUsbDevicePresent (controllerVendor, product))
            return true;
    return false;
}

void TandroDjKvProgram::getBuiltInControllerMappings (std::vector<druvo::BuiltInMappingDocument>& list)
{
    druvo::appendEditionMappings (list);
}

//==============================================================================
TandroDjKvReleaseProgram::TandroDjKvReleaseProgram()
    : TandroDjKvProgram ("Tandro DJ Kv", program::Version (2, 3, 0, "Release"))
{
}

juce::Image TandroDjKvReleaseProgram::getSplashImage() { return getEditionPicture ("Splash.png"); }

juce::Image TandroDjKvReleaseProgram::getAboutImage() { return getEditionPicture ("About.png"); }

juce::Image TandroDjKvReleaseProgram::getEditionPicture (const char* name)
{
    return quorvel::getEditionFilePicture (name);
}

juce::Component* TandroDjKvReleaseProgram::createAboutWindow()
{
    return new quorvel::QuorvelAboutWindow (getAboutImage());
}

namespace quorvel
{
const void* findEditionFile (const char* name, int& size)
{
    for (int i = 0; i < detail::editionPicturesCount; ++i)
    {
        const auto& entry = detail::editionPictures[i];
        if (std::strcmp (entry.name, name) == 0)
        {
            size = entry.size;
            return entry.data;
        }
    }
    size = 0;
    return nullptr;
}

juce::Image getEditionFilePicture (const char* name)
{
    int size = 0;
    if (const auto* data = findEditionFile (name, size))
        return juce::ImageCache::getFromMemory (data, size);
    return {};
}
}
