#include <lube/objects/lube_ImageLoading.h>
#include <lube/objects/lube_ImageObject.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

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
}
