#pragma once

// A picture with the name of the file it came from; values hold it by
// counted reference. Ordered by name; written as its name in quotes.

#include <lube/objects/lube_Comparable.h>
#include <lube/objects/lube_Editable.h>
#include <lube/types/lube_ObjectType.h>
#include <lube/objects/lube_Presentable.h>
#include <lube/objects/lube_Serializable.h>

#include <juce_graphics/juce_graphics.h>

namespace lube
{
class ImageObject : public Presentable,
                    public Serializable,
                    public Editable,
                    public Comparable
{
public:
    ImageObject() = default;
    explicit ImageObject (const juce::Image& image);
    /** Read with the framework's image loading; the null image when the
        file cannot be read. The name is the file's full path. */
    explicit ImageObject (const juce::File& file);
    /** Decoded from encoded bytes; 4 bytes or fewer give the null image. */
    ImageObject (const juce::String& name, const void* data, size_t size);
    ImageObject (const ImageObject& other);

    juce::Image getImage() const { return image; }
    const juce::String& getName() const noexcept { return name; }
    bool hasImage() const noexcept { return image.isValid(); }

    /** Appends the image as PNG; false without an image. */
    bool writePng (juce::MemoryBlock& block) const;

    /** The image stretched into the top-left square of the area; without
        one, a black square with "No Artwork" and a light grey frame. */
    void paint (juce::Graphics& g, const juce::Rectangle<int>& area, const Style& style) const override;

    /** The name in double quotes with backslashes and quotes escaped. */
    juce::String serialize() const override;
    /** A quoted-string token: the name, and the image read from that file. */
    bool parse (TokenStream& stream) override;

    std::unique_ptr<ValueEditor> createEditor() override;
    bool isOwnEditor (const ValueEditor* editor) const override;

    bool canCompare (const Comparable& other) const override;
    int32_t compare (const Comparable& other) const override;

    const juce::String& getClassName() const override;

protected:
    void setImage (const juce::Image& i) { image = i; }

private:
    juce::Image image;
    juce::String name;
};

using ImageObjectType = ObjectRefType<ImageObject>;

/** The black "No Artwork" square with its light grey frame. */
void paintNoArtwork (juce::Graphics& g, const juce::Rectangle<int>& square, int maximumLines);
}
