#include "program_ProgramSettings.h"

#include "program_IntPairPropertyValue.h"

#include <settings/settings_Setting.h>
#include <settings/settings_StringArrayPropertyValue.h>

namespace program
{
const char* ProgramSettings::getKey (int id)
{
    switch (id)
    {
        case mainWindowKioskMode:     return "mainWindowKioskMode";
        case mainWindowMaximized:     return "mainWindowMaximized";
        case mainWindowPosition:      return "mainWindowPosition";
        case mainWindowSize:          return "mainWindowSize";
        case forgottenUpdatesVersion: return "forgottenUpdatesVersion";
        case programVersion:          return "programVersion";
        case updateCheckUrl:          return "updateCheckUrl";
        default:                      return "";
    }
}

bool ProgramSettings::getBool (int id) const
{
    return manager.hasSetting (id) && manager.getValue (id).isBool() && manager.getValue (id).getBool();
}

juce::Point<int> ProgramSettings::getPair (int id) const
{
    if (manager.hasSetting (id))
        if (auto* pair = manager.getValue (id).getCustomAs<IntPairPropertyValue>())
            return { pair->first, pair->second };
    return {};
}

juce::StringArray ProgramSettings::getStrings (int id) const
{
    if (manager.hasSetting (id))
        if (auto* list = manager.getValue (id).getCustomAs<settings::StringArrayPropertyValue>())
            return list->strings;
    return {};
}

juce::String ProgramSettings::getString (int id) const
{
    return manager.hasSetting (id) && manager.getValue (id).isString() ? manager.getValue (id).getString() : juce::String();
}

void ProgramSettings::setBool (int id, bool value)
{
    if (manager.hasSetting (id))
        manager.setValue (id, settings::PropertyValue (value));
}

void ProgramSettings::setPair (int id, juce::Point<int> value)
{
    if (manager.hasSetting (id))
        manager.setValue (id, settings::PropertyValue (IntPairPropertyValue (value.x, value.y)));
}

void ProgramSettings::setStrings (int id, const juce::StringArray& value)
{
    if (manager.hasSetting (id))
        manager.setValue (id, settings::PropertyValue (settings::StringArrayPropertyValue (value)));
}

void ProgramSettings::setString (int id, const juce::String& value)
{
    if (manager.hasSetting (id))
        manager.setValue (id, settings::PropertyValue (value));
}

//==============================================================================
ProgramSettingsProvider::ProgramSettingsProvider (const skarn::WindowOptions& o, const Version& v)
    : options (o), version (v)
{
}

void ProgramSettingsProvider::getSettingIds (juce::Array<int32_t>& ids)
{
    for (int32_t id = 0; id < ProgramSettings::numSettings; ++id)
        ids.add (id);
}

void ProgramSettingsProvider::describeSetting (int32_t id, settings::Setting& record)
{
    const juce::String key (ProgramSettings::getKey (id));
    switch (id)
    {
        case ProgramSettings::mainWindowKioskMode:
            record.define (key, settings::PropertyValue (false));
            break;
        case ProgramSettings::mainWindowMaximized:
            record.define (key, settings::PropertyValue (options.startMaximised));
            break;
        case ProgramSettings::mainWindowPosition:
            record.define (key, settings::PropertyValue (IntPairPropertyValue (options.defaultPosition.x, options.defaultPosition.y)));
            break;
        case ProgramSettings::mainWindowSize:
            record.define (key, settings::PropertyValue (IntPairPropertyValue (options.defaultSize.x, options.defaultSize.y)));
            break;
        case ProgramSettings::forgottenUpdatesVersion:
            record.define (key, settings::PropertyValue (settings::StringArrayPropertyValue()));
            break;
        case ProgramSettings::programVersion:
            record.define (key, settings::PropertyValue (version.toString()));
            break;
        case ProgramSettings::updateCheckUrl:
            record.define (key, settings::PropertyValue (juce::String()));
            break;
        default:
            break;
    }
}
}
