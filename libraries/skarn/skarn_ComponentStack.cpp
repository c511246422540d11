#include <skarn/skarn_ComponentStack.h>

#include <algorithm>

namespace skarn
{
ComponentStack::ComponentStack() : juce::Component ("ComponentStack")
{
}

ComponentStack::~ComponentStack()
{
    cancelPendingUpdate();
    for (auto* child : watched)
        if (getIndexOfChildComponent (child) >= 0)
            child->removeComponentListener (this);
}

void ComponentStack::portChanged (pipes::ConnectionPortBase* port)
{
    pipes::Filter::portChanged (port);
    // No output pulls this stage: the mask takes effect at once.
    update();
}

void ComponentStack::process()
{
    applyMask (hiddenMask.getValue());
}

void ComponentStack::applyMask (int mask)
{
    if (mask < 0)
        return;
    for (int i = 0; i < getNumChildComponents(); ++i)
        getChildComponent (i)->setVisible ((((juce::uint32) mask >> (i % 32)) & 1u) == 0);
}

void ComponentStack::resized()
{
    for (auto* child : getChildren())
        if (child->isVisible())
            child->setBounds (getLocalBounds());
}

void ComponentStack::childrenChanged()
{
    for (auto* child : watched)
        if (getIndexOfChildComponent (child) >= 0)
            child->removeComponentListener (this);
    watched.clear();
    triggerAsyncUpdate();
    for (auto* child : getChildren())
    {
        child->addComponentListener (this);
        watched.push_back (child);
    }
}
}
