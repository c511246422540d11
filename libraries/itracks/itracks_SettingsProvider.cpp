#include <itracks/itracks_SettingsProvider.h>

#include <settings/settings_PropertyEditor.h>
#include <settings/settings_Setting.h>

namespace itracks_settings
{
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
} // namespace itracks_settings
