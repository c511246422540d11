#include "CaseTable.h"
#include "EngineTestSupport.h"
#include "GuiTestSupport.h"
#include "OfflineAudioDevice.h"
#include "RealtimeCheck.h"
#include "TestSupport.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/controllers/druvo_ExternalControlLayoutSwitcher.h>
#include <druvo/deck_engine/druvo_ScopeControlMedia.h>
#include <druvo/deck_panel/druvo_ExternalControlDevice.h>
#include <druvo/deck_panel/druvo_ExternalControlHud.h>
#include <druvo/deck_panel/druvo_ExternalControlWidgets.h>
#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>
#include <druvo/widgets/druvo_ContinuousVuMeter.h>
#include <druvo/widgets/druvo_DruvoLookAndFeel.h>

#include <control/control_ControlCenter.h>
#include <control/control_ControlState.h>
#include <services/services_Services.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace druvo;

namespace
{
constexpr juce::uint32 overlayLitArgb = 0xFFFF0000;
constexpr juce::uint32 overlayUnlitArgb = 0xFF000040;

// The settings the control decks read that the engine's provider leaves to
// others: the thresholds and the browser's deck views.
struct ControlDeckSettings final : settings::SettingsProvider
{
    int32_t getNumSettings() override { return 4; }
    void getSettingIds (juce::Array<int32_t>& ids) override
    {
        ids.addArray ({ SettingIds::thresholdLeft, SettingIds::thresholdRight, SettingIds::leftDeckView, SettingIds::rightDeckView });
    }
    void describeSetting (int32_t id, settings::Setting& record) override
    {
        if (id == SettingIds::thresholdLeft)
            record.define ("Threshold Left", settings::PropertyValue ((int32_t) -40));
        else if (id == SettingIds::thresholdRight)
            record.define ("Threshold Right", settings::PropertyValue ((int32_t) -40));
        else if (id == SettingIds::leftDeckView)
            record.define ("Left Deck View", settings::PropertyValue (juce::String ("fullArtwork")));
        else if (id == SettingIds::rightDeckView)
            record.define ("Right Deck View", settings::PropertyValue (juce::String ("fullArtwork")));
    }
};

struct Settings : druvo::test::EngineSettings
{
    Settings() { manager.addProvider (controlDecks); }
    ~Settings() { manager.removeProvider (controlDecks); }
    void setText (int32_t id, const juce::String& text) { manager.setValue (id, settings::PropertyValue (text)); }
    ControlDeckSettings controlDecks;
};

std::unique_ptr<DruvoLookAndFeel> flatMeterLook()
{
    auto lf = std::make_unique<DruvoLookAndFeel>();
    for (int id : { (int) DruvoLookAndFeel::meterStartColourId, (int) DruvoLookAndFeel::meterMiddleColourId,
                    (int) DruvoLookAndFeel::meterEndColourId })
        lf->setColour (id, juce::Colour (overlayLitArgb));
    lf->setColour (DruvoLookAndFeel::meterUnlitColourId, juce::Colour (overlayUnlitArgb));
    lf->setColour (DruvoLookAndFeel::meterGapColourId, juce::Colours::black);
    return lf;
}

/** An audio device manager over an offline card with that many inputs, all switched on. */
struct Card
{
    explicit Card (int inputs)
    {
        tandro::test::OfflineDeviceSpec spec;
        spec.inputChannelNames.clear();
        for (int i = 0; i < 8; ++i)
            spec.inputChannelNames.add ("In " + juce::String (i + 1));
        devices.addAudioDeviceType (std::make_unique<tandro::test::OfflineAudioIODeviceType> ("Offline", std::vector { spec }));
        devices.setCurrentAudioDeviceType ("Offline", true);
        setInputs (inputs);
    }
    ~Card() { devices.closeAudioDevice(); }

    void setInputs (int inputs)
    {
        auto setup = devices.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = "Offline Device";
        setup.useDefaultInputChannels = false;
        setup.inputChannels.clear();
        setup.inputChannels.setRange (0, inputs, true);
        setup.useDefaultOutputChannels = true;
        const auto error = devices.setAudioDeviceSetup (setup, true);
        EXPECT_TRUE (error.isEmpty()) << error;
        auto* device = devices.getCurrentAudioDevice();
        EXPECT_TRUE (device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() == inputs);
    }

    juce::AudioDeviceManager devices;
};

struct CountingScope final : ControlScopeSink
{
    void pushControlSignal (const float*, const float* right, int n) noexcept override
    {
        ++blocks;
        frames += n;
        lastRight = n > 0 ? right[n - 1] : 0.0f;
    }
    int blocks = 0, frames = 0;
    float lastRight = 0.0f;
};

struct LevelSink final : ControlLevelSink
{
    void setControlLevel (float l) noexcept override { level = l; }
    float level = -1.0f;
};

struct Gauge final : SettableValue<double>
{
    void setValue (double v) noexcept override { value = v; }
    double value = -1.0;
};

juce::Colour colourOf (const juce::Colour& c) { return c.withAlpha ((juce::uint8) 255); }
} // namespace

//==============================================================================
TEST (ContinuousVuMeter, PaintsBlackUntilItIsSized)
{
    ContinuousVuMeter meter (0.0, true, false, false);
    auto lf = flatMeterLook();
    meter.setLookAndFeel (lf.get());
    meter.setChannelValues (0, 0.5f, 0.75f, 1.0f, false);
    // Painted at a size without a resize: the pictures are still null.
    juce::Image image (juce::Image::ARGB, 20, 6, true);
    {
        juce::Graphics g (image);
        meter.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xff000000u);
    EXPECT_EQ (image.getPixelAt (19, 5).getARGB(), 0xff000000u);
    meter.setLookAndFeel (nullptr);
}

