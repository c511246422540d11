#pragma once

// The settings manager bound to the settings file, an XML properties file of
// the framework. The file is read when the object is made, by the program's
// own XML reader (a damaged file is kept aside and what reads of it is used);
// the registered settings are read in stages during start-up. Changes are
// gathered: 1000 ms after the first one they are copied into the in-memory
// properties and the file is written whole on the writer's thread, at most
// once every 2 s, so that a program killed loses at most the changes of the
// last 2 s; save writes it at once (at shut-down, and after an upgrade).
// Files that hold no registered settings (a sound card's own file) use the
// properties alone, with the file options they need. A write that fails
// (a full disk, a folder made read-only) leaves the file as it was; the
// first failure after a write that succeeded is told to the unsaved teller
// the program installs (a box), on the message thread.

#include <settings/settings_FileWriter.h>
#include <settings/settings_SettingsManager.h>

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <mutex>

namespace settings
{
/** Override pairs of key and value text handed to the settings file. */
class CmdLineOptions : public juce::PropertySet
{
protected:
    void propertyChanged() override {}
};

/** Rewrites the entries of older versions of the settings file. */
class SettingsUpgrader
{
public:
    virtual ~SettingsUpgrader() = default;
    /** True when it changed the stored entries. */
    virtual bool upgrade (juce::PropertiesFile&) { return false; }
};

class SettingsFile : public SettingsManager, private juce::Timer
{
public:
    /** How the properties behave; the defaults are the program's settings file. */
    struct FileOptions
    {
        /** Keys compared ignoring case (a key is stored as first spelt). */
        bool ignoreCaseOfKeyNames = false;
        /** The properties write the file by themselves this long after a
            change (message thread); -1: only save and saveIfNeeded write it. */
        int millisecondsBeforeSaving = -1;
    };

    /** Opens the file <config folder>/<folderName or applicationName>/<applicationName>.<suffix>,
        where the config folder is $XDG_CONFIG_HOME, or ~/.config. */
    SettingsFile (CmdLineOptions& overrides, const juce::String& applicationName, const juce::String& folderName,
                  const juce::String& filenameSuffix);

    /** Opens the given file (tests, and callers that know where it goes). */
    SettingsFile (CmdLineOptions& overrides, const juce::File& file);

    /** Opens the given file without overrides, with the given options. */
    SettingsFile (const juce::File& file, FileOptions options);

    ~SettingsFile() override;

    /** Where the settings of the application go on this platform. */
    static juce::File getDefaultFile (const juce::String& applicationName, const juce::String& folderName,
                                      const juce::String& filenameSuffix);

    /** False for no upgrader, else the upgrader's answer. */
    bool applyUpgrader (SettingsUpgrader* upgrader);

    /** Where an unreadable settings file was kept when this object was made
        ("<name>.bad-YYYYMMDD-HHMMSS" beside it), or no file when it was readable
        or missing. */
    const juce::File& getUnreadableFileBackup() const noexcept { return backupFile; }

    /** Moves an unreadable settings file to "<name>.bad-YYYYMMDD-HHMMSS" beside
        it, and logs where and why, and what is used instead. Returns the
        backup, or no file when it could not be moved. An unreadable file
        still gives every stored value that reads on its own; a value that
        does not is dropped with a log line. */
    static juce::File keepUnreadableFile (const juce::File& file, const juce::String& why,
                                          const juce::String& usedInstead = "the default settings are used");

    /** The settings file exists on disk (as a file). */
    bool fileExisted() const;

    /** Reads one start-up stage: the audio group, the controller groups, or
        (with neither flag) the registered settings. Saving is blocked until
        all stages have run. A stored audio set-up that cannot be restored is
        returned as the failure. */
    juce::Result loadStage (bool audio, bool controllers);

    bool isLoaded() const noexcept { return audioLoaded; }
    bool isSaveBlocked() const noexcept { return saveBlocked; }

    /** Applies the queued writes, copies every setting into the properties
        and writes the file at once (whole: a temporary file, flushed, then a
        rename).
        Fails while saving is blocked and when the file cannot be written;
        the failure is also logged. */
    juce::Result save();
    /** save() now, or once the loading stages have all run when saving is
        still blocked: for a change a program killed later must not lose
        (the collection just opened on the recent list). */
    void saveSoon();

    /** Copies the audio settings' state in with the other settings (once they
        were loaded) and drops the group: before the device manager it listens
        to goes. */
    void releaseAudioSettings();

    /** Writes the properties when they changed since the last write,
        without copying the registered settings into them (for files that
        hold none); false, with a log line, when the file cannot be written. */
    bool saveIfNeeded();

    void onSettingChanged() override;

    juce::PropertiesFile& getPropertiesFile() noexcept { return *propertiesFile; }
    const juce::File& getFile() const noexcept { return propertiesFile->getFile(); }

    /** Tells the user that the settings could not be saved (a box): the
        title and the message of describeUnsaved. */
    using UnsavedTeller = std::function<void (const juce::String& title, const juce::String& message)>;
    /** Installs the teller (message thread). The first failed write after a
        write that succeeded, or before any, is logged as "<title>: <message>"
        and told, on the message thread; the failures that follow it are not,
        until a write succeeds again. Without a teller the writer's log line
        alone says it. */
    void setUnsavedTeller (UnsavedTeller teller);
    /** "Settings not saved". */
    static juce::String unsavedTitle();
    /** "The settings could not be saved: <reason>. Changes made now are lost
        when the program ends.", the reason named from the system's error
        number (errno) of the failed write: the disk is full, the settings
        folder is read-only, ... */
    static juce::String describeUnsaved (int error);

    /** The save countdown is running (for tests). */
    bool isSaveTimerRunning() const noexcept { return isTimerRunning(); }
    /** Returns once the writes handed to the writer's thread are on disk. */
    void waitUntilWritten();
    /** How many times the file was written whole since this object was made. */
    int getNumFileWrites() const;

    /** The gathered changes are written this long after the first one. */
    static constexpr int gatherMs = 1000;
    /** Two writes of gathered changes are at least this far apart. */
    static constexpr int minimumWriteSpacingMs = 2000;

protected:
    /** The end of the save countdown (tests call it instead of waiting):
        called before the write is due, it waits on. */
    void timerCallback() override;
    /** Milliseconds of a steady clock (tests give their own). */
    virtual double nowMs() const;

private:
    /** Carries a failed write from the writer's thread to the message thread. */
    class UnsavedNotice final : public juce::AsyncUpdater
    {
    public:
        void post (int error);
        void handleAsyncUpdate() override;

        UnsavedTeller teller;  // message thread
    private:
        std::mutex lock;
        int pendingError = 0;
    };

    void open (CmdLineOptions& overrides, const juce::File& file);
    bool writeProperties();
    FileWriter& getWriter();
    /** The properties as the framework's XML properties file stores them. */
    std::string documentBytes() const;
    void scheduleWrite();

    bool saveBlocked = false;
    bool saveWhenLoaded = false;
    bool audioLoaded = false;
    bool keyboardLoaded = false;
    bool midiLoaded = false;
    bool settingsLoaded = false;
    juce::String applicationName;
    juce::String filenameSuffix;
    juce::String folderName;
    FileOptions propertiesOptions;
    juce::File backupFile;
    std::unique_ptr<juce::PropertiesFile> propertiesFile;
    UnsavedNotice unsavedNotice;
    std::unique_ptr<FileWriter> writer;
    double writeDueMs = 0;
    double lastGatheredWriteMs = -1.0e12;
};
} // namespace settings
