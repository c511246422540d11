#pragma once

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Configurable.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/objects/lube_Presentable.h>
#include <lube/objects/lube_Serializable.h>

#include <juce_graphics/juce_graphics.h>

namespace lube
{
/** One colour. Its properties "r", "g", "b", "a" are the components as double
    values; its text form is "Colour { r = 255; g = 0; b = 0; a = 255; }".
    Colours have no order: two colour objects compare 0 when equal, else 1. */
class ColourObject : public ClonableObject,
                     public Comparable,
                     public Configurable,
                     public Presentable,
                     public Serializable
{
public:
    explicit ColourObject (juce::Colour c = juce::Colour()) : colour (c) {}
    ColourObject (const ColourObject& other);

    juce::Colour getColour() const noexcept { return colour; }
    void setColour (juce::Colour c) noexcept { colour = c; }

    ClonableObject* clone() const override { return new ColourObject (*this); }
    const juce::String& getClassName() const override;

    bool canCompare (const Comparable& other) const override;
    int32_t compare (const Comparable& other) const override;

    void getPropertyNames (juce::StringArray& names) const override;
    bool getProperty (const juce::String& name, Value& out) const override;

    /** A double value rounded to the nearest integer (halves to even); the
        component takes its low 8 bits. Any other value type or name fails. */
    bool writeProperty (const juce::String& name, const Value& value) override;

    /** Fills the whole drawing area with the colour. */
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const override;

    juce::String serialize() const override;
    bool parse (TokenStream&) override { return false; }

private:
    juce::Colour colour;
};

/** Values hold colour objects by value: storing, copying and reading copy
    the object. */
using ColourObjectType = ObjectValType<ColourObject>;
}
