#include <lube/objects/lube_ImageLoading.h>

#include <png.h>

#include <cstring>
#include <vector>

namespace lube
{
juce::Image loadPng (const void* data, size_t size, int largestSide)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || size == 0 || ! png_image_begin_read_from_memory (&image, data, size))
        return {};
    if (image.width == 0 || image.height == 0 || image.width > (png_uint_32) largestSide || image.height > (png_uint_32) largestSide)
    {
        png_image_free (&image);
        return {};
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    if (! png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free (&image);
        return {};
    }
    const int w = (int) image.width, h = (int) image.height;
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData bits (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto* p = &pixels[(size_t) (y * w + x) * 4];
            bits.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0], p[3]));
        }
    return out;
}

juce::Image loadImage (const void* data, size_t size, int largestSide)
{
    if (data == nullptr || size == 0)
        return {};
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G' };
    if (size >= sizeof (pngSignature) && std::memcmp (data, pngSignature, sizeof (pngSignature)) == 0)
        return loadPng (data, size, largestSide);
    return juce::ImageFileFormat::loadFrom (data, size);
}

juce::Image loadImage (const juce::File& file, int largestSide)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};
    return loadImage (bytes.getData(), bytes.getSize(), largestSide);
}
} // namespace lube
