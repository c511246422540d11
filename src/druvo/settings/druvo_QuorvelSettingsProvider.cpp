#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/settings/druvo_BpmRangePropertyEditor.h>
#include <druvo/settings/druvo_DefaultFolders.h>
#include <druvo/settings/druvo_NolvaDevicesPropertyValue.h>
#include <druvo/settings/druvo_SettingChoiceLists.h>
#include <druvo/base/druvo_SettingIds.h>

#include <settings/settings_ControllerMappingPropertyValue.h>
#include <settings/settings_IntPairPropertyValue.h>
#include <settings/settings_PropertyEditor.h>
#include <settings/settings_SettingsManager.h>

namespace druvo
{
QuorvelSettingsProvider::QuorvelSettingsProvider (int32_t mode, bool storeRecording, Options o)
    : midiSettingsMode (mode), storeRecordingSettings (storeRecording), options (std::move (o))
{
    if (! options.outputConfigurationCount)
        options.outputConfigurationCount = [] { return AudioIO::outputConfigurationCount(); };
    if (! options.collectionFolder)
        options.collectionFolder = [] { return getDefaultCollectionFolder(); };
    if (! options.recordingNamingPattern)
        options.recordingNamingPattern = [] { return juce::String (defaultRecordingNamingPattern); };
}

QuorvelSettingsProvider::~QuorvelSettingsProvider() = default;

void QuorvelSettingsProvider::settingsRegistered (settings::SettingsManager& newManager)
{
    settings::SettingsProvider::settingsRegistered (newManager);
    newManager.setLanguageSettingId (SettingIds::language);
}

int32_t QuorvelSettingsProvider::getNumSettings()
{
    return SettingIds::count;
}

void QuorvelSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    for (int32_t id = SettingIds::first; id <= SettingIds::last; ++id)
        ids.add (id);
}

bool QuorvelSettingsProvider::isUsableBpmRange (const settings::PropertyValue& value)
{
    const auto* pair = value.getCustomAs<settings::IntPairPropertyValue>();
    return pair != nullptr && pair->first > 0 && pair->first < pair->second;
}

void QuorvelSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    record.setPersistent (true);
    if (id < SettingIds::first || id > SettingIds::last)
        return;

    using settings::PropertyValue;
    const auto integer = [] (int32_t v) { return PropertyValue (v); };
    const auto real = [] (double v) { return PropertyValue (v); };
    const auto flag = [] (bool v) { return PropertyValue (v); };
    const auto text = [] (const juce::String& v = {}) { return PropertyValue (v); };
    const auto pair = [] (int32_t a, int32_t b) { return PropertyValue (settings::IntPairPropertyValue (a, b)); };
    const auto mapping = [] { return PropertyValue (settings::ControllerMappingPropertyValue ({}, {}, 0, false, false)); };
    const auto devices = [] { return PropertyValue (NolvaDevicesPropertyValue()); };
    const auto samplesFolder = [this] { return druvo::getDefaultSamplesFolder (options.collectionFolder()); };
    const auto recordingsFolder = [this] { return druvo::getDefaultRecordingsFolder (options.collectionFolder()); };

    // The range a stored number must lie in, else the file's text gives way
    // to the default: the editor's range where the row has one, else the
    // domain of the code that reads the setting.
    double lowest = 1.0, highest = 0.0; // none
    const auto storedRange = [&] (double low, double high) { lowest = low; highest = high; };

    const auto toggle = [] { return new settings::BoolPropertyEditor ({}, false, false); };
    const auto intSlider = [&] (int32_t minimum, int32_t maximum, int32_t doubleClick = INT32_MIN, double scale = 1.0)
    {
        storedRange (minimum / scale, maximum / scale);
        return doubleClick == INT32_MIN ? new settings::IntPropertyEditor (minimum, maximum)
                                        : new settings::IntPropertyEditor (minimum, maximum, doubleClick, scale);
    };
    const auto realSlider = [&] (double minimum, double maximum, double step)
    {
        storedRange (minimum, maximum);
        return new settings::DoublePropertyEditor (minimum, maximum, step);
    };
    const auto choice = [&] (const juce::StringArray& items)
    {
        if (! items.isEmpty())
            storedRange (0, items.size() - 1);
        return new settings::ListPropertyEditor (items);
    };
    const auto lineLevels = [] { juce::StringArray list; fillLineLevelList (list); return list; };
    const auto syncModeNames = [] { juce::StringArray list; fillSyncModeList (list); return list; };
    const auto samplesFolderChooser = []
    {
        return new settings::FilePropertyEditor ("Choose a new directory for User's Samples", true, {}, {});
    };

    const auto brief = [&] (const char* key, const PropertyValue& value) { record.define (key, value); };
    const auto full = [&] (const char* key, const PropertyValue& value, const char* label, const char* group,
                           settings::PropertyEditor* editor) { record.define (key, value, label, group, editor); };
    const auto internal = [&] { record.setAdvanced (true); };
    const auto storedWhen = [&] (bool condition) { record.setPersistent (condition); };
    const auto storedCheck = [&] (bool (*check) (const PropertyValue&)) { record.storedValueCheck = check; };

    switch (id - SettingIds::first)
    {
            case 0x00: brief ("routingMode", integer (0)); storedRange (0, 4); storedWhen (options.outputConfigurationCount() > 1); break;
            case 0x01: brief ("inputRoutingMode", integer (0)); storedRange (0, 5); break;
            case 0x02: brief ("masterVolume", real (1)); storedRange (0, 1); break;
            case 0x03: brief ("cueVolume", real (1)); storedRange (0, 1); break;
            case 0x04: brief ("cueMix", real (0.5)); storedRange (0, 1); break;
            case 0x05: brief ("outputChannelOrder", integer (0)); storedRange (0, 5); break;
            case 0x06: brief ("Input Preamp Left", integer (0)); storedRange (-40, 60); break;
            case 0x07: brief ("Input Preamp Right", integer (0)); storedRange (-40, 60); break;
            case 0x08: brief ("Input Preamp Aux", integer (0)); storedRange (-40, 60); break;
            case 0x09: brief ("autoSelect", flag (true)); break;
            case 0x0a: brief ("crossfaderPreset", integer (3)); storedRange (0, 3); break;
            case 0x0b: brief ("crossfaderCurve", real (0.5)); storedRange (0, 1); break;
            case 0x0c: brief ("crossfaderReverse", flag (false)); break;
            case 0x0d: brief ("crossfaderSides", integer (15)); storedRange (0, 15); break;
            case 0x0e: full ("Refresh Rate", real (30), "Refresh Rate", "Display", realSlider (1, 60, 1)); internal(); break;
            case 0x0f: full ("autoloadITunes", flag (true), "Autoload iTunes Library", "General", toggle()); internal(); break;
            case 0x10: full ("BPM detection range", pair (75, 150), "BPM detection range", "General", new BpmRangePropertyEditor()); storedCheck (isUsableBpmRange); break;
            case 0x11: full ("Security Mode", flag (true), "Security Mode", "General", toggle()); break;
            case 0x12: full ("Always Ask Before Quitting", flag (true), "Always Ask Before Quitting", "General", toggle()); break;
            case 0x13: full ("Save in Tags", flag (true), "Save in Tags", "General", toggle()); break;
            case 0x14: full ("End Of Track Alarm", integer (30), "End Of Track Alarm", "General", intSlider (0, 60, 30)); break;
            case 0x15: full ("Lead In", real (2000), "Lead In", "General", intSlider (0, 60, 0, 0.001)); break;
            case 0x16: full ("Lead Out", real (5000), "Lead Out", "General", intSlider (0, 60, 0, 0.001)); break;
            case 0x17: full ("Bend Value", integer (1), "Bend Value", "General", intSlider (1, 50, 1)); break;
            case 0x18: full ("Audio Cache Limit", integer (60), "Audio Cache Limit", "General", intSlider (0, 60, 60)); break;
            case 0x19: full ("User Samples Directory", text (samplesFolder().getFullPathName()), "User Samples Directory", "General", samplesFolderChooser()); break;
            case 0x1a: brief ("keyboardControllerMapping", mapping()); break;
            case 0x1b: brief ("midiControllerMapping0", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x1c: brief ("midiControllerMapping1", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x1d: brief ("midiControllerMapping2", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x1e: brief ("midiControllerMapping3", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x1f: brief ("midiControllerMapping4", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x20: brief ("midiControllerMapping5", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x21: brief ("midiControllerMapping6", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x22: brief ("midiControllerMapping7", mapping()); storedWhen (midiSettingsMode == 0); break;
            case 0x23: brief ("recBasePath", text (recordingsFolder().getFullPathName())); storedWhen (storeRecordingSettings); break;
            case 0x24: brief ("recAudioFormat", integer (0)); storedWhen (storeRecordingSettings); break;
            case 0x25: brief ("recQuality", integer (3)); storedWhen (storeRecordingSettings); break;
            case 0x26: brief ("recNamingPattern", text (options.recordingNamingPattern())); storedWhen (storeRecordingSettings); break;
            case 0x27: brief ("recInput", integer (4)); storedWhen (storeRecordingSettings); break;
            case 0x28: brief ("recAutoStart", flag (false)); storedWhen (storeRecordingSettings); break;
            case 0x29: full ("Control Deck Left", flag (false), "Control Deck Left", "External Control", toggle()); break;
            case 0x2a: full ("Control Deck Right", flag (false), "Control Deck Right", "External Control", toggle()); break;
            case 0x2b: full ("Control Media Left", integer (0), "Control Media Left", "External Control", choice ({})); break;
            case 0x2c: full ("Control Media Right", integer (0), "Control Media Right", "External Control", choice ({})); break;
            case 0x2d: full ("Input Level Left", integer (0), "Input Level Left", "External Control", choice (lineLevels())); break;
            case 0x2e: full ("Input Level Right", integer (0), "Input Level Right", "External Control", choice (lineLevels())); break;
            case 0x2f: full ("Input Level Aux", integer (0), "Input Level Aux", "External Control", choice (lineLevels())); break;
            case 0x30: full ("Input Gain Left", integer (0), "Input Gain Left", "External Control", intSlider (-10, 10, 0)); break;
            case 0x31: full ("Input Gain Right", integer (0), "Input Gain Right", "External Control", intSlider (-10, 10, 0)); break;
            case 0x32: full ("Threshold Left", integer (-40), "Threshold Left", "External Control", realSlider (-60, -10, 1)); break;
            case 0x33: full ("Threshold Right", integer (-40), "Threshold Right", "External Control", realSlider (-60, -10, 1)); break;
            case 0x34: full ("LR Balance Left", real (0.5), "LR Balance Left", "External Control", realSlider (0, 1, 0.01)); break;
            case 0x35: full ("LR Balance Right", real (0.5), "LR Balance Right", "External Control", realSlider (0, 1, 0.01)); break;
            case 0x36: full ("PA Balance Left", real (0.5), "PA Balance Left", "External Control", realSlider (0, 1, 0.01)); break;
            case 0x37: full ("PA Balance Right", real (0.5), "PA Balance Right", "External Control", realSlider (0, 1, 0.01)); break;
            case 0x38: full ("L/R-Inverted Left", flag (false), "L/R-Inverted Left", "External Control", toggle()); break;
            case 0x39: full ("L/R-Inverted Right", flag (false), "L/R-Inverted Right", "External Control", toggle()); break;
            case 0x3a: full ("Phase-Inverted Left", flag (false), "Phase-Inverted Left", "External Control", toggle()); break;
            case 0x3b: full ("Phase-Inverted Right", flag (false), "Phase-Inverted Right", "External Control", toggle()); break;
            case 0x3c: brief ("Player A Control Mode", integer (1)); break;
            case 0x3d: brief ("Player B Control Mode", integer (1)); break;
            case 0x3e: full ("Left Deck controls A", flag (false), "Left Deck controls A", "External Control", toggle()); break;
            case 0x3f: full ("Left Deck controls B", flag (false), "Left Deck controls B", "External Control", toggle()); break;
            case 0x40: full ("Right Deck controls A", flag (false), "Right Deck controls A", "External Control", toggle()); break;
            case 0x41: full ("Right Deck controls B", flag (false), "Right Deck controls B", "External Control", toggle()); break;
            case 0x42: full ("Enable Automatic Mode Switching", flag (false), "Enable Automatic Mode Switching", "External Control", toggle()); break;
            case 0x43: full ("Enable Scratch in Master Tempo and Hybrid Modes", flag (true), "Enable Scratch in Master Tempo and Hybrid Modes", "External Control", toggle()); break;
            case 0x44: brief ("Player A Time Display", flag (true)); break;
            case 0x45: brief ("Player B Time Display", flag (true)); break;
            case 0x46: brief ("collectionLayout", text()); break;
            case 0x47: brief ("iTunesLayout", text()); break;
            case 0x48: brief ("displayMode", integer (0)); break;
            case 0x49: brief ("maquillageLayout", integer (150)); break;
            case 0x4a: brief ("mainSyncMeterToggleMode", integer (6)); break;
            case 0x4b: brief ("samplerASyncMeterToggleMode", integer (6)); break;
            case 0x4c: brief ("samplerBSyncMeterToggleMode", integer (6)); break;
            case 0x4d: brief ("scalePlayerA", real (10)); break;
            case 0x4e: brief ("scalePlayerB", real (10)); break;
            case 0x4f: brief ("scrollModePlayerA", integer (2)); break;
            case 0x50: brief ("scrollModePlayerB", integer (2)); break;
            case 0x51: brief ("pitchModePlayerA", integer (1)); break;
            case 0x52: brief ("pitchModePlayerB", integer (1)); break;
            case 0x53: brief ("pitchRangePlayerAv2", integer (1)); storedRange (0, 6); break;
            case 0x54: brief ("pitchRangePlayerBv2", integer (1)); storedRange (0, 6); break;
            case 0x55: brief ("snapActive", flag (true)); break;
            case 0x56: brief ("quantizeActive", flag (true)); break;
            case 0x57: brief ("quantizeMode", integer (3)); break;
            case 0x58: brief ("snapMode", integer (3)); break;
            case 0x59: brief ("beatMatchZoomSelector", real (5)); break;
            case 0x5a: full ("Sync Mode", integer (2), "Beat Sync Mode", "Display", choice (syncModeNames())); break;
            case 0x5b: full ("Read Track Gain at Load", flag (true), "Read Track Gain", "General", toggle()); break;
            case 0x5c: full ("Reset Player's Pitch At Track Load", flag (false), "Reset Player's Pitch At Track Load", "General", toggle()); break;
            case 0x5d: full ("Start Time A", real (0), "Start Time A", "General", intSlider (0, 60, 0, 0.01)); break;
            case 0x5e: full ("Brake Time A", real (0), "Brake Time A", "General", intSlider (0, 60, 0, 0.01)); break;
            case 0x5f: full ("Start Time B", real (0), "Start Time B", "General", intSlider (0, 60, 0, 0.01)); break;
            case 0x60: full ("Brake Time B", real (0), "Brake Time B", "General", intSlider (0, 60, 0, 0.01)); break;
            case 0x61: brief ("limiterEnabled", flag (true)); break;
            case 0x62: full ("RPM Left", integer (0), "RPM Left", "External Control", intSlider (0, 1)); break;
            case 0x63: full ("RPM Right", integer (0), "RPM Right", "External Control", intSlider (0, 1)); break;
            case 0x64: brief ("PreviewPosition", real (0)); break;
            case 0x65: full ("Nolva Enabled", flag (false), "Nolva Enabled", "Nolva", toggle()); storedWhen (options.remoteControlFeature); break;
            case 0x66: brief ("Nolva Authorized Devices", devices()); storedWhen (options.remoteControlFeature); break;
            case 0x67: full ("Use Video Plugin", flag (true), "Use Video Plugin", "Video", toggle()); storedWhen (options.videoPluginFeature); break;
            case 0x68: brief ("Plugin Settings Blob", text()); storedWhen (options.videoPluginFeature); break;
            case 0x69: full ("Language", integer (0), "Language", "General", choice (getLanguageList())); break;
            case 0x6a: full ("Show BeatGrid", flag (true), "Show BeatGrid", "Display", toggle()); break;
            case 0x6b: brief ("fx1 input channel", integer (2)); break;
            case 0x6c: brief ("fx1 selection", integer (1)); break;
            case 0x6d: brief ("fx2 input channel", integer (3)); break;
            case 0x6e: brief ("fx2 selection", integer (1)); break;
            case 0x6f: brief ("fx tweak depth", flag (true)); break;
            case 0x70: brief ("PreferencesWindowLastBounds", text()); break;
            case 0x71: brief ("Maquillage Internal Settings", text()); break;
            case 0x72: brief ("Maquillage DataSources Settings", text()); break;
            case 0x73: brief ("PioneerHotCuesFor2000series", flag (false)); break;
            default: break;
    }

    if (lowest <= highest)
    {
        auto check = record.storedValueCheck;
        record.setStoredRange (lowest, highest);
        if (check)
        {
            auto range = record.storedValueCheck;
            record.storedValueCheck = [check, range] (const PropertyValue& v) { return check (v) && range (v); };
        }
    }
}
} // namespace druvo
