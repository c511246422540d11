// The "Vinyl/CD" page and its small widgets: the sound card's badge strips,
// the quality gauge, the media names, the scope's threshold mark, and the
// page over the program's settings catalogue, an offline card, the input
// pairs manager and the stand-in engine (fed offline).
#include "EngineTestSupport.h"
#include "OfflineAudioDevice.h"
#include "RealtimeCheck.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/deck_engine/druvo_ScopeControlMedia.h>
#include <druvo/deck_panel/druvo_PhaseMeterDisplay.h>
#include <druvo/device/druvo_KnownAudioDevices.h>
#include <druvo/preferences/druvo_AudioSettings.h>
#include <druvo/preferences/druvo_ExtControlPageWidgets.h>
#include <druvo/preferences/druvo_ExtControlSettingsComponent.h>
#include <druvo/preferences/druvo_InputChannelPairs.h>
#include <druvo/preferences/druvo_PageSlots.h>
#include <druvo/session_view/druvo_LayoutBuilder.h>
#include <druvo/settings/druvo_PageEditors.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>

#include <skarn/skarn_TransientInfo.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace druvo;
using settings::PropertyValue;

namespace
{
//==============================================================================
TEST (U46StateComponent, StatusCodesMapToStrips)
{
    struct Case { int status; bool alternative; int state; };
    for (const auto& c : { Case { 0, false, 0 }, Case { 0, true, 0 }, Case { 1, false, 1 }, Case { 2, false, 2 },
                           Case { 2, true, 3 }, Case { 3, false, 4 }, Case { 3, true, 4 }, Case { 7, false, 5 },
                           Case { 7, true, 5 }, Case { -1, false, 5 } })
        EXPECT_EQ (stateForInputStatus (c.status, c.alternative), c.state) << c.status << " " << c.alternative;
}

TEST (U46StateComponent, ANewStripIsThreeBadgesAllDimmedAndTheImagesLoadOnce)
{
    U46StateComponent first;
    EXPECT_EQ (first.getName(), "U46StateComponent");
    EXPECT_EQ (first.getWidth(), 117);
    EXPECT_EQ (first.getHeight(), 15);
    EXPECT_EQ (first.getState(), 5);
    EXPECT_TRUE (first.isFirstPair());
    const int loads = U46StateComponent::getImageLoads();
    EXPECT_GE (loads, 1);
    U46StateComponent second;
    EXPECT_EQ (U46StateComponent::getImageLoads(), loads);

    struct Case { int state; juce::Rectangle<int> bounds; int area; };
    for (const auto& c : { Case { 0, { 0, 0, 78, 15 }, 78 * 15 }, Case { 1, { 0, 0, 117, 15 }, 2 * 39 * 15 },
                           Case { 2, { 39, 0, 78, 15 }, 78 * 15 }, Case { 3, { 39, 0, 78, 15 }, 78 * 15 },
                           Case { 4, { 39, 0, 78, 15 }, 78 * 15 }, Case { 5, { 0, 0, 117, 15 }, 117 * 15 },
                           Case { 9, {}, 0 } })
    {
        const auto area = U46StateComponent::dimmedArea (c.state, 39, 15);
        int pixels = 0;
        for (auto r : area)
            pixels += r.getWidth() * r.getHeight();
        EXPECT_EQ (area.getBounds(), c.bounds) << c.state;
        EXPECT_EQ (pixels, c.area) << c.state;
    }
}

TEST (U46StateComponent, TheFirstBadgeFollowsThePairAndTheAlternativeMode)
{
    U46StateComponent strip;
    auto firstBadgeColour = [&strip] (bool firstPair, int state)
    {
        strip.setState (firstPair, state);
        juce::Image image (juce::Image::ARGB, strip.getWidth(), strip.getHeight(), true);
        juce::Graphics g (image);
        strip.paint (g);
        return image.getPixelAt (6, 4); // beside the word, on the badge's colour
    };
    const auto red = firstBadgeColour (true, 2), orange = firstBadgeColour (true, 3), hiZ = firstBadgeColour (false, 4);
    EXPECT_GT (red.getRed(), red.getGreen() + 80) << red.toDisplayString (true);
    EXPECT_GT (orange.getGreen(), red.getGreen() + 40) << orange.toDisplayString (true);
    EXPECT_EQ (hiZ, orange); // the Hi-Z badge is orange too, and lit
    // PHONO dimmed for a microphone, lit for state 0.
    auto phonoBrightness = [&strip] (int state)
    {
        strip.setState (true, state);
        juce::Image image (juce::Image::ARGB, 117, 15, true);
        juce::Graphics g (image);
        strip.paint (g);
        return image.getPixelAt (2 * 39 + 6, 4).getBrightness();
    };
    EXPECT_GT (phonoBrightness (0), phonoBrightness (2) + 0.1f);
}

//==============================================================================
TEST (TCQualityComponent, PercentagesAndFlags)
{
    TCQualityComponent gauge;
    EXPECT_EQ (gauge.getPercentage(), 0);
    struct Case { double value; int percent; bool warning, bad; };
    for (const auto& c : { Case { 0.85, 85, true, false }, Case { 0.5, 50, true, true }, Case { 0.9, 90, false, false },
                           Case { 0.695, 70, true, false }, Case { 0.125, 12, true, true }, Case { 1.0, 100, false, false } })
    {
        gauge.setValue (c.value);
        EXPECT_EQ (gauge.getPercentage(), c.percent) << c.value;
        EXPECT_EQ (gauge.isWarning(), c.warning) << c.value;
        EXPECT_EQ (gauge.isBad(), c.bad) << c.value;
    }
}

TEST (TCQualityComponent, TheSameValueAsksForNoRepaintAndNonFiniteValuesAreIgnored)
{
    TCQualityComponent gauge;
    gauge.setValue (0.85);
    const int updates = gauge.getNumUpdates();
    EXPECT_TRUE (gauge.isDue());
    gauge.setValue (0.85);
    gauge.setValue (0.8501);
    EXPECT_EQ (gauge.getNumUpdates(), updates);
    gauge.setValue (std::numeric_limits<double>::quiet_NaN());
    gauge.setValue (std::numeric_limits<double>::infinity());
    EXPECT_EQ (gauge.getPercentage(), 85);
    EXPECT_EQ (gauge.getNumUpdates(), updates);
}

TEST (TCQualityComponent, PaintsTheTriangleRedWhileWarningAndTheFiguresRedWhenBad)
{
    TCQualityComponent gauge;
    gauge.setSize (75, 20);
    auto paint = [&gauge] (double value)
    {
        gauge.setValue (value);
        juce::Image image (juce::Image::ARGB, 75, 20, true);
        juce::Graphics g (image);
        gauge.paint (g);
        return image;
    };
    auto count = [] (const juce::Image& image, juce::Rectangle<int> area, auto predicate)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += predicate (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    };
    auto reddish = [] (juce::Colour c) { return c.getAlpha() > 60 && c.getRed() > 150 && c.getGreen() < 80; };
    auto blackish = [] (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.2f; };
    const juce::Rectangle<int> figures (1, 1, 50, 18), triangle (50, 0, 25, 20);
    const auto good = paint (0.95);
    EXPECT_EQ (count (good, triangle, reddish), 0);
    EXPECT_GT (count (good, figures, blackish), 20);
    const auto warning = paint (0.85);
    EXPECT_GT (count (warning, triangle, reddish), 40);
    EXPECT_EQ (count (warning, figures, reddish), 0);
    const auto bad = paint (0.5);
    EXPECT_GT (count (bad, figures, reddish), 20);
    EXPECT_EQ (count (bad, figures, blackish), 0);
}

TEST (TCQualityComponent, TheEnginesThreadSetsItWithoutAllocatingOrWaiting)
{
    TCQualityComponent gauge;
    const auto counts = tandro::test::runAudioSideWhile (
        [&] {
            for (int i = 0; i < 20000; ++i)
                gauge.setValue ((i % 100) / 100.0);
        },
        [&] { juce::ignoreUnused (gauge.getPercentage(), gauge.isBad()); });
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.lockWaits, 0);
    EXPECT_EQ (gauge.getPercentage(), 99);
}

