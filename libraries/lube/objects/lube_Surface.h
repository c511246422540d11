#pragma once

// Surfaces: the naming and styling layer over a framework component. A
// surface has a display name (its component's, else a generated
// "surface<n>"), an orientation that layout boxes stack their children by,
// and a style: its own once set, else that of the nearest ancestor with one,
// else the default style. CustomSurface makes a component class a surface;
// a plain component gets a ComponentSurface attached when it is asked for
// its surface, which lives exactly as long as the component. The linear
// layout places a component's children in one row or column. Message
// thread only.

#include <lube/types/lube_Style.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lube
{
/** 0: vertical from the bottom; 1: vertical from the top (default);
    2: horizontal from the left; 3: horizontal from the right. */
class Orientation
{
public:
    enum Code
    {
        bottomToTop = 0,
        topToBottom = 1,
        leftToRight = 2,
        rightToLeft = 3
    };

    constexpr Orientation (int32_t c = topToBottom) noexcept : code (c) {}
    constexpr int32_t getCode() const noexcept { return code; }
    constexpr bool isHorizontal() const noexcept { return code == leftToRight || code == rightToLeft; }
    /** 0, 1, 2, 3 and back to 0. */
    constexpr Orientation rotated() const noexcept { return Orientation ((code + 1) & 3); }
    constexpr bool operator== (const Orientation& o) const noexcept { return code == o.code; }
    constexpr bool operator!= (const Orientation& o) const noexcept { return code != o.code; }

private:
    int32_t code;
};

class Anchorable
{
public:
    virtual ~Anchorable() = default;
    virtual juce::String getName() const = 0;
};

class Surface : public virtual Anchorable
{
public:
    Surface();
    ~Surface() override;

    virtual Orientation getOrientation() const { return orientation; }
    /** An equal orientation does nothing; another one re-lays the surface out. */
    virtual void setOrientation (Orientation o);
    virtual void rotate();
    virtual int32_t getLayoutMode() const { return layoutMode; }
    virtual void setLayoutMode (int32_t mode);
    virtual juce::String getSurfaceName() const = 0;
    virtual juce::Component& getComponent() = 0;
    virtual const juce::Component& getComponent() const = 0;
    virtual void paintContent (juce::Graphics&, const Style&) {}
    virtual void surfaceResized() { getComponent().resized(); }
    virtual int getSurfaceWidth() const { return getComponent().getWidth(); }
    virtual int getSurfaceHeight() const { return getComponent().getHeight(); }

    juce::String getName() const override { return getSurfaceName(); }
    /** The generated name, "surface" and a running number from 0. */
    const juce::String& getGeneratedName() const noexcept { return surfaceName; }

    /** The style in force: its own, else the nearest ancestor's, else the
        default style. */
    const Style& getStyle() const;
    /** Copies the style in force into an own style first; an equal style
        changes nothing and repaints nothing. */
    void setStyle (const Style& style);
    bool hasOwnStyle() const noexcept { return ownStyle != nullptr; }

    void addSurface (Surface& other);
    void removeSurface (Surface& other);
    juce::Rectangle<int> getSurfaceBounds() const { return { 0, 0, getSurfaceWidth(), getSurfaceHeight() }; }
    /** The name in the style's text and a one-pixel frame in its colour:
        what a viewer shows when it has nothing else. */
    void paintPlaceholder (juce::Graphics& g, const Style& style) const;

    /** Null for null; the component when it is a surface; else the surface
        attached to it, attached on the first call. */
    static Surface* getSurface (juce::Component* component);

private:
    juce::String surfaceName;
    int32_t layoutMode = 1;
    Orientation orientation;
    std::unique_ptr<Style> ownStyle;
};

/** A framework component class made a surface: its paint draws
    paintContent with a copy of the style in force that carries the
    component's look-and-feel; unless overridden, that is T's own paint. */
template <class T>
class CustomSurface : public T, public virtual Surface
{
public:
    using T::T;
    ~CustomSurface() override = default;

    juce::String getSurfaceName() const override
    {
        const auto& n = T::getName();
        return n.isNotEmpty() ? n : getGeneratedName();
    }
    juce::Component& getComponent() override { return *this; }
    const juce::Component& getComponent() const override { return *this; }
    void paintContent (juce::Graphics& g, const Style&) override { T::paint (g); }
    void surfaceResized() override { T::resized(); }
    juce::String getName() const override { return getSurfaceName(); }

    void paint (juce::Graphics& g) override
    {
        Style style (getStyle());
        style.setLookAndFeel (&T::getLookAndFeel());
        paintContent (g, style);
    }
};

/** The surface of a plain component: deleting either deletes the other. */
class ComponentSurface : public Surface, private juce::ComponentListener
{
public:
    /** Attaches itself to the component, which must have no surface yet. */
    explicit ComponentSurface (juce::Component& component);
    ~ComponentSurface() override;

    /** The surface attached to the component, or null. */
    static ComponentSurface* find (const juce::Component& component);

    juce::String getSurfaceName() const override;
    juce::Component& getComponent() override { return *component; }
    const juce::Component& getComponent() const override { return *component; }
    void paintContent (juce::Graphics& g, const Style& style) override;

private:
    void componentBeingDeleted (juce::Component&) override;

    bool componentAlive = true;
    juce::Component* component;
};

class Layout
{
public:
    virtual ~Layout() = default;
    virtual std::unique_ptr<Layout> clone() const = 0;
    virtual void layOut (juce::Component& component, Orientation orientation) = 0;
};

/** The children in one row or column, in their order, sharing what a
    margin round them and the spacing between them leave. */
class LinearLayout : public Layout
{
public:
    LinearLayout (int32_t marginToUse = 4, int32_t spacingToUse = 4) noexcept : margin (marginToUse), spacing (spacingToUse) {}

    std::unique_ptr<Layout> clone() const override { return std::make_unique<LinearLayout> (*this); }
    void layOut (juce::Component& component, Orientation orientation) override;

    int32_t getMargin() const noexcept { return margin; }
    int32_t getSpacing() const noexcept { return spacing; }

private:
    int32_t margin, spacing;
};
}
