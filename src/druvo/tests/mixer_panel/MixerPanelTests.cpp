#include "SessionLayoutSupport.h"
#include "TestSupport.h"
#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestRates.h"
#include "VuMeterTestDisplay.h"

#include <druvo/widgets/druvo_FocusComponent.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <druvo/mixer/druvo_DJMixerAudioProcessor.h>
#include <druvo/widgets/druvo_DruvoSlider.h>
#include <druvo/mixer_panel/druvo_MixerComponent.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/session_view/druvo_SessionComponent.h>
#include <druvo/session_parts/druvo_SessionControls.h>
#include <druvo/base/druvo_SettingIds.h>
#include <druvo/session_parts/druvo_Skin.h>

#include <control/control_ControlCenter.h>
#include <maquillage/maquillage_GuiActionManager.h>
#include <services/services_Services.h>
#include <tracks_db/tracks_db_AutoPlaylistControllerListener.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace druvo;
using CV = control::ControlValue;
using CA = control::ControlAction;

namespace
{
using druvo::test::testRate;
constexpr int panelBlock = 512;

control::ControlAddress mixerControl (int id) { return control::ControlAddress (2, 1, 0, (juce::uint8) id); }

/** A meter display the panel can hand to the mixer's meters. */
struct MixerPanelTestMeter : druvo::test::VuMeterTestDisplay
{
    MixerPanelTestMeter() : druvo::test::VuMeterTestDisplay (3.0, 2) {}
};

/** The default mixer skin with meters that can listen to the mixer. */
struct MixerPanelTestSkin : DefaultMixerSkin
{
    std::unique_ptr<juce::Component> createVuMeter (int) override { return std::make_unique<MixerPanelTestMeter>(); }
};

/** The states the control centre broadcast, in order. */
struct MixerPanelStates : control::StateChangeListener
{
    void stateChanged (const control::ControlState& s) override { states.push_back (s); }
    std::vector<control::ControlState> of (int id) const
    {
        std::vector<control::ControlState> found;
        for (const auto& s : states)
            if (s.address == mixerControl (id))
                found.push_back (s);
        return found;
    }
    std::vector<control::ControlState> states;
};

/** The panel as the session holds it: through one counted reference. */
struct MixerPanelHolder
{
    MixerComponent* operator->() const noexcept { return panel; }
    MixerComponent* get() const noexcept { return panel; }
    void reset() { panel = nullptr; ref = nullptr; }
    void hold (MixerComponent* p) { reset(); panel = p; ref = core::Ref<gorvi::Mixer> (p); }

    MixerComponent* panel = nullptr;
    core::Ref<gorvi::Mixer> ref;
};

/** The mixer panel of a prepared mixer, with the program's control centre,
    the application's settings and a layout manager of its own. */
struct MixerPanelFixture : ::testing::Test
{
    MixerPanelFixture()
    {
        program::setControlCenter (&centre);
        centre.addStateChangeListener (&states);
        QuorvelSettingsProvider::Options o;
        o.outputConfigurationCount = [this] { return outputConfigurations; };
        o.collectionFolder = [this] { return folder.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, o);
        settingsManager.addProvider (*provider);
        mixer.prepareToPlay (testRate, panelBlock);
    }

    ~MixerPanelFixture() override
    {
        panel.reset();
        // A layout with scripts made the program's script engine, which listens
        // to this fixture's control centre: it goes before the centre, with
        // the layout's components that it listens to.
        layout.clearLayout (true, true, true);
        maquillage::GuiActionManager::deleteInstance();
        mixer.releaseResources();
        centre.setRootTarget (nullptr);
        centre.removeStateChangeListener (&states);
        program::setControlCenter (nullptr);
        settingsManager.removeProvider (*provider);
    }

    MixerComponent& makePanel (bool settle = true)
    {
        MixerComponent::Options options;
        options.settings = &settingsManager;
        options.layout = &layout;
        options.outputConfigurationCount = [this] { return outputConfigurations; };
        options.autoplayBusy = [this] { return autoplayBusy; };
        options.recorder = &recorder;
        panel.hold (new MixerComponent (mixer, (juce::uint8) 1, skin, options));
        centre.setRootTarget (panel.get());
        // The start values' notifications of the widgets arrive first.
        if (settle)
        {
            EXPECT_TRUE (tandro::test::runPendingMessages());
        }
        return *panel.get();
    }

    /** The layout manager in a window of the size (scripts run or not), then the panel. */
    MixerComponent& makePanelInWindow (int width, int height, bool withScripts)
    {
        content.setSize (width, height);
        window = std::make_unique<tandro::test::TestWindow> (content);
        layout.initialise (&content, nullptr, 0, 0, false, withScripts);
        return makePanel();
    }

    bool perform (int id, const CA& action) { return centre.perform (control::ControlCommand (mixerControl (id), action), control::Modifiers()); }
    CV read (int id) { CV v; EXPECT_TRUE (panel->getValue (id, v)); return v; }
    juce::Slider* slider (const juce::String& id) { return dynamic_cast<juce::Slider*> (panel->findWidget (id)); }
    juce::Button* button (const juce::String& id) { return dynamic_cast<juce::Button*> (panel->findWidget (id)); }
    const settings::PropertyValue& setting (int32_t id) { return settingsManager.getValue (id); }

