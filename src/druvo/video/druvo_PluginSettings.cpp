#include <druvo/video/druvo_PluginSettings.h>

#include <druvo/base/druvo_SettingIds.h>

#include <control/control_ControlCenter.h>
#include <plugin_registrator/plugin_registrator_PluginRegistrator.h>
#include <program/program_Program.h>
#include <services/services_Services.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

namespace druvo
{
namespace
{
constexpr int videoPluginInterface = 9;

PluginSettingsComponent* openPage = nullptr;

const char* const downloadPage = "https://www.tandrodeck.example/download";

juce::File registryFileOr (const juce::File& given)
{
    return given == juce::File() ? plugin_registrator::XmlRegistry::getDefaultFile() : given;
}

juce::String displayedProgramName()
{
    return program::Program::getInstance() != nullptr ? program::getProgramName() : juce::String ("TandroDeck");
}
} // namespace

juce::String& pluginPath()
{
    static juce::String path;
    return path;
}

juce::String findRegisteredPluginPath (const juce::File& registryFile)
{
    const plugin_registrator::XmlRegistry registry (registryFile);
    for (const auto& file : registry.getPluginFiles (videoPluginInterface))
        if (juce::File::isAbsolutePath (file) && juce::File (file).getFileName() == getVideoPluginFileName())
            return file;
    return {};
}

bool isInstalledPluginIncompatible (const juce::File& registry)
{
    const auto file = registryFileOr (registry);
    const auto usable = findRegisteredPluginPath (file);
    if (usable.isNotEmpty() && juce::File (usable).existsAsFile())
        return false;
    juce::String minimum;
    return plugin_registrator::XmlRegistry (file).getHighestApi (minimum) > 0;
}

//==============================================================================
PluginSettings::PluginSettings (settings::SettingsManager& s, PluginLoading& m, const juce::File& registry)
    : programSettings (s), manager (m), registryFile (registryFileOr (registry))
{
    invokeCommand = [] (int commandId)
    {
        if (auto* centre = program::getControlCenter())
            centre->getCommandManager().invoke (juce::ApplicationCommandTarget::InvocationInfo (commandId), true);
    };
    pluginPath() = findRegisteredPluginPath (registryFile);
    programSettings.addListener (this);
    programSettings.sendAllSettings (*this);
}

PluginSettings::~PluginSettings()
{
    cancelPendingUpdate();
    programSettings.removeListener (this);
}

std::unique_ptr<juce::Component> PluginSettings::createEditor()
{
    return std::make_unique<PluginSettingsComponent> (*this);
}

void PluginSettings::settingChanged (settings::SettingsManager& m, int32_t id)
{
    if (id != SettingIds::useVideoPlugin)
        return;
    const bool on = m.getValue (id).getBool();
    const auto name = juce::File::isAbsolutePath (pluginPath()) ? juce::File (pluginPath()).getFileName() : juce::String();
    if (name.isEmpty())
        return;
    // The replay at registration: the plug-in loads with the next report.
    if (skipOnce)
    {
        skipOnce = false;
        return;
    }
    auto* page = PluginSettingsComponent::getOpenPage();
    const bool loaded = manager.isLoaded (name);
    if (on && ! loaded)
    {
        if (page != nullptr)
            page->showLoadingLabel();
        manager.loadPlugin (pluginPath(), {}, true);
        if (auto* still = PluginSettingsComponent::getOpenPage())
        {
            still->reset();
            triggerAsyncUpdate();
        }
    }
    else if (! on && loaded)
    {
        manager.unloadPluginNamed (name, false);
        if (page == nullptr)
            invokeCommand (closePreferencesCommandId);
    }
    else if (! on && page != nullptr)
    {
        page->reset();
        triggerAsyncUpdate();
    }
}

void PluginSettings::handleAsyncUpdate()
{
    invokeCommand (closePreferencesCommandId);
    invokeCommand (pluginPreferencesCommandId);
}

//==============================================================================
VersionFooter::VersionFooter (const juce::String& path, PluginLoading& m)
    : manager (m), fileName (juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : juce::String())
{
    juce::String name = "N/A", version = "N/A", minimum, location = "N/A", fps = "N/A";
    {
        // A library is opened only where the plug-in may be loaded from.
        plugin_registrator::PluginRegistrator registrator;
        if (isLoadableVideoPluginPath (path) && registrator.load (juce::File (path)))
        {
            const auto parsed = xmlsafe::parse (registrator.getVersionText(), "plug-in version");
            if (parsed.wasOk())
            {
                const auto& root = *parsed.element;
                name = (root.getStringAttribute ("name") + " " + root.getStringAttribute ("version")).substring (0, 256);
                version = root.getStringAttribute ("versionString").substring (0, 256);
                minimum = root.getStringAttribute ("tandroVersion").substring (0, 64);
                fps = manager.getFpsText (fileName);
                location = path;
            }
        }
    }
    const juce::String keyTexts[numRows] = { TRANS ("Plugin name:"), TRANS ("Version:"),
                                             TRANS ("Minimal Tandro version:").replace ("Tandro", displayedProgramName()),
                                             TRANS ("Location:"), TRANS ("Average FPS:") };
    const juce::String valueTexts[numRows] = { name, version, minimum, location, fps };
    const char* keyNames[numRows] = { "pluginNameKey", "pluginVersionKey", "pluginMinimumKey", "pluginLocationKey", "pluginFpsKey" };
    const char* valueNames[numRows] = { "pluginName", "pluginVersion", "pluginMinimum", "pluginLocation", "pluginFps" };
    for (int i = 0; i < numRows; ++i)
    {
        keys[(size_t) i] = std::make_unique<settings::SettingsLabel> (keyNames[i], keyTexts[i]);
        keys[(size_t) i]->setJustificationType (juce::Justification::centredRight);
        values[(size_t) i] = std::make_unique<settings::SettingsLabel> (valueNames[i], valueTexts[i]);
        addChildComponent (*keys[(size_t) i]);
        addChildComponent (*values[(size_t) i]);
    }
    values[3]->setTooltip (location);
    expand.setTooltip (TRANS ("More infos"));
    expand.addListener (this);
    addAndMakeVisible (expand);
}

VersionFooter::~VersionFooter() { stopTimer(); }

void VersionFooter::refreshFps()
{
    values[4]->setText (manager.getFpsText (fileName), juce::dontSendNotification);
}

void VersionFooter::resized()
{
    for (int i = 0; i < numRows; ++i)
    {
        keys[(size_t) i]->setVisible (false);
        values[(size_t) i]->setVisible (false);
    }
    const int w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;
    expand.setBounds (w - 24, h - 40, 24, 20);
    const int shown = expanded ? numRows : 1;
    for (int i = 0; i < shown; ++i)
    {
        const int row = shown - 1 - i;
        const int y = h - 40 - rowHeight * i;
        auto& key = *keys[(size_t) row];
        const int k = juce::roundToInt (std::ceil (key.getFont().getStringWidthFloat (key.getText())));
        key.setBounds (10, y, k + 16, 20);
        values[(size_t) row]->setBounds (k + 16, y, w - 20 - k - 19, 20);
        key.setVisible (true);
        values[(size_t) row]->setVisible (true);
    }
}

void VersionFooter::buttonClicked (juce::Button*)
{
    expanded = ! expanded;
    expand.setButtonText (expanded ? "-" : "+");
    expand.setTooltip (TRANS (expanded ? "Less infos" : "More infos"));
    if (expanded)
        startTimer (1000);
    else
        stopTimer();
    resized();
}

//==============================================================================
PluginSettingsComponent::PluginSettingsComponent (PluginSettings& g) : group (g)
{
    openPage = this;
    refresh();
}

PluginSettingsComponent::~PluginSettingsComponent()
{
    reset();
    if (openPage == this)
        openPage = nullptr;
}

PluginSettingsComponent* PluginSettingsComponent::getOpenPage() noexcept { return openPage; }

void PluginSettingsComponent::showLoadingLabel()
{
    loading = std::make_unique<juce::Label> ("OndrixLoading", TRANS ("Loading plugin..."));
    loading->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*loading);
    resized();
}

