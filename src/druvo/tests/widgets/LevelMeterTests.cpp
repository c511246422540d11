#include "GuiTestSupport.h"
#include "RealtimeCheck.h"
#include "TestSupport.h"

#include <druvo/widgets/druvo_DruvoLookAndFeel.h>
#include <druvo/widgets/druvo_LevelMeter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
constexpr juce::uint32 litArgb = 0xFFFF0000;
constexpr juce::uint32 unlitArgb = 0xFF000040;

// A look-and-feel whose meter images are one flat lit and one flat unlit colour.
std::unique_ptr<druvo::DruvoLookAndFeel> makeFlatMeterLook()
{
    auto lf = std::make_unique<druvo::DruvoLookAndFeel>();
    for (int id : { (int) druvo::DruvoLookAndFeel::meterStartColourId, (int) druvo::DruvoLookAndFeel::meterMiddleColourId,
                    (int) druvo::DruvoLookAndFeel::meterEndColourId })
        lf->setColour (id, juce::Colour (litArgb));
    lf->setColour (druvo::DruvoLookAndFeel::meterUnlitColourId, juce::Colour (unlitArgb));
    lf->setColour (druvo::DruvoLookAndFeel::meterGapColourId, juce::Colours::black);
    return lf;
}

float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

bool isLit (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB() == litArgb; }

int litRowsInColumn (const juce::Image& image, int x)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        n += isLit (image, x, y) ? 1 : 0;
    return n;
}
}

