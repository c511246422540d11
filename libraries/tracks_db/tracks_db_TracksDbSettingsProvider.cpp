#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <program/program_Program.h>
#include <settings/settings_PropertyEditor.h>
#include <skarn/skarn_TimeFormatter.h>

namespace tracks_db
{
TracksDbSettingsProvider::TracksDbSettingsProvider (std::function<juce::File()> folder)
    : applicationDataFolder (folder ? std::move (folder) : std::function<juce::File()> ([] { return program::getApplicationDataDirectory(); }))
{
}

void TracksDbSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    for (int32_t id = firstId; id <= lastId; ++id)
        ids.add (id);
}

juce::File TracksDbSettingsProvider::getDefaultPeakFilesDirectory() const
{
    return applicationDataFolder().getChildFile ("Peak");
}

void TracksDbSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    const auto define = [&record] (const char* key, const settings::PropertyValue& value, settings::PropertyEditor* editor)
    {
        record.define (key, value, key, "General", editor);
    };
    const auto hidden = [&] (const char* key)
    {
        define (key, settings::PropertyValue (false), new settings::BoolPropertyEditor ({}, false, false));
        record.setAdvanced (true);
    };

    switch (id)
    {
        case peakFilesDirectory:
            define ("Peak Files Directory", settings::PropertyValue (getDefaultPeakFilesDirectory().getFullPathName()),
                    new settings::FilePropertyEditor ("Choose a new directory for Peak files", true, {}, {}));
            break;
        case writeTagsInFiles:
            define ("Write in files tags", settings::PropertyValue (true), new settings::BoolPropertyEditor ({}, false, false));
            break;
        case peakAnalysis:      hidden ("Peak Analysis"); break;
        case beatGridAnalysis:  hidden ("BeatGrid/BPM Analysis"); break;
        case trackGainAnalysis: hidden ("Track Gain Analysis"); break;
        case historyNamingPattern:
            define ("History Naming Pattern", settings::PropertyValue (juce::String ("%c")), new settings::StringPropertyEditor());
            break;
        default:
            break;
    }
}

juce::String cleanHistoryNamingPattern (const juce::String& pattern)
{
    return skarn::TimeFormatter::cleanFormat (pattern);
}
}