TEST (ContinuousVuMeter, LightsUpToTheLevelAndDrawsThePeakAboveIt)
{
    struct Case
    {
        const char* name;
        float level, peak;
        int litEnd;       // first unlit x
        int peakLine;     // x of the 2-pixel line, or -1
    };
    const Case cases[] = {
        { "half scale, peak at three quarters", 0.5f, 0.75f, 50, 75 },
        { "silence", 0.0f, 0.0f, 0, -1 },
        { "full scale", 1.0f, 1.0f, 100, -1 },
        { "peak at the level", 0.5f, 0.5f, 50, -1 },
        { "peak below the level", 0.5f, 0.25f, 50, -1 },
        { "above full scale: lit to the edge", 4.0f, 4.0f, 100, -1 },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, -1 },
    };
    auto lf = flatMeterLook();
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ContinuousVuMeter meter (0.0, true, false, false);
        meter.setLookAndFeel (lf.get());
        meter.setSize (100, 8);
        meter.setChannelValues (0, c.level, c.peak, 0.5f, false);
        const auto image = tandro::test::paintToImage (meter);
        for (int x = 0; x < 100; ++x)
        {
            const auto argb = image.getPixelAt (x, 4).getARGB();
            if (x < c.litEnd)
                EXPECT_EQ (argb, overlayLitArgb) << "x " << x;
            else if (c.peakLine >= 0 && (x == c.peakLine || x == c.peakLine + 1))
                EXPECT_NE (argb, overlayUnlitArgb) << "peak line at x " << x; // the lit picture at half opacity over the unlit
            else
                EXPECT_EQ (argb, overlayUnlitArgb) << "x " << x;
        }
        meter.setLookAndFeel (nullptr);
    }
}

TEST (ContinuousVuMeter, VerticalMetersLightFromTheBottomOrTheTop)
{
    auto lf = flatMeterLook();
    for (const bool inverted : { false, true })
    {
        SCOPED_TRACE (inverted ? "inverted" : "upright");
        ContinuousVuMeter meter (0.0, false, inverted, true);
        meter.setLookAndFeel (lf.get());
        meter.setSize (6, 40);
        meter.setChannelValues (0, 0.25f, 0.0f, 1.0f, false);
        const auto image = tandro::test::paintToImage (meter);
        EXPECT_EQ (image.getPixelAt (3, inverted ? 0 : 39).getARGB(), overlayLitArgb);
        EXPECT_EQ (image.getPixelAt (3, inverted ? 9 : 30).getARGB(), overlayLitArgb);
        EXPECT_EQ (image.getPixelAt (3, inverted ? 10 : 29).getARGB(), overlayUnlitArgb);
        meter.setLookAndFeel (nullptr);
    }
}

//==============================================================================
namespace
{
struct ColourProbe final : DeckColoured
{
    ColourProbe (settings::SettingsManager* m, int s) : DeckColoured (m), side (s) {}
    void setDeckColour (juce::Colour c) override
    {
        colour = c;
        ++calls;
    }
    juce::uint8 getDeckIndex() const override { return (juce::uint8) side; }
    int side;
    juce::Colour colour;
    int calls = 0;
};
} // namespace

TEST (DeckColoured, ShowsThePlayerTheControlDeckDrives)
{
    using namespace SettingIds;
    struct Case
    {
        const char* name;
        int side;
        bool on, a, b;
        juce::Colour expected;
    };
    const Case cases[] = {
        { "left off, whatever it names: A", 0, false, false, true, DeckColoured::playerAColour() },
        { "right off: B", 1, false, true, false, DeckColoured::playerBColour() },
        { "left on, controls A", 0, true, true, false, DeckColoured::playerAColour() },
        { "left on, controls B", 0, true, false, true, DeckColoured::playerBColour() },
        { "right on, controls A", 1, true, true, false, DeckColoured::playerAColour() },
        { "on, neither: neutral", 0, true, false, false, DeckColoured::neutralColour() },
        { "right on, neither: neutral", 1, true, false, false, DeckColoured::neutralColour() },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        Settings settings;
        ColourProbe probe (&settings.manager, c.side);
        // Set the switches first, then the control deck: its change colours the widget.
        settings.manager.setValue (c.side == 0 ? leftDeckControlsA : rightDeckControlsA, settings::PropertyValue (c.a));
        settings.manager.setValue (c.side == 0 ? leftDeckControlsB : rightDeckControlsB, settings::PropertyValue (c.b));
        settings.setBool (c.side == 0 ? controlDeckLeft : controlDeckRight, ! c.on);
        settings.setBool (c.side == 0 ? controlDeckLeft : controlDeckRight, c.on);
        EXPECT_EQ (probe.colour, c.expected);
        EXPECT_EQ (DeckColoured::colourFor (settings.manager, c.side), c.expected);
    }
}

TEST (DeckColoured, IgnoresTheOtherSidesAndOtherSettings)
{
    Settings settings;
    ColourProbe left (&settings.manager, 0);
    settings.setBool (SettingIds::rightDeckControlsA, true);
    settings.setBool (SettingIds::controlDeckRight, true);
    settings.setInt (SettingIds::inputRoutingMode, 3);
    EXPECT_EQ (left.calls, 0);
    settings.setBool (SettingIds::controlDeckLeft, true);
    EXPECT_EQ (left.calls, 1);
    EXPECT_EQ (left.colour, DeckColoured::neutralColour());
}

