#pragma once

// Turns one body element into one layout component with its content: a native
// component registered under the element's id, or a new stylable component
// made by the plug-in of the element's tag.

#include "maquillage_LayoutComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace maquillage
{
class GuiActionManager;

/** Makes the stylable component of one tag. */
class ComponentPlugin
{
public:
    virtual ~ComponentPlugin() = default;
    virtual std::unique_ptr<juce::Component> createComponent() = 0;
    virtual juce::String getTagName() = 0;
};

/** The plug-in of one stylable component class, keeping one prototype. */
template <class T>
class ComponentPluginImplementation : public ComponentPlugin
{
public:
    std::unique_ptr<juce::Component> createComponent() override { return std::make_unique<T>(); }
    juce::String getTagName() override
    {
        if (auto* behaviour = dynamic_cast<ComponentAdditionalBehaviour*> (&prototype))
            return behaviour->getTagName();
        return prototype.getName();
    }

private:
    T prototype;
};

class LayoutComponentFactory
{
public:
    LayoutComponentFactory();
    ~LayoutComponentFactory();

    /** The first registration of an id wins; the component is not owned. */
    void registerNativeComponent (juce::Component* component, const juce::String& id);
    /** Withdraws every id registered for the component and takes it out of the
        slot that shows it (before it is deleted). */
    void unregisterNativeComponent (const juce::Component* component);
    /** Makes every native component available to the next build. */
    void resetNativeComponents();
    /** Marks a native component as placed (or not), as a case switch moves it. */
    void setNativeComponentUsed (const juce::String& id, bool used);
    juce::Component* findNativeComponent (const juce::String& id) const;
    /** Every id under which a native component is registered, sorted. */
    juce::StringArray getNativeComponentIds() const;
    bool isNativeComponent (const juce::Component* component) const;

    /** A new component of the first plug-in whose tag equals the tag, or null. */
    std::unique_ptr<juce::Component> createComponentForTag (const juce::String& tag);

    /** The layout component of one element, or null when the element gets none. */
    LayoutComponent* createLayoutComponent (const juce::String& tag, const juce::String& id, const juce::String& text,
                                            const LayoutComponentDescribedStyle& style, SkinSource* imageProvider,
                                            GuiActionManager* scriptEngine, const juce::XmlElement* element);

private:
    struct NativeComponent
    {
        juce::Component* component = nullptr;
        bool used = false;
    };

    std::recursive_mutex lock;
    std::vector<std::unique_ptr<ComponentPlugin>> plugins;
    std::map<juce::String, NativeComponent> nativeComponents;
};
}
