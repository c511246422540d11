#pragma once

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Editable.h>
#include <lube/objects/lube_Enumerable.h>
#include <lube/objects/lube_Presentable.h>
#include <lube/objects/lube_Serializable.h>
#include <lube/types/lube_ObjectType.h>

#include <juce_graphics/juce_graphics.h>

namespace lube
{
/** The colour tag of a track: one of a palette of nine colours, the first
    (transparent white) standing for no tag. Text form: the ARGB value in
    lower-case hexadecimal digits; read from a "0x" hexadecimal token. */
class ColourLabelObject : public Editable,
                          public Presentable,
                          public ClonableObject,
                          public Serializable,
                          public Comparable,
                          public Enumerable
{
public:
    static constexpr int numColours = 9;
    static juce::Colour getPaletteColour (int index);

    explicit ColourLabelObject (juce::Colour c = juce::Colour (0x00FFFFFFu)) : colour (c) {}
    ColourLabelObject (const ColourLabelObject& other);

    juce::Colour getColour() const noexcept { return colour; }

    std::unique_ptr<ValueEditor> createEditor() override;
    bool isOwnEditor (const ValueEditor* editor) const override;

    void getWidths (ColumnWidths& widths, const Style& style) const override;
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const override;

    ClonableObject* clone() const override { return new ColourLabelObject (*this); }

    juce::String serialize() const override;
    bool parse (TokenStream& stream) override;

    bool canCompare (const Comparable& other) const override;
    int32_t compare (const Comparable& other) const override;

    Index getNumItems() const override { return Index (numColours); }
    Index getItemIndex() const override;
    void setItemIndex (Index index) override;

    const juce::String& getClassName() const override;

private:
    juce::Colour colour;
};

using ColourLabelObjectType = ObjectValType<ColourLabelObject>;
}