    /** Runs the mixer for a while on a signal of the amplitude on channel A's deck inputs. */
    void render (float amplitude, int blocks = 8)
    {
        juce::AudioSampleBuffer buffer (DJMixerAudioProcessor::numInputs, panelBlock);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            for (int i = 0; i < panelBlock; ++i)
            {
                const float x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (b * panelBlock + i) / testRate);
                buffer.setSample (2, i, x);
                buffer.setSample (3, i, x);
            }
            mixer.processBlock (buffer, midi);
        }
    }

    druvo::test::ScopedEngine engine;
    tandro::test::TempFolder folder;
    control::ControlCenter centre;
    MixerPanelStates states;
    int outputConfigurations = 5;
    bool autoplayBusy = false;
    InertRecorder recorder;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager settingsManager;
    maquillage::LayoutManager layout;
    DJMixerAudioProcessor mixer;
    MixerPanelTestSkin skin;
    MixerPanelHolder panel;
    juce::Component content;
    std::unique_ptr<tandro::test::TestWindow> window;
};

using MixerPanel = MixerPanelFixture;

//==============================================================================
TEST_F (MixerPanel, DescribesItsControls)
{
    auto& p = makePanel();
    EXPECT_EQ (p.getNumControls(), 106);

    struct Case { int id; const char* name; const char* label; int type; int direction; };
    const Case cases[] = {
        { 1, "MasterVolume", "Master Volume", CV::normalType, 3 },
        { 4, "Crossfader", "", CV::normalType, 3 },
        { 6, "CrossfaderPreset", "Crossfader Preset", CV::integerType, 3 },
        { 9, "VolumeA", "Volume A", CV::normalType, 3 },
        { 13, "BassQA", "Bass Q A", CV::normalType, 1 },
        { 16, "MidGainA", "Mid. Gain A", CV::normalType, 3 },
        { 25, "FilterOnOffA", "Filter ON/OFF A", CV::logicType, 3 },
        { 29, "ChannelAMeter", "Channel A Meter", CV::normalType, 2 },
        { 32, "VolumeB", "Volume B", CV::normalType, 3 },
        { 55, "VolumeC", "Volume C", CV::normalType, 3 },
        { 78, "VolumeD", "Volume D", CV::normalType, 3 },
        { 97, "CrossfaderAssignD", "Crossfader Assign D", CV::logicType, 3 },
        { 100, "ChannelDMeterRight", "Channel D Meter Right", CV::normalType, 2 },
        { 101, "MasterClip", "Master Clip", CV::logicType, 2 },
        { 106, "MasterMeterRight", "Master Meter Right", CV::normalType, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        control::ControlInfo info;
        ASSERT_TRUE (p.getControlInfo (c.id - 1, info));
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.label, c.label);
        EXPECT_EQ (info.valueType, c.type);
        EXPECT_EQ (info.direction, c.direction);
        EXPECT_EQ (info.category, "Mixer");
        EXPECT_EQ (info.group, "") << "each mixer control is mapped on its own";
        EXPECT_EQ (info.address, mixerControl (c.id));
    }

    control::ControlInfo info;
    EXPECT_FALSE (p.getControlInfo (106, info));
    EXPECT_FALSE (p.describe (mixerControl (0), info));
    CV v;
    EXPECT_FALSE (p.getValue (0, v));
    EXPECT_FALSE (p.getValue (107, v));
}

TEST_F (MixerPanel, HidesCueControlsWithOneOutputConfiguration)
{
    auto& p = makePanel();
    const int cueIds[] = { 2, 3, 26, 49, 72, 95 };
    for (int configurations : { 0, 1, 2, 5 })
        for (int id : cueIds)
        {
            SCOPED_TRACE (juce::String (configurations) + " configurations, id " + juce::String (id));
            outputConfigurations = configurations;
            control::ControlInfo info;
            ASSERT_TRUE (p.describe (mixerControl (id), info));
            EXPECT_EQ (info.hidden, configurations <= 1);
        }
    for (int id : { 13, 14, 17, 18, 21, 22 })
    {
        control::ControlInfo info;
        ASSERT_TRUE (p.describe (mixerControl (id), info));
        EXPECT_TRUE (info.hidden) << id;
    }
}

TEST_F (MixerPanel, SetNormalMovesTheMixerAndTheFader)
{
    makePanel();
    ASSERT_TRUE (perform (9, CA (CA::SetNormal, CV::normal (0.25))));
    EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), 0.25f);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return slider ("faderA")->getValue() == 0.25; }));
    auto sent = states.of (9);
    ASSERT_FALSE (sent.empty());
    EXPECT_DOUBLE_EQ (sent.back().value.getDouble(), 0.25);

    // Reset, minimum and maximum leave a mixer fader where it is.
    for (int kind : { (int) CA::Reset, (int) CA::Max, (int) CA::Min })
    {
        SCOPED_TRACE (kind);
        EXPECT_TRUE (perform (9, CA (kind)));
        EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), 0.25f);
    }
}

TEST_F (MixerPanel, HiddenRowsAndMetersAreInert)
{
    makePanel();
    EXPECT_EQ (read (13).getDouble(), 0.0);
    EXPECT_TRUE (panel->performHere (control::ControlCommand (mixerControl (13), CA (CA::SetNormal, CV::normal (0.7))), {}));
    EXPECT_EQ (read (13).getDouble(), 0.0);
    for (int id : { 29, 30, 31, 52, 100, 101, 104, 106, 107, 0 })
        EXPECT_FALSE (panel->performHere (control::ControlCommand (mixerControl (id), CA (CA::SetNormal, CV::normal (0.7))), {})) << id;
}

