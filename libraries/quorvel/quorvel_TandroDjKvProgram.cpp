#include "quorvel_TandroDjKvProgram.h"

#include "quorvel_EditionFiles.h"
#include "quorvel_EmbeddedFiles.h"

#include "quorvel_AboutWindow.h"

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/device/druvo_UsbPresence.h>

#include <cstring>

QUORVEL_DECLARE_EMBEDDED_FILES (editionPictures)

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
    druvo::KnownAudioDevices list;
    list.registerBuiltInDevices();
    return list.getDevices();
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
