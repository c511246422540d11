// The tablet's thumbnails of a page: made side by side, each in its place,
// and kept by the bytes of their cover within a budget.
#include <druvo/remote/druvo_CoverThumbnails.h>
#include <druvo/remote/druvo_DruvoHttpServer.h>

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace
{
std::atomic<int> madeByTag { 0 };

/** A stand-in maker: the cover's bytes back, reversed, so each result shows which cover it came from. */
juce::MemoryBlock reversed (const void* bytes, size_t size)
{
    ++madeByTag;
    juce::MemoryBlock out (bytes, size);
    auto* b = static_cast<char*> (out.getData());
    std::reverse (b, b + size);
    // Long enough that the workers overlap.
    std::this_thread::sleep_for (std::chrono::microseconds (200));
    return out;
}

juce::MemoryBlock blockOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

juce::String textOf (const juce::MemoryBlock& block) { return block.toString(); }

juce::String backwards (juce::String text)
{
    std::string bytes (text.toStdString());
    std::reverse (bytes.begin(), bytes.end());
    return bytes;
}
} // namespace

TEST (CoverThumbnails, EachCoverGetsItsOwnInItsPlace)
{
    for (const int workers : { 0, 1, 3 })
    {
        druvo::CoverThumbnails thumbnails (reversed, 1u << 20, workers);
        std::vector<juce::MemoryBlock> covers;
        for (int n = 0; n < 20; ++n)
            covers.push_back (n % 5 == 4 ? juce::MemoryBlock() : blockOf ("cover " + juce::String (n)));
        const auto made = thumbnails.make (covers);
        ASSERT_EQ (made.size(), covers.size());
        for (int n = 0; n < 20; ++n)
            EXPECT_EQ (textOf (made[(size_t) n]), n % 5 == 4 ? juce::String() : backwards ("cover " + juce::String (n)))
                << workers << " workers, cover " << n;
        EXPECT_EQ (thumbnails.getNumMade(), 16) << "no thumbnail for a row without a cover";
        EXPECT_TRUE (thumbnails.make ({}).empty());
    }
}

TEST (CoverThumbnails, ACoverMetAgainIsNotMadeAgain)
{
    druvo::CoverThumbnails thumbnails (reversed);
    // An album's tracks share one cover; the second page repeats the first.
    const std::vector<juce::MemoryBlock> page { blockOf ("album"), blockOf ("album"), blockOf ("single"), blockOf ("album") };
    auto made = thumbnails.make (page);
    EXPECT_EQ (textOf (made[3]), "mubla");
    EXPECT_EQ (textOf (made[0]), "mubla");
    EXPECT_EQ (thumbnails.getNumMade(), 2) << "a cover met twice on one page is made once";
    made = thumbnails.make (page);
    EXPECT_EQ (thumbnails.getNumMade(), 2);
    EXPECT_EQ (textOf (made[2]), "elgnis");
    EXPECT_EQ (thumbnails.getNumKept(), 2u);
    // Same size, other bytes: another cover.
    made = thumbnails.make ({ blockOf ("albun") });
    EXPECT_EQ (textOf (made[0]), "nubla");
    EXPECT_EQ (thumbnails.getNumMade(), 3);
}

TEST (CoverThumbnails, TheLeastRecentlyUsedGoOverTheBudget)
{
    druvo::CoverThumbnails thumbnails (reversed, 30, 0);
    const auto a = blockOf ("aaaaaaaaaa"), b = blockOf ("bbbbbbbbbb"), c = blockOf ("cccccccccc"), d = blockOf ("dddddddddd");
    thumbnails.make ({ a, b, c });
    EXPECT_EQ (thumbnails.getBytesKept(), 30u);
    thumbnails.make ({ a }); // a used again: b is the oldest now
    thumbnails.make ({ d });
    EXPECT_EQ (thumbnails.getNumKept(), 3u);
    EXPECT_EQ (thumbnails.getBytesKept(), 30u);
    const int made = thumbnails.getNumMade();
    thumbnails.make ({ a, c, d });
    EXPECT_EQ (thumbnails.getNumMade(), made);
    thumbnails.make ({ b });
    EXPECT_EQ (thumbnails.getNumMade(), made + 1);
    // One larger than the whole budget is made and never kept.
    const auto big = blockOf (juce::String::repeatedString ("x", 40));
    thumbnails.make ({ big });
    EXPECT_LE (thumbnails.getBytesKept(), 30u);
    thumbnails.forgetAll();
    EXPECT_EQ (thumbnails.getNumKept(), 0u);
    EXPECT_EQ (thumbnails.getBytesKept(), 0u);
}

TEST (CoverThumbnails, ThePagesThumbnailsAreTheFrameworksPicturesMadeSideBySide)
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<juce::MemoryBlock> covers;
    for (int n = 0; n < 12; ++n)
    {
        juce::Image image (juce::Image::RGB, 80 + n, 90, true);
        juce::Random random (n);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        covers.push_back (n == 5 ? blockOf ("no picture") : out.getMemoryBlock());
    }
    druvo::CoverThumbnails thumbnails ([] (const void* bytes, size_t size) { return druvo::DruvoHttpServer::makeThumbnail (bytes, size); });
    const auto made = thumbnails.make (covers);
    for (size_t n = 0; n < covers.size(); ++n)
    {
        const auto alone = druvo::DruvoHttpServer::makeThumbnail (covers[n].getData(), covers[n].getSize());
        EXPECT_TRUE (made[n] == alone) << n;
        EXPECT_EQ (made[n].isEmpty(), n == 5) << n;
    }
}
