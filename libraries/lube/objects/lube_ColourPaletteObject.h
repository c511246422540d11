#pragma once

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Composite.h>

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace lube
{
/** A fixed list of four colours (transparent black when made), exchanged as
    colour values. */
class ColourPaletteObject : public Composite, public ClonableObject
{
public:
    static constexpr int32_t numColours = 4;

    ColourPaletteObject() = default;
    ColourPaletteObject (const ColourPaletteObject& other);

    juce::Colour getColour (int index) const { return colours[(size_t) index]; }

    ClonableObject* clone() const override { return new ColourPaletteObject (*this); }

    int32_t getNumItems() const override { return numColours; }
    bool getItem (int32_t index, Value& out) const override;

    /** Takes the colour of a value that holds a colour object. */
    bool setItem (int32_t index, const Value& item) override;
    bool resetItem (int32_t index) override;
    bool addItem (const Value&) override { return false; }
    bool clear() override;

private:
    std::array<juce::Colour, numColours> colours {};
};
}
