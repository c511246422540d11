#include "program_ProgramSettings.h"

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

ProgramSettings::ProgramSettings (const juce::String& applicationName, const juce::String& folderName, const juce::String& suffix,
                                  const skarn::WindowOptions& o, const Version& v)
    : options (o), version (v)
{
    juce::PropertiesFile::Options fileOptions;
    fileOptions.applicationName = applicationName;
    fileOptions.filenameSuffix = suffix;
    fileOptions.folderName = folderName;
    fileOptions.osxLibrarySubFolder = "Application Support";
    fileOptions.commonToAllUsers = false;
    fileOptions.ignoreCaseOfKeyNames = false;
    fileOptions.millisecondsBeforeSaving = -1;
    fileOptions.storageFormat = juce::PropertiesFile::storeAsXML;

    // The user's application-data folder (~/.config), then the folder name,
    // then the application name with the suffix.
    const auto location = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile (folderName.isNotEmpty() ? folderName : applicationName)
                              .getChildFile (applicationName + "." + suffix);
    existed = location.existsAsFile();
    file = std::make_unique<juce::PropertiesFile> (location, fileOptions);

    reload();
}

void ProgramSettings::reload()
{
    for (int id = 0; id < numSettings; ++id)
        values[id] = file->getValue (getKey (id), getDefaultText (id));
}

ProgramSettings::~ProgramSettings() = default;

juce::File ProgramSettings::getFile() const { return file->getFile(); }

juce::String ProgramSettings::getDefaultText (int id) const
{
    switch (id)
    {
        case mainWindowKioskMode:     return "0";
        case mainWindowMaximized:     return options.startMaximised ? "1" : "0";
        case mainWindowPosition:      return pairToText (options.defaultPosition);
        case mainWindowSize:          return pairToText (options.defaultSize);
        case programVersion:          return version.toString();
        case forgottenUpdatesVersion:
        case updateCheckUrl:
        default:                      return {};
    }
}

juce::String ProgramSettings::getText (int id) const
{
    return juce::isPositiveAndBelow (id, (int) numSettings) ? values[id] : juce::String();
}

void ProgramSettings::setText (int id, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (id, (int) numSettings) || values[id] == text)
        return;
    values[id] = text;
    listeners.call ([this, id] (Listener& l) { l.programSettingChanged (*this, id); });
}

bool ProgramSettings::getBool (int id) const                 { return getText (id).getIntValue() != 0; }
juce::Point<int> ProgramSettings::getPair (int id) const     { return pairFromText (getText (id), pairFromText (getDefaultText (id), {})); }
juce::StringArray ProgramSettings::getStrings (int id) const { return stringsFromText (getText (id)); }
juce::String ProgramSettings::getString (int id) const       { return getText (id); }

void ProgramSettings::setBool (int id, bool value)                     { setText (id, value ? "1" : "0"); }
void ProgramSettings::setPair (int id, juce::Point<int> value)         { setText (id, pairToText (value)); }
void ProgramSettings::setStrings (int id, const juce::StringArray& v)  { setText (id, stringsToText (v)); }
void ProgramSettings::setString (int id, const juce::String& value)    { setText (id, value); }
void ProgramSettings::resetToDefault (int id)                          { setText (id, getDefaultText (id)); }

bool ProgramSettings::save()
{
    if (! saveAllowed)
        return false;
    // The version that writes the file is the running one.
    values[programVersion] = version.toString();
    for (int id = 0; id < numSettings; ++id)
        file->setValue (getKey (id), values[id]);
    return file->saveIfNeeded();
}

void ProgramSettings::notifyAllSettings()
{
    for (int id = 0; id < numSettings; ++id)
        listeners.call ([this, id] (Listener& l) { l.programSettingChanged (*this, id); });
}

juce::String ProgramSettings::pairToText (juce::Point<int> p)
{
    return juce::String (p.x) + " " + juce::String (p.y);
}

juce::Point<int> ProgramSettings::pairFromText (const juce::String& text, juce::Point<int> fallback)
{
    juce::StringArray tokens;
    tokens.addTokens (text, " ", {});
    tokens.removeEmptyStrings();
    if (tokens.size() != 2 || ! tokens[0].containsOnly ("-0123456789") || ! tokens[1].containsOnly ("-0123456789"))
        return fallback;
    return { tokens[0].getIntValue(), tokens[1].getIntValue() };
}

juce::String ProgramSettings::stringsToText (const juce::StringArray& strings)
{
    juce::StringArray parts;
    for (auto& s : strings)
        parts.add (s.containsAnyOf (" \t\r\n") || s.isEmpty() ? s.quoted() : s);
    return parts.joinIntoString (" ");
}

juce::StringArray ProgramSettings::stringsFromText (const juce::String& text)
{
    juce::StringArray result;
    result.addTokens (text, " \t\r\n", "\"");
    result.removeEmptyStrings();
    for (auto& s : result)
        s = s.unquoted();
    return result;
}
}
