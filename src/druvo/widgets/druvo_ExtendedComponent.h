#pragma once

// A framework component with all the mixins: colours, fonts, refresh,
// rocking, orientation and property configuration.

#include <druvo/widgets/druvo_ColourPropertyValue.h>
#include <druvo/widgets/druvo_ComponentMixin.h>
#include <druvo/widgets/druvo_Refreshable.h>

#include <settings/settings_PropertyValue.h>

namespace druvo
{
/** Only default-constructs the framework class. */
template <class Base>
class DefaultConstructible : public Base
{
public:
    DefaultConstructible() = default;
};

/** The names setProperty and getProperty accept, by colour index 0 to 5. */
const juce::StringArray& getColourPropertyNames();

template <class Base = juce::Component>
class ExtendedComponent : public DefaultConstructible<Base>,
                          public Coloured,
                          public Typeset,
                          public Refreshable,
                          public Rocking,
                          public Orientable,
                          public Configurable
{
public:
    explicit ExtendedComponent (bool refreshing = false) : Refreshable ("ExtendedComponent", refreshing) {}
    ~ExtendedComponent() override { setReferenceComponent (nullptr); }

    using ComponentMixin::getComponent;
    using Configurable::getComponent;
    using Coloured::getColour;
    using Coloured::setColour;

    void describeProperties (PropertyDescription& description) const override
    {
        description.typeName = "Component";
        for (const char* propertyName : { "backgroundColour", "shadingColour", "lightShadingColour", "mainColour",
                                  "goofyColourKind", "regularColourKind" })
            description.add (propertyName, "Colour");
    }

    bool setProperty (const juce::String& propertyName, const settings::PropertyValue& value) override
    {
        const int index = getColourPropertyNames().indexOf (propertyName, false);
        if (index < 0)
            return false;
        if (auto* colour = value.getCustomAs<settings::ColourPropertyValue>())
            Coloured::setColour (index, colour->colour);
        return true;
    }

    settings::PropertyValue getProperty (const juce::String& propertyName) const override
    {
        const int index = getColourPropertyNames().indexOf (propertyName, false);
        if (index < 0)
            return {};
        return settings::PropertyValue (settings::ColourPropertyValue (palette[index]));
    }

    bool addComponent (const settings::PropertyValue& value) override
    {
        if (auto* held = value.getCustomAs<settings::ComponentPropertyValue>(); held != nullptr && held->component != nullptr)
            this->addChildComponent (held->component);
        return true;
    }

    settings::PropertyValue getComponent (int index) const override
    {
        return settings::PropertyValue (settings::ComponentPropertyValue (this->getChildComponent (index)));
    }

    int getNumComponents() const override { return this->getNumChildComponents(); }
};
}
