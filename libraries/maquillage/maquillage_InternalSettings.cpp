#include "maquillage_InternalSettings.h"

#include "maquillage_LayoutComponent.h"
#include "maquillage_XmlReader.h"

#include <settings/settings_PropertyValue.h>
#include <settings/settings_SettingsManager.h>

namespace maquillage
{
namespace detail
{
void loadStoredPropertySet (settings::SettingsManager* settingsManager, int settingId, const char* rootName,
                            juce::PropertySet& target)
{
    if (settingsManager == nullptr)
        return;

    target.clear();
    const auto text = settingsManager->getValue (settingId).getString();
    if (text.isEmpty())
        return;

    juce::String error;
    auto document = parseSkinXml (text, juce::String (rootName), error);
    // A stored value that is not this store's document is outside input
    // that went wrong: the store starts empty and the setting keeps its text
    // until the next save replaces it.
    if (document == nullptr || ! document->hasTagName (rootName))
        return;

    for (auto* value : document->getChildWithTagNameIterator ("VALUE"))
        if (value->hasAttribute ("val") && value->getStringAttribute ("name").isNotEmpty())
            target.setValue (value->getStringAttribute ("name"), value->getStringAttribute ("val"));
}

void saveStoredPropertySet (settings::SettingsManager* settingsManager, int settingId, const char* rootName,
                            const juce::PropertySet& source)
{
    if (settingsManager == nullptr)
        return;

    const auto document = source.createXml (rootName);
    settingsManager->setValue (settingId, settings::PropertyValue (document->toString (storedDocumentFormat())));
}
}

void InternalSettings::setSettings (settings::SettingsManager* manager, int id)
{
    settingsManager = manager;
    settingId = id;
    load();
}

void InternalSettings::load()
{
    detail::loadStoredPropertySet (settingsManager, settingId, rootElementName, properties);
}

void InternalSettings::save (const juce::Array<LayoutComponent*>& components)
{
    if (settingsManager == nullptr)
        return;

    storeComponentStates (components);
    detail::saveStoredPropertySet (settingsManager, settingId, rootElementName, properties);
}

void InternalSettings::storeComponentStates (const juce::Array<LayoutComponent*>& components)
{
    for (auto* component : components)
        // A component without an id could not find its state again.
        if (component != nullptr && component->getIdentifier().isNotEmpty())
            properties.setValue (component->getIdentifier(), component->saveDesktopState());
}

std::unique_ptr<juce::XmlElement> InternalSettings::getXmlValue (const juce::String& key) const
{
    if (! properties.containsKey (key))
        return {};
    juce::String error;
    return detail::parseSkinXml (properties.getValue (key), "saved state \"" + key + "\"", error);
}
}