TEST_F (MixerPanel, ReadsTheEqualiserThroughItsScales)
{
    makePanel();
    EXPECT_DOUBLE_EQ (read (12).getDouble(), 0.5); // BassGainA at unity
    EXPECT_DOUBLE_EQ (read (16).getDouble(), 0.5); // MidGainA at unity
    ASSERT_TRUE (perform (12, CA (CA::SetNormal, CV::normal (1.0))));
    EXPECT_NEAR (mixer.getEqualizer (1)->getGain (EQAudioProcessor::low), 1.4f, 1.0e-6f);
    EXPECT_NEAR (read (12).getDouble(), 1.0, 1.0e-6);
}

TEST_F (MixerPanel, TakeOverWaitsForThePickUpAndMarksTheFader)
{
    makePanel();
    centre.requireTakeOver();
    auto* fader = dynamic_cast<DruvoSlider*> (slider ("faderA"));
    ASSERT_NE (fader, nullptr);

    // What the centre's broadcastValue delivers: where the controller waits
    // and where the fader really is.
    struct Heard : control::ControlCenter::TakeOverListener
    {
        void takeOverChanged (const control::ControlAddress& a, const CV& controller, const CV& current) override
        {
            if (a == mixerControl (9))
                last = { controller.getDouble(), current.getDouble() };
        }
        std::pair<double, double> last { -1.0, -1.0 };
    } heard;
    centre.addTakeOverListener (&heard);

    ASSERT_TRUE (perform (9, CA (CA::SetNormalTakeOver, CV::normal (0.2), 1)));
    EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), 1.0f);
    ASSERT_TRUE (perform (9, CA (CA::SetNormalTakeOver, CV::normal (0.3), 1)));
    EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), 1.0f);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return std::abs (fader->getTakeOverValue() - 0.3) < 1.0e-9; }));
    EXPECT_DOUBLE_EQ (fader->getValue(), 1.0);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return std::abs (heard.last.first - 0.3) < 1.0e-9; }));
    EXPECT_DOUBLE_EQ (heard.last.second, 1.0);
    centre.removeTakeOverListener (&heard);
}

TEST_F (MixerPanel, ControllerMuteLightsTheButtonWithoutAClickBack)
{
    makePanel();
    struct Clicks : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++count; }
        int count = 0;
    } clicks;
    auto* mute = button ("muteA");
    ASSERT_NE (mute, nullptr);
    mute->addListener (&clicks);
    ASSERT_TRUE (perform (11, CA (CA::SetLogic, CV::logic (true))));
    EXPECT_TRUE (mixer.getMuting (1)->getMuteState());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mute->getToggleState(); }));
    EXPECT_EQ (clicks.count, 0);
    mute->removeListener (&clicks);
}

TEST_F (MixerPanel, DraggingFaderAMovesTheMixerAndBroadcasts)
{
    makePanel();
    juce::Component panelContent;
    panelContent.setSize (120, 240);
    auto* fader = slider ("faderA");
    panelContent.addAndMakeVisible (fader);
    fader->setBounds (40, 10, 30, 220);
    tandro::test::TestWindow panelWindow (panelContent);
    tandro::test::PeerInput input (*fader);
    input.drag ({ 15, 15 }, { 15, 150 });
    EXPECT_LT (fader->getValue(), 0.9);
    EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), (float) fader->getValue());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        auto sent = states.of (9);
        return ! sent.empty() && std::abs (sent.back().value.getDouble() - fader->getValue()) < 1.0e-6;
    }));
    panelContent.removeChildComponent (fader);
}

TEST_F (MixerPanel, CrossfaderPresetIsStoredModuloFour)
{
    makePanel();
    struct Case { int value; int stored; };
    for (auto c : { Case { 5, 1 }, Case { -1, 3 }, Case { 2, 2 }, Case { 8, 0 } })
    {
        SCOPED_TRACE (c.value);
        ASSERT_TRUE (perform (6, CA (CA::SetInteger, CV::integer (c.value))));
        EXPECT_EQ (setting (SettingIds::crossfaderPreset).getInt(), c.stored);
        EXPECT_EQ (panel->getCrossfaderCurves().getSelectedCurve(), c.stored);
    }

    // A stored preset beyond the curves selects the last one.
    states.states.clear();
    settingsManager.setValue (SettingIds::crossfaderPreset, settings::PropertyValue ((int32_t) 7));
    EXPECT_EQ (panel->getCrossfaderCurves().getSelectedCurve(), 3);
    auto sent = states.of (6);
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back().value.getInteger(), 3);
}

TEST_F (MixerPanel, CrossfaderAssignButtonsAndSides)
{
    makePanel();
    settingsManager.setValue (SettingIds::crossfaderSides, settings::PropertyValue ((int32_t) 0));
    auto* cfB = button ("CF_B");
    ASSERT_NE (cfB, nullptr);
    cfB->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mixer.getCrossfaderAssignment (2) == 1; }));
    cfB->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mixer.getCrossfaderAssignment (2) == 0; }));
    mixer.setCrossfaderAssignment (-1, 2);
    cfB->triggerClick();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mixer.getCrossfaderAssignment (2) == 1; }));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return cfB->getToggleState(); }));
    EXPECT_FALSE (read (28).getLogic()); // A is not on side A

    settingsManager.setValue (SettingIds::crossfaderSides, settings::PropertyValue ((int32_t) 5));
    EXPECT_EQ (mixer.getCrossfaderAssignment (1), -1);
    EXPECT_EQ (mixer.getCrossfaderAssignment (2), 0);
    EXPECT_EQ (mixer.getCrossfaderAssignment (3), -1);
    EXPECT_EQ (mixer.getCrossfaderAssignment (4), 0);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return button ("CF_A")->getToggleState() && button ("CF_C")->getToggleState(); }));
    EXPECT_FALSE (button ("CF_B")->getToggleState());
    EXPECT_TRUE (read (28).getLogic());
    EXPECT_TRUE (read (74).getLogic());
    EXPECT_FALSE (read (51).getLogic());
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (setting (SettingIds::crossfaderSides).getInt(), 5);

    ASSERT_TRUE (perform (51, CA (CA::SetLogic, CV::logic (true))));
    EXPECT_EQ (mixer.getCrossfaderAssignment (2), 1);
}

