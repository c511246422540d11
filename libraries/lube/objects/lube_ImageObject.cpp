#include <lube/objects/lube_ImageObject.h>
#include <lube/objects/lube_ImageLoading.h>
#include <lube/objects/lube_ImageValueEditor.h>
#include <lube/types/lube_StringType.h>
#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>

namespace lube
{
ImageObject::ImageObject (const juce::Image& i) : image (i) {}

ImageObject::ImageObject (const juce::File& file)
    : image (loadImage (file)), name (file.getFullPathName())
{
}

ImageObject::ImageObject (const juce::String& n, const void* data, size_t size) : name (n)
{
    if (data != nullptr && size > 4)
        image = loadImage (data, size);
}

ImageObject::ImageObject (const ImageObject& other)
    : Object (other), Presentable (other), Serializable (other), Editable (other), Comparable (other),
      image (other.image), name (other.name)
{
}

bool ImageObject::writePng (juce::MemoryBlock& block) const
{
    if (! image.isValid())
        return false;
    juce::MemoryOutputStream out (block, true);
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

void paintNoArtwork (juce::Graphics& g, const juce::Rectangle<int>& square, int maximumLines)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (square);
    g.setColour (juce::Colour (0xffd3d3d3));
    g.drawFittedText (juce::translate ("No Artwork"), square, juce::Justification::centred, maximumLines, 1.0f);
    g.drawRect (square, 1);
}

void ImageObject::paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style&) const
{
    const int s = juce::jmin (area.getWidth(), area.getHeight());
    const juce::Rectangle<int> square (area.getX(), area.getY(), s, s);
    if (image.isValid())
        g.drawImage (image, square.toFloat(), juce::RectanglePlacement::stretchToFit);
    else
        paintNoArtwork (g, square, 2);
}

juce::String ImageObject::serialize() const
{
    return StringType::encodeQuoted (name);
}

bool ImageObject::parse (TokenStream& stream)
{
    if (stream.peek() != tokenkinds::string)
        return false;
    juce::String token;
    stream.next (token);
    name = StringType::decodeQuoted (token);
    image = juce::File::isAbsolutePath (name) ? loadImage (juce::File (name)) : juce::Image();
    return true;
}

std::unique_ptr<ValueEditor> ImageObject::createEditor()
{
    return std::make_unique<ImageValueEditor>();
}

bool ImageObject::isOwnEditor (const ValueEditor* editor) const
{
    return dynamic_cast<const ImageValueEditor*> (editor) != nullptr;
}

bool ImageObject::canCompare (const Comparable& other) const
{
    return dynamic_cast<const ImageObject*> (&other) != nullptr;
}

int32_t ImageObject::compare (const Comparable& other) const
{
    const auto* o = dynamic_cast<const ImageObject*> (&other);
    return o != nullptr ? name.compare (o->name) : 0;
}

const juce::String& ImageObject::getClassName() const
{
    static const juce::String n ("ImageObject");
    return n;
}
}
