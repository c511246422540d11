#include "control_ControllerInfo.h"

#include <lube/objects/lube_ImageLoading.h>

namespace control
{
namespace
{
const char* const propertyNames[] = { "Model", "Manufacturer", "Version", "Publisher", "PCDevice", "MacDevice", "HiRes" };
const char* const propertyDefaults[] = { "Model", "Manufacturer", "0.0", "Publisher", "", "", "off" };

struct DefaultIconData
{
    const void* data = nullptr;
    int size = 0;
};

DefaultIconData& defaultIconData()
{
    static DefaultIconData d;
    return d;
}

bool validIndex (int index) noexcept { return index >= 0 && index < ControllerInfo::numProperties; }

juce::Image clearedImage (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }
} // namespace

ControllerInfo::ControllerInfo (const ControllerInfo* other)
{
    if (other == nullptr)
        return;
    for (int i = 0; i < numProperties; ++i)
        properties[i] = other->properties[i];
    icon = other->icon;
}

juce::String ControllerInfo::getPropertyName (int index)
{
    return validIndex (index) ? juce::String (propertyNames[index]) : juce::String();
}

juce::String ControllerInfo::getProperty (int index) const
{
    return validIndex (index) ? properties[index] : juce::String();
}

void ControllerInfo::setProperty (int index, const juce::String& text)
{
    if (validIndex (index))
        properties[index] = text;
}

void ControllerInfo::setIcon (const juce::Image& image)
{
    if (image.isValid())
        icon = normaliseIcon (image);
}

void ControllerInfo::fillDefaults()
{
    for (int i = 0; i < numProperties; ++i)
        if (properties[i].isEmpty())
            properties[i] = propertyDefaults[i];
    if (! icon.isValid())
        setIcon (getDefaultIcon());
}

juce::Image ControllerInfo::normaliseIcon (const juce::Image& image)
{
    constexpr int side = 64;
    const int w = image.getWidth(), h = image.getHeight();
    if (w == side && h == side)
        return image;

    if (w <= side && h <= side)
    {
        auto out = clearedImage (side, side);
        juce::Graphics g (out);
        g.drawImageAt (image, (side - w) / 2, (side - h) / 2);
        return out;
    }

    if (w > side && h > side)
    {
        const int s = juce::jmin (w, h);
        const int x = h <= w ? (w - s) / 2 : 0;
        const int y = h <= w ? 0 : (h - s) / 2;
        auto square = clearedImage (s, s);
        {
            juce::Graphics g (square);
            g.drawImage (image, 0, 0, s, s, x, y, s, s);
        }
        return square.rescaled (side, side, juce::Graphics::mediumResamplingQuality);
    }

    auto out = clearedImage (side, side);
    juce::Graphics g (out);
    if (w > side)
        g.drawImage (image, 0, (side - h) / 2, side, h, (w - side) / 2, 0, side, h);
    else
        g.drawImage (image, (side - w) / 2, 0, w, side, 0, (h - side) / 2, w, side);
    return out;
}

void ControllerInfo::setDefaultIconData (const void* data, int size)
{
    defaultIconData() = { data, size };
}

juce::Image ControllerInfo::getDefaultIcon()
{
    const auto& d = defaultIconData();
    if (d.data == nullptr || d.size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (d.data, (size_t) d.size);
}
juce::Image ControllerInfo::readPngIcon (const void* data, size_t size)
{
    return lube::loadPng (data, size, 4096);
}
} // namespace control