TEST_F (MixerPanel, AFullScaleMasterIsBroadcastOnceAsEightyFivePercent)
{
    makePanel();
    panel->refresh (0.0);
    states.states.clear();
    panel->refresh (0.0);
    EXPECT_TRUE (states.of (104).empty()); // silence stays 0

    render (1.0f);
    panel->refresh (16.0);
    panel->refresh (32.0);
    auto sent = states.of (104);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_NEAR (sent[0].value.getDouble(), 0.85, 0.01);
    EXPECT_NEAR (read (104).getDouble(), 0.85, 0.01);
    EXPECT_GT (read (29).getDouble(), 0.8); // channel A's meter
    EXPECT_EQ (read (100).getDouble(), 0.0);
}

TEST_F (MixerPanel, MeterLevelsAndClipFlagsArriveWhileTheAudioThreadWrites)
{
    makePanel();
    panel->refresh (0.0);
    EXPECT_FALSE (read (101).getLogic());
    states.states.clear();

    // The mixer runs on a thread of its own, driven over full scale, while
    // the message thread polls: the values come through the meters' atomic
    // hand-over.
    std::atomic<bool> stop { false };
    std::thread audio ([&] { while (! stop.load()) render (2.0f, 1); });
    const bool arrived = tandro::test::runMessageLoopUntil ([&] {
        panel->refresh (16.0);
        return read (101).getLogic() && read (104).getDouble() > 0.8;
    });
    stop = true;
    audio.join();
    ASSERT_TRUE (arrived);

    // Each flag and level goes out when it changes, not once per poll.
    panel->refresh (32.0);
    const auto before = states.states.size();
    panel->refresh (48.0);
    EXPECT_EQ (states.states.size(), before);
    for (int id : { 101, 104, 29 })
    {
        auto sent = states.of (id);
        ASSERT_FALSE (sent.empty()) << id;
        EXPECT_TRUE (sent.back().value == read (id)) << id;
    }
    EXPECT_TRUE (states.of (101).back().value.getLogic());
    EXPECT_EQ (states.of (101).size(), 1u);
}

TEST_F (MixerPanel, RegistersItsSixtyFourSkinIds)
{
    auto& p = makePanel();
    const auto& ids = p.getRegisteredIds();
    EXPECT_EQ (ids.size(), 64);
    for (const char* id : { "snapButton", "masterVuMeter", "meterAView", "meterDView", "crossfader", "CF_A", "CF_D",
                            "inputModeSelectorAComponent", "inputModeSelectorBComponent", "faderA", "faderD", "masterVolume",
                            "cueVolume", "cueMix", "cueSwitchC", "gainKnobD", "filterKillD", "bassKnobB" })
        EXPECT_TRUE (ids.contains (id)) << id;
    EXPECT_FALSE (ids.contains ("inputModeSelectorCComponent"));
    EXPECT_FALSE (ids.contains ("inputModeSelectorDComponent"));
    EXPECT_EQ (layout.getFactory().findNativeComponent ("faderA"), p.findWidget ("faderA"));
    EXPECT_EQ (p.getStrip (3).getWidget (ChannelStrip::inputModeSlot), nullptr);

    for (const char* id : { "faderA", "crossfader", "gainKnobB", "masterVolume", "cueMix" })
    {
        auto* s = slider (id);
        ASSERT_NE (s, nullptr) << id;
        EXPECT_EQ (s->getMinimum(), 0.0);
        EXPECT_EQ (s->getMaximum(), 1.0);
        EXPECT_EQ (s->getInterval(), 0.001);
    }
    EXPECT_EQ (slider ("faderA")->getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (slider ("gainKnobC")->getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (slider ("crossfader")->getDoubleClickReturnValue(), 0.5);
    EXPECT_EQ (slider ("masterVolume")->getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (slider ("cueMix")->getDoubleClickReturnValue(), 0.5);
}

TEST_F (MixerPanel, BroadcastsNothingWhileItIsBuilt)
{
    makePanel (false);
    for (const auto& s : states.states)
        EXPECT_NE (s.address.getFamily(), 2) << s.address.toString();
    EXPECT_FALSE (panel->isBroadcastingBlocked());
    EXPECT_TRUE (tandro::test::runPendingMessages());

    // bindSkin broadcasts the poll results even before any refresh.
    states.states.clear();
    panel->bindSkin();
    for (int id : { 101, 102, 103, 104, 105, 106, 29, 30, 31, 52, 75, 98, 100 })
    {
        auto sent = states.of (id);
        ASSERT_EQ (sent.size(), 1u) << id;
        EXPECT_EQ (sent[0].value.getDouble(), 0.0) << id;
    }
}

TEST_F (MixerPanel, BindSkinRefreshesAllFourStrips)
{
    makePanel();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    for (const char* id : { "faderA", "faderB", "faderC", "faderD" })
        slider (id)->setValue (0.3, juce::dontSendNotification);
    panel->bindSkin();
    for (const char* id : { "faderA", "faderB", "faderC", "faderD" })
        EXPECT_EQ (slider (id)->getValue(), 1.0) << id;
}

TEST_F (MixerPanel, TheCrossfaderAsTheBrowserSeesIt)
{
    makePanel();
    struct Listener : gorvi::MixerListener
    {
        void mixerChanged (gorvi::Mixer*) override { ++count; }
        int count = 0;
    } listener;
    listener.setMixer (panel.get());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    struct SliderCount : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++count; }
        int count = 0;
    } sliderCount;
    panel->getCrossfaderSlider()->addListener (&sliderCount);

    gorvi::Mixer& m = *panel.get();
    m.setCrossfader (0.25);
    EXPECT_EQ (panel->getCrossfaderSlider()->getValue(), 0.25);
    EXPECT_EQ (m.getCrossfader(), 0.25);
    EXPECT_EQ (listener.count, 1);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (sliderCount.count, 0);
    float left = 0, right = 0;
    mixer.getCrossfaderGains (left, right);
    double l = 0, r = 0;
    panel->getCrossfaderCurves().compute (0.25, l, r, panel->getCrossfaderCurveValue());
    EXPECT_FLOAT_EQ (left, (float) l);
    EXPECT_FLOAT_EQ (right, (float) r);
    auto sent = states.of (4);
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back().value.getDouble(), 0.25);

    panel->getCrossfaderSlider()->removeListener (&sliderCount);
    listener.setMixer (nullptr);
}