//==============================================================================
TEST (ControlMedia, TheFourNamesInTheirIndexOrder)
{
    const auto names = makeControlMediaNames();
    ASSERT_EQ (names->size(), 4);
    EXPECT_EQ ((*names)[0], "QV Vinyl");
    EXPECT_EQ ((*names)[1], "QV CD");
    EXPECT_EQ ((*names)[2], "7\" QV Vinyl");
    EXPECT_EQ ((*names)[3], "Sinus 3kHz");
    for (int m = -2; m < 6; ++m)
        EXPECT_EQ (isVinylMedium (m), m == 0 || m == 2) << m;
}

TEST (PhaseMeterDisplay, TheMarkLevelInDecibelsIsASixteenthOfFullScaleAtZero)
{
    PhaseMeterDisplay scope (juce::Colours::black, 0.15f);
    scope.setSize (80, 80);
    scope.setMarkLevel (-40.0, true, true);
    EXPECT_NEAR (scope.markLevel, 0.000625, 1.0e-12);
    EXPECT_TRUE (scope.overlayEnabled);
    EXPECT_TRUE (scope.markEnabled);
    scope.markEnabled = false;
    scope.setMarkLevel (-40.0, true, true); // the same level: nothing changes
    EXPECT_FALSE (scope.markEnabled);
    scope.setMarkLevel (0.25, false, false);
    EXPECT_DOUBLE_EQ (scope.markLevel, 0.25);
    EXPECT_FALSE (scope.overlayEnabled);
    EXPECT_TRUE (scope.markEnabled);
}

