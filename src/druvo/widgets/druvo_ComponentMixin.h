#pragma once

// Mixins that each add one concern to a juce::Component: named colours,
// fonts, rocking (layout switching on the aspect ratio), orientation relative
// to a reference component, and configuration by named properties. They reach
// their component through the shared virtual base ComponentMixin.

#include <druvo/widgets/druvo_Palette.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace settings
{
class PropertyValue;
}

namespace druvo
{
class ComponentMixin
{
public:
    virtual ~ComponentMixin() = default;

    /** The component this mixin is mixed into (null when the object is not a
        component). Found by a run-time cast once the object is complete and
        kept from then on. */
    juce::Component* getComponent() const;

protected:
    bool self = true;
    mutable juce::Component* component = nullptr;
};

/** Eight named colours, starting from the default palette. */
class Coloured : public virtual ComponentMixin
{
public:
    enum ColourIndex
    {
        backgroundColour = 0,
        shadingColour = 1,
        lightShadingColour = 2,
        mainColour = 3,
        goofyColour = 4,
        regularColour = 5
    };

    ~Coloured() override = default;

    /** False, and nothing else, when the entry already has the colour;
        otherwise stores it, calls colourChanged and returns true. */
    bool setColour (int index, juce::Colour colour);
    const juce::Colour& getColour (int index) const noexcept { return palette[index]; }

    /** Repaints the whole component; nothing for an object that is not one. */
    virtual void colourChanged (int index, juce::Colour colour);

protected:
    Palette palette;
};

/** Four fonts, each the framework's default font at construction. */
class Typeset : public virtual ComponentMixin
{
public:
    ~Typeset() override = default;

    /** False when the entry already has the font; else stores it, calls
        fontChanged and returns true. */
    bool setFont (int index, const juce::Font& font);
    const juce::Font& getFont (int index) const noexcept { return fonts[index]; }

    virtual void fontChanged (int index, const juce::Font& font);

protected:
    juce::Font fonts[4];
};

/** Switches between two layouts on the component's aspect ratio. */
class Rocking : public juce::ComponentListener, public virtual ComponentMixin
{
public:
    ~Rocking() override;

    /** When enabled, every resize recomputes the rocked state. */
    void setRockingEnabled (bool shouldBeEnabled);
    bool isRockingEnabled() const noexcept { return enabled; }
    void setRockedWhenWide (bool wide) noexcept { rockedWhenWide = wide; }
    bool isRockedWhenWide() const noexcept { return rockedWhenWide; }

    int getRockingState() const noexcept { return state; }
    /** A containing layout box imposes its state. */
    void setRockingState (int newState) noexcept { state = newState; }

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    /** Width / height above 1: rockedWhenWide; otherwise its negation. */
    virtual bool isRocked();
    /** Lays the component out again. */
    virtual void rockingChanged();

protected:
    bool enabled = false;
    bool rockedWhenWide = false;
    int state = 0;

private:
    juce::Component* listenedTo = nullptr;
};

/** Left (1) or right (0) of a reference component. */
class Orientable : public juce::ComponentListener, public virtual ComponentMixin
{
public:
    ~Orientable() override;

    void setReferenceComponent (juce::Component* reference);
    juce::Component* getReferenceComponent() const noexcept { return referenceComponent; }
    int getOrientation() const noexcept { return orientation; }

    /** 1 when this component's horizontal centre on screen lies left of the
        reference's, else 0. */
    int computeOrientation() const;

    /** Recomputes the orientation (once more when it changed) and lays the
        component out again. */
    virtual void orientationChanged();

protected:
    int orientation = 1;
    juce::Component* referenceComponent = nullptr;
};

/** The type name and the ordered (property name, value type) pairs of a
    configurable object. */
struct PropertyDescription
{
    juce::String typeName;
    std::vector<std::pair<juce::String, juce::String>> properties;

    void add (const juce::String& name, const juce::String& type) { properties.emplace_back (name, type); }
};

/** Configuration by named properties and child components. */
class Configurable
{
public:
    virtual ~Configurable() = default;
    virtual void describeProperties (PropertyDescription& description) const = 0;
    virtual bool setProperty (const juce::String& name, const settings::PropertyValue& value) = 0;
    virtual bool addComponent (const settings::PropertyValue& value) = 0;
    virtual settings::PropertyValue getProperty (const juce::String& name) const = 0;
    virtual settings::PropertyValue getComponent (int index) const = 0;
    virtual int getNumComponents() const { return 0; }
};
}
