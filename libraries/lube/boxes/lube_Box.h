#pragma once

// Boxes: surfaces that hold child surfaces. CustomBox joins a component
// class made a surface with the box interface; LayoutBox stacks its
// children in one row or column (margin 4, spacing 4) in the direction of
// its orientation. A box tells its listeners when its children change.
// Message thread only.

#include <core/core_Notifier.h>
#include <lube/objects/lube_Surface.h>

#include <climits>
#include <vector>

namespace lube
{
class Box;

class BoxListener
{
public:
    virtual ~BoxListener() = default;
    /** Children were added to the box, removed from it or moved out of it. */
    virtual void boxChildrenChanged (Box*) = 0;
};

class Box : public virtual Surface
{
public:
    ~Box() override = default;

    void addBoxListener (BoxListener* listener) { boxListeners.addListener (listener); }
    void removeBoxListener (BoxListener* listener) { boxListeners.removeListener (listener); }

    virtual int getMaxChildren() const { return INT_MAX; }
    virtual int getNumChildren() const { return getComponent().getNumChildComponents(); }
    /** The surface of that child component; null out of range. */
    virtual Surface* getChild (int index);
    /** -1 when the surface's component is not a child. */
    virtual int indexOfChild (const Surface& child) const;
    /** The surface's component as the last child, not made visible. */
    virtual void addChild (Surface& child);
    virtual void removeAllChildren() = 0;
    virtual void moveChildrenTo (Box& other) = 0;

protected:
    void notifyChildrenChanged();

private:
    core::Notifier<Box, BoxListener> boxListeners;
};

template <class T>
class CustomBox : public CustomSurface<T>, public Box
{
public:
    using CustomSurface<T>::CustomSurface;
    juce::String getSurfaceName() const override { return CustomSurface<T>::getSurfaceName(); }
    juce::Component& getComponent() override { return *this; }
    const juce::Component& getComponent() const override { return *this; }
    void paintContent (juce::Graphics& g, const Style& style) override { CustomSurface<T>::paintContent (g, style); }
    void surfaceResized() override { CustomSurface<T>::surfaceResized(); }
    juce::String getName() const override { return getSurfaceName(); }
};

class LayoutBox : public CustomBox<juce::Component>
{
public:
    LayoutBox();
    ~LayoutBox() override;

    /** Shown at the end, appended to the children, and laid out. */
    void addChild (Surface& child) override;
    /** Deletes every child component. */
    void removeAllChildren() override;
    /** Each child, in order, to the other box's addChild. */
    void moveChildrenTo (Box& other) override;
    void resized() override;

    const std::vector<Surface*>& getChildren() const noexcept { return children; }
    const LinearLayout& getLayout() const noexcept { return layout; }

private:
    LinearLayout layout { 4, 4 };
    std::vector<Surface*> children;
};
}
