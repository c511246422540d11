#pragma once

// The one setting of the iTunes library: which library file the browser
// reads. Its default lies in the user's music folder.

#include <settings/settings_SettingsProvider.h>

namespace itracks_settings
{
inline constexpr int32_t libraryFileSettingId = 0x1000;

class ItracksSettingsProvider : public settings::SettingsProvider
{
public:
    int32_t getNumSettings() override { return 1; }
    void getSettingIds (juce::Array<int32_t>& ids) override { ids.add (libraryFileSettingId); }
    /** Any other id leaves the record untouched. */
    void describeSetting (int32_t id, settings::Setting& record) override;
};

/** "iTunes Music Library.xml" in the "iTunes" folder of the user's music
    folder (a link of that name followed to its target), with forward slashes. */
juce::String getDefaultLibraryFile();

/** The library file that setting 4096 names, as the collection last heard it
    (any thread); empty until then. */
void setCurrentLibraryFile (const juce::String& path);
/** That file, or the default file while the setting has named none. */
juce::String getCurrentLibraryFile();
} // namespace itracks_settings
