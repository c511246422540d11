// The clock meters: phases read from two clocks, bar and cycle modes through
// their choice setting, stopped clocks, the sync meter's fractions and the
// dial's sectors read pixel by pixel.

#include <druvo/waveform/druvo_RotaryClockMeter.h>

#include <CaseTable.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace druvo;

namespace
{
/** A clock standing still at a chosen place of its bar and cycle. */
struct StillClock : BeatClock
{
    double msToPreviousBeat (int resolution, double) const override { return resolution == 6 ? inCycle : inBar; }
    double msToNextBeat (int resolution, double) const override { return resolution == 5 ? toBar : 0.0; }
    double msToNearestBeat (int, double) const override { return 0.0; }
    double getTempo (bool) const override { return 120.0; }
    bool isRunning() const override { return running; }
    bool hasTempoChanged() const override { return false; }

    /** At a fraction of a 2000 ms bar, in bar number (0 to 3) of the cycle. */
    void at (double fraction, int bar = 0)
    {
        inBar = -2000.0 * fraction;
        toBar = 2000.0 - std::abs (inBar);
        inCycle = -(2000.0 * bar + std::abs (inBar));
        notifyChanged (0);
    }

    double inBar = 0.0, toBar = 2000.0, inCycle = 0.0;
    bool running = true;
};

constexpr std::int32_t meterModeSetting = 0x7f0a0001;

struct ClockMeterFixture : ::testing::Test
{
    ClockMeterFixture()
    {
        settings::Setting record (meterModeSetting);
        record.define ("TestClockMeterMode", settings::PropertyValue ((std::int32_t) 5));
        manager.watchSetting (record);
    }

    settings::SettingsManager manager;
    StillClock one, two;
};
} // namespace

TEST_F (ClockMeterFixture, ThePhasesOfTheBarAndTheCycleFollowTheModeSetting)
{
    RotaryClockMeter meter (meterModeSetting, "meter", &manager);
    meter.setClock (1, &one);
    meter.setClock (2, &two);
    one.at (0.875, 3);
    two.at (0.025);
    EXPECT_EQ (meter.getBarValue (1), 350);
    EXPECT_EQ (meter.getCycleValue (1), 388); // 96.875 %
    EXPECT_EQ (meter.getShownValue (1), 350);
    EXPECT_EQ (meter.getShownValue (2), 10);
    EXPECT_FALSE (meter.getToggle().isOn());

    manager.setValue (meterModeSetting, settings::PropertyValue ((std::int32_t) 6));
    EXPECT_EQ (meter.getMode(), 6);
    EXPECT_EQ (meter.getShownValue (1), 388);
    EXPECT_TRUE (meter.getToggle().isOn());

    // Another value changes only the mode.
    manager.setValue (meterModeSetting, settings::PropertyValue ((std::int32_t) 7));
    EXPECT_EQ (meter.getMode(), 7);
    EXPECT_EQ (meter.getShownValue (1), 388);
    EXPECT_TRUE (meter.getToggle().isOn());
    meter.setClock (1, nullptr);
    meter.setClock (2, nullptr);
}

TEST_F (ClockMeterFixture, AClockWithoutABarOrStoppedShowsZero)
{
    RotaryClockMeter meter (meterModeSetting, "meter", &manager);
    meter.setClock (1, &one);
    one.at (0.5);
    EXPECT_EQ (meter.getShownValue (1), 200);

    one.inBar = one.toBar = one.inCycle = 0.0;
    one.notifyChanged (0);
    EXPECT_EQ (meter.getShownValue (1), 0);

    one.at (0.5);
    one.running = false;
    one.notifyChanged (0);
    EXPECT_EQ (meter.getShownValue (1), 0);
    one.at (0.75); // a stopped clock is not followed
    EXPECT_EQ (meter.getShownValue (1), 0);
    meter.setAlwaysUpdate (1, true);
    one.at (0.75);
    EXPECT_EQ (meter.getShownValue (1), 300);
    meter.setClock (1, nullptr);
}

TEST_F (ClockMeterFixture, TheToggleSwitchesBetweenBarAndCycle)
{
    RotaryClockMeter meter (meterModeSetting, "meter", &manager);
    EXPECT_EQ (meter.getToggle().getName(), "ToggleSyncModeButton");
    EXPECT_EQ (meter.getToggle().getTooltip(), "Toggle Cycle/Bar display");
    meter.setSize (40, 40);
    EXPECT_EQ (meter.getToggle().getBounds(), juce::Rectangle<int> (12, 12, 16, 16));

    meter.getToggle().triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return manager.getValue (meterModeSetting).getInt() == 6; }));
    meter.buttonClicked (&meter.getToggle());
    EXPECT_EQ (manager.getValue (meterModeSetting).getInt(), 5);

    SettingChoice choice (meterModeSetting, &manager);
    choice.setSix (true);
    EXPECT_TRUE (choice.equalsSix());
    choice.setSix (false);
    EXPECT_EQ (choice.getValue(), 5);
}

