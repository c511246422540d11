#include <lube/objects/lube_ColourLabelObject.h>

#include <lube/objects/lube_EnumerablePopupMenuValueEditor.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>
#include <lube/types/lube_ColumnWidths.h>

namespace lube
{
namespace
{
constexpr juce::uint32 palette[ColourLabelObject::numColours] = { 0x00FFFFFF, 0xFFFFC0CB, 0xFFD04F4F, 0xFFD08C21, 0xFFE7E540,
                                                                  0xFF44A93A, 0xFF53C3BA, 0xFF6168F3, 0xFFCE7CD5 };
}

juce::Colour ColourLabelObject::getPaletteColour (int index)
{
    return juce::Colour (palette[juce::jlimit (0, numColours - 1, index)]);
}

ColourLabelObject::ColourLabelObject (const ColourLabelObject& other)
    : Object (other), Editable (other), Presentable (other), ClonableObject (other), Serializable (other),
      Comparable (other), Enumerable (other), colour (other.colour)
{
}

std::unique_ptr<ValueEditor> ColourLabelObject::createEditor()
{
    return std::make_unique<EnumerablePopupMenuValueEditor> (60, 18);
}

bool ColourLabelObject::isOwnEditor (const ValueEditor* editor) const
{
    return dynamic_cast<const EnumerablePopupMenuValueEditor*> (editor) != nullptr;
}

void ColourLabelObject::getWidths (ColumnWidths& widths, const Style&) const
{
    widths.set (64, 96, 128);
}

void ColourLabelObject::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style&) const
{
    const auto side = juce::jmin (area.getWidth(), area.getHeight()) - 4;
    const juce::Rectangle<int> square (area.getX() + 6, area.getY() + 2, side, side);
    g.setColour (colour);
    g.fillRect (square);
    juce::Colour outline (0x22FFFFFFu);
    if (colour.getAlpha() != 0)
    {
        const auto darker = [] (juce::uint8 c) { return (juce::uint8) (c / 1.75f); };
        outline = juce::Colour (darker (colour.getRed()), darker (colour.getGreen()), darker (colour.getBlue()), colour.getAlpha());
    }
    g.setColour (outline);
    g.drawRect (square, 1);
}

juce::String ColourLabelObject::serialize() const
{
    return juce::String::toHexString ((int) colour.getARGB());
}

bool ColourLabelObject::parse (TokenStream& stream)
{
    if (stream.peek() != ValueScanner::HexNumber)
        return false;
    juce::String text;
    stream.next (text);
    colour = juce::Colour ((juce::uint32) text.fromFirstOccurrenceOf ("0x", false, true).getHexValue64());
    return true;
}

bool ColourLabelObject::canCompare (const Comparable& other) const
{
    return dynamic_cast<const ColourLabelObject*> (&other) != nullptr;
}

int32_t ColourLabelObject::compare (const Comparable& other) const
{
    auto* o = dynamic_cast<const ColourLabelObject*> (&other);
    if (o == nullptr)
        return 1;
    // Both read as signed 32-bit numbers; the difference is taken wide and
    // its sign kept, so that no pair overflows.
    const auto d = (int64_t) (int32_t) colour.getARGB() - (int64_t) (int32_t) o->colour.getARGB();
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

Index ColourLabelObject::getItemIndex() const
{
    for (int i = 0; i < numColours; ++i)
        if (palette[i] == colour.getARGB())
            return Index (i);
    return Index (0);
}

void ColourLabelObject::setItemIndex (Index index)
{
    if (index.get() >= 0 && index.get() < numColours)
        colour = juce::Colour (palette[index.get()]);
}

const juce::String& ColourLabelObject::getClassName() const
{
    static const juce::String name ("ColourLabelObject");
    return name;
}
}