//==============================================================================
/** The program's settings catalogue, an offline card with six inputs, the
    input pairs manager and the stand-in engine as the shared manager. */
struct PageRig
{
    explicit PageRig (juce::String deviceName = "Offline Device")
    {
        QuorvelSettingsProvider::Options options;
        options.outputConfigurationCount = [] { return 1; };
        options.collectionFolder = [this] { return folder.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, options);
        manager.addProvider (*provider);

        tandro::test::OfflineDeviceSpec spec;
        spec.name = deviceName;
        devices.addAudioDeviceType (std::make_unique<tandro::test::OfflineAudioIODeviceType> ("Offline", std::vector { spec }));
        devices.setCurrentAudioDeviceType ("Offline", true);
        auto setup = devices.getAudioDeviceSetup();
        setup.inputDeviceName = setup.outputDeviceName = deviceName;
        setup.useDefaultInputChannels = false;
        setup.inputChannels.setRange (0, 6, true);
        EXPECT_TRUE (devices.setAudioDeviceSetup (setup, true).isEmpty());

        ExternalControlFactory::deleteManager();
        ExternalControlFactory::setFactory (std::make_unique<ScopeExternalControlFactory>());
        InputChannelPairsDropDownsManager::create (devices, &manager, [] (int) { return true; });
        InputChannelPairsDropDownsManager::getInstance()->restoreFromDeviceSetup (false);
    }
    ~PageRig()
    {
        InputChannelPairsDropDownsManager::destroy();
        ExternalControlFactory::deleteManager();
        ExternalControlFactory::setFactory (std::make_unique<FakeExternalControlFactory>());
        devices.closeAudioDevice();
        manager.removeProvider (*provider);
    }
    std::unique_ptr<ExtControlSettingsComponent> makePage()
    {
        auto page = std::make_unique<ExtControlSettingsComponent> (devices, manager, buildExternalControlSettingsLayout());
        page->setSize (600, 520);
        return page;
    }
    ScopeControlMediaManager& engine() { return static_cast<ScopeControlMediaManager&> (ExternalControlFactory::getManager (&manager)); }
    void set (int32_t id, const PropertyValue& value) { manager.setValue (id, value); }
    const PropertyValue& get (int32_t id) const { return manager.getValue (id); }

    tandro::test::TempFolder folder;
    settings::SettingsManager manager;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    DruvoAudioDeviceManager devices;
};

