#pragma once

// The application's own settings: the block of 116 ids 0xff020000 to
// 0xff020073 (druvo::SettingIds), each with its settings-file key, default,
// and, for those edited on a page, label, group and editor. Registered by
// the program once at start-up, after its other providers; the stored values
// are read afterwards.

#include <settings/settings_SettingsProvider.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace druvo
{
/** What the program around the provider tells it. Empty functions take
    the running program's answers. */
struct QuorvelSettingsOptions
{
    /** The usable output configurations of the audio layer; routingMode
        is stored only when there are more than one. */
    std::function<int()> outputConfigurationCount;
    /** The folder that holds "Samples" and "Recordings" (both made when missing). */
    std::function<juce::File()> collectionFolder;
    /** The recorder's naming pattern at the moment the setting is defined. */
    std::function<juce::String()> recordingNamingPattern;
    /** The build features whose settings are stored only when they are on. */
    bool remoteControlFeature = false;
    bool videoPluginFeature = false;
};

class QuorvelSettingsProvider : public settings::SettingsProvider
{
public:
    using Options = QuorvelSettingsOptions;

    /** The recorder's own naming pattern until the recorder names its files. */
    static constexpr const char* defaultRecordingNamingPattern = "%Y-%M-%D %H%i%s";

    /** midiSettingsMode: the program's MIDI settings mode (the mapping rows
        are stored only in mode 0); storeRecordingSettings: whether the rec*
        rows are stored. */
    QuorvelSettingsProvider (int32_t midiSettingsMode, bool storeRecordingSettings, Options options = {});
    ~QuorvelSettingsProvider() override;

    /** Remembers the manager and names "Language" as its language setting. */
    void settingsRegistered (settings::SettingsManager& manager) override;
    int32_t getNumSettings() override;
    /** Appends 0xff020000 to 0xff020073, ascending. */
    void getSettingIds (juce::Array<int32_t>& ids) override;
    /** Marks the record stored; an id outside the block is left as it is. */
    void describeSetting (int32_t id, settings::Setting& record) override;

    /** False for a tempo range whose low bound is not above 0 or not below
        the high bound (the analysis could not search such a range). */
    static bool isUsableBpmRange (const settings::PropertyValue& value);

private:
    int32_t midiSettingsMode;
    bool storeRecordingSettings;
    Options options;

    JUCE_LEAK_DETECTOR (QuorvelSettingsProvider)
};
} // namespace druvo
