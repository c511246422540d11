#pragma once

// The registry in which the installers of plug-ins record where each plug-in
// library lies and what it is: "pluginLocationRegistry.xml" in the folder
// "Quorvel/Plugins" of the user's application-data folder. The program only
// reads it.

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace plugin_registrator
{
class XmlRegistry
{
public:
    /** The user's registry; its "Plugins" folder is created when missing. */
    XmlRegistry();
    /** A registry read from the given file (its folder is created when missing). */
    explicit XmlRegistry (const juce::File& registryFile);

    static juce::File getDefaultFile();

    /** Name and version become "unregistered", api -1, unless an entry for
        the file exists: then they come from its description (api 0 when the
        description has none). The first entry for a file wins. */
    void lookup (const juce::File& pluginFile, juce::String& name, juce::String& productId,
                 juce::String& version, juce::String& versionText, int& api) const;

    /** Registered video plug-in libraries of the given interface number, in file order. */
    juce::StringArray getPluginFiles (int api) const;
    /** The first of getPluginFiles, or empty. */
    juce::String getPluginFile (int api) const;
    /** The largest interface number among the video plug-ins (the first entry
        wins a tie) and that entry's program version; -1 when there is none. */
    int getHighestApi (juce::String& tandroVersion) const;

    const juce::File& getFile() const noexcept { return file; }
    int getNumEntries() const noexcept { return (int) entries.size(); }

    static constexpr const char* videoPluginFileName = "Ondrix.dll";
    /** The same library as this platform names it (entries of either name count). */
    static constexpr const char* platformVideoPluginFileName = "Ondrix.so";

private:
    struct Entry
    {
        juce::String path;
        std::unique_ptr<juce::XmlElement> description;
    };

    void read();
    static int getApi (const Entry&);
    static bool isVideoPlugin (const Entry&);

    juce::File file;
    bool modified = false;
    std::vector<Entry> entries;

    JUCE_DECLARE_NON_COPYABLE (XmlRegistry)
};
}
