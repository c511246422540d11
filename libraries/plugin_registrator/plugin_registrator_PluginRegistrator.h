#pragma once

// Loads a registered plug-in library and asks it for texts through its
// exported text functions ("pluginVersioner" gives its version text).

#include "plugin_registrator_XmlRegistry.h"

namespace plugin_registrator
{
class PluginRegistrator
{
public:
    PluginRegistrator();
    explicit PluginRegistrator (const juce::File& registryFile);
    ~PluginRegistrator();

    /** Loads the library by its full path; the working directory is left as it
        was. A failed load keeps a library loaded earlier. Returns whether a
        library is held. */
    bool load (const juce::File& pluginFile);
    bool isLoaded() const noexcept { return library != nullptr; }

    /** Calls the exported text function: first with no buffer for the length,
        then with a buffer of that length plus one. Empty when the export is
        missing or gives nothing. */
    juce::String callTextFunction (const juce::String& exportedName);
    juce::String getVersionText() { return callTextFunction ("pluginVersioner"); }

    const XmlRegistry& getRegistry() const noexcept { return registry; }

    /** Texts longer than this are refused rather than buffered. */
    static constexpr int maximumTextLength = 64 * 1024;

private:
    XmlRegistry registry;
    std::unique_ptr<juce::DynamicLibrary> library;

    JUCE_DECLARE_NON_COPYABLE (PluginRegistrator)
};
}