TEST_F (MixerPanel, AutoplayHoldsTheCrossfader)
{
    makePanel();
    autoplayBusy = true;
    EXPECT_TRUE (perform (4, CA (CA::SetNormal, CV::normal (0.9))));
    EXPECT_EQ (panel->getCrossfaderSlider()->getValue(), 0.5);
    autoplayBusy = false;
    EXPECT_TRUE (perform (4, CA (CA::SetNormal, CV::normal (0.9))));
    EXPECT_EQ (panel->getCrossfaderSlider()->getValue(), 0.9);

    // The autoplay controller's list: the slider is disabled while autoplay
    // runs; the in-sync notification changes nothing.
    tracks_db::AutoPlaylistControllerListeners autoplay;
    panel->attachToAutoplay (autoplay);
    EXPECT_TRUE (autoplay.hasListener (panel.get()));
    autoplay.sendStateChanged (true);
    EXPECT_FALSE (panel->getCrossfaderSlider()->isEnabled());
    autoplay.sendInSync (1);
    EXPECT_FALSE (panel->getCrossfaderSlider()->isEnabled());
    autoplay.sendStateChanged (false);
    EXPECT_TRUE (panel->getCrossfaderSlider()->isEnabled());

    // Another list replaces the first; the panel leaves it when it goes.
    tracks_db::AutoPlaylistControllerListeners other;
    panel->attachToAutoplay (other);
    EXPECT_EQ (autoplay.getNumListeners(), 0);
    EXPECT_EQ (panel->getAutoplayListeners(), &other);
    autoplay.sendStateChanged (true);
    EXPECT_TRUE (panel->getCrossfaderSlider()->isEnabled());
    panel.reset();
    EXPECT_EQ (other.getNumListeners(), 0);
}

TEST_F (MixerPanel, TheInputModeSelectorTellsTheRecorder)
{
    makePanel();
    struct Case { const char* selector; int channel; };
    for (auto c : { Case { "inputModeSelectorAComponent", 1 }, Case { "inputModeSelectorBComponent", 2 } })
    {
        SCOPED_TRACE (c.selector);
        auto* selector = button (c.selector);
        ASSERT_NE (selector, nullptr);
        selector->triggerClick();
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mixer.getInputMode (c.channel) == 1; }));
        EXPECT_TRUE (recorder.isChannelExternal (c.channel));
        EXPECT_FALSE (recorder.isChannelExternal (3 - c.channel));
        selector->triggerClick();
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return mixer.getInputMode (c.channel) == 0; }));
        EXPECT_FALSE (recorder.isChannelExternal (c.channel));
    }

    // Names of no channel change nothing.
    recorder.setChannelSwitch (true, "C");
    for (const char* name : { "E", "", "AB", "a", "1" })
        recorder.setChannelSwitch (true, name);
    for (int channel = 1; channel <= 4; ++channel)
        EXPECT_EQ (recorder.isChannelExternal (channel), channel == 3) << channel;
}

TEST (MixerPanelInTheSession, JoinsTheAutoplayListenersAndLeavesThemWithTheSession)
{
    druvo::test::ScopedEngine engine;
    control::ControlCenter centre;
    program::setControlCenter (&centre);
    gorvi::PlayerRegistry::resetForTesting();
    druvo::test::SessionLayoutFixture skin (druvo::test::sessionLayout());
    tracks_db::AutoPlaylistControllerListeners autoplay;
    InertRecorder recorder;
    bool busy = false;
    control::Controlled editor;
    {
        SessionComponent::Options options;
        options.recorder = &recorder;
        options.autoplayListeners = &autoplay;
        options.autoplayBusy = [&busy] { return busy; };
        SessionComponent::create (&editor, std::move (options));
    }
    auto* panel = SessionComponent::getMixerComponent();
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (autoplay.hasListener (panel));
    autoplay.sendStateChanged (true);
    EXPECT_FALSE (panel->getCrossfaderSlider()->isEnabled());

    // The session's busy query drops controller crossfader commands.
    busy = true;
    const control::ControlCommand move (control::ControlAddress (2, 1, 0, 4), CA (CA::SetNormal, CV::normal (0.9)));
    EXPECT_TRUE (panel->performHere (move, {}));
    EXPECT_EQ (panel->getCrossfader(), 0.5);

    // The input mode reaches the session's recorder.
    if (auto* selector = dynamic_cast<juce::Button*> (panel->findWidget ("inputModeSelectorAComponent")))
    {
        selector->triggerClick();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return recorder.isChannelExternal (1); }));
    }
    else
        ADD_FAILURE() << "no input mode selector A";

    SessionComponent::deleteInstance();
    EXPECT_EQ (autoplay.getNumListeners(), 0);
    program::setControlCenter (nullptr);
}

