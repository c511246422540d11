#pragma once

// The settings of the program framework itself: the main window's kiosk mode,
// maximised state, position and size, the update offers the user chose to
// forget, the version that wrote the file and the update-check address. They
// live in the program's settings file (an XML properties file of the
// framework in the user's application-data folder) under the keys below; a
// change is told to the listeners on the message thread.

#include "program_Version.h"

#include <skarn/skarn_Window.h>

#include <juce_data_structures/juce_data_structures.h>

namespace program
{
class ProgramSettings
{
public:
    enum Id
    {
        mainWindowKioskMode = 0,      // bool, false
        mainWindowMaximized = 1,      // bool, the window options' startMaximised
        mainWindowPosition = 2,       // integer pair, the options' defaultPosition
        mainWindowSize = 3,           // integer pair (frame included), the options' defaultSize
        forgottenUpdatesVersion = 4,  // list of application id + version texts
        programVersion = 5,           // major.minor.revision of the program that wrote the file
        updateCheckUrl = 6,           // the update-check address; empty: no check
        numSettings = 7
    };

    static const char* getKey (int id);

    /** The file is "<folder>/<applicationName>.<suffix>" in the user's
        application-data folder; it is read when it exists. */
    ProgramSettings (const juce::String& applicationName, const juce::String& folderName, const juce::String& suffix,
                     const skarn::WindowOptions& options, const Version& version);
    ~ProgramSettings();

    /** The stored entries as read from the file, for an upgrader that
        rewrites old entries before the settings are read (see reload). */
    juce::PropertiesFile& getProperties() noexcept { return *file; }
    /** Reads the settings again from the stored entries. */
    void reload();

    /** Whether the file existed before this start (false on the first run). */
    bool fileExisted() const noexcept { return existed; }
    juce::File getFile() const;

    bool getBool (int id) const;
    juce::Point<int> getPair (int id) const;
    juce::StringArray getStrings (int id) const;
    juce::String getString (int id) const;

    /** Each setter tells the listeners when the value changed. */
    void setBool (int id, bool value);
    void setPair (int id, juce::Point<int> value);
    void setStrings (int id, const juce::StringArray& value);
    void setString (int id, const juce::String& value);
    void resetToDefault (int id);

    /** Writes every setting into the file. Nothing happens before
        setLoaded (so a half-started program cannot overwrite good settings). */
    bool save();
    void setLoaded (bool loaded) noexcept { saveAllowed = loaded; }

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void programSettingChanged (ProgramSettings&, int id) = 0;
    };
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }
    /** Tells every listener the current value of every setting, in id order. */
    void notifyAllSettings();

    /** Text forms: a pair is "x y"; a list is its texts joined by blanks, a
        text with a blank in double quotes. */
    static juce::String pairToText (juce::Point<int>);
    static juce::Point<int> pairFromText (const juce::String&, juce::Point<int> fallback);
    static juce::String stringsToText (const juce::StringArray&);
    static juce::StringArray stringsFromText (const juce::String&);

private:
    juce::String getDefaultText (int id) const;
    juce::String getText (int id) const;
    void setText (int id, const juce::String& text);

    std::unique_ptr<juce::PropertiesFile> file;
    skarn::WindowOptions options;
    Version version;
    juce::String values[numSettings];
    bool existed = false;
    bool saveAllowed = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (ProgramSettings)
};
}
