#include <itracks/itracks_SettingsProvider.h>

#include <settings/settings_PropertyEditor.h>
#include <settings/settings_Setting.h>

#include <mutex>

namespace itracks_settings
{
namespace
{
std::mutex currentLock;
juce::String currentFile;
}

void ItracksSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    if (id != libraryFileSettingId)
        return;
    record.define ("itunesLibraryFile", settings::PropertyValue (getDefaultLibraryFile()), "iTunes Library File", "General",
                   new settings::FilePropertyEditor ("Browse", false, {}, {}));
}

juce::String getDefaultLibraryFile()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("iTunes");
    // A link in place of the folder leads to where the library really is.
    if (folder.isSymbolicLink())
        folder = folder.getLinkedTarget();
    return folder.getChildFile ("iTunes Music Library.xml").getFullPathName().replaceCharacter ('\\', '/');
}

void setCurrentLibraryFile (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (currentLock);
    currentFile = path;
}

juce::String getCurrentLibraryFile()
{
    {
        const std::lock_guard<std::mutex> lock (currentLock);
        if (currentFile.isNotEmpty())
            return currentFile;
    }
    return getDefaultLibraryFile();
}
} // namespace itracks_settings
