#include "plugin_registrator_XmlRegistry.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

namespace plugin_registrator
{
juce::File XmlRegistry::getDefaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quorvel").getChildFile ("Plugins").getChildFile ("pluginLocationRegistry.xml");
}

XmlRegistry::XmlRegistry() : XmlRegistry (getDefaultFile()) {}

XmlRegistry::XmlRegistry (const juce::File& registryFile) : file (registryFile)
{
    juce::ignoreUnused (modified);
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();
    if (file.existsAsFile())
        read();
}

void XmlRegistry::read()
{
    const auto parsed = xmlsafe::parseFile (file);
    if (! parsed.wasOk())
    {
        juce::Logger::writeToLog ("Plug-in registry: " + parsed.getErrorMessage());
        return;
    }
    const auto& root = parsed.element;
    if (! root->hasTagName ("plugins"))
    {
        juce::Logger::writeToLog ("Plug-in registry: " + file.getFullPathName() + " is not a plug-in registry (root \""
                                  + root->getTagName() + "\")");
        return;
    }

    for (auto* element : root->getChildIterator())
    {
        if (! element->hasTagName ("PluginEntry"))
            continue;
        Entry entry;
        entry.path = element->getStringAttribute ("file");
        if (auto* description = element->getFirstChildElement())
            entry.description = std::make_unique<juce::XmlElement> (*description);
        entries.push_back (std::move (entry));
    }
}

int XmlRegistry::getApi (const Entry& entry)
{
    return entry.description != nullptr ? entry.description->getIntAttribute ("api", 0) : 0;
}

bool XmlRegistry::isVideoPlugin (const Entry& entry)
{
    // The installers write Windows paths; take the name after either separator.
    const auto name = entry.path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return name == videoPluginFileName || name == platformVideoPluginFileName;
}

void XmlRegistry::lookup (const juce::File& pluginFile, juce::String& name, juce::String& productId,
                          juce::String& version, juce::String& versionText, int& api) const
{
    name = "unregistered";
    version = "unregistered";
    api = -1;

    for (auto& entry : entries)
    {
        if (entry.path.isEmpty() || ! juce::File::isAbsolutePath (entry.path) || juce::File (entry.path) != pluginFile)
            continue;
        auto attribute = [&entry] (const char* attributeName)
        {
            return entry.description != nullptr ? entry.description->getStringAttribute (attributeName) : juce::String();
        };
        name = attribute ("name");
        productId = attribute ("productId");
        version = attribute ("version");
        versionText = attribute ("versionString");
        api = getApi (entry);
        return;
    }
}

juce::StringArray XmlRegistry::getPluginFiles (int api) const
{
    juce::StringArray files;
    for (auto& entry : entries)
        if (isVideoPlugin (entry) && getApi (entry) == api)
            files.add (entry.path);
    return files;
}

juce::String XmlRegistry::getPluginFile (int api) const
{
    return getPluginFiles (api)[0];
}

int XmlRegistry::getHighestApi (juce::String& tandroVersion) const
{
    const Entry* best = nullptr;
    for (auto& entry : entries)
        if (isVideoPlugin (entry) && (best == nullptr || getApi (entry) > getApi (*best)))
            best = &entry;

    if (best == nullptr)
        return -1;
    tandroVersion = best->description != nullptr ? best->description->getStringAttribute ("tandroVersion") : juce::String();
    return getApi (*best);
}
}