void PluginSettingsComponent::reset()
{
    removeAllChildren();
    components.clear();
    labels.clear();
    loading.reset();
    status.reset();
    link.reset();
    footer.reset();
}

void PluginSettingsComponent::refresh()
{
    const auto path = pluginPath();
    fileFound = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    {
        const plugin_registrator::XmlRegistry registry (group.getRegistryFile());
        registryVersion = registry.getHighestApi (minimumVersion);
    }
    reset();
    if (fileFound)
    {
        if (auto* settings = program::getSettings())
            settings->createGroupPage ("Video", this);
        const auto name = juce::File (path).getFileName();
        if (auto* store = group.getManager().getPluginSettingsManager (name))
        {
            store->createGroupPage ("Video", this);
            footer = std::make_unique<VersionFooter> (path, group.getManager());
            addAndMakeVisible (*footer);
        }
    }
    else if (registryVersion >= 0)
    {
        const auto text = registryVersion < 10
                              ? TRANS ("Plugin needs to be updated.")
                              : TRANS ("Tandro needs to be updated to version ").replace ("Tandro", displayedProgramName()) + minimumVersion + ".";
        status = std::make_unique<juce::Label> ("teasingLabel", text);
        status->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*status);
        link = std::make_unique<juce::HyperlinkButton> (TRANS ("Visit Download Center."), juce::URL (downloadPage));
        link->setFont (juce::Font (14.0f, juce::Font::underlined), false, juce::Justification::centred);
        addAndMakeVisible (*link);
    }
    resized();
}

void PluginSettingsComponent::resized()
{
    layoutRows();
    const int w = getWidth(), h = getHeight();
    if (loading != nullptr)
        loading->setBounds (0, h / 2 - 24, w, 24);
    else if (footer != nullptr)
        footer->setBounds (0, h - footer->getWantedHeight(), w, footer->getWantedHeight());
    else if (status != nullptr)
    {
        status->setBounds (0, h / 2 - 24, w, 24);
        if (link != nullptr)
            link->setBounds (0, h / 2, w, 24);
    }
}
} // namespace druvo
