#include <druvo/widgets/druvo_SkinLookup.h>

#include <xmlsafe/xmlsafe_XmlReader.h>

namespace druvo
{
juce::Component* findSkinChild (const juce::String& id)
{
    auto* manager = maquillage::LayoutManager::getInstance();
    if (manager == nullptr)
        return nullptr;
    auto* block = manager->findComponentById (id);
    return block != nullptr ? block->getChildComponentThroughProxies (0) : nullptr;
}

juce::String deckLetter (int deck)
{
    return deck == 1 ? "A" : deck == 2 ? "B" : juce::String();
}

PluginSettingsManager::PluginSettingsManager() = default;
PluginSettingsManager::~PluginSettingsManager() = default;

void PluginSettingsManager::loadSettings (const juce::String& text)
{
    keptXml.reset();
    auto element = xmlsafe::parse (text, "plug-in settings").element;
    if (element == nullptr)
        return;
    properties.restoreFromXml (*element);
    element.reset();
    loadFrom (properties);
}

juce::XmlElement* PluginSettingsManager::saveSettings()
{
    keptXml.reset();
    saveTo (properties);
    keptXml = properties.createXml ("PROPERTIES");
    return keptXml.get();
}
}