TEST (SyncMeter, FractionsOfThePhaseDifference)
{
    struct Case { int a, b; double first, second; };
    const Case cases[] = { { 350, 10, 0.15, 0.0 }, { 150, 10, 0.0, 0.35 }, { 10, 350, 0.0, 0.15 },
                           { 10, 150, 0.35, 0.0 }, { 100, 104, 0.0, 0.0 }, { 104, 100, 0.0, 0.0 }, { 0, 0, 0.0, 0.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const auto [first, second] = SyncMeter::fractionsFor (c.a, c.b);
        EXPECT_DOUBLE_EQ (first, c.first);
        EXPECT_DOUBLE_EQ (second, c.second);
    }
}

TEST_F (ClockMeterFixture, TheSyncMeterSendsHalfPlusHalfTheFraction)
{
    SyncMeter meter (meterModeSetting, "sync", &manager);
    meter.setClock (1, &one);
    meter.setClock (2, &two);
    one.at (0.875);
    two.at (0.025);
    EXPECT_DOUBLE_EQ (0.5 + meter.getFirstFraction() / 2.0, 0.575);
    EXPECT_DOUBLE_EQ (0.5 + meter.getSecondFraction() / 2.0, 0.5);
    one.at (0.375);
    EXPECT_DOUBLE_EQ (0.5 + meter.getFirstFraction() / 2.0, 0.5);
    EXPECT_DOUBLE_EQ (0.5 + meter.getSecondFraction() / 2.0, 0.675);
    meter.setClock (1, nullptr);
    meter.setClock (2, nullptr);
}

TEST_F (ClockMeterFixture, SectorsAreDrawnFromTwelveOClockAndTogetherWhenInSync)
{
    RotaryClockMeter meter (meterModeSetting, "meter", &manager);
    meter.setClock (1, &one);
    meter.setClock (2, &two);
    meter.setSize (40, 40);
    meter.getToggle().setVisible (false);
    auto picture = [&] {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    };

    one.at (0.375); // 150: a quarter and a half of the next
    two.at (0.0);
    auto image = picture();
    const auto first = RotaryClockMeter::getBuiltInImage (0).getPixelAt (32, 32);
    EXPECT_GT (image.getPixelAt (30, 8).getAlpha(), 200);  // top right
    EXPECT_GT (image.getPixelAt (34, 24).getAlpha(), 200); // bottom right, before half of it
    EXPECT_EQ (image.getPixelAt (24, 34).getAlpha(), 0);   // bottom right, past the half
    EXPECT_EQ (image.getPixelAt (10, 30).getAlpha(), 0);   // bottom left
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);   // top left
    EXPECT_NEAR (image.getPixelAt (30, 8).getRed(), first.getRed(), 60);
    EXPECT_GT (image.getPixelAt (30, 8).getRed(), image.getPixelAt (30, 8).getBlue());

    two.at (0.38); // within one percent: one sector in the in-sync picture
    image = picture();
    const auto pixel = image.getPixelAt (30, 8);
    EXPECT_GT (pixel.getGreen(), pixel.getRed());
    EXPECT_GT (pixel.getGreen(), pixel.getBlue());
    EXPECT_LE (meter.getNumCachedMasks(), 2);
    meter.setSize (30, 30);
    EXPECT_EQ (meter.getNumCachedMasks(), 0);

    // Nothing to draw into: nothing drawn, nothing made.
    meter.setSize (0, 0);
    juce::Image empty (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (empty);
    meter.paint (g);
    EXPECT_EQ (meter.getNumCachedMasks(), 0);
    meter.setClock (1, nullptr);
    meter.setClock (2, nullptr);
}

TEST_F (ClockMeterFixture, TheWrapperHoldsTheMeterSquareAtItsLeft)
{
    RotaryClockMeter meter (meterModeSetting, "meter", &manager);
    RotaryClockMeterWrapper wrapper (meter);
    wrapper.setSize (90, 30);
    EXPECT_EQ (meter.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
    juce::Image image (juce::Image::ARGB, 90, 30, true);
    juce::Graphics g (image);
    wrapper.paint (g);
    EXPECT_GT (image.getPixelAt (60, 15).getAlpha(), 200);
}
