#include <lube/boxes/lube_Box.h>

namespace lube
{
Surface* Box::getChild (int index)
{
    return Surface::getSurface (getComponent().getChildComponent (index));
}

int Box::indexOfChild (const Surface& child) const
{
    return getComponent().getIndexOfChildComponent (&child.getComponent());
}

void Box::addChild (Surface& child)
{
    getComponent().addChildComponent (child.getComponent());
    notifyChildrenChanged();
}

void Box::notifyChildrenChanged()
{
    boxListeners.notify (this, core::NullaryNotification<Box, BoxListener, &BoxListener::boxChildrenChanged>());
}

//==============================================================================
LayoutBox::LayoutBox() = default;

LayoutBox::~LayoutBox() = default;

void LayoutBox::addChild (Surface& child)
{
    addAndMakeVisible (child.getComponent());
    children.push_back (&child);
    resized();
    notifyChildrenChanged();
}

void LayoutBox::removeAllChildren()
{
    children.clear();
    while (getNumChildComponents() > 0)
    {
        auto* child = getChildComponent (getNumChildComponents() - 1);
        removeChildComponent (child);
        // A plain child's surface goes with it.
        delete child;
    }
    notifyChildrenChanged();
}

void LayoutBox::moveChildrenTo (Box& other)
{
    const auto moving = children;
    children.clear();
    for (auto* child : moving)
        other.addChild (*child);
    resized();
    notifyChildrenChanged();
}

void LayoutBox::resized()
{
    layout.layOut (*this, getOrientation());
}
}
