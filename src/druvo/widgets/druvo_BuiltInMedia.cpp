#include <druvo/widgets/druvo_BuiltInMedia.h>

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <zlib.h>

#include <cstring>
#include <set>
#include <vector>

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

juce::uint32 readBigEndian (const unsigned char* p)
{
    return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | (juce::uint32) p[3];
}

// The framework's PNG reader does not survive every damaged file (a cut or
// corrupted stream can crash it), so a PNG is checked here first: chunk
// lengths and checksums, the header, the end chunk, and the compressed image
// data inflating to exactly the size the header announces.
bool isSoundPng (const unsigned char* data, size_t size)
{
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < 8 || std::memcmp (data, signature, 8) != 0)
        return false;

    juce::uint32 width = 0, height = 0;
    int depth = 0, colourType = -1, interlace = 0;
    std::vector<unsigned char> compressed;
    bool sawHeader = false, sawEnd = false;
    for (size_t pos = 8; pos < size && ! sawEnd;)
    {
        if (size - pos < 12)
            return false;
        const juce::uint32 length = readBigEndian (data + pos);
        if (length > size - pos - 12)
            return false;
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        if ((juce::uint32) crc32 (0L, type, 4 + length) != readBigEndian (body + length))
            return false;
        if (std::memcmp (type, "IHDR", 4) == 0)
        {
            if (length != 13 || sawHeader)
                return false;
            sawHeader = true;
            width = readBigEndian (body);
            height = readBigEndian (body + 4);
            depth = body[8];
            colourType = body[9];
            interlace = body[12];
        }
        else if (! sawHeader)
            return false;
        else if (std::memcmp (type, "IDAT", 4) == 0)
            compressed.insert (compressed.end(), body, body + length);
        else if (std::memcmp (type, "IEND", 4) == 0)
            sawEnd = true;
        pos += 12 + length;
    }
    if (! sawEnd || width == 0 || height == 0 || width > 16384 || height > 16384 || compressed.empty())
        return false;

    int channels = 0;
    switch (colourType)
    {
        case 0: case 3: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return false;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
        return false;

    auto rowBytes = [&] (juce::uint64 w) { return (w * (juce::uint64) channels * (juce::uint64) depth + 7) / 8; };
    juce::uint64 expected = 0;
    if (interlace == 0)
        expected = (juce::uint64) height * (1 + rowBytes (width));
    else
    {
        const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        for (const auto& p : passes)
        {
            const juce::uint64 pw = width > (juce::uint32) p[0] ? (width - (juce::uint32) p[0] + (juce::uint32) p[2] - 1) / (juce::uint32) p[2] : 0;
            const juce::uint64 ph = height > (juce::uint32) p[1] ? (height - (juce::uint32) p[1] + (juce::uint32) p[3] - 1) / (juce::uint32) p[3] : 0;
            if (pw > 0 && ph > 0)
                expected += ph * (1 + rowBytes (pw));
        }
    }

    std::vector<unsigned char> raw ((size_t) expected + 1);
    z_stream stream {};
    if (inflateInit (&stream) != Z_OK)
        return false;
    stream.next_in = compressed.data();
    stream.avail_in = (uInt) compressed.size();
    stream.next_out = raw.data();
    stream.avail_out = (uInt) raw.size();
    const int result = inflate (&stream, Z_FINISH);
    const auto produced = stream.total_out;
    inflateEnd (&stream);
    return result == Z_STREAM_END && produced == expected;
}

juce::int64 drawingHash (const juce::String& name, int width, int height)
{
    return (juce::int64) (("svg:" + name + ":" + juce::String (width) + "x" + juce::String (height)).hashCode64());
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
    juce::Image image;
    const auto* bytes = static_cast<const unsigned char*> (data);
    const bool looksLikePng = size >= 4 && bytes != nullptr && bytes[0] == 0x89 && bytes[1] == 'P';
    if (data != nullptr && size > 0 && (! looksLikePng || isSoundPng (bytes, size)))
        image = juce::ImageCache::getFromMemory (data, (int) size);
    if (image.isNull())
        reportOnce (name, "could not be decoded");
    return image;
}

juce::Image BuiltInMedia::renderDrawing (const juce::String& name, const void* data, size_t size, int width, int height)
{
    if (width < 1 || height < 1)
        return {};
    const auto hash = drawingHash (name, width, height) ^ (juce::int64) (juce::pointer_sized_int) data;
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