//==============================================================================
TEST (DeckControlButton, InputsNeededFollowTheRoutingMode)
{
    struct Case
    {
        int mode, left, right;
    };
    const Case cases[] = { { 0, 2, 4 }, { 1, 4, 2 }, { 2, 2, 6 }, { 3, 6, 2 }, { 4, 4, 6 }, { 5, 6, 4 },
                           { 6, 2, 4 }, { -1, 2, 4 }, { 1000, 2, 4 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (DeckControlButton::inputsNeeded (c.mode, 0), c.left);
        EXPECT_EQ (DeckControlButton::inputsNeeded (c.mode, 1), c.right);
    }
}

TEST (DeckControlButton, ModeTwoWithFourInputsDisablesTheRightControlDeck)
{
    Settings settings;
    settings.setInt (SettingIds::inputRoutingMode, 2);
    Card card (4);
    DeckControlButton leftA (0, true, &settings.manager, &card.devices), leftB (0, false, &settings.manager, &card.devices);
    DeckControlButton rightA (1, true, &settings.manager, &card.devices), rightB (1, false, &settings.manager, &card.devices);
    EXPECT_TRUE (leftA.isEnabled());
    EXPECT_TRUE (leftB.isEnabled());
    EXPECT_FALSE (rightA.isEnabled());
    EXPECT_FALSE (rightB.isEnabled());
    EXPECT_EQ (rightA.getTooltip(), "Use Control Deck 2");
    EXPECT_EQ (leftA.getTooltip(), "Use Control Deck 1");

    // A switch of the card re-evaluates every button.
    card.setInputs (6);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (rightA.isEnabled());
    EXPECT_TRUE (rightB.isEnabled());
    card.setInputs (2);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (leftA.isEnabled());
    EXPECT_FALSE (rightB.isEnabled());

    // So does a change of the mode.
    settings.setInt (SettingIds::inputRoutingMode, 1);
    EXPECT_FALSE (leftA.isEnabled());
    EXPECT_TRUE (rightA.isEnabled());
}

TEST (DeckControlButton, WithoutADeviceItStaysDisabled)
{
    Settings settings;
    DeckControlButton button (0, true, &settings.manager, nullptr);
    EXPECT_FALSE (button.isEnabled());
    settings.setBool (SettingIds::leftDeckControlsA, true);
    EXPECT_TRUE (button.getToggleState()); // it still shows its setting
    EXPECT_FALSE (button.isEnabled());
}

TEST (DeckControlButton, AClickWritesItsSettingAndTheOtherButtonFollows)
{
    Settings settings;
    FakeControlMediaManager rule (&settings.manager); // the switches' exclusion
    Card card (4);
    DeckControlButton a (0, true, &settings.manager, &card.devices), b (0, false, &settings.manager, &card.devices);
    a.setBounds (0, 0, 25, 14);
    b.setBounds (0, 0, 25, 14);
    a.triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (settings.getBool (SettingIds::leftDeckControlsA));
    EXPECT_TRUE (a.getToggleState());
    EXPECT_EQ (a.getState(), 1);

    b.triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (settings.getBool (SettingIds::leftDeckControlsB));
    EXPECT_FALSE (settings.getBool (SettingIds::leftDeckControlsA));
    EXPECT_TRUE (b.getToggleState());
    EXPECT_FALSE (a.getToggleState());
}

TEST (DeckControlButton, TakesNoClicksWhileNotControlled)
{
    Settings settings;
    Card card (4);
    settings.setBool (SettingIds::leftDeckControlsA, true);
    DeckControlButton a (0, true, &settings.manager, &card.devices);
    a.setControlled (false);
    EXPECT_FALSE (a.isEnabled());
    EXPECT_FALSE (a.getToggleState());
    EXPECT_TRUE (settings.getBool (SettingIds::leftDeckControlsA)); // the setting stays
    a.setControlled (true);
    EXPECT_TRUE (a.isEnabled());
    EXPECT_TRUE (a.getToggleState());
}

//==============================================================================
namespace
{
std::vector<float> constant (int n, float v) { return std::vector<float> ((size_t) n, v); }

int opaquePixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
} // namespace

TEST (PhaseMeterDisplay, AWideWidgetGetsACentredSquare)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.setSize (300, 200);
    EXPECT_EQ (scope.getSide(), 200);
    EXPECT_EQ (scope.getXOffset(), 50);
    EXPECT_EQ (scope.getYOffset(), 0);
    EXPECT_EQ (scope.getTrailImage().getWidth(), 200);
    scope.setSize (100, 160);
    EXPECT_EQ (scope.getSide(), 100);
    EXPECT_EQ (scope.getXOffset(), 0);
    EXPECT_EQ (scope.getYOffset(), 30);
}

TEST (PhaseMeterDisplay, MonoPlotsTheRisingDiagonalAndOppositePolarityTheOther)
{
    for (const bool opposite : { false, true })
    {
        SCOPED_TRACE (opposite ? "opposite polarity" : "mono");
        PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
        scope.sampleRate = 48000.0;
        scope.setSize (101, 101);
        std::vector<float> left, right;
        for (int i = -50; i <= 50; ++i)
        {
            left.push_back ((float) i / 50.0f);
            right.push_back ((opposite ? -1.0f : 1.0f) * (float) i / 50.0f);
        }
        scope.pushAudio (left.data(), right.data(), (int) left.size());
        ASSERT_TRUE (scope.render());
        const auto& trail = scope.getTrailImage();
        const int c = 50;
        EXPECT_GT (trail.getPixelAt (c, c).getAlpha(), 0);
        // Mono: up and to the right (y falls as x grows).
        EXPECT_GT (trail.getPixelAt (c + 25, opposite ? c + 25 : c - 25).getAlpha(), 0);
        EXPECT_GT (trail.getPixelAt (c - 25, opposite ? c - 25 : c + 25).getAlpha(), 0);
        EXPECT_EQ (trail.getPixelAt (c + 25, opposite ? c - 25 : c + 25).getAlpha(), 0);
    }
}

TEST (PhaseMeterDisplay, DecayHalvesTheTrailAfterASecondOfSignal)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.sampleRate = 48000.0;
    scope.decay = 0.5f;
    scope.setSize (64, 64);
    const float left = 0.5f, right = 0.5f;
    scope.pushAudio (&left, &right, 1);
    ASSERT_TRUE (scope.render());
    const int x = 32 + 16, y = 32 - 16;
    const int before = scope.getTrailImage().getPixelAt (x, y).getAlpha();
    ASSERT_EQ (before, 255);
    // A second of signal elsewhere (in six blocks, as the tick would see it).
    const auto zero = constant (8000, -0.5f);
    for (int k = 0; k < 6; ++k)
    {
        scope.pushAudio (zero.data(), zero.data(), 8000);
        ASSERT_TRUE (scope.render());
    }
    EXPECT_NEAR (scope.getTrailImage().getPixelAt (x, y).getAlpha(), 128, 3);
}