TEST (SegmentedMeterScale, FollowsTheDecibelTable)
{
    struct Case { float level; float position; };
    const Case cases[] = {
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { fromDb (-80.0f), 0.0f },
        { fromDb (-70.0f), 0.0f },
        { fromDb (-65.0f), 5.0f * 0.0025f * 0.85f },
        { fromDb (-60.0f), 0.025f * 0.85f },
        { fromDb (-45.0f), (0.075f + 5.0f * 0.0075f) * 0.85f },
        { fromDb (-40.0f), 0.15f * 0.85f },
        { fromDb (-30.0f), 0.3f * 0.85f },
        { fromDb (-20.0f), 0.5f * 0.85f },
        { 1.0f, 0.85f },
        { fromDb (6.0f), 1.15f * 0.85f },
        { fromDb (12.0f), 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        EXPECT_NEAR (druvo::segmentedMeterScale (c.level), c.position, 1.0e-4f);
    }
}

TEST (ContinuousStereoVuMeter, BarsAndHalfRangeLevel)
{
    auto lf = makeFlatMeterLook();
    druvo::ContinuousStereoVuMeter meter (1.0, false, false, 2);
    meter.setLookAndFeel (lf.get());
    meter.setSize (42, 100);
    EXPECT_EQ (meter.getBarWidth(), 20);
    ASSERT_TRUE (meter.getOnImage().isValid());
    EXPECT_EQ (meter.getOnImage().getWidth(), 20);
    EXPECT_EQ (meter.getOnImage().getHeight(), 100);
    EXPECT_NEAR (meter.getFullScale(), 1.122, 0.001);

    const float half = (float) meter.getFullScale() * 0.5f;
    meter.setChannel (0, half, half, 1.0f, false);
    meter.setChannel (1, half, half, 1.0f, false);
    const auto image = tandro::test::paintToImage (meter);
    for (int x : { 0, 19, 22, 41 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (litRowsInColumn (image, x), 50);
        EXPECT_TRUE (isLit (image, x, 50));
        EXPECT_TRUE (isLit (image, x, 99));
        EXPECT_EQ (image.getPixelAt (x, 49).getARGB(), unlitArgb);
    }
    for (int x : { 20, 21 })
        EXPECT_EQ (image.getPixelAt (x, 60).getAlpha(), 0) << x;
    meter.setLookAndFeel (nullptr);
}

TEST (ContinuousStereoVuMeter, TopDownPeaksAndMissingImages)
{
    druvo::ContinuousStereoVuMeter bare (0.0, true, false, 2);
    bare.setSize (10, 10);
    bare.setLookAndFeel (nullptr);
    auto black = tandro::test::paintToImage (bare);
    if (bare.getOnImage().isNull())
    {
        EXPECT_EQ (black.getPixelAt (5, 5).getARGB(), 0xFF000000);
    }

    auto lf = makeFlatMeterLook();
    struct Case { bool topDown; float level, peak; int litAt, peakAt, darkAt; };
    const Case cases[] = {
        { false, 0.5f, 0.8f, 90, 20, 30 },
        { true, 0.5f, 0.8f, 10, 80, 60 },
        { false, 0.5f, 0.5f, 90, -1, 30 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.topDown ? "top-down " : "bottom-up ") + juce::String (c.peak));
        druvo::ContinuousStereoVuMeter meter (0.0, true, c.topDown, 2);
        meter.setLookAndFeel (lf.get());
        meter.setSize (22, 100);
        meter.setChannel (0, c.level, c.peak, 1.0f, false);
        const auto image = tandro::test::paintToImage (meter);
        EXPECT_EQ (litRowsInColumn (image, 5), 50 + (c.peakAt >= 0 ? 2 : 0));
        EXPECT_TRUE (isLit (image, 5, c.litAt));
        if (c.peakAt >= 0)
        {
            EXPECT_TRUE (isLit (image, 5, c.peakAt));
        }
        EXPECT_FALSE (isLit (image, 5, c.darkAt));
        EXPECT_EQ (litRowsInColumn (image, 15), 0);
        meter.setLookAndFeel (nullptr);
    }
}

TEST (SegmentedStereoVuMeter, SnapsToSegments)
{
    struct Case { float level; int length; int lit; };
    const Case cases[] = {
        { 0.0f, 44, 0 },
        { fromDb (-70.0f), 44, 0 },
        { 1.0f, 44, 36 },         // 44 x 0.85 = 37.4 -> 37, nearer 36 than 39
        { 1.0f, 98, 84 },         // 83.3 -> 83, nearer 84 than 81
        { fromDb (20.0f), 44, 44 }, // full: the upper boundary is capped at the length
        { fromDb (-20.0f), 44, 18 }, // 18.7 -> 19, nearer 18
        { fromDb (-20.0f), 41, 18 }, // 17.4 -> 17, tie-free: nearer 18
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.level) + " over " + juce::String (c.length));
        EXPECT_EQ (druvo::SegmentedStereoVuMeter::snappedLitLength (c.level, c.length, 3), c.lit);
    }
    EXPECT_EQ (druvo::SegmentedStereoVuMeter::snappedLitLength (1.0f, 10, 4), 10); // 9: between 8 and the capped 10
    EXPECT_EQ (druvo::SegmentedStereoVuMeter::peakLength (1.0f, 44, 3), 36);
    EXPECT_EQ (druvo::SegmentedStereoVuMeter::peakLength (fromDb (-20.0f), 44, 3), 18);
}

TEST (SegmentedStereoVuMeter, TrimsItsHeightToWholeSegments)
{
    auto lf = makeFlatMeterLook();
    druvo::SegmentedStereoVuMeter meter (3.0, 2, 3, 1, true, {}, {}, true, 9);
    meter.setLookAndFeel (lf.get());
    struct Case { int height, trimmed; };
    const Case cases[] = { { 50, 48 }, { 48, 48 }, { 49, 48 }, { 100, 99 }, { 5, 5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        EXPECT_EQ (meter.trimmedHeight (c.height), c.trimmed);
    }
    meter.setSize (24, 50);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return meter.getHeight() == 48; }));
    EXPECT_EQ (meter.getWidth(), 24);
    EXPECT_EQ ((meter.getHeight() - 4) % 3, 2);
    ASSERT_TRUE (meter.getOnImage().isValid());
    EXPECT_EQ (meter.getOnImage().getWidth(), 3);
    EXPECT_EQ (meter.getOnImage().getHeight(), 44);
    meter.setLookAndFeel (nullptr);
}

