#pragma once

// The finder of the earlier program's peak files. The folder list grows and
// never shrinks; it is read on the migration's thread and grown on the
// message thread, under its own lock.

#include <settings/settings_SettingsManager.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

namespace obsolete
{
/** Finds the peak file of a track in the folders the earlier program kept
    them in: the application data's "Peak" folder, then every folder the
    peak-files directory setting has named while the finder listened. */
class DpkFinder : public juce::DeletedAtShutdown, public settings::SettingsListener
{
public:
    /** Made on first use (listening to the program's settings, its
        directories read then); null once deleted at shut-down. */
    static DpkFinder* getInstance();
    /** Deletes the program's finder for good (the program's shut-down, while
        the settings it listens to are still there). */
    static void deleteInstance();

    /** A finder of its own, listening to the given settings (null: none);
        the application data folder is asked for at each refresh. */
    DpkFinder (settings::SettingsManager* settings, std::function<juce::File()> applicationDataFolder);
    ~DpkFinder() override;

    /** Adds "Peak" inside the application data folder unless it is listed. */
    void refreshDirectories();
    /** Appends the directory unless an equal one (ignoring case) is listed. */
    void addDirectory (const juce::File& directory);
    juce::Array<juce::File> getDirectories() const;

    /** The track file's name with its extension, then ".dpk". */
    static juce::String getPeakFileName (const juce::String& trackPath);
    /** The first existing peak file in list order, or a non-existent file. Any thread. */
    juce::File findPeakFile (const juce::String& trackPath) const;

    void settingChanged (settings::SettingsManager& manager, int32_t id) override;

private:
    settings::SettingsManager* settings;
    std::function<juce::File()> applicationDataFolder;
    // The migration reads the list on its thread while a setting change adds to it.
    mutable std::mutex lock;
    juce::Array<juce::File> directories;
};
} // namespace obsolete