TEST (PhaseMeterDisplay, AnOverflowDropsWhatCameBefore)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.sampleRate = 48000.0;
    scope.setSize (64, 64);
    const auto first = constant (6000, 0.9f), second = constant (3000, -0.9f);
    scope.pushAudio (first.data(), first.data(), 6000);
    EXPECT_EQ (scope.getNumBufferedFrames(), 6000);
    scope.pushAudio (second.data(), second.data(), 3000);
    EXPECT_EQ (scope.getNumBufferedFrames(), 3000);
    ASSERT_TRUE (scope.render());
    const auto& trail = scope.getTrailImage();
    EXPECT_EQ (trail.getPixelAt (32 + 29, 32 - 29).getAlpha(), 0); // the first block's dot: gone
    EXPECT_GT (trail.getPixelAt (32 - 29, 32 + 29).getAlpha(), 0);
    EXPECT_EQ (scope.getNumBufferedFrames(), 0);
}

TEST (PhaseMeterDisplay, DropsUnusableSamplesAndRendersNothingWithoutARate)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.setSize (64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float left[] = { 0.5f, nan, 1.5f, -inf, 0.25f };
    const float right[] = { 0.5f, 0.1f, 0.1f, 0.1f, -2.0f };
    scope.pushAudio (left, right, 5);
    EXPECT_EQ (scope.getNumBufferedFrames(), 1);
    EXPECT_FALSE (scope.render()); // sampleRate 0: nothing plotted
    EXPECT_EQ (opaquePixels (scope.getTrailImage()), 0);
    scope.sampleRate = 48000.0;
    scope.pushAudio (left, right, 5);
    EXPECT_TRUE (scope.render());
    EXPECT_EQ (opaquePixels (scope.getTrailImage()), 1);
}

TEST (PhaseMeterDisplay, ResamplesOtherRatesKeepingTheFirstFrame)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.sampleRate = 96000.0; // two frames in, one out
    scope.setSize (65, 65);
    std::vector<float> ramp;
    for (int i = 0; i < 8; ++i)
        ramp.push_back (-0.8f + 0.2f * (float) i);
    scope.pushAudio (ramp.data(), ramp.data(), 8);
    ASSERT_TRUE (scope.render());
    const auto& trail = scope.getTrailImage();
    // Frames 0, 2, 4, 6: -0.8, -0.4, 0.0, 0.4; frames 1, 3 ... are not plotted.
    const auto at = [&] (float v) { return trail.getPixelAt (32 + (int) std::nearbyint (v * 32.5f), 32 - (int) std::nearbyint (v * 32.5f)).getAlpha(); };
    EXPECT_GT (at (-0.8f), 0);
    EXPECT_GT (at (-0.4f), 0);
    EXPECT_GT (at (0.4f), 0);
    EXPECT_EQ (at (-0.6f), 0);
    EXPECT_EQ (opaquePixels (trail), 4);
}

TEST (PhaseMeterDisplay, TheAudioSideNeverAllocatesOrWaits)
{
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.sampleRate = 44100.0;
    scope.setSize (120, 120);
    std::vector<float> left (512), right (512);
    for (int i = 0; i < 512; ++i)
    {
        left[(size_t) i] = std::sin ((float) i * 0.1f);
        right[(size_t) i] = std::cos ((float) i * 0.1f);
    }
    std::atomic<bool> done { false };
    long allocations = -1, lockWaits = -1;
    std::thread audio ([&] {
        tandro::test::ScopedRealtimeCheck check;
        for (int i = 0; i < 2000; ++i)
            scope.pushAudio (left.data(), right.data(), 512);
        allocations = check.allocations();
        lockWaits = check.lockWaits();
        done = true;
    });
    while (! done)
        scope.render();
    audio.join();
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (lockWaits, 0);
}

//==============================================================================
TEST (DeckComponent, LeftDeckControlsBColoursBothSides)
{
    Settings settings;
    DeckComponent left (0, &settings.manager), right (1, &settings.manager);
    EXPECT_EQ (left.getControlledPlayerIndex(), 0);
    EXPECT_EQ (right.getControlledPlayerIndex(), 1);
    settings.setBool (SettingIds::leftDeckControlsB, true);
    EXPECT_EQ (left.getControlledPlayerIndex(), 1);
    EXPECT_EQ (colourOf (left.getColour()), DeckColoured::playerBColour());
    EXPECT_EQ (right.getControlledPlayerIndex(), 0);
    EXPECT_EQ (colourOf (right.getColour()), DeckColoured::playerAColour());
    settings.setBool (SettingIds::leftDeckControlsB, false);
    EXPECT_EQ (left.getControlledPlayerIndex(), 0);
    EXPECT_EQ (right.getControlledPlayerIndex(), 1);
}

TEST (DeckComponent, AStartShowsTheAssignmentAlreadyStored)
{
    Settings settings;
    settings.setBool (SettingIds::controlDeckRight, true);
    settings.setBool (SettingIds::rightDeckControlsA, true);
    settings.setText (SettingIds::rightDeckView, "staticDiskNeedlePhased");
    DeckComponent right (1, &settings.manager), left (0, &settings.manager);
    EXPECT_EQ (right.getControlledPlayerIndex(), 0);
    EXPECT_EQ (colourOf (right.getColour()), DeckColoured::playerAColour());
    EXPECT_TRUE (right.isControlDeckOn());
    EXPECT_EQ (right.getViewId(), gorvi::AnimationViews::staticDiskNeedlePhased);
    EXPECT_FALSE (left.isControlDeckOn());
    EXPECT_EQ (left.getControlledPlayerIndex(), 1);
}

