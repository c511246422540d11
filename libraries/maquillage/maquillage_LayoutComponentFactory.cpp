#include "maquillage_LayoutComponentFactory.h"

#include "maquillage_LayoutComponent.h"

#include "maquillage_StylableComponents.h"
#include "maquillage_StylableImageButtonComponent.h"
#include "maquillage_StylableImageLinearSliderComponent.h"
#include "maquillage_StylableImageRotarySliderComponent.h"

namespace maquillage
{
LayoutComponentFactory::LayoutComponentFactory()
{
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableEmptyComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableGenericComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableImageRotarySliderComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableImageButtonComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableImageLinearSliderComponentVertical>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableImageLinearSliderComponentHorizontal>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugEditComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugButtonComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugSliderComponentVertical>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugSliderComponentHorizontal>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableDebugSliderComponentRotary>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableHeavyWeightWindowComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableHeavyWeightWindowComponentWithDraggablePeer>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableWebBrowserComponent>>());
    plugins.push_back (std::make_unique<ComponentPluginImplementation<StylableCanvasComponent>>());
}

LayoutComponentFactory::~LayoutComponentFactory()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    plugins.clear();
    nativeComponents.clear();
}

void LayoutComponentFactory::registerNativeComponent (juce::Component* component, const juce::String& id)
{
    if (nativeComponents.find (id) == nativeComponents.end())
        nativeComponents[id] = { component, false };
}

void LayoutComponentFactory::unregisterNativeComponent (const juce::Component* component)
{
    for (auto it = nativeComponents.begin(); it != nativeComponents.end();)
        it = it->second.component == component ? nativeComponents.erase (it) : std::next (it);
    // The slot that shows it lets go of it too, so that a layout rebuilt or
    // deleted after the component never reaches it.
    if (component != nullptr)
        if (auto* slot = dynamic_cast<LayoutComponent*> (component->getParentComponent());
            slot != nullptr && slot->getContentComponent() == component)
            slot->takeContentComponent();
}

void LayoutComponentFactory::resetNativeComponents()
{
    for (auto& entry : nativeComponents)
        entry.second.used = false;
}

void LayoutComponentFactory::setNativeComponentUsed (const juce::String& id, bool used)
{
    auto it = nativeComponents.find (id);
    if (it != nativeComponents.end())
        it->second.used = used;
}

juce::Component* LayoutComponentFactory::findNativeComponent (const juce::String& id) const
{
    auto it = nativeComponents.find (id);
    return it != nativeComponents.end() ? it->second.component : nullptr;
}

juce::StringArray LayoutComponentFactory::getNativeComponentIds() const
{
    juce::StringArray ids;
    for (const auto& entry : nativeComponents)
        ids.add (entry.first);
    return ids;
}

bool LayoutComponentFactory::isNativeComponent (const juce::Component* component) const
{
    for (const auto& entry : nativeComponents)
        if (entry.second.component == component)
            return true;
    return false;
}

std::unique_ptr<juce::Component> LayoutComponentFactory::createComponentForTag (const juce::String& tag)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    for (auto& plugin : plugins)
        if (plugin->getTagName() == tag)
            return plugin->createComponent();
    return nullptr;
}

LayoutComponent* LayoutComponentFactory::createLayoutComponent (const juce::String& elementTag, const juce::String& id,
                                                                const juce::String& text,
                                                                const LayoutComponentDescribedStyle& style,
                                                                SkinSource* imageProvider,
                                                                GuiActionManager* scriptEngine,
                                                                const juce::XmlElement* element)
{
    auto tag = elementTag;
    if (style.debug.get())
        tag = "debug-" + tag;

    juce::Component* content = nullptr;
    bool ownsChildren = true;
    bool nativeDuplicate = false;

    auto native = nativeComponents.find (id);
    if (native == nativeComponents.end())
    {
        if (tag.isNotEmpty())
            content = createComponentForTag (tag).release();
    }
    else if (! native->second.used)
    {
        content = native->second.component;
        native->second.used = true;
        ownsChildren = false;
    }
    else
    {
        nativeDuplicate = true;
        ownsChildren = false;
    }

    bool isBody = false;
    if (content == nullptr && (tag == "body" || tag == "debug-body"))
    {
        isBody = true;
        content = createComponentForTag ("block").release();
    }
    if (content == nullptr && ! nativeDuplicate)
        return nullptr;

    bool mouseClicks = true;
    if (auto* behaviour = dynamic_cast<ComponentAdditionalBehaviour*> (content))
    {
        behaviour->initialise (style, text, imageProvider, scriptEngine, element);
        mouseClicks = behaviour->wantsMouseClicks();
    }
    if (style.forceHandleMouseEvents.isSet())
        mouseClicks = style.forceHandleMouseEvents.get();

    if (content != nullptr)
        content->setName (id);

    LayoutComponent* layout = isBody ? new LayoutComponentThatIsDragAndDropContainer (content, style, imageProvider,
                                                                                        ownsChildren)
                                     : new LayoutComponent (content, style, imageProvider, ownsChildren);
    layout->setTextOnly (text);
    layout->setInterceptsMouseClicksWithContent (mouseClicks);
    return layout;
}
}