TEST_F (MixerPanel, SettingsReachTheMixerClamped)
{
    makePanel();
    settingsManager.setValue (SettingIds::masterVolume, settings::PropertyValue (3.0));
    EXPECT_EQ (mixer.getMasterVolume(), 1.0f);
    settingsManager.setValue (SettingIds::masterVolume, settings::PropertyValue (0.4));
    EXPECT_FLOAT_EQ (mixer.getMasterVolume(), 0.4f);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return std::abs (slider ("masterVolume")->getValue() - 0.4) < 1.0e-3; }));

    states.states.clear();
    settingsManager.setValue (SettingIds::crossfaderReverse, settings::PropertyValue (true));
    auto sent = states.of (7);
    ASSERT_FALSE (sent.empty());
    EXPECT_TRUE (sent.back().value.getLogic());
    EXPECT_TRUE (panel->getCrossfaderCurves().isReversed());

    settingsManager.setValue (SettingIds::crossfaderCurve, settings::PropertyValue (-2.0));
    EXPECT_EQ (panel->getCrossfaderCurveValue(), 0.0);

    // Moving the cue-mix knob blends cue and master and broadcasts; the
    // setting follows with the mixer's change message.
    states.states.clear();
    slider ("cueMix")->setValue (0.7, juce::sendNotificationSync);
    ASSERT_FALSE (states.of (3).empty());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return std::abs (setting (SettingIds::cueMix).getDouble() - 0.7) < 1.0e-9; }));

    states.states.clear();
    ASSERT_TRUE (perform (8, CA (CA::SetLogic, CV::logic (false))));
    EXPECT_FALSE (setting (SettingIds::limiterEnabled).getBool());
    ASSERT_FALSE (states.of (8).empty());
    EXPECT_FALSE (read (8).getLogic());

    storeFxTweakDepth (settingsManager, 0);
    EXPECT_FALSE (setting (SettingIds::fxTweakDepth).getBool());
    storeFxTweakDepth (settingsManager, 1);
    EXPECT_TRUE (setting (SettingIds::fxTweakDepth).getBool());
}

namespace
{
/** A layout with the skin's snap value selector of five items. */
juce::String snapLayout()
{
    juce::String options;
    for (int id = 1; id <= 5; ++id)
        options << "<option id='" << id << "'>Snap " << id << "</option>";
    return "<application><body><button id='snapValueSelector' width='100' height='20'>" + options + "</button></body></application>";
}
}

TEST_F (MixerPanel, SnapToggleAndSelector)
{
    makePanelInWindow (300, 200, false);
    settingsManager.setValue (MixerSettingIds::snapMode, settings::PropertyValue ((int32_t) 1));
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (snapLayout()), true, false, true), 0);
    auto* selector = panel->getSnapValueSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector, layout.findComponentById ("snapValueSelector")->getContentComponent());
    EXPECT_EQ (selector->getSelectedId(), 2); // "snapMode" 1 shown as item 2

    // The user's choice reaches "snapMode" as the item id minus 1 ...
    selector->setSelectedId (3, false);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return setting (MixerSettingIds::snapMode).getInt() == 2; }));
    // ... and a stored mode selects its item without coming back.
    settingsManager.setValue (MixerSettingIds::snapMode, settings::PropertyValue ((int32_t) 0));
    EXPECT_EQ (selector->getSelectedId(), 1);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (setting (MixerSettingIds::snapMode).getInt(), 0);
    panel->snapModeSelected (nullptr);

    const bool active = setting (MixerSettingIds::snapActive).getBool();
    button ("snapButton")->triggerClick();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return setting (MixerSettingIds::snapActive).getBool() != active; }));
    EXPECT_EQ (button ("snapButton")->getToggleState(), ! active);

    // A layout about to load takes the selector with it: the panel forgets it
    // first, then finds the new layout's own.
    panel->layoutAboutToLoad (&layout);
    EXPECT_EQ (panel->getSnapValueSelector(), nullptr);
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (snapLayout()), true, false, true), 0);
    selector = panel->getSnapValueSelector();
    ASSERT_NE (selector, nullptr);
    EXPECT_EQ (selector, layout.findComponentById ("snapValueSelector")->getContentComponent());
    EXPECT_EQ (selector->getSelectedId(), 1);

    // A layout without a selector leaves none known; modes are only stored.
    layout.loadApplication (new druvo::test::SessionTestSkinSource ("<application><body><block id='x'/></body></application>"),
                            true, false, true);
    EXPECT_EQ (panel->getSnapValueSelector(), nullptr);
    settingsManager.setValue (MixerSettingIds::snapMode, settings::PropertyValue ((int32_t) 4));
    EXPECT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (setting (MixerSettingIds::snapMode).getInt(), 4);
    layout.clearLayout (true, true, true);
}