TEST (DeckComponent, TheViewAndItsSettingFollowEachOther)
{
    Settings settings;
    settings.setBool (SettingIds::controlDeckLeft, true);
    DeckComponent left (0, &settings.manager);
    auto* scope = new PhaseMeterDisplay (juce::Colours::white, 0.15f); // the deck view's from now on
    left.setPhaseMeter (scope);
    left.setSize (88, 65);

    settings.setText (SettingIds::leftDeckView, "fullArtworkNeedledPhased");
    EXPECT_EQ (left.getViewId(), gorvi::AnimationViews::fullArtworkNeedledPhased);
    EXPECT_TRUE (scope->isVisible());
    settings.setText (SettingIds::rightDeckView, "staticDisk"); // the other side's
    EXPECT_EQ (left.getViewId(), gorvi::AnimationViews::fullArtworkNeedledPhased);

    // A click steps the view (from the one on screen) and stores its name.
    left.getDeckView().getAnimationComponent().clicked.fire();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return settings.manager.getValue (SettingIds::leftDeckView).getString() == "staticDisk"; }));
    EXPECT_FALSE (scope->isVisible());
    // An unknown name shows every layer and stays stored; the next click gives the full artwork.
    settings.setText (SettingIds::leftDeckView, "noSuchView");
    EXPECT_EQ (left.getViewId(), 0);
    EXPECT_TRUE (scope->isVisible());
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (settings.manager.getValue (SettingIds::leftDeckView).getString(), "noSuchView");
    left.getDeckView().getAnimationComponent().clicked.fire();
    EXPECT_EQ (left.getViewId(), gorvi::AnimationViews::fullArtwork);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return settings.manager.getValue (SettingIds::leftDeckView).getString() == "fullArtwork"; }));
}

TEST (DeckComponent, SwitchingTheControlDeckOffClearsTheBrowsingFlag)
{
    Settings settings;
    settings.setBool (SettingIds::controlDeckLeft, true);
    DeckComponent left (0, &settings.manager);
    left.getDeckView().getBrowsingPort().setValue (true);
    settings.setBool (SettingIds::controlDeckRight, false); // the other side's: nothing
    EXPECT_TRUE (left.getDeckView().getBrowsingPort().getValue());
    settings.setBool (SettingIds::controlDeckLeft, false);
    EXPECT_FALSE (left.isControlDeckOn());
    EXPECT_FALSE (left.getDeckView().getBrowsingPort().getValue());
}

//==============================================================================
TEST (ScopeControlMediaManager, FeedsTheSidesViewsFromItsInputPair)
{
    Settings settings;
    ScopeControlMediaManager engine (&settings.manager);
    CountingScope leftScope, rightScope;
    LevelSink leftLevel;
    Gauge leftGauge;
    engine.addPhaseMeter (&leftScope, 0);
    engine.addPhaseMeter (&leftScope, 0); // once only
    engine.addPhaseMeter (&rightScope, 1);
    engine.setLevelMeter (&leftLevel, 0);
    engine.setQualityDisplay (&leftGauge, 0);
    EXPECT_EQ (engine.getNumPhaseMeters (0), 1);

    juce::AudioBuffer<float> block (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        block.setSample (0, i, 0.5f * std::sin ((float) i * 0.13f));
        block.setSample (1, i, 0.5f * std::cos ((float) i * 0.13f));
    }
    ControlFrames frames;
    frames.frames.reserve (4);
    frames.framesPresent = true;
    {
        tandro::test::ScopedRealtimeCheck check;
        const juce::ScopedTryLock sl (engine.getLock());
        ASSERT_TRUE (sl.isLocked());
        engine.decodeFrames (frames, 0, block);
        EXPECT_TRUE (check.allocationFree());
    }
    EXPECT_TRUE (frames.frames.empty()); // the decks never move
    EXPECT_FALSE (frames.framesPresent);
    EXPECT_EQ (leftScope.blocks, 1);
    EXPECT_EQ (leftScope.frames, 256);
    EXPECT_EQ (rightScope.blocks, 0);
    EXPECT_NEAR (leftLevel.level, 0.5f, 0.01f);
    EXPECT_EQ (leftGauge.value, 1.0); // -6 dB reaches the -40 dB threshold

    // Below the threshold the quality is 0.
    settings.setInt (SettingIds::thresholdLeft, -10);
    block.applyGain (0.5f); // about -12 dB
    engine.decodeFrames (frames, 0, block);
    EXPECT_EQ (leftGauge.value, 0.0);
    // The other side's threshold stays.
    EXPECT_NEAR (engine.getThreshold (1), 0.01f, 1.0e-4f);

    // Withdrawn views are no longer fed.
    engine.removePhaseMeter (&leftScope, 0);
    engine.setLevelMeter (nullptr, 0);
    engine.setQualityDisplay (nullptr, 0);
    engine.decodeFrames (frames, 0, block);
    EXPECT_EQ (leftScope.blocks, 2);
    engine.decodeFrames (frames, 1, block);
    EXPECT_EQ (rightScope.blocks, 1);
    engine.decodeFrames (frames, 5, block); // no such channel
    EXPECT_EQ (rightScope.blocks, 1);
}

TEST (ScopeControlMediaManager, ThePeakLeavesOutUnusableSamples)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float left[] = { 0.25f, nan, 3.0f, -0.5f };
    const float right[] = { -inf, 0.1f, -1.0001f, 0.3f };
    EXPECT_FLOAT_EQ (ScopeControlMediaManager::blockPeak (left, right, 4), 0.5f);
    EXPECT_FLOAT_EQ (ScopeControlMediaManager::blockPeak (nullptr, nullptr, 4), 0.0f);
    const float full[] = { -1.0f };
    EXPECT_FLOAT_EQ (ScopeControlMediaManager::blockPeak (full, full, 1), 1.0f);
}

TEST (ScopeControlMediaManager, KeepsTheFakeManagersAssignmentRule)
{
    Settings settings;
    ScopeControlMediaManager engine (&settings.manager);
    settings.setBool (SettingIds::leftDeckControlsA, true);
    settings.setBool (SettingIds::rightDeckControlsA, true);
    EXPECT_TRUE (settings.getBool (SettingIds::rightDeckControlsA));
    EXPECT_TRUE (settings.getBool (SettingIds::leftDeckControlsB));
    EXPECT_FALSE (settings.getBool (SettingIds::leftDeckControlsA));
    EXPECT_TRUE (ScopeExternalControlFactory().isAvailable());
}

TEST (ScopeControlMediaManager, AFullListTakesNoMoreScopes)
{
    ScopeControlMediaManager engine (nullptr);
    CountingScope scopes[ScopeControlMediaManager::maxScopes + 1];
    for (auto& s : scopes)
        engine.addPhaseMeter (&s, 1);
    EXPECT_EQ (engine.getNumPhaseMeters (1), ScopeControlMediaManager::maxScopes);
    engine.addPhaseMeter (nullptr, 1);
    engine.addPhaseMeter (&scopes[0], 2); // no such side
    EXPECT_EQ (engine.getNumPhaseMeters (1), ScopeControlMediaManager::maxScopes);
}