TEST (SegmentedStereoVuMeter, PaintsLevelsAndPeaksInBothOrientations)
{
    auto lf = makeFlatMeterLook();
    juce::Image background (juce::Image::ARGB, 102, 15, true);
    background.clear (background.getBounds(), juce::Colour (0xFF202020));

    // Vertical: 0 dB on channel 0 lights 36 of 44 pixels at x 2..4; channel 1 silent at x 18.
    {
        druvo::SegmentedStereoVuMeter meter (3.0, 2, 3, 1, true, {}, {}, true, 9);
        meter.setLookAndFeel (lf.get());
        meter.setSize (24, 48);
        meter.setChannel (0, 1.0f, 1.0f, 1.0f, false);
        meter.setChannel (1, 0.0f, fromDb (-20.0f), 1.0f, false);
        const auto image = tandro::test::paintToImage (meter);
        int litPixels = 0;
        for (int y = 2; y < 46; ++y)
            litPixels += isLit (image, 3, y) ? 1 : 0;
        EXPECT_EQ (litPixels, 24); // 36 pixels = 12 pitches of 2 lit pixels
        EXPECT_FALSE (isLit (image, 3, 2 + 44 - 36 - 1));
        // channel 1: only the peak segment below 18 pixels from the bottom
        int peakPixels = 0;
        for (int y = 2; y < 46; ++y)
            peakPixels += isLit (image, 18, y) ? 1 : 0;
        EXPECT_EQ (peakPixels, 2);
        tandro::test::saveSnapshot (meter, "vertical");
        meter.setLookAndFeel (nullptr);
    }
    // Horizontal: the lit image is turned; channel 0 at y 2, channel 1 at y 11.
    {
        druvo::SegmentedStereoVuMeter meter (3.0, 2, 2, 1, true, {}, background, false, 9);
        meter.setLookAndFeel (lf.get());
        meter.setSize (102, 15);
        ASSERT_TRUE (meter.getOnImage().isValid());
        EXPECT_EQ (meter.getOnImage().getWidth(), 98);
        EXPECT_EQ (meter.getOnImage().getHeight(), 2);
        meter.setChannel (0, 1.0f, 1.0f, 0.0f, false);
        meter.setChannel (1, fromDb (-20.0f), fromDb (-20.0f), 1.0f, false);
        const auto image = tandro::test::paintToImage (meter);
        int row0 = 0, row1 = 0;
        for (int x = 0; x < 102; ++x)
        {
            row0 += isLit (image, x, 2) ? 1 : 0;
            row1 += isLit (image, x, 11) ? 1 : 0;
        }
        EXPECT_EQ (row0, 2 * 84 / 3);
        EXPECT_EQ (row1, 2 * 42 / 3);
        EXPECT_EQ (image.getPixelAt (50, 7).getARGB(), 0xFF202020);
        tandro::test::saveSnapshot (meter, "horizontal");
        meter.setLookAndFeel (nullptr);
    }
}

TEST (SegmentedStereoVuMeter, TheAudioSideNeverWaits)
{
    druvo::SegmentedStereoVuMeter meter (3.0, 2, 3, 1, true, {}, {}, true, 9);
    meter.setSize (24, 98);
    long allocations = -1, lockWaits = -1;
    std::thread audio ([&] {
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i < 1000; ++i)
        {
            meter.setChannel (i % 2, (float) i / 1000.0f, 0.5f, 0.25f, i % 7 == 0);
            meter.setChannel (4, 1.0f, 1.0f, 1.0f, true); // no such channel: ignored
        }
        allocations = check.allocations();
        lockWaits = check.lockWaits();
    });
    // The message thread paints meanwhile.
    for (int i = 0; i < 20; ++i)
        tandro::test::paintToImage (meter);
    audio.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (lockWaits, 0);
    EXPECT_FLOAT_EQ (meter.getChannel (1).value1, 0.999f);
    EXPECT_EQ (meter.getChannel (4), skarn::VuMeterDisplayBase::Channel {});
}
