#pragma once

// The skin engine's own persisted store: the values that skin scripts keep
// and the saved window states of components whose style asks for it, written
// into one setting as a property-set document.

#include <juce_core/juce_core.h>

#include <memory>

namespace settings { class SettingsManager; }

namespace maquillage
{
class LayoutComponent;

class InternalSettings
{
public:
    static constexpr const char* rootElementName = "maquillageInternalSettings";

    InternalSettings() = default;

    /** Takes the store's setting and loads it. */
    void setSettings (settings::SettingsManager* settingsManager, int settingId);
    /** Reads the store from its setting; a setting that holds no store
        leaves it empty (the setting itself is left as it is). */
    void load();
    /** With a setting: keeps the components' states, then writes the store. */
    void save (const juce::Array<LayoutComponent*>& components);
    /** Keeps each component's saved window state under its id. */
    void storeComponentStates (const juce::Array<LayoutComponent*>& components);

    /** Keeps the text under the key (an empty key keeps nothing). */
    void setValue (const juce::String& key, const juce::String& text)
    {
        if (key.isNotEmpty())
            properties.setValue (key, text);
    }
    /** Empty text for an absent key. */
    juce::String getValue (const juce::String& key) const { return properties.getValue (key); }
    /** The value parsed as an XML element; null when absent or not XML. */
    std::unique_ptr<juce::XmlElement> getXmlValue (const juce::String& key) const;

    const juce::PropertySet& getProperties() const noexcept { return properties; }

private:
    settings::SettingsManager* settingsManager = nullptr;
    int settingId = -1;
    juce::PropertySet properties;

    JUCE_DECLARE_NON_COPYABLE (InternalSettings)
};

namespace detail
{
/** Replaces the set's contents with the property-set document of the given
    root kept in the setting; anything else leaves the set empty. */
void loadStoredPropertySet (settings::SettingsManager* settingsManager, int settingId, const char* rootName,
                            juce::PropertySet& target);
/** Writes the set into the setting as a property-set document of the given root. */
void saveStoredPropertySet (settings::SettingsManager* settingsManager, int settingId, const char* rootName,
                            const juce::PropertySet& source);
}
}