TEST (ScopeControlMediaManager, TheScopeAndMeterOfAnOverlayFollowTheSignal)
{
    Settings settings;
    settings.setBool (SettingIds::controlDeckLeft, true);
    settings.setBool (SettingIds::leftDeckControlsA, true);
    ScopeControlMediaManager engine (&settings.manager);
    Card card (4);
    {
        ExternalControlHud hud (0, &settings.manager, &engine, &card.devices);
        EXPECT_EQ (engine.getNumPhaseMeters (0), 1);
        auto& scope = hud.getPhaseMeter();
        EXPECT_EQ (colourOf (scope.getDotColour()), DeckColoured::playerAColour());
        scope.setSize (64, 64);
        scope.sampleRate = 48000.0;

        juce::AudioBuffer<float> block (2, 480);
        for (int i = 0; i < 480; ++i)
        {
            block.setSample (0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 48.0f));
            block.setSample (1, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * (float) i / 48.0f - 0.5f * juce::MathConstants<float>::pi));
        }
        ControlFrames frames;
        engine.decodeFrames (frames, 0, block);
        EXPECT_NEAR (hud.getLevelMeter().getChannel (0).value1, 0.5f, 0.01f);
        ASSERT_TRUE (scope.render());
        // A ring of radius 16 about the centre: lit on it, dark in the middle.
        const auto& trail = scope.getTrailImage();
        EXPECT_EQ (trail.getPixelAt (32, 32).getAlpha(), 0);
        EXPECT_GT (trail.getPixelAt (32, 16).getAlpha(), 0);
        EXPECT_GT (trail.getPixelAt (48, 32).getAlpha(), 0);
        EXPECT_GT (opaquePixels (trail), 40);

        // Autoplay takes the buttons' clicks away, and gives them back.
        hud.autoplayStateChanged (true);
        EXPECT_FALSE (hud.getDeckAButton().isEnabled());
        EXPECT_FALSE (hud.getDeckAButton().getToggleState());
        hud.autoplayStateChanged (false);
        EXPECT_TRUE (hud.getDeckAButton().isEnabled());
        EXPECT_TRUE (hud.getDeckAButton().getToggleState());
    }
    // The overlay handed its views back.
    EXPECT_EQ (engine.getNumPhaseMeters (0), 0);
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    ControlFrames frames;
    engine.decodeFrames (frames, 0, block); // nothing to feed: no dangling view
}

TEST (ScopeControlMediaManager, TheDeckViewItFeedsMayShowTheNeedleAndTheScope)
{
    // A control deck switched on with a stored phase view: the engine holds
    // the deck view, so the view stays (without one it falls back to the
    // artwork, as the next test shows) and clicks reach the needle views.
    Settings settings;
    settings.setBool (SettingIds::controlDeckLeft, true);
    settings.setText (SettingIds::leftDeckView, "fullArtworkNeedledPhased");
    ScopeControlMediaManager engine (&settings.manager);
    Card card (4);
    {
        ExternalControlHud hud (0, &settings.manager, &engine, &card.devices);
        auto& view = hud.getDeckView().getDeckView();
        EXPECT_TRUE (view.getNeedleViewsEnabledPort().getValue());
        EXPECT_EQ (view.getViewIdPort().getValue(), gorvi::AnimationViews::fullArtworkNeedledPhased);
        EXPECT_TRUE (tandro::test::runPendingMessages());
        EXPECT_EQ (hud.getDeckView().getViewId(), gorvi::AnimationViews::fullArtworkNeedledPhased);
        EXPECT_EQ (settings.manager.getValue (SettingIds::leftDeckView).getString(), "fullArtworkNeedledPhased");

        settings.setText (SettingIds::leftDeckView, "fullArtwork");
        view.getAnimationComponent().clicked.fire();
        EXPECT_EQ (view.getViewIdPort().getValue(), gorvi::AnimationViews::fullArtworkNeedled);

        // The engine lets go of the view: back to the artwork.
        engine.setDeckView (nullptr, 0);
        EXPECT_FALSE (view.getNeedleViewsEnabledPort().getValue());
        EXPECT_EQ (view.getViewIdPort().getValue(), gorvi::AnimationViews::fullArtwork);
        engine.setDeckView (&hud.getDeckView(), 0);
    }
}

TEST (ScopeControlMediaManager, WithoutAnEngineAStoredPhaseViewFallsBackWhenTheControlDeckComesOn)
{
    Settings settings;
    settings.setText (SettingIds::leftDeckView, "staticDiskNeedlePhased");
    FakeControlMediaManager engine (&settings.manager);
    Card card (4);
    ExternalControlHud hud (0, &settings.manager, &engine, &card.devices);
    auto& view = hud.getDeckView().getDeckView();
    EXPECT_FALSE (view.getNeedleViewsEnabledPort().getValue());
    EXPECT_EQ (view.getViewIdPort().getValue(), gorvi::AnimationViews::staticDiskNeedlePhased);
    settings.setBool (SettingIds::controlDeckLeft, true);
    EXPECT_EQ (view.getViewIdPort().getValue(), gorvi::AnimationViews::staticDisk);
}