/** A block of a 1 kHz tone at that gain, the right channel 90 degrees behind. */
juce::AudioBuffer<float> toneBlock (float gain, int frames = 512)
{
    juce::AudioBuffer<float> block (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        const double phase = juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0;
        block.setSample (0, i, gain * (float) std::sin (phase));
        block.setSample (1, i, gain * (float) std::sin (phase - juce::MathConstants<double>::halfPi));
    }
    return block;
}

TEST (ExtControlSettingsComponent, LaysItselfOutOnSixHundredByFiveHundredTwenty)
{
    PageRig rig;
    auto page = rig.makePage();
    EXPECT_EQ (page->getDeckToggle (0)->getBounds(), juce::Rectangle<int> (50, 5, 300, 30));
    EXPECT_EQ (page->getDeckToggle (1)->getBounds(), juce::Rectangle<int> (350, 5, 300, 30));
    EXPECT_EQ (page->getAutomaticSwitchingToggle()->getBounds(), juce::Rectangle<int> (150, 420, 300, 30));
    EXPECT_EQ (page->getScratchToggle()->getBounds(), juce::Rectangle<int> (150, 460, 400, 30));
    EXPECT_EQ (page->getMessage (0).getBounds(), juce::Rectangle<int> (270, 50).withCentre ({ 150, 320 }));
    EXPECT_EQ (page->getMessage (1).getBounds(), juce::Rectangle<int> (270, 50).withCentre ({ 450, 320 }));
    EXPECT_EQ (page->getLayout().getBounds(), juce::Rectangle<int> (0, 0, 600, 520));
    // The dividing line.
    juce::Image image (juce::Image::ARGB, 600, 520, true);
    {
        juce::Graphics g (image);
        page->paint (g);
    }
    EXPECT_EQ (image.getPixelAt (300, 0).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (300, 329).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (300, 330).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (299, 100).getAlpha(), 0);

    // Each widget sits in its slot by its id; the page placed in its window slot.
    for (auto* id : { "audioInputL", "controlMediaR", "thresholdL", "signalDisplayR", "calibrateL", "rpmR", "qualityL" })
        EXPECT_NE (dynamic_cast<lube::ComponentBox&> (page->getLayout()).findFirstChild (id), nullptr) << id;
    EXPECT_EQ (page->getDeck (0).input->getName(), "leftAudioInput");
    EXPECT_EQ (page->getDeck (1).input->getName(), "rightAudioInput");
    auto* raw = page.release();
    auto wrapped = wrapInExternalSlot (std::unique_ptr<juce::Component> (raw));
    wrapped->setSize (800, 600);
    EXPECT_EQ (wrapped->getLocalArea (raw, raw->getLocalBounds()), juce::Rectangle<int> (100, 40, 600, 520));
}

TEST (ExtControlSettingsComponent, TheThresholdShowsInDecibelsAndMarksTheScope)
{
    PageRig rig;
    auto page = rig.makePage();
    const auto& deck = page->getDeck (0);
    EXPECT_EQ (deck.thresholdValue->getText(), "-40dB");
    EXPECT_NEAR (deck.scope->markLevel, 0.000625, 1.0e-12);
    EXPECT_TRUE (deck.scope->overlayEnabled);
    rig.set (SettingIds::thresholdLeft, PropertyValue ((int32_t) -25));
    EXPECT_EQ (deck.thresholdValue->getText(), "-25dB");
    EXPECT_EQ (page->getDeck (1).thresholdValue->getText(), "-40dB");
    auto* slider = sliderOf (deck.threshold);
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getValue(), -25.0);
    EXPECT_TRUE (slider->isDoubleClickReturnEnabled());
    EXPECT_EQ (slider->getDoubleClickReturnValue(), -40.0);
    EXPECT_EQ (slider->getMinimum(), -60.0);
    EXPECT_EQ (slider->getMaximum(), -10.0);
    // What a double-click does: the slider's value goes back, and so does the setting.
    slider->setValue (slider->getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_EQ (rig.get (SettingIds::thresholdLeft).getInt(), -40);
    EXPECT_EQ (deck.thresholdValue->getText(), "-40dB");
}

