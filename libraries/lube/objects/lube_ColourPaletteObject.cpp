#include <lube/objects/lube_ColourPaletteObject.h>

#include <lube/objects/lube_ColourObject.h>
#include <lube/types/lube_Value.h>

namespace lube
{
ColourPaletteObject::ColourPaletteObject (const ColourPaletteObject& other)
    : Object (other), Composite (other), ClonableObject (other), colours (other.colours)
{
}

bool ColourPaletteObject::getItem (int32_t index, Value& out) const
{
    if (! isValidIndex (index))
        return false;
    ColourObject colour (colours[(size_t) index]);
    out = Value (TypeTag<ColourObjectType>(), &colour);
    return true;
}

bool ColourPaletteObject::setItem (int32_t index, const Value& item)
{
    if (! isValidIndex (index))
        return false;
    auto* colour = dynamic_cast<const ColourObject*> (item.getObject());
    if (colour == nullptr)
        return false;
    colours[(size_t) index] = colour->getColour();
    return true;
}

bool ColourPaletteObject::resetItem (int32_t index)
{
    if (! isValidIndex (index))
        return false;
    colours[(size_t) index] = juce::Colour();
    return true;
}

bool ColourPaletteObject::clear()
{
    colours.fill (juce::Colour());
    return true;
}
}
