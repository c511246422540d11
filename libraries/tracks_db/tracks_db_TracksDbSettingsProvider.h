#pragma once

// The collection's settings: the folder of the analysis files, whether tags
// may be written into audio files, three hidden analysis switches and the
// pattern that names history lists. Registered first among the program's
// providers, before the stored values are read.

#include <settings/settings_SettingsProvider.h>

#include <functional>

namespace tracks_db
{
class TracksDbSettingsProvider : public settings::SettingsProvider
{
public:
    enum Id : int32_t
    {
        peakFilesDirectory = 0x5000,   // text: the analysis files' folder
        writeTagsInFiles = 0x5001,     // bool: tag writes into audio files allowed
        peakAnalysis = 0x5002,         // bool, hidden
        beatGridAnalysis = 0x5003,     // bool, hidden
        trackGainAnalysis = 0x5004,    // bool, hidden
        historyNamingPattern = 0x5005, // text: a date and time format
        firstId = peakFilesDirectory,
        lastId = historyNamingPattern
    };

    /** The application-data folder is asked for each time the peak folder's
        default is described: the running program's unless another is given. */
    explicit TracksDbSettingsProvider (std::function<juce::File()> applicationDataFolder = {});

    int32_t getNumSettings() override { return 6; }
    void getSettingIds (juce::Array<int32_t>& ids) override;
    /** An id outside 0x5000-0x5005 leaves the record untouched. */
    void describeSetting (int32_t id, settings::Setting& record) override;

    /** "Peak" inside the application-data folder (not created here). */
    juce::File getDefaultPeakFilesDirectory() const;

private:
    std::function<juce::File()> applicationDataFolder;
};

/** The "History Naming Pattern" as the time formatting may use it: an empty
    pattern becomes "%c", and a "%" before a letter other than c y Y m b B d a
    A H I M S (or at the end) becomes "%%", the letter dropped. */
juce::String cleanHistoryNamingPattern (const juce::String& pattern);
}
