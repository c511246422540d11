#pragma once

// The interface through which a layout component's content takes its style,
// text, parameters and control values.

#include <control/control_ControlValue.h>

#include <juce_core/juce_core.h>

namespace maquillage
{
class DataSource;
class GuiActionManager;
class SkinSource;
struct LayoutComponentDescribedStyle;

/** Listens to one data source: its items or its selection changed. */
class DataSourceListener
{
public:
    /** Leaves the source it listens to. */
    virtual ~DataSourceListener();
    virtual void dataSourceChanged (DataSource*) {}
    virtual void dataSourceSelectionChanged (DataSource*) {}

    DataSource* listenedSource = nullptr;
};

/** What a content component implements to take part in a layout. */
class ComponentAdditionalBehaviour : public DataSourceListener
{
public:
    ~ComponentAdditionalBehaviour() override = default;

    /** The skin tag this component answers to. */
    virtual juce::String getTagName() const = 0;

    /** Takes colours, fonts, images and the like out of the described style. */
    virtual void applyStyle (const LayoutComponentDescribedStyle&, SkinSource*, bool /*repaint*/) {}

    /** First set-up from the element (its param and option children). */
    virtual void initialise (const LayoutComponentDescribedStyle&, const juce::String& /*text*/, SkinSource*,
                             GuiActionManager*, const juce::XmlElement*)
    {
    }

    virtual bool wantsMouseClicks() { return false; }
    /** True for a native window that paints over ordinary components. */
    virtual bool isHeavyweight() { return false; }
    virtual void setText (const juce::String&) {}
    virtual void setBackgroundColour (const juce::String&) {}
    /** The element's attributes are all in place. */
    virtual void attributesApplied() {}
    /** Called after each layout pass of the owner. */
    virtual void layoutDone() {}
    virtual void setControlValue (const control::ControlValue&) {}
    virtual control::ControlValue getControlValue() { return {}; }
};
}
