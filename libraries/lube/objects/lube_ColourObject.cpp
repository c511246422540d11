#include <lube/objects/lube_ColourObject.h>

#include <lube/types/lube_DoubleType.h>
#include <lube/types/lube_Value.h>

#include <cmath>

namespace lube
{
ColourObject::ColourObject (const ColourObject& other)
    : Object (other), ClonableObject (other), Comparable (other), Configurable (other), Presentable (other),
      Serializable (other), colour (other.colour)
{
}

const juce::String& ColourObject::getClassName() const
{
    static const juce::String name ("Colour");
    return name;
}

bool ColourObject::canCompare (const Comparable& other) const
{
    return dynamic_cast<const ColourObject*> (&other) != nullptr;
}

int32_t ColourObject::compare (const Comparable& other) const
{
    auto* c = dynamic_cast<const ColourObject*> (&other);
    return c != nullptr && c->colour.getARGB() == colour.getARGB() ? 0 : 1;
}

void ColourObject::getPropertyNames (juce::StringArray& names) const
{
    names = { "r", "g", "b", "a" };
}

bool ColourObject::getProperty (const juce::String& name, Value& out) const
{
    if (name == "r")
        out = Value ((double) colour.getRed());
    else if (name == "g")
        out = Value ((double) colour.getGreen());
    else if (name == "b")
        out = Value ((double) colour.getBlue());
    else if (name == "a")
        out = Value ((double) colour.getAlpha());
    else
        return false;
    return true;
}

bool ColourObject::writeProperty (const juce::String& name, const Value& value)
{
    if (! value.is<DoubleType>())
        return false;
    if (name != "r" && name != "g" && name != "b" && name != "a")
        return false;

    const double x = value.get<DoubleType>();
    if (! std::isfinite (x))
        return false;

    // nearest integer, halves to even (the default rounding mode), low 8 bits
    const auto component = (juce::uint8) ((int64_t) std::nearbyint (std::fmod (x, 65536.0)) & 0xff);
    auto r = colour.getRed(), g = colour.getGreen(), b = colour.getBlue(), a = colour.getAlpha();
    if (name == "r")
        r = component;
    else if (name == "g")
        g = component;
    else if (name == "b")
        b = component;
    else
        a = component;
    colour = juce::Colour (r, g, b, a);
    return true;
}

void ColourObject::paint (juce::Graphics& g, const juce::Rectangle<int>&, const Style&) const
{
    g.fillAll (colour);
}

juce::String ColourObject::serialize() const
{
    juce::String text ("Colour { ");
    text << "r = " << (int) colour.getRed() << "; ";
    text << "g = " << (int) colour.getGreen() << "; ";
    text << "b = " << (int) colour.getBlue() << "; ";
    text << "a = " << (int) colour.getAlpha() << "; ";
    text << "}";
    return text;
}
}
