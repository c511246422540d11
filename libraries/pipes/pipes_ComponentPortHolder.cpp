#include <pipes/pipes_ComponentPortHolder.h>

namespace pipes
{
ComponentPortHolder::ComponentPortHolder (juce::Component& c) : component (&c)
{
    component->addComponentListener (this);
    showing = component->isShowing();
    // (the constructor cannot reach an override of isComponentShowing; a
    // subclass that replaces it calls checkShowing() when it is ready)
}

ComponentPortHolder::~ComponentPortHolder()
{
    if (component != nullptr)
        component->removeComponentListener (this);
}

void ComponentPortHolder::handleAsyncUpdate()
{
    // An ancestor shown or hidden since the last check is not told to this
    // component: look again now.
    if (component != nullptr)
        showing = isComponentShowing();
    if (showing)
        dispatchUpdateFirst();
    else
        pending = true;
}

void ComponentPortHolder::componentVisibilityChanged (juce::Component&)
{
    checkShowing();
}

void ComponentPortHolder::componentParentHierarchyChanged (juce::Component&)
{
    checkShowing();
}

void ComponentPortHolder::componentBeingDeleted (juce::Component& c)
{
    c.removeComponentListener (this);
    component = nullptr;
    showing = false;
}

bool ComponentPortHolder::isComponentShowing() const
{
    return component != nullptr && component->isShowing();
}

void ComponentPortHolder::checkShowingInside (juce::Component& root)
{
    if (auto* holder = dynamic_cast<ComponentPortHolder*> (&root))
        holder->checkShowing();
    // Children may be added or removed by a delivery: walk a copy.
    const auto children = root.getChildren();
    for (auto* child : children)
        if (child != nullptr)
            checkShowingInside (*child);
}

void ComponentPortHolder::checkShowing()
{
    if (component == nullptr)
        return;

    const bool now = isComponentShowing();
    if (now == showing)
        return;

    showing = now;
    if (showing && pending)
    {
        pending = false;
        dispatchUpdateFirst();
    }
}
}