TEST_F (MixerPanel, LeavesNoMeterListenerOrLayoutRegistrationBehind)
{
    makePanel();
    EXPECT_NE (mixer.getMasterMeter().getListener(), nullptr);
    for (int c = 1; c <= 4; ++c)
        EXPECT_NE (mixer.getChannelFader (c)->getMeter().getListener(), nullptr) << c;
    const char* const ids[] = { "muteA", "masterVuMeter" };
    for (auto* id : ids)
        EXPECT_NE (layout.getFactory().findNativeComponent (id), nullptr) << id;
    panel.reset();
    EXPECT_EQ (mixer.getMasterMeter().getListener(), nullptr);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ (mixer.getChannelFader (c)->getMeter().getListener(), nullptr) << c;
    for (auto* id : ids)
        EXPECT_EQ (layout.getFactory().findNativeComponent (id), nullptr) << id;
}

TEST_F (MixerPanel, StripsResetTheirChannels)
{
    mixer.setInputMode (1, 1);
    mixer.setFilterOn (true, 1);
    makePanel();
    EXPECT_EQ (mixer.getInputMode (1), 0);
    EXPECT_FALSE (mixer.isFilterOn (1));

    // The filter knob switches the filter; the on/off button follows.
    auto* knob = slider ("filterKnobA");
    for (auto [amount, on] : { std::pair { 0.506, true }, std::pair { 0.504, false }, std::pair { 0.2, true } })
    {
        SCOPED_TRACE (amount);
        knob->setValue (amount, juce::sendNotificationSync);
        EXPECT_EQ (mixer.isFilterOn (1), on);
        EXPECT_EQ (button ("filterKillA")->getToggleState(), on);
    }

    // Channels C and D have no input selector, but their input mode is broadcast.
    states.states.clear();
    panel->getStrip (3).refresh();
    EXPECT_EQ (states.of (55 + 18).size(), 1u);
}
}

namespace
{
/** A layout of the mixer's routing blocks: the sampler line, the four mode
    cases of the "mixer" switch, the cue and volume lines, the cue switch
    blocks, the cue block, the master label and meter; some may be left out. */
juce::String routingLayout (const juce::StringArray& leaveOut = {})
{
    juce::String body;
    body << "<block id='samplerLineA' class='box'/>";
    for (const char* c : { "4p", "2p", "extern4p", "extern2p" })
        body << "<block id='mode" << c << "' class='box' switchId='mixer' switchCaseId='" << c << "'/>";
    for (const char* id : { "cueLine", "volumeLine", "cueSwitchBlockA", "cueSwitchBlockB", "cueBlock", "masterLabel", "masterVuMeter" })
        if (! leaveOut.contains (id))
            body << "<block id='" << id << "' class='box'/>";
    return "<application><head><style><box width='20' height='20'/></style></head><body>" + body + "</body></application>";
}

/** A layout showing some of the panel's widgets where a skin would put them. */
juce::String widgetLayout()
{
    struct Place { const char* id; int x, y, w, h; };
    const Place places[] = { { "faderA", 10, 40, 30, 150 }, { "faderB", 50, 40, 30, 150 }, { "gainKnobA", 10, 5, 30, 30 },
                             { "gainKnobB", 50, 5, 30, 30 }, { "bassKnobA", 90, 5, 30, 30 }, { "muteA", 90, 40, 30, 20 },
                             { "CF_A", 90, 70, 30, 20 }, { "crossfader", 10, 200, 160, 30 }, { "masterVolume", 130, 5, 40, 40 } };
    juce::String classes, body;
    for (const auto& p : places)
    {
        classes << "<" << p.id << "Class x='" << p.x << "' y='" << p.y << "' width='" << p.w << "' height='" << p.h << "'/>";
        body << "<block id='" << p.id << "' class='" << p.id << "Class'/>";
    }
    return "<application><head><style><all x='0' y='0' width='180' height='240' background-color='ff202020'/>" + classes
           + "</style></head><body><block id='mixer' class='all'>" + body + "</block></body></application>";
}
}

TEST_F (MixerPanel, RoutingModesSwitchTheLayout)
{
    makePanelInWindow (200, 200, true);
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (routingLayout()), true, true, true), 0);
    auto visible = [&] (const char* id) { return layout.findComponentById (id)->getDescribedStyle().getPropertyText ("visible") != "false"; };

    struct Case { bool fourSources; int mode; const char* shownCase; bool cueLine; const char* maxHeight; bool cueBlock; bool meter; };
    const Case cases[] = {
        { true, 1, "4p", true, "157px", true, true },
        { true, 0, "4p", false, "178px", false, true },
        { true, 2, "4p", true, "157px", true, true },
        { true, 3, "extern4p", false, nullptr, false, false },
        { false, 4, "extern2p", false, nullptr, false, false },
        { false, 0, "2p", false, nullptr, false, true },
        { false, 1, "2p", false, nullptr, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fourSources ? "four" : "two") + " sources, mode " + juce::String (c.mode));
        layout.findComponentById ("samplerLineA")->getDescribedStyle().setProperty ("visible", c.fourSources ? "true" : "false");
        layout.relayout (false);
        settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) c.mode));
        EXPECT_EQ (layout.getCurrentCase ("mixer"), c.shownCase);
        if (c.maxHeight != nullptr)
        {
            EXPECT_EQ (visible ("cueLine"), c.cueLine);
            EXPECT_EQ (layout.findComponentById ("volumeLine")->getDescribedStyle().getPropertyText ("max-height"), c.maxHeight);
        }
        if (! c.fourSources && ! juce::String (c.shownCase).startsWith ("extern"))
        {
            EXPECT_EQ (visible ("cueSwitchBlockA"), c.mode != 0);
            EXPECT_EQ (visible ("cueSwitchBlockB"), c.mode != 0);
        }
        EXPECT_EQ (visible ("cueBlock"), c.cueBlock);
        EXPECT_EQ (visible ("masterVuMeter"), c.meter);
    }

    // A layout without the sampler line leaves everything as it is.
    layout.clearLayout (true, true, true);
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (
                                           "<application><body><block id='cueBlock'/><block id='masterLabel'/></body></application>"),
                                       true, true, true),
               0);
    settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) 3));
    EXPECT_TRUE (layout.findComponentById ("cueBlock")->isVisible());
    layout.clearLayout (true, true, true);
}

