#pragma once

// What the panels share to reach the skin: finding a widget that the layout
// made under an id (of the kind wanted), the deck letter that per-deck ids
// and script calls end with, and the video plug-in's own settings store.

#include <maquillage/maquillage_LayoutManager.h>
#include <settings/settings_SettingsManager.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace druvo
{
/** The first child (through scrolling proxies) of the layout component
    registered under the id, or null without one of either. */
juce::Component* findSkinChild (const juce::String& id);

/** Finds the widget the layout holds under the id. Without the id or without
    a child there, answers false and leaves the pointer as it was; otherwise
    stores the child as a Widget (null when it is of another kind) and answers
    whether it is one. */
template <class Widget>
bool findSkinComponent (Widget*& widget, const juce::String& id)
{
    auto* child = findSkinChild (id);
    if (child == nullptr)
        return false;
    widget = dynamic_cast<Widget*> (child);
    return widget != nullptr;
}

/** The widget of that kind the layout holds under the id: the layout's
    component itself (a skin button) or one of its children through
    proxies (a native widget); null without one. */
template <class Widget>
Widget* findSkinWidget (const juce::String& id)
{
    auto* manager = maquillage::LayoutManager::getInstance();
    auto* holder = manager != nullptr ? manager->findComponentById (id) : nullptr;
    if (holder == nullptr)
        return nullptr;
    if (auto* itself = dynamic_cast<Widget*> (static_cast<juce::Component*> (holder)))
        return itself;
    for (int i = 0; i < holder->getNumChildComponentsThroughProxies(); ++i)
        if (auto* w = dynamic_cast<Widget*> (holder->getChildComponentThroughProxies (i)))
            return w;
    return nullptr;
}

/** The same, for callers that pass the id by value. */
template <class Widget>
bool lookupSkinComponent (Widget*& widget, juce::String id)
{
    return findSkinComponent<Widget> (widget, id);
}

/** "A" for deck 1, "B" for deck 2, empty otherwise. */
juce::String deckLetter (int deck);

/** The video plug-in's settings, apart from the application's: they are
    handed over as XML text and asked for again as an element. */
class PluginSettingsManager : public settings::SettingsManager
{
public:
    PluginSettingsManager();
    ~PluginSettingsManager() override;

    /** Reads the settings from the text; text that is not XML changes none. */
    void loadSettings (const juce::String& text);

    /** Every setting as a "PROPERTIES" element. It stays owned here and valid
        until the next save or load. */
    juce::XmlElement* saveSettings();

private:
    juce::PropertySet properties { false };
    std::unique_ptr<juce::XmlElement> keptXml;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettingsManager)
};
}
