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