TEST_F (MixerPanel, ALayoutLoadedAfterTheRoutingModeShowsItsCase)
{
    // The mode is set while no layout can show it, as at start-up.
    makePanelInWindow (200, 200, true);
    settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) 3));
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (routingLayout()), true, true, true), 0);
    EXPECT_EQ (layout.getCurrentCase ("mixer"), "4p");
    panel->bindSkin();
    EXPECT_EQ (layout.getCurrentCase ("mixer"), "extern4p");
    EXPECT_FALSE (layout.findComponentById ("cueBlock")->isVisible());

    // A reload binds again: the sampler line now hidden, the two-source case.
    layout.findComponentById ("samplerLineA")->getDescribedStyle().setProperty ("visible", "false");
    layout.relayout (false);
    settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) 0));
    EXPECT_EQ (layout.getCurrentCase ("mixer"), "2p");
    layout.switchCase ("mixer", "4p");
    panel->bindSkin();
    EXPECT_EQ (layout.getCurrentCase ("mixer"), "2p");
    layout.clearLayout (true, true, true);
}

TEST_F (MixerPanel, ARoutingLayoutWithoutABlockEndsTheSwitchQuietly)
{
    makePanelInWindow (200, 200, true);

    // Each mode would hide the watched block if the switch got that far.
    struct Case { const char* missing; bool fourSources; int mode; const char* shownCase; const char* watched; };
    const Case cases[] = {
        { "cueLine", true, 0, "4p", "cueBlock" },
        { "volumeLine", true, 0, "4p", "cueBlock" },
        { "cueSwitchBlockB", false, 0, "2p", "cueBlock" },
        { "cueBlock", true, 3, "extern4p", "masterVuMeter" },
        { "masterLabel", false, 4, "extern2p", "masterVuMeter" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.missing);
        // Another mode first (no layout: nothing to switch), so that the case's one is a change.
        settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) (c.mode == 0 ? 1 : 0)));
        ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (routingLayout ({ c.missing })), true, true, true), 0);
        layout.findComponentById ("samplerLineA")->getDescribedStyle().setProperty ("visible", c.fourSources ? "true" : "false");
        layout.relayout (false);
        settingsManager.setValue (SettingIds::routingMode, settings::PropertyValue ((int32_t) c.mode));
        EXPECT_EQ (layout.getCurrentCase ("mixer"), c.shownCase);
        EXPECT_NE (layout.findComponentById (c.watched)->getDescribedStyle().getPropertyText ("visible"), "false");
        layout.clearLayout (true, true, true);
    }
}

TEST_F (MixerPanel, SnapshotAfterMovingAFaderAKnobAndTheCrossfader)
{
    makePanelInWindow (180, 240, false);
    ASSERT_EQ (layout.loadApplication (new druvo::test::SessionTestSkinSource (widgetLayout()), true, false, true), 0);
    layout.relayout (false);
    panel->bindSkin();
    EXPECT_NE (panel->getMixerBlock(), nullptr);

    slider ("faderA")->setValue (0.4, juce::sendNotificationSync);
    slider ("gainKnobB")->setValue (0.8, juce::sendNotificationSync);
    slider ("crossfader")->setValue (0.2, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (mixer.getChannelFader (1)->getLevel (false), 0.4f);
    EXPECT_NEAR (mixer.getGainStage (2)->getNormalizedGain(), 0.8f, 1.0e-6f);
    EXPECT_TRUE (tandro::test::runPendingMessages());
    ASSERT_NE (slider ("faderA")->getParentComponent(), nullptr);
    tandro::test::saveSnapshot (content);

    // A layout without the widgets gives them back before the panel goes.
    layout.loadApplication (new druvo::test::SessionTestSkinSource ("<application><body><block id='x'/></body></application>"),
                            true, false, true);
    EXPECT_EQ (slider ("faderA")->getParentComponent(), nullptr);
    layout.clearLayout (true, true, true);
}

TEST (EffectFocusComponent, StateZeroDimTheOthersLitFromEitherPair)
{
    for (bool variant : { false, true })
    {
        SCOPED_TRACE (variant);
        auto focus = druvo::createEffectFocusComponent (variant);
        ASSERT_NE (focus, nullptr);
        EXPECT_TRUE (focus->getWantsKeyboardFocus());
        const auto dim = focus->getImage (0), lit = focus->getImage (1);
        ASSERT_TRUE (dim.isValid() && lit.isValid());
        EXPECT_NE (dim, lit);
        EXPECT_EQ (focus->getImage (2), lit);
        const auto other = druvo::createEffectFocusComponent (! variant);
        EXPECT_NE (other->getImage (1), lit);
    }
}
