#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <lube/objects/lube_ImageLoading.h>
#include <xmlsafe/xmlsafe_XmlReader.h>

#include <set>

namespace druvo
{
namespace
{
// Names already reported, so that a broken picture is logged once.
void reportOnce (const juce::String& name, const juce::String& problem)
{
    static std::set<juce::String> reported;
    if (reported.insert (name).second)
        juce::Logger::writeToLog ("Built-in picture \"" + name + "\" " + problem + "; drawing it without the picture");
}

// Cache keys name the bytes by their address and their length: a shorter
// range at the same address (a damaged copy's prefix) is another picture.
juce::String bytesKey (const void* data, size_t size)
{
    return juce::String::toHexString ((juce::pointer_sized_int) data) + "+" + juce::String ((juce::uint64) size);
}

juce::int64 drawingHash (const juce::String& name, const void* data, size_t size, int width, int height)
{
    return (juce::int64) (("svg:" + name + ":" + bytesKey (data, size) + ":" + juce::String (width) + "x" + juce::String (height)).hashCode64());
}
}

const BuiltInMedia::Entry* BuiltInMedia::find (const juce::String& name)
{
    int count = 0;
    const auto* entries = getEntries (count);
    for (int i = 0; i < count; ++i)
        if (name == entries[i].name)
            return entries + i;
    return nullptr;
}

juce::Image BuiltInMedia::decodeImage (const juce::String& name, const void* data, size_t size)
{
    // loadImage's readers come back with a failure from a damaged picture,
    // where the framework's own would crash.
    // Built-in pictures live as long as the program: cached by their address.
    const auto hash = (juce::int64) ("png:" + bytesKey (data, size)).hashCode64();
    juce::Image image = data != nullptr ? juce::ImageCache::getFromHashCode (hash) : juce::Image();
    if (image.isNull() && data != nullptr && size > 0)
    {
        image = lube::loadImage (data, size);
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, hash);
    }
    if (image.isNull())
        reportOnce (name, "could not be decoded");
    return image;
}

juce::Image BuiltInMedia::renderDrawing (const juce::String& name, const void* data, size_t size, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    const auto hash = drawingHash (name, data, size, width, height);
    auto image = juce::ImageCache::getFromHashCode (hash);
    if (image.isValid())
        return image;

    std::unique_ptr<juce::Drawable> drawable;
    if (data != nullptr && size > 0)
        if (auto parsed = xmlsafe::parse (data, (size_t) size, name))
            if (parsed.element->hasTagName ("svg"))
                drawable = juce::Drawable::createFromSVG (*parsed.element);
    if (drawable == nullptr)
    {
        reportOnce (name, "is no readable SVG document");
        return {};
    }

    image = juce::Image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (image);
        drawable->drawWithin (g, juce::Rectangle<float> ((float) width, (float) height), juce::RectanglePlacement::centred, 1.0f);
    }
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

juce::Image BuiltInMedia::getImage (const juce::String& name)
{
    if (const auto* entry = find (name))
        return decodeImage (name, entry->data, (size_t) entry->size);
    reportOnce (name, "is missing");
    return {};
}

juce::Image BuiltInMedia::getDrawing (const juce::String& name, int width, int height)
{
    if (const auto* entry = find (name))
        return renderDrawing (name, entry->data, (size_t) entry->size, width, height);
    reportOnce (name, "is missing");
    return {};
}
}