//==============================================================================
namespace
{
/** The target over settings that the engine's exclusion rule also hears,
    and what it broadcast, through a control centre installed as the program's. */
struct ExternalControlRig : control::StateChangeListener
{
    ExternalControlRig()
    {
        program::setControlCenter (&centre);
        centre.addStateChangeListener (this);
    }
    ~ExternalControlRig() override
    {
        centre.removeListener (this);
        program::setControlCenter (nullptr);
    }
    void stateChanged (const control::ControlState& state) override
    {
        if (state.address.getFamily() == control::AudioControllerFamily)
            sent.push_back ({ state.address.getControl(), state.value.getLogic() });
    }
    bool perform (int controlId, const control::ControlAction& action)
    {
        const control::ControlCommand command (control::ControlAddress (control::AudioControllerFamily, 1, 0, (juce::uint8) controlId), action);
        return device.performHere (command, {});
    }
    bool invert() { return perform (1, control::ControlAction (control::ControlAction::Trigger)); }
    bool assign (int controlId, bool on)
    {
        return perform (controlId, control::ControlAction (control::ControlAction::SetLogic, control::ControlValue::logic (on)));
    }
    std::string switches() const
    {
        std::string s;
        for (auto [id, name] : { std::pair { SettingIds::leftDeckControlsA, "LA" }, { SettingIds::leftDeckControlsB, "LB" },
                                 { SettingIds::rightDeckControlsA, "RA" }, { SettingIds::rightDeckControlsB, "RB" } })
            if (settings.getBool (id))
                s += std::string (s.empty() ? "" : " ") + name;
        return s;
    }

    control::ControlCenter centre;
    Settings settings;
    FakeControlMediaManager rule { &settings.manager };
    ExternalControlDevice device { &settings.manager };
    std::vector<std::pair<int, bool>> sent;
};
} // namespace

TEST (ExternalControlDevice, DescribesItsThreeControlsHiddenWhileThePageIsOff)
{
    ExternalControlRig rig;
    EXPECT_EQ (rig.device.getNumControls(), 3);
    struct Case
    {
        int position;
        const char* name;
        const char* label;
        int type;
    };
    const Case cases[] = { { 0, "InvertControlDecks", "Invert Control Decks", control::ControlValue::triggerType },
                           { 1, "ControlPlayerA", "Control Player A", control::ControlValue::logicType },
                           { 2, "ControlPlayerB", "Control Player B", control::ControlValue::logicType } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        control::ControlInfo info;
        ASSERT_TRUE (rig.device.getControlInfo (c.position, info));
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.label, c.label);
        EXPECT_EQ (info.valueType, c.type);
        EXPECT_EQ (info.category, "External Control");
        EXPECT_EQ (info.address.getFamily(), control::AudioControllerFamily);
        EXPECT_EQ (info.address.getIndex(), 1);
        EXPECT_EQ (info.address.getControl(), c.position + 1);
        EXPECT_TRUE (info.hidden);
    }
    control::ControlInfo info;
    EXPECT_FALSE (rig.device.getControlInfo (3, info));
    EXPECT_FALSE (rig.device.describe (control::ControlAddress (control::AudioControllerFamily, 1, 0, 4), info));
    rig.settings.manager.enableExternalControlPage();
    ASSERT_TRUE (rig.device.getControlInfo (1, info));
    EXPECT_FALSE (info.hidden);
}

TEST (ExternalControlDevice, WithNothingAssignedInvertOnlyFlipsTheFlag)
{
    for (const bool invertFirst : { false, true })
    {
        SCOPED_TRACE (invertFirst ? "inverted" : "straight");
        ExternalControlRig rig;
        if (invertFirst)
        {
            EXPECT_TRUE (rig.invert());
            EXPECT_EQ (rig.switches(), "");
            EXPECT_TRUE (rig.device.isInverted());
        }
        EXPECT_TRUE (rig.assign (2, true));
        EXPECT_EQ (rig.switches(), invertFirst ? "RA" : "LA");
        EXPECT_EQ (rig.device.isInverted(), invertFirst);
    }
}

TEST (ExternalControlDevice, InvertSwapsTheControlDecks)
{
    ExternalControlRig rig;
    rig.settings.setBool (SettingIds::leftDeckControlsA, true);
    rig.settings.setBool (SettingIds::rightDeckControlsB, true);
    EXPECT_FALSE (rig.device.isInverted());
    EXPECT_TRUE (rig.invert());
    EXPECT_EQ (rig.switches(), "LB RA");
    EXPECT_TRUE (rig.device.isInverted());
    // Pressed again and again: every write heard, the flag true to the settings each time.
    for (int i = 0; i < 7; ++i)
    {
        rig.invert();
        EXPECT_EQ (rig.switches(), i % 2 == 0 ? "LA RB" : "LB RA");
        EXPECT_EQ (rig.device.isInverted(), i % 2 == 1);
    }
}

