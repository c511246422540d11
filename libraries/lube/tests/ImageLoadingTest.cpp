#include <lube/objects/lube_ImageLoading.h>
#include <lube/objects/lube_ImageObject.h>

#include "CaseTable.h"
#include "FinishWithin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <vector>

TEST (ImageLoading, DamagedPicturesAreNoneAndDoNotCrash)
{
    juce::Image red (juce::Image::RGB, 6, 4, true);
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png, jpeg;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));
    ASSERT_TRUE (juce::JPEGImageFormat().writeImageToStream (red, jpeg));
    const auto cut = [] (const juce::MemoryOutputStream& whole, size_t size) { return juce::MemoryBlock (whole.getData(), size); };
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int width;
    } cases[] = {
        { "png", png.getMemoryBlock(), 6 },
        { "jpeg", jpeg.getMemoryBlock(), 6 },
        { "signature only", juce::MemoryBlock ("\x89PNG but nothing after it", 26), 0 },
        { "png cut in its header", cut (png, 20), 0 },
        { "png cut in its pixels", cut (png, png.getDataSize() - 16), 0 },
        { "text", juce::MemoryBlock ("no picture", 10), 0 },
        { "nothing", {}, 0 },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto image = lube::loadImage (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (image.isValid() ? image.getWidth() : 0, c.width) << c.name;
        EXPECT_EQ (lube::ImageObject ("x", c.bytes.getData(), c.bytes.getSize()).getImage().isValid(), c.width > 0);
    }
    EXPECT_EQ (lube::loadImage (png.getData(), png.getDataSize()).getPixelAt (2, 2), juce::Colours::red);
    EXPECT_FALSE (lube::loadImage (png.getData(), png.getDataSize(), 5).isValid()) << "wider than asked";
    EXPECT_FALSE (lube::loadImage (nullptr, 10).isValid());
    EXPECT_FALSE (lube::loadImage (juce::File ("/nonexistent/cover.png")).isValid());

    // From a file: a picture file is read whole; a FIFO or a device named as
    // one is not read at all (the FIFO's open would wait for ever).
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("cover.png");
    ASSERT_TRUE (file.replaceWithData (png.getData(), png.getDataSize()));
    EXPECT_EQ (lube::loadImage (file).getWidth(), 6);
    const auto fifo = folder.getChildFile ("fifo.png");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& notAFile : { fifo, juce::File ("/dev/zero"), juce::File ("/proc/self/mem") })
    {
        const auto loaded = tandro::test::finishWithin ([notAFile] { return lube::loadImage (notAFile).isValid(); }, std::chrono::seconds (10));
        ASSERT_TRUE (loaded.has_value()) << notAFile.getFullPathName() << ": the reading blocked";
        EXPECT_FALSE (*loaded) << notAFile.getFullPathName();
    }
}

namespace
{
// The offset of a JPEG marker (FF xx) in the bytes, or -1.
int jpegMarkerAt (const juce::MemoryBlock& bytes, unsigned char marker)
{
    for (size_t i = 0; i + 1 < bytes.getSize(); ++i)
        if ((unsigned char) bytes[i] == 0xFF && (unsigned char) bytes[i + 1] == marker)
            return (int) i;
    return -1;
}

juce::MemoryBlock jpegOf (int width, int height)
{
    juce::Image picture (juce::Image::RGB, width, height, true);
    picture.clear (picture.getBounds(), juce::Colours::blue);
    juce::MemoryOutputStream out;
    EXPECT_TRUE (juce::JPEGImageFormat().writeImageToStream (picture, out));
    return out.getMemoryBlock();
}
} // namespace

