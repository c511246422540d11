#include <druvo/settings/druvo_EngineSettings.h>

namespace druvo
{
namespace
{
struct Definition
{
    int32_t id;
    const char* key;
    enum Kind { integer, boolean, real } kind;
    double defaultValue;
    const char* group;
};

constexpr Definition definitions[] = {
    { SettingIds::routingMode, "routingMode", Definition::integer, 0, "Audio" },
    { SettingIds::inputRoutingMode, "inputRoutingMode", Definition::integer, 0, "Audio" },
    { SettingIds::masterVolume, "masterVolume", Definition::real, 1.0, "Audio" },
    { SettingIds::outputChannelOrder, "outputChannelOrder", Definition::integer, 0, "Audio" },
    { SettingIds::inputPreampLeft, "Input Preamp Left", Definition::integer, 0, "Audio" },
    { SettingIds::inputPreampRight, "Input Preamp Right", Definition::integer, 0, "Audio" },
    { SettingIds::inputPreampAux, "Input Preamp Aux", Definition::integer, 0, "Audio" },
    { SettingIds::crossfaderPreset, "crossfaderPreset", Definition::integer, 3, "Audio" },
    { SettingIds::crossfaderCurve, "crossfaderCurve", Definition::real, 0.5, "Audio" },
    { SettingIds::crossfaderReverse, "crossfaderReverse", Definition::boolean, 0, "Audio" },
    { SettingIds::audioCacheLimit, "Audio Cache Limit", Definition::integer, 60, "Audio" },
    { SettingIds::controlDeckLeft, "Control Deck Left", Definition::boolean, 0, "External Control" },
    { SettingIds::controlDeckRight, "Control Deck Right", Definition::boolean, 0, "External Control" },
    { SettingIds::inputLevelLeft, "Input Level Left", Definition::integer, 0, "Audio" },
    { SettingIds::inputLevelRight, "Input Level Right", Definition::integer, 0, "Audio" },
    { SettingIds::inputLevelAux, "Input Level Aux", Definition::integer, 0, "Audio" },
    { SettingIds::leftDeckControlsA, "Left Deck controls A", Definition::boolean, 0, "External Control" },
    { SettingIds::leftDeckControlsB, "Left Deck controls B", Definition::boolean, 0, "External Control" },
    { SettingIds::rightDeckControlsA, "Right Deck controls A", Definition::boolean, 0, "External Control" },
    { SettingIds::rightDeckControlsB, "Right Deck controls B", Definition::boolean, 0, "External Control" },
    { SettingIds::automaticModeSwitching, "Enable Automatic Mode Switching", Definition::boolean, 0, "External Control" },
    { SettingIds::scratchInKeyLockModes, "Enable Scratch in Master Tempo and Hybrid Modes", Definition::boolean, 1, "External Control" },
    { SettingIds::limiterEnabled, "limiterEnabled", Definition::boolean, 1, "Audio" },
    { SettingIds::fxTweakDepth, "fx tweak depth", Definition::boolean, 1, "Audio" },
};
} // namespace

int32_t EngineSettingsProvider::getNumSettings()
{
    return (int32_t) std::size (definitions);
}

void EngineSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    for (const auto& d : definitions)
        ids.add (d.id);
}

void EngineSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    for (const auto& d : definitions)
        if (d.id == id)
        {
            switch (d.kind)
            {
                case Definition::integer: record.define (d.key, settings::PropertyValue ((int32_t) d.defaultValue)); break;
                case Definition::boolean: record.define (d.key, settings::PropertyValue (d.defaultValue != 0.0)); break;
                case Definition::real: record.define (d.key, settings::PropertyValue (d.defaultValue)); break;
            }
            record.group = d.group;
        }
}
} // namespace druvo
