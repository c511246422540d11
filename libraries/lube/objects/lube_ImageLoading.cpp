#include <lube/objects/lube_ImageLoading.h>
#include <core/core_RegularFile.h>

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include <new>

namespace lube
{
namespace
{
bool isWithinLimits (int64_t width, int64_t height, int largestSide)
{
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide && width * height <= largestImagePixels;
}

// libjpeg's fatal errors jump back to the reader, which then gives up.
struct JpegErrors
{
    jpeg_error_mgr manager {};
    std::jmp_buf back {};
};

extern "C" void leaveJpeg (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->back, 1);
}

// Warnings (damaged entropy data among them) are not printed either.
extern "C" void quietJpeg (j_common_ptr, int) {}

// Everything setjmp returns to lives outside the function that calls it,
// and nothing with a destructor is in scope where libjpeg may jump.
struct JpegRead
{
    jpeg_decompress_struct info {};
    JpegErrors errors;
    std::vector<unsigned char> pixels; // RGB rows
};

bool decodeJpeg (JpegRead& r, int largestSide, int width, int height)
{
    if (setjmp (r.errors.back) != 0)
        return false;
    jpeg_read_header (&r.info, TRUE);
    if (! isWithinLimits (r.info.image_width, r.info.image_height, largestSide))
        return false;
    if (width > 0 && height > 0)
        // The decoder's sides at 1/n are the whole sides divided by n, rounded up.
        for (const unsigned int n : { 8u, 4u, 2u })
            if ((r.info.image_width + n - 1) / n >= (unsigned int) width && (r.info.image_height + n - 1) / n >= (unsigned int) height)
            {
                r.info.scale_num = 1;
                r.info.scale_denom = n;
                break;
            }
    r.info.out_color_space = JCS_RGB;
    jpeg_start_decompress (&r.info);
    if (r.info.output_components != 3 || ! isWithinLimits (r.info.output_width, r.info.output_height, largestSide))
        return false;
    const size_t stride = (size_t) r.info.output_width * 3;
    r.pixels.resize (stride * r.info.output_height);
    while (r.info.output_scanline < r.info.output_height)
    {
        JSAMPROW rows[] = { r.pixels.data() + stride * r.info.output_scanline };
        if (jpeg_read_scanlines (&r.info, rows, 1) != 1)
            return false;
    }
    jpeg_finish_decompress (&r.info);
    return true;
}

// A GIF's logical screen is its picture's size.
bool gifSizeIsWithinLimits (const unsigned char* bytes, size_t size, int largestSide)
{
    if (size < 10)
        return false;
    const int width = bytes[6] | bytes[7] << 8;
    const int height = bytes[8] | bytes[9] << 8;
    return isWithinLimits (width, height, largestSide);
}
} // namespace

namespace
{
juce::Image decodePng (const void* data, size_t size, int largestSide, bool opaqueAsRgb)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || size == 0 || size > largestImageFileSize || ! png_image_begin_read_from_memory (&image, data, size))
        return {};
    if (! isWithinLimits (image.width, image.height, largestSide))
    {
        png_image_free (&image);
        return {};
    }
    const int w = (int) image.width, h = (int) image.height;
    if (opaqueAsRgb && (image.format & PNG_FORMAT_FLAG_ALPHA) == 0)
    {
        // Read straight into the lines: the framework keeps RGB pixels as
        // blue, green, red in memory.
        juce::Image out (juce::Image::RGB, w, h, false);
        juce::Image::BitmapData bits (out, juce::Image::BitmapData::writeOnly);
        image.format = juce::PixelRGB::indexR == 2 ? PNG_FORMAT_BGR : PNG_FORMAT_RGB;
        if (bits.pixelStride != 3 || ! png_image_finish_read (&image, nullptr, bits.data, bits.lineStride, nullptr))
        {
            png_image_free (&image);
            return {};
        }
        return out;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<png_byte> pixels (PNG_IMAGE_SIZE (image));
    if (! png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free (&image);
        return {};
    }
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Image::BitmapData bits (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* p = &pixels[(size_t) y * (size_t) w * 4];
        // Straight to the lines, premultiplied as the framework keeps them.
        auto* line = bits.getLinePointer (y);
        for (int x = 0; x < w; ++x, p += 4, line += bits.pixelStride)
            *reinterpret_cast<juce::PixelARGB*> (line) = juce::Colour (p[2], p[1], p[0], p[3]).getPixelARGB();
    }
    return out;
}
} // namespace

juce::Image loadPng (const void* data, size_t size, int largestSide)
{
    return decodePng (data, size, largestSide, false);
}

juce::Image loadJpeg (const void* data, size_t size, int largestSide, int width, int height)
{
    if (data == nullptr || size == 0 || size > largestImageFileSize)
        return {};
    JpegRead read;
    read.info.err = jpeg_std_error (&read.errors.manager);
    read.errors.manager.error_exit = &leaveJpeg;
    read.errors.manager.emit_message = &quietJpeg;
    jpeg_create_decompress (&read.info);
    // The bytes are read from memory; working memory stays bounded too.
    jpeg_mem_src (&read.info, static_cast<const unsigned char*> (data), (unsigned long) size);
    read.info.mem->max_memory_to_use = (long) (largestImagePixels * 4);
    bool decoded = false;
    try
    {
        decoded = decodeJpeg (read, largestSide, width, height);
    }
    catch (const std::bad_alloc&)
    {
    }
    const int w = (int) read.info.output_width, h = (int) read.info.output_height;
    jpeg_destroy_decompress (&read.info);
    if (! decoded)
        return {};
    juce::Image out (juce::Image::RGB, w, h, false);
    juce::Image::BitmapData bits (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        const auto* p = &read.pixels[(size_t) y * (size_t) w * 3];
        auto* line = bits.getLinePointer (y);
        for (int x = 0; x < w; ++x, p += 3, line += bits.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (line)->setARGB (255, p[0], p[1], p[2]);
    }
    return out;
}

juce::Image loadImage (const void* data, size_t size, int largestSide)
{
    return loadImageAtLeast (data, size, 0, 0, largestSide);
}

juce::Image loadImageAtLeast (const void* data, size_t size, int width, int height, int largestSide)
{
    if (data == nullptr || size == 0 || size > largestImageFileSize)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    static const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G' };
    if (size >= sizeof (pngSignature) && std::memcmp (data, pngSignature, sizeof (pngSignature)) == 0)
        return decodePng (data, size, largestSide, width > 0 && height > 0);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return loadJpeg (data, size, largestSide, width, height);
    if (size >= 6 && (std::memcmp (data, "GIF87a", 6) == 0 || std::memcmp (data, "GIF89a", 6) == 0))
        return gifSizeIsWithinLimits (bytes, size, largestSide) ? juce::GIFImageFormat().decodeImage (*std::make_unique<juce::MemoryInputStream> (data, size, false))
                                                                : juce::Image();
    // No other kind of picture is read.
    return {};
}

juce::Image loadImage (const juce::File& file, int largestSide)
{
    // A picture is read only from a regular file (a FIFO named ".jpg" would hold the reader).
    const auto in = core::openRegularFileStream (file);
    juce::MemoryBlock bytes;
    if (in == nullptr || in->getTotalLength() > (int64_t) largestImageFileSize
        || in->readIntoMemoryBlock (bytes) != (size_t) in->getTotalLength())
        return {};
    return loadImage (bytes.getData(), bytes.getSize(), largestSide);
}
} // namespace lube