TEST (ImageLoading, PicturesBeyondTheLimitsAreRefusedBeforeDecoding)
{
    // A JPEG whose frame header claims 65,500 by 65,500 pixels (16 GB as ARGB).
    auto huge = jpegOf (16, 16);
    const int frame = jpegMarkerAt (huge, 0xC0);
    ASSERT_GT (frame, 0);
    for (const int at : { frame + 5, frame + 7 })
    {
        huge[(size_t) at] = (char) 0xFF;
        huge[(size_t) at + 1] = (char) 0xDC;
    }
    // One within each side's limit whose pixels are too many all the same.
    auto wide = jpegOf (16, 16);
    wide[(size_t) frame + 5] = (char) 0x3F; // 16,128 high
    wide[(size_t) frame + 7] = (char) 0x3F; // and wide
    wide[(size_t) frame + 6] = (char) 0;
    wide[(size_t) frame + 8] = (char) 0;
    // A GIF whose screen claims 65,000 by 65,000.
    juce::MemoryBlock gif ("GIF89a\xE8\xFD\xE8\xFD\0\0\0;", 14);
    // A PNG over the byte limit, and a JPEG over it.
    juce::MemoryOutputStream smallPng;
    juce::Image red (juce::Image::RGB, 4, 4, true);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, smallPng));
    juce::MemoryBlock bigPng (smallPng.getData(), smallPng.getDataSize());
    bigPng.setSize (lube::largestImageFileSize + 1, true);
    auto bigJpeg = jpegOf (8, 8);
    bigJpeg.setSize (lube::largestImageFileSize + 1, true);

    const struct
    {
        const char* name;
        const juce::MemoryBlock& bytes;
    } cases[] = {
        { "jpeg claiming 65,500 square", huge }, { "jpeg of 260 megapixels", wide }, { "gif claiming 65,000 square", gif },
        { "png over the byte limit", bigPng },   { "jpeg over the byte limit", bigJpeg },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_FALSE (lube::loadImage (c.bytes.getData(), c.bytes.getSize()).isValid()) << c.name;
    }
    EXPECT_EQ (lube::loadImage (jpegOf (640, 480).getData(), jpegOf (640, 480).getSize()).getWidth(), 640);
}

TEST (ImageLoading, AJpegOfNoiseIsAFailureNotACrash)
{
    // A valid header, then entropy-coded data of noise, cut or whole; and
    // noise in place of each of its header's segments.
    const auto good = jpegOf (256, 256);
    const int scan = jpegMarkerAt (good, 0xDA);
    ASSERT_GT (scan, 0);
    juce::Random random (11);
    for (const size_t noise : { (size_t) 10, (size_t) 5000, (size_t) 2 << 20 })
    {
        juce::MemoryBlock bytes (good.getData(), (size_t) scan + 14);
        std::vector<char> tail (noise);
        for (auto& b : tail)
            b = (char) random.nextInt (256);
        bytes.append (tail.data(), tail.size());
        const auto image = lube::loadImage (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (! image.isValid() || image.getWidth() == 256) << noise;
    }
    for (size_t at = 2; at < (size_t) scan; at += 7)
    {
        auto bytes = good;
        for (size_t i = at; i < at + 6 && i < (size_t) scan; ++i)
            bytes[i] = (char) random.nextInt (256);
        const auto image = lube::loadImage (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (! image.isValid() || image.getWidth() * image.getHeight() <= lube::largestImagePixels);
    }
}

TEST (ImageLoading, AJpegDrawnSmallIsDecodedAtTheSmallestSizeThatStillCoversIt)
{
    const struct
    {
        int width, height, atLeastWidth, atLeastHeight, decodedWidth, decodedHeight;
    } cases[] = {
        { 640, 480, 62, 61, 160, 120 }, // an eighth is 60 high, short of 61
        { 496, 488, 62, 61, 62, 61 },   // an eighth exactly
        { 500, 500, 62, 61, 63, 63 },   // an eighth, rounded up
        { 130, 130, 62, 61, 65, 65 },   // a half
        { 100, 100, 62, 61, 100, 100 }, // whole: a half would be smaller than asked
        { 640, 480, 0, 0, 640, 480 },   // no size asked: whole
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto jpeg = jpegOf (c.width, c.height);
        const auto image = lube::loadImageAtLeast (jpeg.getData(), jpeg.getSize(), c.atLeastWidth, c.atLeastHeight);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.decodedWidth);
        EXPECT_EQ (image.getHeight(), c.decodedHeight);
        // Still the picture: blue throughout.
        EXPECT_LT (std::abs ((int) image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getBlue() - 255), 8);
    }
    // Other formats come whole, and damaged bytes are still none.
    juce::Image red (juce::Image::ARGB, 300, 200, true);
    red.clear (red.getBounds(), juce::Colours::red.withAlpha ((juce::uint8) 128));
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (red, png));
    const auto whole = lube::loadImageAtLeast (png.getData(), png.getDataSize(), 62, 61);
    ASSERT_TRUE (whole.isValid());
    EXPECT_EQ (whole.getWidth(), 300);
    // Half-transparent pixels premultiplied as the framework's own reader keeps them.
    const auto framework = juce::PNGImageFormat::loadFrom (png.getData(), png.getDataSize());
    EXPECT_EQ (whole.getPixelAt (10, 10).getARGB(), framework.getPixelAt (10, 10).getARGB());
    EXPECT_FALSE (lube::loadImageAtLeast ("no picture", 10, 62, 61).isValid());
}