TEST (ExtControlSettingsComponent, OnlyRecordsShowTheSpeed)
{
    PageRig rig;
    auto page = rig.makePage();
    const auto& deck = page->getDeck (1);
    struct Case { int medium; bool speed; };
    for (const auto& c : { Case { 1, false }, Case { 2, true }, Case { 3, false }, Case { 0, true }, Case { 4, false },
                           Case { -1, false } })
    {
        rig.set (SettingIds::controlMediaRight, PropertyValue ((int32_t) c.medium));
        EXPECT_EQ (deck.rpm->isVisible(), c.speed) << c.medium;
        EXPECT_EQ (deck.rpmLabel->isVisible(), c.speed) << c.medium;
    }
    // Choosing "QV CD" in the box writes 1.
    auto* box = page->getControlMediaBox (0);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getItemText (1), "QV CD");
    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.get (SettingIds::controlMediaLeft).getInt(), 1);
    EXPECT_FALSE (page->getDeck (0).rpm->isVisible());
}

TEST (ExtControlSettingsComponent, TheSpeedButtonWritesOnlyWithADevice)
{
    PageRig rig;
    auto page = rig.makePage();
    auto* rpm = page->getDeck (1).rpm;
    EXPECT_EQ (rpm->getState(), 0);
    rpm->setState (1, false); // what a click leaves
    page->buttonClicked (rpm);
    EXPECT_EQ (rig.get (SettingIds::rpmRight).getInt(), 1);
    EXPECT_EQ (rig.get (SettingIds::rpmLeft).getInt(), 0);
    // Set back elsewhere: the button follows and writes nothing.
    rig.set (SettingIds::rpmRight, PropertyValue ((int32_t) 0));
    EXPECT_EQ (rpm->getState(), 0);
    EXPECT_EQ (rig.get (SettingIds::rpmRight).getInt(), 0);

    rig.devices.closeAudioDevice();
    rpm->setState (1, false);
    page->buttonClicked (rpm);
    EXPECT_EQ (rig.get (SettingIds::rpmRight).getInt(), 0);
    page->buttonClicked (page->getDeck (0).calibrate);
    EXPECT_FALSE (rig.engine().isCalibrating (0));
}

TEST (ExtControlSettingsComponent, DeckControlShowsTheDecksBlockAndThePageWideToggles)
{
    PageRig rig;
    auto page = rig.makePage();
    auto& layout = dynamic_cast<lube::ComponentBox&> (page->getLayout());
    auto* left = layout.findSlot ("leftDeckPrefs");
    auto* right = layout.findSlot ("rightDeckPrefs");
    ASSERT_TRUE (left != nullptr && right != nullptr);
    EXPECT_FALSE (left->isVisible());
    EXPECT_FALSE (page->getAutomaticSwitchingToggle()->isVisible());
    rig.set (SettingIds::controlDeckLeft, PropertyValue (true));
    EXPECT_TRUE (left->isVisible());
    EXPECT_FALSE (right->isVisible());
    EXPECT_TRUE (page->getAutomaticSwitchingToggle()->isVisible());
    EXPECT_TRUE (page->getScratchToggle()->isVisible());
    EXPECT_TRUE (page->getInfoLabel()->isVisible());
    EXPECT_EQ (page->getDeck (0).preamp->isVisible(), InputChannelPairsDropDownsManager::getInstance()->isInputActive (0));
    rig.set (SettingIds::controlDeckLeft, PropertyValue (false));
    EXPECT_FALSE (left->isVisible());
    EXPECT_FALSE (page->getScratchToggle()->isVisible());
    EXPECT_FALSE (page->getDeck (0).preamp->isVisible());

    // Without an available factory the deck toggles change nothing on the page.
    ExternalControlFactory::setFactory (std::make_unique<FakeExternalControlFactory>());
    rig.set (SettingIds::controlDeckRight, PropertyValue (true));
    EXPECT_FALSE (right->isVisible());
}

