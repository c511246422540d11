#pragma once

// What the settings side asks of the video plug-in host: load and unload the
// plug-in, and read the plug-in's own settings store and frame rate. The
// plug-in manager answers it (druvo/mixer/druvo_PluginManager.h and the
// session view's loading manager). Message thread.

#include <juce_core/juce_core.h>

namespace settings { class SettingsManager; }

namespace druvo
{
/** The main-window commands that open the preferences at the Video page
    and close them. */
constexpr int pluginPreferencesCommandId = 0x20041;
constexpr int closePreferencesCommandId = 0x20042;

/** The library's file name: "Ondrix" and the platform's suffix. */
juce::String getVideoPluginFileName();

/** The folders a plug-in library may be loaded from: the folder of the
    plug-in registry, and the folder TANDRO_VIDEO_PLUGIN_FOLDER names. */
juce::Array<juce::File> getVideoPluginFolders();

/** True when the path is absolute and names an existing file called
    getVideoPluginFileName() directly inside one of those folders. A plug-in
    is native code run inside the program: nothing else is ever opened. */
bool isLoadableVideoPluginPath (const juce::String& path);

class PluginLoading
{
public:
    virtual ~PluginLoading() = default;

    /** Loads the library at the full path unless a plug-in of its file name
        is loaded; applies its skin patches when asked. */
    virtual void loadPlugin (const juce::String& path, const juce::String& text, bool applyLayout) = 0;
    virtual bool isLoaded (const juce::String& name) const = 0;
    /** Asks for the unload; it runs later (with its question when the plug-in is in use). */
    virtual void unloadPluginNamed (const juce::String& name, bool quitting) = 0;
    /** The plug-in's own settings store, or null. */
    virtual settings::SettingsManager* getPluginSettingsManager (const juce::String& name) const = 0;
    /** The plug-in's average frame rate, "24.5 fps"; empty when unknown. */
    virtual juce::String getFpsText (const juce::String& name) const = 0;
};
} // namespace druvo
