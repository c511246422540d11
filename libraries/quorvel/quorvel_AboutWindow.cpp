#include "quorvel_AboutWindow.h"

#include "quorvel_EditionFiles.h"

#include <druvo/base/druvo_TextFunctions.h>
#include <druvo/widgets/druvo_Palette.h>
#include <plugin_registrator/plugin_registrator_XmlRegistry.h>
#include <program/program_Program.h>

namespace quorvel
{
namespace
{
const juce::Colour aboutTextColour (0xFFD3D3D3);

juce::String editionText (const char* name)
{
    int size = 0;
    const auto* data = findEditionFile (name, size);
    return data != nullptr ? druvo::textFromUtf8 (data, (size_t) size) : juce::String();
}

struct PluginEntry
{
    bool found = false;
    juce::String name, productId, version, versionText;
    int api = -1;
};

PluginEntry videoPluginEntry (const plugin_registrator::XmlRegistry& registry)
{
    PluginEntry entry;
    const auto path = registry.getPluginFile (9);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return entry;
    entry.found = true;
    registry.lookup (juce::File (path), entry.name, entry.productId, entry.version, entry.versionText, entry.api);
    return entry;
}

juce::String programTitle()
{
    return program::Program::getInstance() != nullptr ? program::getProgramTitle() : juce::String();
}

program::Version programVersion()
{
    return program::Program::getInstance() != nullptr ? program::getProgramVersion() : program::Version (0, 0, 0);
}
}

juce::String AboutComponent::makeBodyText (const juce::String& title)
{
    const auto body = editionText ("about\\Credits.txt") + "\n\n" + editionText ("about\\Acknowledgements.txt") + "\n\n"
                      + editionText ("about\\Rights.txt");
    return body.replace ("%AppName%", title);
}

juce::String AboutComponent::makeVersionLabelText (const program::Version& version)
{
    return version.toString (false, false) + version.getChannelName (true);
}

AboutComponent::AboutComponent() { build (plugin_registrator::XmlRegistry::getDefaultFile()); }

AboutComponent::AboutComponent (const juce::File& registryFile) { build (registryFile); }

AboutComponent::~AboutComponent() = default;

void AboutComponent::build (const juce::File& registryFile)
{
    content = std::make_unique<druvo::AboutComponent> (makeBodyText (programTitle()), juce::Rectangle<int> (10, 130, 380, 180),
                                                       makeVersionLabelText (programVersion()), aboutTextColour);
    content->setTextArea (textArea());
    content->addImageLink (juce::URL (websiteAddress), getEditionFilePicture ("about\\Website.png"), TRANS ("WEBSITE"),
                           { 8, 306, 70, 70 });
    content->addImageLink (juce::URL (forumAddress), getEditionFilePicture ("about\\Forum.png"), TRANS ("FORUM"),
                           { 78, 306, 70, 70 });
    content->getUpdateChecker().setLinkImage (getEditionFilePicture ("about\\Update.png"));

    const plugin_registrator::XmlRegistry registry (registryFile);
    if (const auto plugin = videoPluginEntry (registry); plugin.found)
    {
        content->addLabel (plugin.versionText, { 250, 400, 140, 32 });
        content->addPluginUpdateCheck (plugin.productId, plugin.version, { 0, 416, 392, 19 });
    }
    addAndMakeVisible (*content);
}

void AboutComponent::resized()
{
    content->setBounds (getLocalBounds());
}

QuorvelAboutWindow::QuorvelAboutWindow (const juce::Image& picture)
    : druvo::AboutWindow (new AboutComponent(), picture)
{
}

QuorvelAboutWindow::QuorvelAboutWindow (const juce::Image& picture, const juce::File& registryFile)
    : druvo::AboutWindow (new AboutComponent (registryFile), picture)
{
}

//==============================================================================
juce::String pluginVersionText (const juce::File& pluginFile)
{
    return pluginVersionText (pluginFile, plugin_registrator::XmlRegistry::getDefaultFile());
}

juce::String pluginVersionText (const juce::File& pluginFile, const juce::File& registryFile)
{
    const plugin_registrator::XmlRegistry registry (registryFile);
    juce::String name, productId, version, versionText;
    int api = -1;
    registry.lookup (pluginFile, name, productId, version, versionText, api);
    return versionText.isNotEmpty() ? versionText : juce::String ("No Plugin Found");
}
}
