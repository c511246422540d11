#include <settings/settings_SettingsFile.h>
#include <settings/settings_AudioSettings.h>
#include <settings/settings_SettingsGroup.h>

#include <cstdlib>

namespace settings
{
namespace
{
constexpr int copyDelayMs = 1000;

juce::PropertiesFile::Options fileOptions (const juce::String& applicationName, const juce::String& folderName,
                                           const juce::String& suffix)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = suffix;
    options.folderName = folderName;
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.millisecondsBeforeSaving = -1; // the properties never write by themselves
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}
} // namespace

SettingsFile::SettingsFile (CmdLineOptions& overrides, const juce::String& appName, const juce::String& folder,
                            const juce::String& suffix)
    : applicationName (appName), filenameSuffix (suffix), folderName (folder)
{
    open (overrides, getDefaultFile (appName, folder, suffix));
}

SettingsFile::SettingsFile (CmdLineOptions& overrides, const juce::File& file)
    : applicationName (file.getFileNameWithoutExtension()),
      filenameSuffix (file.getFileExtension().trimCharactersAtStart (".")),
      folderName (file.getParentDirectory().getFileName())
{
    open (overrides, file);
}

void SettingsFile::open (CmdLineOptions& overrides, const juce::File& file)
{
    propertiesFile = std::make_unique<juce::PropertiesFile> (file, fileOptions (applicationName, folderName, filenameSuffix));

    // Overrides replace only keys that the file holds.
    const auto& stored = propertiesFile->getAllProperties();
    const auto keys = stored.getAllKeys();
    for (const auto& key : keys)
        if (overrides.containsKey (key))
            propertiesFile->setValue (key, overrides.getValue (key));
}

SettingsFile::~SettingsFile()
{
    stopTimer();
    // Deleting the properties writes them once more if they changed since
    // their last write; a failure can only be logged here.
    if (propertiesFile != nullptr && propertiesFile->needsToBeSaved() && ! propertiesFile->save())
        juce::Logger::writeToLog ("The settings file " + propertiesFile->getFile().getFullPathName()
                                  + " could not be written");
    propertiesFile.reset();
}

juce::File SettingsFile::getDefaultFile (const juce::String& appName, const juce::String& folder,
                                         const juce::String& suffix)
{
    juce::File configFolder;
    if (const char* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/')
        configFolder = juce::File (juce::String::fromUTF8 (xdg));
    else
        configFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");

    auto name = appName;
    if (suffix.isNotEmpty())
        name << (suffix.startsWithChar ('.') ? "" : ".") << suffix;

    return configFolder.getChildFile (folder.isNotEmpty() ? folder : appName).getChildFile (name);
}

bool SettingsFile::applyUpgrader (SettingsUpgrader* upgrader)
{
    return upgrader != nullptr && upgrader->upgrade (*propertiesFile);
}

bool SettingsFile::fileExisted() const
{
    return propertiesFile->getFile().existsAsFile();
}

juce::Result SettingsFile::loadStage (bool audio, bool controllers)
{
    auto result = juce::Result::ok();
    saveBlocked = true;

    if (audio)
    {
        if (auto* group = getAudioSettings())
            result = group->loadFrom (*propertiesFile);
        audioLoaded = true;
    }

    if (controllers)
    {
        if (auto* group = getKeyboardSettings())
            group->loadFrom (*propertiesFile);
        keyboardLoaded = true;

        if (auto* group = getMidiSettings())
            group->loadFrom (*propertiesFile);
        midiLoaded = true;
    }

    if (! audio && ! controllers)
    {
        loadFrom (*propertiesFile);
        settingsLoaded = true;
    }

    if (audioLoaded && keyboardLoaded && midiLoaded && settingsLoaded)
        saveBlocked = false;

    return result;
}

void SettingsFile::onSettingChanged()
{
    if (! saveBlocked)
        startTimer (copyDelayMs);
}

void SettingsFile::timerCallback()
{
    if (saveBlocked)
    {
        startTimer (copyDelayMs);
        return;
    }

    saveTo (*propertiesFile);
    stopTimer();
}

juce::Result SettingsFile::save()
{
    // Writes still waiting from other threads belong in this save.
    applyPendingWrites();

    if (saveBlocked)
        return juce::Result::fail ("The settings are not saved before they have been loaded");

    saveTo (*propertiesFile);
    stopTimer();

    // The framework writes a temporary file beside the target and renames it
    // over the target, so an interrupted save leaves the old file whole.
    if (! propertiesFile->save())
    {
        auto failure = juce::Result::fail ("The settings file " + propertiesFile->getFile().getFullPathName()
                                           + " could not be written");
        juce::Logger::writeToLog (failure.getErrorMessage());
        return failure;
    }

    return juce::Result::ok();
}
} // namespace settings