TEST (ExtControlSettingsComponent, CalibrationShowsItsStateAndThenWhatItFound)
{
    PageRig rig;
    rig.set (SettingIds::controlDeckLeft, PropertyValue (true));
    auto page = rig.makePage();
    auto& engine = rig.engine();
    EXPECT_EQ (engine.getNumPhaseMeters (0), 1);
    const auto& deck = page->getDeck (0);
    EXPECT_EQ (deck.calibrate->getCurrentText(), "Calibrate");

    auto calibrateWith = [&] (float gain)
    {
        page->buttonClicked (deck.calibrate);
        page->timerCallback();
        EXPECT_TRUE (engine.isCalibrating (0));
        EXPECT_EQ (deck.calibrate->getState(), 1);
        EXPECT_EQ (deck.calibrate->getCurrentText(), "Calibrating...");
        const auto block = toneBlock (gain);
        ControlFrames frames;
        druvo::test::feedControlBlocks (engine, frames, block, 20);
        engine.timerCallback (0); // the second is over
        page->timerCallback();
        EXPECT_FALSE (engine.isCalibrating (0));
        EXPECT_EQ (deck.calibrate->getState(), 0);
        EXPECT_TRUE (page->getMessage (0).isVisible());
        EXPECT_EQ (page->getMessage (0).getDuration(), 5000);
        return page->getMessage (0).getText();
    };
    EXPECT_EQ (calibrateWith (0.5f), "Signal found.");
    EXPECT_EQ (page->getDeck (0).quality->getPercentage(), 100);
    EXPECT_EQ (calibrateWith (0.0f), "No timecode signal.");
    EXPECT_EQ (page->getDeck (0).quality->getPercentage(), 0);
}

TEST (ExtControlSettingsComponent, ThePageWithdrawsItsScopesAndGaugesWhenItGoes)
{
    PageRig rig;
    auto& engine = rig.engine();
    {
        auto page = rig.makePage();
        EXPECT_EQ (engine.getNumPhaseMeters (0), 1);
        EXPECT_EQ (engine.getNumPhaseMeters (1), 1);
    }
    EXPECT_EQ (engine.getNumPhaseMeters (0), 0);
    EXPECT_EQ (engine.getNumPhaseMeters (1), 0);
    // Blocks after the page went reach nothing of it.
    ControlFrames frames;
    const auto block = toneBlock (0.5f);
    engine.decodeFrames (frames, 0, block);
}

TEST (ExtControlSettingsComponent, TheScopesAreFedFromTheAudioSideWithoutAllocatingOrWaiting)
{
    PageRig rig;
    auto page = rig.makePage();
    auto& engine = rig.engine();
    const auto block = toneBlock (0.5f, 256);
    ControlFrames frames;
    const auto counts = tandro::test::runAudioSideWhile (
        [&] { druvo::test::feedControlBlocks (engine, frames, block, 3000, true); },
        [&] {
            page->getDeck (0).scope->render();
            page->getDeck (1).scope->render();
        },
        [&] { frames.frames.reserve (4); });
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.lockWaits, 0);
    EXPECT_EQ (page->getDeck (1).quality->getPercentage(), 100);
}

TEST (ExtControlSettingsComponent, TheCardsStripsFollowItsReportForTheChosenPairs)
{
    druvo::test::ScopedEngine engine;
    PageRig rig ("Quorvel U46 Offline");
    auto& known = engine->getKnownAudioDevices();
    const auto before = known.getDevices();
    KnownAudioDevice card;
    card.deviceName = "Quorvel U46 Offline";
    card.typeName = "Offline";
    known.setDevices ({ card });
    auto* u46 = U46::instance();
    ASSERT_NE (u46, nullptr);
    u46->setState (true, 2, 3, true);

    auto page = rig.makePage();
    const auto& left = page->getDeck (0);
    const auto& right = page->getDeck (1);
    // Left on "In 1/In 2" (holds " 1"), right on "In 3/In 4" (holds " 3").
    left.input->setSelectedItemIndex (0, juce::sendNotificationSync);
    right.input->setSelectedItemIndex (1, juce::sendNotificationSync);
    page->updateSoundCardState();
    EXPECT_TRUE (left.input->getText().contains (" 1")) << left.input->getText();
    EXPECT_TRUE (left.cardState->isVisible());
    EXPECT_TRUE (left.cardState->isFirstPair());
    EXPECT_EQ (left.cardState->getState(), 3);
    EXPECT_TRUE (right.cardState->isVisible());
    EXPECT_FALSE (right.cardState->isFirstPair());
    EXPECT_EQ (right.cardState->getState(), 4);

    // Not connected: both hidden. Another device: both hidden.
    u46->setState (false, 2, 3, true);
    page->updateSoundCardState();
    EXPECT_FALSE (left.cardState->isVisible());
    EXPECT_FALSE (right.cardState->isVisible());
    u46->setState (true, 2, 3, true);
    known.setDevices ({});
    page->updateSoundCardState();
    EXPECT_FALSE (left.cardState->isVisible());
    page.reset();
    known.setDevices (before);
    u46->setState (false, -1, -1, false);
}

