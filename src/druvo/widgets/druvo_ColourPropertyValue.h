#pragma once

// The custom setting values through which a component's colours and child
// components travel as property values.

#include <settings/settings_CustomPropertyValue.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace settings
{
/** One colour; text form: the ARGB value in lower-case hexadecimal. */
class ColourPropertyValue : public MonomorphicPropertyValue<ColourPropertyValue>
{
public:
    ColourPropertyValue() = default;
    explicit ColourPropertyValue (juce::Colour c) : colour (c) {}

    /** Takes the text's hexadecimal digits in order (others are skipped); the
        last eight count. */
    void fromString (const juce::String& text) override;
    juce::String toString() const override;
    const juce::String& getTypeName() const override;

    juce::Colour colour { juce::Colours::black };
};

/** One component, not owned; written as the empty text. */
class ComponentPropertyValue : public MonomorphicPropertyValue<ComponentPropertyValue>
{
public:
    ComponentPropertyValue() = default;
    explicit ComponentPropertyValue (juce::Component* c) : component (c) {}

    void fromString (const juce::String&) override {}
    juce::String toString() const override { return {}; }
    const juce::String& getTypeName() const override;

    juce::Component* component = nullptr;
};
}
