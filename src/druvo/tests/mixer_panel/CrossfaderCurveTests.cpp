#include "EngineTestSupport.h"

#include <druvo/mixer_panel/druvo_CrossfaderCurveDisplay.h>
#include <druvo/widgets/druvo_Palette.h>

#include <CaseTable.h>
#include <GuiTestSupport.h>

using namespace druvo;

namespace
{
struct Gains { double left, right; };

Gains evaluate (CrossfaderCurve& curve, double x, double shape = 0.0)
{
    Gains g { -1.0, -1.0 };
    curve.compute (x, g.left, g.right, shape);
    return g;
}
} // namespace

TEST (CrossfaderCurves, CurvesGiveTheirGains)
{
    CrossfaderCurves curves;
    struct Case { int curve; double x, shape, left, right; };
    const Case cases[] = {
        { CrossfaderCurves::constantPower, 0.5, 0.0, 0.70710678, 0.70710678 },
        { CrossfaderCurves::constantPower, 0.0, 0.0, 1.0, 0.0 },
        { CrossfaderCurves::constantVolume, 0.5, 0.0, 0.5, 0.5 },
        { CrossfaderCurves::constantVolume, 0.2, 0.0, 0.8, 0.2 },
        { CrossfaderCurves::mix, 0.5, 0.0, 1.0, 1.0 },
        { CrossfaderCurves::mix, 0.75, 0.0, 0.5, 1.0 },
        { CrossfaderCurves::mix, 0.25, 0.0, 1.0, 0.5 },
        { CrossfaderCurves::custom, 0.25, 0.5, 1.0, 0.5 },
        { CrossfaderCurves::custom, 0.5, 0.5, 1.0, 1.0 },
        { CrossfaderCurves::custom, 0.3, 0.0, 0.7, 0.3 },
        { CrossfaderCurves::custom, 0.999, 1.0, 1.0, 1.0 },
        { CrossfaderCurves::custom, 1.0, 1.0, 0.0, 1.0 },
        { CrossfaderCurves::custom, 0.0, 1.0, 1.0, 0.0 },
        { CrossfaderCurves::custom, 0.9, 1.5, 1.0, 1.0 }, // shape above 1: both sides full
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        curves.setSelectedCurve (c.curve);
        const auto g = evaluate (curves, c.x, c.shape);
        EXPECT_NEAR (g.left, c.left, 1.0e-6);
        EXPECT_NEAR (g.right, c.right, 1.0e-6);
    }
}

TEST (CrossfaderCurves, CustomAtShapeZeroIsConstantVolumeAndReverseSwaps)
{
    CustomCrossfaderCurve custom;
    ConstantVolumeCrossfaderCurve volume;
    for (int i = 0; i <= 20; ++i)
    {
        const double x = i / 20.0;
        const auto a = evaluate (custom, x, 0.0);
        const auto b = evaluate (volume, x);
        EXPECT_NEAR (a.left, b.left, 1.0e-12);
        EXPECT_NEAR (a.right, b.right, 1.0e-12);
    }
    CrossfaderCurves curves;
    for (int curve = 0; curve < 4; ++curve)
    {
        SCOPED_TRACE (curve);
        curves.setSelectedCurve (curve);
        curves.setReverse (false);
        const auto straight = evaluate (curves, 0.3, 0.4);
        curves.setReverse (true);
        const auto reversed = evaluate (curves, 0.3, 0.4);
        EXPECT_EQ (straight.left, reversed.right);
        EXPECT_EQ (straight.right, reversed.left);
    }
    // A registry without a selection passes both sides.
    CrossfaderCurves unselected;
    const auto g = evaluate (unselected, 0.2);
    EXPECT_EQ (g.left, 1.0);
    EXPECT_EQ (g.right, 1.0);
}

TEST (CrossfaderCurves, SettingsDisplayFollowsTheThreeSettings)
{
    druvo::test::EngineSettings settings;
    CrossfaderCurveSettingDisplay display (&settings.manager);
    // The stored values applied at once: preset 3 (mix), not reversed, shape 0.5.
    EXPECT_EQ (display.getCurves().getSelectedCurve(), 3);
    EXPECT_FALSE (display.getCurves().isReversed());
    EXPECT_EQ (display.getPainter().getCurve(), &display.getCurves());
    EXPECT_DOUBLE_EQ (display.getPainter().getShape(), 0.5);

    struct Case { int32_t id; int value; int selected; };
    const Case cases[] = { { SettingIds::crossfaderPreset, 7, 3 }, { SettingIds::crossfaderPreset, -2, 0 }, { SettingIds::crossfaderPreset, 2, 2 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        settings.setInt (c.id, c.value);
        EXPECT_EQ (display.getCurves().getSelectedCurve(), c.selected);
    }
    settings.setBool (SettingIds::crossfaderReverse, true);
    EXPECT_TRUE (display.getCurves().isReversed());
    settings.manager.setValue (SettingIds::crossfaderCurve, settings::PropertyValue (0.25));
    EXPECT_DOUBLE_EQ (display.getPainter().getShape(), 0.25);
}

TEST (CrossfaderCurves, PainterDrawsBothGainsOnGreyWithAnOutline)
{
    CrossfaderCurvesPainterComponent painter;
    painter.setSize (100, 58);
    {
        // Without a curve nothing at all is drawn.
        const auto image = tandro::test::paintToImage (painter);
        for (int y = 0; y < 58; y += 7)
            for (int x = 0; x < 100; x += 9)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    }
    CrossfaderCurves curves;
    curves.setSelectedCurve (CrossfaderCurves::constantVolume);
    painter.setCurve (&curves, 0.0);
    const auto image = tandro::test::paintToImage (painter);
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) < 40 && std::abs (a.getGreen() - b.getGreen()) < 40 && std::abs (a.getBlue() - b.getBlue()) < 40;
    };
    // Outline, background away from the lines.
    EXPECT_EQ (image.getPixelAt (0, 30), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (50, 57), juce::Colour (0xff000000));
    EXPECT_EQ (image.getPixelAt (20, 45), juce::Colour (0xff808080));
    // Gain 1 is 4 pixels below the top, gain 0 4 pixels above the bottom
    // (h - 8 = 50): at x = 10 the left gain 0.9 sits at y = 9, the right gain
    // 0.1 at y = 49; the two cross at the centre, y = 29.
    EXPECT_TRUE (near (image.getPixelAt (10, 9), Palette::yellow())) << image.getPixelAt (10, 9).toString();
    EXPECT_TRUE (near (image.getPixelAt (10, 49), Palette::redOrange())) << image.getPixelAt (10, 49).toString();
    EXPECT_TRUE (near (image.getPixelAt (90, 9), Palette::redOrange())) << image.getPixelAt (90, 9).toString();
    EXPECT_TRUE (near (image.getPixelAt (90, 49), Palette::yellow())) << image.getPixelAt (90, 49).toString();
}