TEST (ExternalControlDevice, AssignsFollowTheTable)
{
    using namespace SettingIds;
    struct Case
    {
        const char* name;
        std::vector<int32_t> before;
        bool inverted;
        int control;
        bool on;
        const char* after;
    };
    const Case cases[] = {
        { "A off clears only the left deck's A", { leftDeckControlsA }, false, 2, false, "" },
        { "A off: the right deck's A when the left one is off", { rightDeckControlsA }, true, 2, false, "" },
        { "A on, left deck on B: the right deck takes A", { leftDeckControlsB }, true, 2, true, "LB RA" },
        { "A on, straight: the left deck", {}, false, 2, true, "LA" },
        { "A on, inverted: the right deck", {}, true, 2, true, "RA" },
        { "B on, straight: the right deck", {}, false, 3, true, "RB" },
        { "B on, straight, left deck on A", { leftDeckControlsA }, false, 3, true, "LA RB" },
        { "B on, inverted: the left deck", {}, true, 3, true, "LB" },
        { "B on, inverted, right deck on A: the left deck", { rightDeckControlsA }, true, 3, true, "LB RA" },
        { "B off", { rightDeckControlsB }, false, 3, false, "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        ExternalControlRig rig;
        for (auto id : c.before)
            rig.settings.setBool (id, true);
        // With a switch on the flag follows the settings; with none an invert flips it.
        if (c.before.empty() && c.inverted)
            rig.invert();
        ASSERT_EQ (rig.device.isInverted(), c.inverted);
        EXPECT_TRUE (rig.assign (c.control, c.on));
        EXPECT_EQ (rig.switches(), c.after);
    }
}

TEST (ExternalControlDevice, BothAOnClearsOnlyTheLeftDecksA)
{
    // Only a hand-edited file can hold both: the rule keeps them apart from here.
    ExternalControlRig rig;
    rig.settings.manager.removeListener (&rig.rule);
    rig.settings.setBool (SettingIds::leftDeckControlsA, true);
    rig.settings.setBool (SettingIds::rightDeckControlsA, true);
    rig.assign (2, false);
    EXPECT_EQ (rig.switches(), "RA");
}

TEST (ExternalControlDevice, PublishesThePlayersStateNotTheChangedSetting)
{
    ExternalControlRig rig;
    rig.settings.manager.removeListener (&rig.rule); // both A switches on at once
    rig.settings.setBool (SettingIds::rightDeckControlsA, true);
    rig.settings.setBool (SettingIds::leftDeckControlsA, true);
    rig.sent.clear();
    rig.settings.setBool (SettingIds::leftDeckControlsA, false);
    tandro::test::runPendingMessages();
    ASSERT_FALSE (rig.sent.empty());
    EXPECT_EQ (rig.sent.back(), (std::pair<int, bool> { 2, true })); // player A is still driven
    control::ControlValue value;
    ASSERT_TRUE (rig.device.getValue (2, value));
    EXPECT_TRUE (value.getLogic());
    ASSERT_TRUE (rig.device.getValue (3, value));
    EXPECT_FALSE (value.getLogic());
    EXPECT_FALSE (rig.device.getValue (1, value));

    rig.sent.clear();
    rig.settings.setBool (SettingIds::rightDeckControlsB, true);
    tandro::test::runPendingMessages();
    ASSERT_FALSE (rig.sent.empty());
    EXPECT_EQ (rig.sent.back(), (std::pair<int, bool> { 3, true }));
}

TEST (ExternalControlDevice, CommandsForOtherControlsAndDevicesAreIgnored)
{
    ExternalControlRig rig;
    const auto before = rig.switches();
    EXPECT_FALSE (rig.perform (4, control::ControlAction (control::ControlAction::Trigger)));
    const control::ControlCommand elsewhere (control::ControlAddress (control::AudioControllerFamily, 2, 0, 1),
                                             control::ControlAction (control::ControlAction::Trigger));
    EXPECT_FALSE (rig.device.performHere (elsewhere, {}));
    EXPECT_FALSE (rig.device.isInverted());
    EXPECT_EQ (rig.switches(), before);
}

TEST (ExternalControlDevice, AllFourOnInAHandEditedFileSettleInTheTablesOrder)
{
    ExternalControlRig rig;
    rig.settings.manager.removeListener (&rig.rule);
    for (auto id : { SettingIds::leftDeckControlsA, SettingIds::leftDeckControlsB, SettingIds::rightDeckControlsA, SettingIds::rightDeckControlsB })
        rig.settings.setBool (id, true);
    rig.settings.manager.addListener (&rig.rule);
    rig.invert();
    // Invert's first rule: left A and right B go off, right A and left B on.
    EXPECT_EQ (rig.switches(), "LB RA");
    EXPECT_TRUE (rig.device.isInverted());
}

TEST (ExternalControlDevice, AssignmentChangesReEvaluateTheButtons)
{
    ExternalControlRig rig;
    std::vector<bool> calls;
    rig.device.onAssignmentChanged = [&] (bool pageOn) { calls.push_back (pageOn); };
    rig.settings.setInt (SettingIds::masterVolume, 0);
    EXPECT_TRUE (calls.empty());
    rig.settings.manager.enableExternalControlPage();
    rig.settings.setBool (SettingIds::leftDeckControlsB, true);
    ASSERT_FALSE (calls.empty());
    EXPECT_TRUE (calls.back());
}

//==============================================================================
TEST (ExternalControlLayoutSwitcher, ScriptsNameTheControlDeck)
{
    EXPECT_EQ (ExternalControlLayoutSwitcher::toggleScript (0, true), "toggleExtControl('1', 1);");
    EXPECT_EQ (ExternalControlLayoutSwitcher::toggleScript (0, false), "toggleExtControl('1', 0);");
    EXPECT_EQ (ExternalControlLayoutSwitcher::toggleScript (1, true), "toggleExtControl('2', 1);");
    EXPECT_EQ (ExternalControlLayoutSwitcher::toggleScript (1, false), "toggleExtControl('2', 0);");
}

TEST (ExternalControlLayoutSwitcher, WithoutALayoutTheArrangementIsRemembered)
{
    if (auto* layout = maquillage::LayoutManager::getInstance(); layout != nullptr && layout->isLayoutLoaded())
        GTEST_SKIP() << "an earlier test of this process left a layout loaded";
    ExternalControlLayoutSwitcher::deleteInstance();
    Settings settings;
    auto* switcher = ExternalControlLayoutSwitcher::getInstance (&settings.manager);
    ASSERT_NE (switcher, nullptr);
    EXPECT_EQ (ExternalControlLayoutSwitcher::getInstance(), switcher);
    EXPECT_TRUE (switcher->isRegular());
    settings.setBool (SettingIds::leftDeckControlsB, true);
    settings.setBool (SettingIds::controlDeckLeft, true);
    EXPECT_TRUE (switcher->isRegular()); // no layout: nothing switched, nothing run
    ExternalControlLayoutSwitcher::deleteInstance();
}

TEST (ScopeControlMediaManager, TheAudioSideFeedsWhileViewsComeAndGo)
{
    // As the session graph calls it: under a lock it only tries, while the
    // message thread hands views over and takes them back.
    ScopeControlMediaManager engine (nullptr);
    PhaseMeterDisplay scope (juce::Colours::white, 0.15f);
    scope.sampleRate = 48000.0;
    scope.setSize (64, 64);
    LevelSink level;
    juce::AudioBuffer<float> block (2, 256);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            block.setSample (c, i, 0.5f * std::sin ((float) (i + 16 * c) * 0.2f));
    ControlFrames frames;
    const auto counts = tandro::test::runAudioSideWhile (
        [&] { druvo::test::feedControlBlocks (engine, frames, block, 3000); },
        [&] {
            engine.addPhaseMeter (&scope, 0);
            engine.setLevelMeter (&level, 0);
            scope.render();
            engine.removePhaseMeter (&scope, 0);
            engine.setLevelMeter (nullptr, 0);
        },
        [&] { frames.frames.reserve (4); });
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.lockWaits, 0);
}