TEST (ExtControlSettingsComponent, WithoutADeviceTheStripsHideAndTheScopesDropUnusableSamples)
{
    druvo::test::ScopedEngine engine;
    PageRig rig ("Quorvel U46 Offline");
    auto& known = engine->getKnownAudioDevices();
    const auto before = known.getDevices();
    KnownAudioDevice card;
    card.deviceName = "Quorvel U46 Offline";
    card.typeName = "Offline";
    known.setDevices ({ card });
    U46::instance()->setState (true, 0, 1, false);
    auto page = rig.makePage();
    page->getDeck (0).input->setSelectedItemIndex (0, juce::sendNotificationSync);
    page->updateSoundCardState();
    EXPECT_TRUE (page->getDeck (0).cardState->isVisible());
    EXPECT_EQ (page->getDeck (0).cardState->getState(), 0);
    rig.devices.closeAudioDevice();
    page->updateSoundCardState();
    EXPECT_FALSE (page->getDeck (0).cardState->isVisible());
    EXPECT_FALSE (page->getDeck (1).cardState->isVisible());

    // Beyond full scale or not finite: the page's scope keeps none of those frames.
    auto block = toneBlock (0.5f, 64);
    block.setSample (0, 3, 1.5f);
    block.setSample (1, 7, std::numeric_limits<float>::quiet_NaN());
    block.setSample (0, 9, -std::numeric_limits<float>::infinity());
    ControlFrames frames;
    druvo::test::feedControlBlocks (rig.engine(), frames, block, 1);
    EXPECT_EQ (page->getDeck (0).scope->getNumBufferedFrames(), 61);
    page.reset();
    known.setDevices (before);
    U46::instance()->setState (false, -1, -1, false);
}

TEST (ExtControlSettingsComponent, ANewLanguageKeepsEachDecksMedium)
{
    PageRig rig;
    rig.set (SettingIds::controlMediaLeft, PropertyValue ((int32_t) 2));
    rig.set (SettingIds::controlMediaRight, PropertyValue ((int32_t) 3));
    auto page = rig.makePage();
    page->updateTexts();
    ASSERT_NE (page->getControlMediaBox (0), nullptr);
    EXPECT_EQ (page->getControlMediaBox (0)->getSelectedItemIndex(), 2);
    EXPECT_EQ (page->getControlMediaBox (1)->getSelectedItemIndex(), 3);
    EXPECT_EQ (page->getControlMediaBox (0)->getNumItems(), 4);
    EXPECT_EQ (page->getDeck (0).labels[0]->getText(), "Input:");
    EXPECT_EQ (page->getInfoLabel()->getText(), "Pitch 0, forward playing, anywhere but in the browsing track.");
}

TEST (AudioSettings, TheExtraPageComesFromTheInstalledMaker)
{
    PageRig rig;
    AudioSettings group (rig.devices, rig.manager);
    EXPECT_EQ (group.createExtraPage(), nullptr);
    AudioSettings::setExtraPageMaker ([] (DruvoAudioDeviceManager& d, settings::SettingsManager& s)
                                      { return std::make_unique<ExtControlSettingsComponent> (d, s, buildExternalControlSettingsLayout()); });
    auto page = group.createExtraPage();
    EXPECT_NE (dynamic_cast<ExtControlSettingsComponent*> (page.get()), nullptr);
    page.reset();
    AudioSettings::setExtraPageMaker ({});
}
} // namespace
