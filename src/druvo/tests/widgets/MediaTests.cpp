#include "DruvoTestHelpers.h"

#include <druvo/widgets/druvo_BuiltInMedia.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

TEST (BuiltInMedia, PicturesAndDrawingsAreCompiledIn)
{
    int count = 0;
    druvo::BuiltInMedia::getEntries (count);
    EXPECT_GE (count, 4);
    EXPECT_EQ (druvo::BuiltInMedia::getImage ("refresh.png").getWidth(), 24);
    EXPECT_TRUE (druvo::BuiltInMedia::getImage ("refresh_over.png").isValid());
    const auto drawing = druvo::BuiltInMedia::getDrawing ("drop_target.svg", 50, 40);
    ASSERT_TRUE (drawing.isValid());
    EXPECT_EQ (drawing.getWidth(), 50);
    EXPECT_EQ (drawing, druvo::BuiltInMedia::getDrawing ("drop_target.svg", 50, 40)); // from the cache

    druvo::DruvoLookAndFeel lf;
    auto refresh = lf.createFileBrowserRefreshButton();
    EXPECT_NE (dynamic_cast<juce::ImageButton*> (refresh.get()), nullptr);
    EXPECT_EQ (refresh->getName(), "refreshButton");
}

TEST (BuiltInMedia, BrokenPicturesGiveTheNullImageAndOneLogLine)
{
    const auto* png = druvo::BuiltInMedia::find ("refresh.png");
    ASSERT_NE (png, nullptr);
    // A byte of the compressed pixels changed, with the chunk's checksum made
    // to match: only inflating the data finds the damage.
    std::vector<unsigned char> damaged (png->data, png->data + png->size);
    size_t idat = 8;
    while (std::memcmp (damaged.data() + idat + 4, "IDAT", 4) != 0)
        idat += 12 + ((size_t) damaged[idat] << 24 | (size_t) damaged[idat + 1] << 16 | (size_t) damaged[idat + 2] << 8 | damaged[idat + 3]);
    const size_t length = (size_t) damaged[idat + 2] << 8 | damaged[idat + 3];
    damaged[idat + 8 + length / 2] ^= 0x5a;
    const auto crc = (juce::uint32) crc32 (0L, damaged.data() + idat + 4, (uInt) (4 + length));
    for (int i = 0; i < 4; ++i)
        damaged[idat + 8 + length + (size_t) i] = (unsigned char) (crc >> (24 - 8 * i));
    std::vector<unsigned char> badChecksum (png->data, png->data + png->size);
    badChecksum[idat + 8] ^= 0x01;

    const char garbage[] = "<svg this is <<< not xml";
    const char notSvg[] = "<html><body/></html>";
    struct Case { const char* name; bool svg; const void* data; size_t size; };
    const Case cases[] = {
        { "truncated.png", false, png->data, (size_t) png->size / 2 },
        { "header-only.png", false, png->data, 8 },
        { "empty.png", false, nullptr, 0 },
        { "damaged-pixels.png", false, damaged.data(), damaged.size() },
        { "bad-checksum.png", false, badChecksum.data(), badChecksum.size() },
        { "garbage.svg", true, garbage, sizeof (garbage) - 1 },
        { "not-svg.svg", true, notSvg, sizeof (notSvg) - 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        druvo::test::LogCapture log;
        for (int i = 0; i < 2; ++i)
        {
            const auto image = c.svg ? druvo::BuiltInMedia::renderDrawing (c.name, c.data, c.size, 30, 30)
                                     : druvo::BuiltInMedia::decodeImage (c.name, c.data, c.size);
            EXPECT_TRUE (image.isNull());
        }
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].contains (c.name));
    }

    druvo::test::LogCapture log;
    EXPECT_TRUE (druvo::BuiltInMedia::getImage ("missing.png").isNull());
    EXPECT_TRUE (log.lines[0].contains ("missing.png"));
}
