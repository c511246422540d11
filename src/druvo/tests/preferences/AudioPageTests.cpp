// The audio page of the preferences over an offline device type: the buffer
// size, the rate buttons, the output and input pairs, the routing choice and
// matrix, and the preferences panel's buttons and page cache.

#include "EngineTestSupport.h"
#include "ScopedBehaviour.h"
#include "CaseTable.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/preferences/druvo_AudioDeviceSelector.h>
#include <druvo/session/druvo_SessionRoutingAudioProcessor.h>
#include <lube/boxes/lube_ComponentBox.h>
#include <druvo/preferences/druvo_AudioSettings.h>
#include <druvo/preferences/druvo_InputChannelPairs.h>
#include <druvo/preferences/druvo_SettingsPanel.h>
#include <druvo/remote/druvo_NolvaSettings.h>
#include <druvo/settings/druvo_DisplaySettings.h>
#include <druvo/settings/druvo_KeyboardMapping.h>
#include <druvo/settings/druvo_MidiMapping.h>
#include <druvo/video/druvo_PluginSettings.h>
#include <druvo/video/druvo_VideoPluginManager.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetup.h>
#include <druvo/settings/druvo_QuorvelSettingsProvider.h>
#include <druvo/widgets/druvo_DruvoButton.h>

#include <settings/settings_AudioSettings.h>

#include <functional>
#include <tuple>

using namespace druvo;
using tandro::test::OfflineDeviceSpec;

namespace
{
/** The program's catalogue, an offline device and the pairs manager over it;
    warnings are kept instead of shown. */
using DeviceTypeMaker = std::function<void (juce::OwnedArray<juce::AudioIODeviceType>&)>;

/** The options with more device types after the offline one. */
ConcreteAudioIO::Options withMoreTypes (ConcreteAudioIO::Options options, DeviceTypeMaker more)
{
    if (more)
        options.deviceTypes = [first = options.deviceTypes, more] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            first (types);
            more (types);
        };
    return options;
}

struct AudioPageRig
{
    explicit AudioPageRig (std::vector<OfflineDeviceSpec> specs = { {} }, juce::String typeName = "Offline",
                           DeviceTypeMaker moreTypes = {})
        : audio (std::move (specs), std::move (typeName)), io (withMoreTypes (audio.options, std::move (moreTypes)))
    {
        QuorvelSettingsProvider::Options options;
        options.outputConfigurationCount = [] { return 5; };
        options.collectionFolder = [this] { return folder.getFile(); };
        provider = std::make_unique<QuorvelSettingsProvider> (1, true, options);
        manager.addProvider (*provider);
        pairs = std::make_unique<InputChannelPairsDropDownsManager> (io.getDeviceManager(), &manager,
                                                                     [this] (int deck) { return decksIdle[(size_t) deck]; });
        setDeviceOpenErrorShower ([this] (const juce::String& title, const juce::String& text) { alerts.add (title + ": " + text); });
    }
    ~AudioPageRig()
    {
        setDeviceOpenErrorShower (nullptr);
        page.reset();
        pairs.reset();
        manager.removeProvider (*provider);
    }

    DruvoAudioDeviceManager& devices() { return io.getDeviceManager(); }
    juce::AudioIODevice* device() { return devices().getCurrentAudioDevice(); }

    DruvoAudioDeviceSelectorComponent& makePage()
    {
        page = std::make_unique<DruvoAudioDeviceSelectorComponent> (devices(), 6, 6, &manager, pairs.get());
        page->setBounds (0, 0, 450, 350);
        return *page;
    }

    /** Opens the device with these output (or input) channels, the others as they are. */
    void setChannels (bool inputs, std::initializer_list<int> channels)
    {
        AudioDeviceSettings setup (devices().getAudioDeviceSetup());
        auto& set = inputs ? setup.inputChannels : setup.outputChannels;
        set.clear();
        for (const int c : channels)
            set.setBit (c);
        (inputs ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels) = false;
        ASSERT_EQ (devices().setAudioDeviceSetup (setup, true), juce::String());
    }
    void setOutputs (std::initializer_list<int> channels) { setChannels (false, channels); }
    void setInputs (std::initializer_list<int> channels) { setChannels (true, channels); }

    int getInt (int32_t id) const { return manager.getValue (id).getInt(); }
    bool getBool (int32_t id) const { return manager.getValue (id).getBool(); }
    void setInt (int32_t id, int value) { manager.setValue (id, settings::PropertyValue ((int32_t) value)); }

    druvo::test::OfflineAudio audio;
    ConcreteAudioIO io;
    tandro::test::TempFolder folder;
    std::unique_ptr<QuorvelSettingsProvider> provider;
    settings::SettingsManager manager;
    std::array<bool, 2> decksIdle { true, true };
    std::unique_ptr<InputChannelPairsDropDownsManager> pairs;
    std::unique_ptr<DruvoAudioDeviceSelectorComponent> page;
    juce::StringArray alerts;
};

OfflineDeviceSpec deviceWith (juce::Array<int> sizes, int defaultSize, juce::Array<double> rates = { 44100.0 })
{
    OfflineDeviceSpec spec;
    spec.blockSizes = std::move (sizes);
    spec.defaultBlockSize = defaultSize;
    spec.sampleRates = std::move (rates);
    return spec;
}
} // namespace

TEST (BufferSizeSlider, StopsOnlyOnOfferedMultiplesOfEightBetween32And2048)
{
    AudioPageRig rig ({ deviceWith ({ 64, 100, 128, 256, 4096 }, 128) });
    ASSERT_NE (rig.device(), nullptr);
    BufferSizeSlider slider (rig.devices());
    juce::Label label;
    slider.setLabel (&label);

    EXPECT_EQ (slider.getAvailableSizes(), (std::vector<int> { 64, 128, 256 }));
    EXPECT_EQ (slider.getMinimum(), 64.0);
    EXPECT_EQ (slider.getMaximum(), 256.0);
    EXPECT_TRUE (slider.isEnabled());
    EXPECT_EQ (slider.snapValue (200.0, juce::Slider::absoluteDrag), 128.0);
    EXPECT_EQ (label.getText(), "Buffer size : 128 samples (2.9 ms)");
    EXPECT_EQ (slider.snapValue (256.0, juce::Slider::absoluteDrag), 256.0);
    EXPECT_EQ (slider.snapValue (64.0, juce::Slider::absoluteDrag), 64.0);
    EXPECT_EQ (slider.snapValue (10.0, juce::Slider::absoluteDrag), 0.0);
    EXPECT_EQ (slider.formatBufferSize (256), "Buffer size : 256 samples (5.8 ms)");
    slider.setLabel (nullptr);
}

TEST (BufferSizeSlider, ASizeOutsideTheSpanStandsAloneAndWithoutADeviceReadsNotAvailable)
{
    AudioPageRig rig ({ deviceWith ({ 4096 }, 4096) });
    ASSERT_NE (rig.device(), nullptr);
    BufferSizeSlider slider (rig.devices());
    EXPECT_EQ (slider.getAvailableSizes(), (std::vector<int> { 4096 }));
    EXPECT_FALSE (slider.isEnabled());
    EXPECT_EQ (juce::roundToInt (slider.getValue()), 4096);
    EXPECT_TRUE (slider.formatBufferSize (4096).contains ("4096 samples"));
    EXPECT_EQ (slider.snapValue (300.0, juce::Slider::absoluteDrag), 0.0);

    slider.updateFromDevice (nullptr);
    EXPECT_EQ (slider.getAvailableSizes(), (std::vector<int> { 32, 2048 }));
    EXPECT_FALSE (slider.isEnabled());
    EXPECT_EQ (slider.getValue(), 32.0);
    EXPECT_EQ (slider.formatBufferSize (32), "Buffer size : N/A");
}

/** A device that offers no buffer size and may report a rate of 0. */
struct BareDevice final : juce::AudioIODevice
{
    explicit BareDevice (double r) : juce::AudioIODevice ("Bare", "Bare"), rate (r) {}
    juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return {}; }
    juce::Array<int> getAvailableBufferSizes() override { return {}; }
    int getDefaultBufferSize() override { return 300; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start (juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 300; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
    double rate;
};

TEST (BufferSizeSlider, ADeviceOfferingNoSizeKeepsItsCurrentOneAndARateOf0ReadsNotAvailable)
{
    AudioPageRig rig;
    BufferSizeSlider slider (rig.devices());
    BareDevice device (0.0);
    slider.updateFromDevice (&device);
    EXPECT_EQ (slider.getAvailableSizes(), (std::vector<int> { 300 }));
    EXPECT_FALSE (slider.isEnabled());
    EXPECT_EQ (juce::roundToInt (slider.getValue()), 300);
    EXPECT_EQ (slider.formatBufferSize (300), "Buffer size : N/A");
    device.rate = 44100.0;
    EXPECT_EQ (slider.formatBufferSize (300), "Buffer size : 300 samples (6.8 ms)");
}

TEST (AudioDevicePage, RateButtonsFollowTheOfferedAndCurrentRates)
{
    AudioPageRig rig ({ deviceWith ({ 256, 512 }, 512, { 44100.0, 48000.0 }) });
    AudioDeviceSettings setup (rig.devices().getAudioDeviceSetup());
    setup.sampleRate = 48000.0;
    ASSERT_EQ (rig.devices().setAudioDeviceSetup (setup, true), juce::String());
    auto& page = rig.makePage();

    const std::vector<std::pair<bool, bool>> expected { { true, false }, { true, true }, { false, false }, { false, false } };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (page.getRateButton (i).isEnabled(), expected[(size_t) i].first) << i;
        EXPECT_EQ (page.getRateButton (i).getToggleState(), expected[(size_t) i].second) << i;
    }
    EXPECT_EQ (page.getBufferSizeLabel().getText(), "Buffer size : 512 samples (10.7 ms)");
    EXPECT_EQ (page.getControlPanelButton(), nullptr);

    // A press on 44100Hz reopens the device at that rate; the page follows.
    page.getRateButton (0).triggerClick();
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getCurrentSampleRate(), 44100.0);
    EXPECT_TRUE (page.getRateButton (0).getToggleState());
    EXPECT_FALSE (page.getRateButton (1).getToggleState());
}

TEST (AudioDevicePage, AJackServersOneBufferSizeSaysTheServerSetsIt)
{
    // A JACK server runs its clients at its own size: one size, and the note says why.
    AudioPageRig jack ({ deviceWith ({ 1024 }, 1024, { 48000.0 }) }, "JACK");
    auto& page = jack.makePage();
    EXPECT_FALSE (page.getBufferSizeSlider().isEnabled());
    EXPECT_TRUE (page.getBufferSizeNote().isVisible());
    EXPECT_EQ (page.getBufferSizeNote().getText(), "Set by the JACK server");
    EXPECT_EQ (page.getBufferSizeSlider().getTooltip(), "Set by the JACK server");
    EXPECT_FALSE (page.getBufferSizeNote().getBounds().intersects (page.getBufferSizeSlider().getBounds()));
    EXPECT_FALSE (page.getBufferSizeNote().getBounds().intersects (page.getBufferSizeLabel().getBounds()));
    EXPECT_EQ (page.getBufferSizeLabel().getText(), "Buffer size : 1024 samples (21.3 ms)");

    // Without a device, and with a card's own sizes, no note.
    jack.devices().closeAudioDevice();
    page.rebuildFromDevice();
    EXPECT_FALSE (page.getBufferSizeNote().isVisible());
    AudioPageRig card;
    EXPECT_FALSE (card.makePage().getBufferSizeNote().isVisible());
}

TEST (AudioDevicePage, DeviceBoxListsTypesAndNoDevice)
{
    OfflineDeviceSpec second;
    second.name = "Second Device";
    AudioPageRig rig ({ {}, second });
    auto& page = rig.makePage();
    auto& box = page.getDeviceBox();
    EXPECT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getItemText (0), "Offline Device");
    EXPECT_EQ (box.getItemText (1), "Second Device");
    EXPECT_EQ (box.getItemText (2), "<< No audio device >>");
    EXPECT_EQ (box.getItemId (2), -1);
    EXPECT_EQ (box.getSelectedId(), 1);

    // Choosing the second device opens it with its default buffer size and resets the output order.
    rig.setInt (SettingIds::outputChannelOrder, 3);
    box.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Second Device");
    EXPECT_EQ (rig.getInt (SettingIds::outputChannelOrder), 0);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (rig.alerts.isEmpty());
}

TEST (AudioDevicePage, APickedDeviceOpensUnderItsHeadingWhenTheRescanOfAnotherTypeListsLess)
{
    OfflineDeviceSpec server, driver;
    server.name = "Server";
    driver.name = "Card Driver";
    AudioPageRig rig ({ server }, "JACK", [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (new tandro::test::OfflineAudioIODeviceType ("ASIO", { driver }));
    });
    auto& page = rig.makePage();
    auto& box = page.getDeviceBox();
    ASSERT_EQ (box.getNumItems(), 3);
    ASSERT_EQ (box.getItemText (1), "Card Driver");
    ASSERT_EQ (rig.device()->getName(), "Server");

    // The sound server does not answer the scan that the pick makes: its
    // entry is missing from that scan's list, and the driver's number in it
    // is another than in the box.
    rig.audio.type->hideFromScans ("Server", 1);
    box.setSelectedId (box.getItemId (1), juce::sendNotificationSync);
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Card Driver");
    EXPECT_EQ (rig.device()->getTypeName(), "ASIO");
    EXPECT_TRUE (rig.alerts.isEmpty()) << rig.alerts.joinIntoString ("; ");
    EXPECT_EQ (box.getText(), "Card Driver");
}

TEST (AudioDevicePage, AVanishedDeviceLeavesNoRowsAndNoRates)
{
    AudioPageRig rig;
    auto& page = rig.makePage();
    EXPECT_EQ (page.getNumOutputRows(), 3);
    ASSERT_NE (page.getOutputBox (0), nullptr);
    ASSERT_NE (page.getInputBox (0), nullptr);

    rig.devices().closeAudioDevice();
    page.rebuildFromDevice();
    EXPECT_EQ (page.getDeviceBox().getSelectedId(), -1);
    EXPECT_EQ (page.getOutputBox (0), nullptr);
    EXPECT_EQ (page.getInputBox (0), nullptr);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FALSE (page.getRateButton (i).isEnabled());
        EXPECT_FALSE (page.getRateButton (i).getToggleState());
    }
    EXPECT_FALSE (page.getBufferSizeSlider().isEnabled());
    EXPECT_EQ (page.getBufferSizeLabel().getText(), "Buffer size : N/A");
}

TEST (AudioDevicePage, OutputRowsFollowTheActiveChannelsInTheStoredOrder)
{
    struct Case
    {
        std::initializer_list<int> channels;
        int order;
        std::array<int, 3> shown; // 4 = "None" with three pairs
    };
    const Case cases[] {
        { { 0, 1, 4, 5 }, 0, { 1, 3, 4 } },
        { { 0, 1, 4, 5 }, 4, { 3, 4, 1 } },
        { { 0, 1, 2, 3, 4, 5 }, 5, { 3, 2, 1 } },
        { { 2, 3 }, 2, { 4, 2, 4 } },
    };
    for (const auto& c : cases)
    {
        AudioPageRig rig;
        rig.setOutputs (c.channels);
        rig.setInt (SettingIds::outputChannelOrder, c.order);
        auto& page = rig.makePage();
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ (page.getOutputBox (row)->getSelectedId(), c.shown[(size_t) row]) << "order " << c.order << " row " << row;
        EXPECT_EQ (page.getOutputBox (2)->getItemText (3), "-- None --");
    }
}

TEST (AudioDevicePage, AnOutputTakingAnotherOutputsPairSwapsWithIt)
{
    AudioPageRig rig;
    rig.setOutputs ({ 0, 1, 2, 3 });
    auto& page = rig.makePage();
    ASSERT_EQ (page.getOutputBox (0)->getSelectedId(), 1);
    ASSERT_EQ (page.getOutputBox (1)->getSelectedId(), 2);
    ASSERT_EQ (page.getOutputBox (2)->getSelectedId(), 4);

    page.getOutputBox (0)->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.getInt (SettingIds::outputChannelOrder), 2);
    const auto active = rig.devices().getAudioDeviceSetup().outputChannels;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE (active[c]) << c;
    EXPECT_FALSE (active[4]);
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (page.getOutputBox (0)->getSelectedId(), 2);
    EXPECT_EQ (page.getOutputBox (1)->getSelectedId(), 1);
    EXPECT_TRUE (rig.alerts.isEmpty());
}

TEST (AudioDevicePage, AFailedReopeningIsToldWithTheDeviceName)
{
    AudioPageRig rig ({ deviceWith ({ 256, 512 }, 512, { 44100.0 }) });
    auto& page = rig.makePage();
    // The device offers no 48000: the button is disabled, but a click that
    // reaches the page anyway shows why the device could not reopen.
    page.getRateButton (1).setEnabled (true);
    page.getRateButton (1).triggerClick();
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    ASSERT_EQ (rig.alerts.size(), 1);
    EXPECT_TRUE (rig.alerts[0].startsWith ("Error while opening \"Offline Device\": ")) << rig.alerts[0];
}

TEST (AudioDevicePage, AutoSelectLabelWrapsOnANarrowPage)
{
    AudioPageRig rig;
    auto& page = rig.makePage();
    page.layoutAutoSelect (31);
    auto& label = page.getAutoSelectLabel();
    EXPECT_FALSE (label.getText().contains ("\n"));
    EXPECT_EQ (page.getAutoSelectToggle().getY(), 30);

    page.setSize (150, 350);
    page.layoutAutoSelect (31);
    EXPECT_TRUE (label.getText().contains ("\n")) << label.getText();
    EXPECT_EQ (label.getHeight(), 40);
    EXPECT_EQ (page.getAutoSelectToggle().getY(), 40);
}

//==============================================================================
TEST (InputChannelPairs, ChoicesBecomeChannelsModeAndDeckFlags)
{
    AudioPageRig rig;
    rig.devices().sendChangeMessage();
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_EQ (rig.pairs->getPairNames(), juce::StringArray ({ "In 1/In 2", "In 3/In 4", "In 5/In 6" }));

    juce::ComboBox left, right, aux;
    rig.pairs->addComboBox (&left, 0);
    rig.pairs->addComboBox (&right, 1);
    rig.pairs->addComboBox (&aux, 2);
    EXPECT_EQ (left.getNumItems(), 4);
    EXPECT_EQ (left.getItemText (3), "-- None --");
    EXPECT_EQ (left.getItemId (3), 79);

    // The first read-back gave left, right and aux pairs 1, 2 and 3; clear them
    // while the decks are busy, so that no deck is taken.
    ASSERT_EQ (aux.getSelectedId(), 3);
    rig.decksIdle = { false, false };
    for (auto* box : { &aux, &right, &left })
        box->setSelectedId (79, juce::sendNotificationSync);
    EXPECT_FALSE (rig.getBool (SettingIds::leftDeckControlsA));
    rig.decksIdle = { true, true };

    left.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (rig.getBool (SettingIds::leftDeckControlsA));
    right.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (rig.getInt (SettingIds::inputRoutingMode), 1);
    EXPECT_TRUE (rig.getBool (SettingIds::rightDeckControlsB));
    EXPECT_FALSE (rig.getBool (SettingIds::rightDeckControlsA));
    const auto active = rig.devices().getAudioDeviceSetup().inputChannels;
    EXPECT_EQ (active.getHighestBit(), 3);
    EXPECT_EQ (active.countNumberOfSetBits(), 4);

    // Right takes left's pair: they swap, and only right's boxes show it at once.
    right.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.pairs->getSelection (0), 1);
    EXPECT_EQ (rig.pairs->getSelection (1), 2);
    EXPECT_EQ (left.getSelectedId(), 2);

    // Left to "None" gives its deck up.
    left.setSelectedId (79, juce::sendNotificationSync);
    EXPECT_FALSE (rig.getBool (SettingIds::leftDeckControlsA));
    EXPECT_EQ (rig.pairs->getSelection (0), 0);

    for (auto* box : { &left, &right, &aux })
        rig.pairs->removeComboBox (box);
}

TEST (InputChannelPairs, ModesOfPartialChoicesAndTheirReadBack)
{
    struct Case
    {
        std::array<int, 3> chosen;
        int mode;
    };
    const Case cases[] { { { 0, 1, 2 }, 3 }, { { 1, 0, 2 }, 2 }, { { 2, 0, 1 }, 4 }, { { 0, 2, 1 }, 5 },
                         { { 3, 1, 2 }, 3 }, { { 0, 0, 0 }, 0 }, { { 0, 0, 3 }, 4 } };
    for (const auto& c : cases)
    {
        AudioPageRig rig;
        rig.decksIdle = { false, false };
        rig.devices().sendChangeMessage();
        ASSERT_TRUE (druvo::test::deliverPendingChanges());
        std::array<juce::ComboBox, 3> boxes;
        for (int i = 0; i < 3; ++i)
            rig.pairs->addComboBox (&boxes[(size_t) i], i);
        for (int i = 0; i < 3; ++i)
            boxes[(size_t) i].setSelectedId (c.chosen[(size_t) i] > 0 ? c.chosen[(size_t) i] : 79, juce::sendNotificationSync);
        EXPECT_EQ (rig.getInt (SettingIds::inputRoutingMode), c.mode);
        EXPECT_FALSE (rig.getBool (SettingIds::leftDeckControlsA)); // busy decks are not taken

        rig.pairs->restoreFromDeviceSetup (false);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (rig.pairs->getSelection (i), c.chosen[(size_t) i]) << "mode " << c.mode << " input " << i;
        for (auto& box : boxes)
            rig.pairs->removeComboBox (&box);
    }
}

TEST (InputChannelPairs, ReadBackOfChannels0145InMode2AndAnOddChannelCount)
{
    AudioPageRig rig;
    rig.setInputs ({ 0, 1, 4, 5 });
    rig.setInt (SettingIds::inputRoutingMode, 2);
    rig.pairs->restoreFromDeviceSetup (false);
    EXPECT_EQ (rig.pairs->getSelection (0), 1);
    EXPECT_EQ (rig.pairs->getSelection (1), 0);
    EXPECT_EQ (rig.pairs->getSelection (2), 3);

    EXPECT_EQ (makeChannelPairNames ({ "A", "B", "C" }), juce::StringArray ({ "A/B", "C/" }));
}

//==============================================================================
TEST (AudioRouting, SelectorListsThePresetsWritesAndFollowsTheMode)
{
    AudioPageRig rig;
    AudioRoutingComponent routing (rig.devices(), &rig.manager);
    auto& box = routing.getSelector().getBox();
    EXPECT_EQ (box.getName(), "AudioRoutingSelector");
    ASSERT_EQ (box.getNumItems(), 5);
    const juce::StringArray names { "Simple Stereo", "Dual Stereo", "Split Mono", "External Mixer Cue", "External Mixer Sampler" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (box.getItemText (i), names[i]);
    EXPECT_EQ (box.getSelectedId(), 1);

    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.getInt (SettingIds::routingMode), 2);
    rig.setInt (SettingIds::routingMode, 4);
    EXPECT_EQ (box.getText(), "External Mixer Sampler");

    routing.setSize (600, 233);
    EXPECT_EQ (routing.getSelector().getBounds(), juce::Rectangle<int> (300, 2, 140, 20));
    EXPECT_EQ (routing.getMatrix().getBounds(), juce::Rectangle<int> (10, 28, 580, 203));
    EXPECT_EQ (routing.getLabel().getText(), "Routing Mode:");
    EXPECT_LT (routing.getLabel().getRight(), 301);
}

TEST (AudioRouting, MatrixPlacesActiveChannelsByTheOutputOrder)
{
    AudioPageRig rig;
    AudioRoutingConfigDisplay matrix (nullptr, &rig.manager);
    for (int pair = 0; pair < 3; ++pair)
        EXPECT_EQ (matrix.getOutputSlot (pair).getLabel().getText(), "--");
    EXPECT_EQ (matrix.getSourceSlot (0).getLabel().getText(), "MASTER");
    EXPECT_EQ (matrix.getSourceSlot (5).getLabel().getText(), "D");
    EXPECT_EQ (AudioRoutingConfigDisplay::getSourceName (6), "??");

    rig.setInt (SettingIds::outputChannelOrder, 5);
    juce::BigInteger all;
    all.setRange (0, 6, true);
    matrix.setRouting (all);
    EXPECT_EQ (matrix.getOutputChannel (4), 1);
    EXPECT_EQ (matrix.getOutputChannel (5), 2);
    EXPECT_EQ (matrix.getOutputChannel (0), 5);
    EXPECT_EQ (matrix.getOutputChannel (1), 6);
    EXPECT_EQ (matrix.getOutputSlot (0).getLabel().getText(), "Output 1");
}

TEST (AudioRouting, MatrixLinksFollowThePresetAndHighlightOnHover)
{
    AudioPageRig rig;
    SessionRoutingAudioProcessor routing (&rig.manager);
    rig.setInt (SettingIds::routingMode, 1); // Dual Stereo: master to outputs 0/1, cue to 2/3
    AudioRoutingConfigDisplay matrix (&routing, &rig.manager);
    matrix.setSize (580, 203);
    // Master (shown first) left goes to output pair 1's left box.
    EXPECT_FALSE (matrix.getLinkPath (0).isEmpty());
    EXPECT_FALSE (matrix.getLinkPath (2).isEmpty());
    EXPECT_TRUE (matrix.getLinkPath (4).isEmpty());
    EXPECT_EQ (matrix.getLinkColour (0).getAlpha(), 178);

    matrix.slotHovered (matrix.getSourceSlot (0), true, false);
    EXPECT_EQ (matrix.getLinkColour (0).getAlpha(), 255);
    EXPECT_EQ (matrix.getLinkColour (1).getAlpha(), 178);
    matrix.slotExited (matrix.getSourceSlot (0));
    EXPECT_EQ (matrix.getLinkColour (0).getAlpha(), 178);

    // External Mixer Cue links the deck channels too.
    rig.setInt (SettingIds::routingMode, 3);
    ASSERT_TRUE (druvo::test::deliverPendingChanges());
    EXPECT_FALSE (matrix.getLinkPath (4).isEmpty());
}

//==============================================================================
TEST (SettingsPanel, ButtonsInOrderGeneralCurrentAndPagesBuiltOnce)
{
    AudioPageRig rig;
    rig.manager.setAudioSettings (new druvo::AudioSettings (rig.devices(), rig.manager));
    rig.manager.enableRecordingPage (1);
    {
        SettingsPanel panel (rig.manager);
        panel.setSize (700, 700);
        EXPECT_EQ (panel.getPageNames(), juce::StringArray ({ "General", "Audio", "Recording" }));
        EXPECT_EQ (panel.getCurrentPageName(), "General");
        EXPECT_EQ (panel.getNumPagesBuilt(), 1);
        ASSERT_NE (panel.getButton ("Audio"), nullptr);
        EXPECT_EQ (panel.getButton ("Audio")->getBounds(), juce::Rectangle<int> (62, 0, 62, 62));

        panel.setCurrentPage ("Audio");
        auto* audio = panel.getCachedPage ("Audio");
        ASSERT_NE (audio, nullptr);
        panel.setCurrentPage ("General");
        panel.setCurrentPage ("Audio");
        EXPECT_EQ (panel.getCachedPage ("Audio"), audio);
        EXPECT_EQ (panel.getNumPagesBuilt(), 2);
        EXPECT_TRUE (panel.getButton ("Audio")->getToggleState());
        // The page fills the panel below the buttons; the audio page sits in its 600-wide slot.
        EXPECT_EQ (panel.getLocalArea (audio, audio->getLocalBounds()), juce::Rectangle<int> (0, 67, 700, 633));
        auto* slot = dynamic_cast<lube::ComponentBox*> (audio)->findSlot ("audioSettingsComp");
        ASSERT_NE (slot, nullptr);
        EXPECT_EQ (slot->getBounds(), juce::Rectangle<int> (50, 0, 600, 633));
    }
    rig.manager.setAudioSettings (nullptr);
}

namespace
{
/** A row of a page (a part without visible parts of its own, or a viewport)
    that its window does not show and no scrolling brings into view: cut by
    a part around it, or outside what the page's holder can show. */
struct CutPart
{
    juce::String path;
    juce::Rectangle<int> bounds;
};

bool hasVisibleParts (const juce::Component& component)
{
    for (auto* child : component.getChildren())
        if (child->isVisible() && ! child->getBounds().isEmpty())
            return true;
    return false;
}

/** reachable: in the page's coordinates, what the holder can show of it;
    clip: that narrowed by every part around the component. */
void findCutParts (juce::Component& component, juce::Component& page, juce::Rectangle<int> clip, const juce::String& path,
                   std::vector<CutPart>& cut)
{
    for (auto* child : component.getChildren())
    {
        if (! child->isVisible() || child->getBounds().isEmpty())
            continue;
        const auto name = path + "/" + (child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name()));
        const auto inPage = page.getLocalArea (child, child->getLocalBounds());
        if (dynamic_cast<juce::Viewport*> (child) != nullptr || ! hasVisibleParts (*child))
        {
            // An empty slot draws nothing (a page the rig has no content for).
            const bool emptySlot = dynamic_cast<lube::ComponentSlot*> (child) != nullptr && child->getNumChildComponents() == 0;
            if (! emptySlot && ! clip.contains (inPage))
                cut.push_back ({ name, inPage });
            continue;
        }
        findCutParts (*child, page, clip.getIntersection (inPage), name, cut);
    }
}

/** The rows of the page that cannot be brought into view in the panel's
    page area, with the scrolling of the viewport that holds the page, if
    one does. */
std::vector<CutPart> unreachableParts (juce::Component& panel, juce::Component& page, juce::Rectangle<int> pageArea)
{
    std::vector<CutPart> cut;
    juce::Rectangle<int> reachable;
    if (auto* viewport = page.findParentComponentOfClass<juce::Viewport>())
    {
        const auto shown = panel.getLocalArea (viewport, viewport->getLocalBounds());
        if (! pageArea.contains (shown))
            cut.push_back ({ "the holder's view", shown });
        const bool scrolls = viewport->isVerticalScrollBarShown();
        reachable = { 0, 0, viewport->getMaximumVisibleWidth(), scrolls ? page.getHeight() : viewport->getMaximumVisibleHeight() };
    }
    else
    {
        reachable = page.getLocalArea (&panel, pageArea);
    }
    findCutParts (page, page, reachable.getIntersection (page.getLocalBounds()), {}, cut);
    return cut;
}
} // namespace

TEST (SettingsPanel, EveryRowOfEveryPageCanBeReachedAtTheWindowsSize)
{
    AudioPageRig rig;
    rig.manager.setAudioSettings (new druvo::AudioSettings (rig.devices(), rig.manager));
    rig.manager.enableExternalControlPage();
    rig.manager.setDisplaySettings (new DisplaySettings (rig.manager));
    rig.manager.enableRecordingPage (1);
    rig.manager.setKeyboardSettings (new druvo::KeyboardSettings());
    rig.manager.setMidiSettings (new druvo::MidiSettings(), 0);
    nolva::Module remote { rig.folder.getChildFile ("no remote module") };
    rig.manager.setRemoteSettings (new NolvaSettings (rig.manager, &remote));
    VideoPluginManager plugins;
    rig.manager.setVideoSettings (new PluginSettings (rig.manager, plugins, rig.folder.getChildFile ("pluginLocationRegistry.xml")));
    {
        // The preferences window's content, at its smallest: the buttons' row
        // and the page below it.
        const struct
        {
            int width, height;
        } sizes[] = { { 600, 634 }, { 600, 500 }, { 1000, 845 } };
        SettingsPanel panel (rig.manager);
        const juce::StringArray expected { "General", "Audio", "Vinyl/CD", "Display", "Recording", "Keyboard", "MIDI", "Remote", "Video" };
        EXPECT_EQ (panel.getPageNames(), expected);
        for (const auto& size : sizes)
        {
            TANDRO_TRACE_ROW (sizes, size);
            panel.setSize (size.width, size.height);
            for (const auto& name : panel.getPageNames())
            {
                SCOPED_TRACE (name.toStdString());
                panel.setCurrentPage (name);
                auto* page = panel.getCachedPage (name);
                ASSERT_NE (page, nullptr);
                const auto area = panel.getLocalBounds().withTop (67);
                for (const auto& part : unreachableParts (panel, *page, area))
                    ADD_FAILURE() << part.path << " at " << part.bounds.toString() << " cannot be reached";
                // A scroll bar only where a row reaches past what the holder shows.
                if (auto* viewport = page->findParentComponentOfClass<juce::Viewport>();
                    viewport != nullptr && viewport->isVerticalScrollBarShown())
                {
                    std::vector<CutPart> past;
                    findCutParts (*page, *page, { 0, 0, page->getWidth(), viewport->getHeight() }, {}, past);
                    EXPECT_FALSE (past.empty()) << "the page scrolls though all of it shows";
                }
            }
        }
        panel.setCurrentPage ("General");
    }
    rig.manager.setVideoSettings (nullptr);
    rig.manager.setRemoteSettings (nullptr);
    rig.manager.setMidiSettings (nullptr, 3);
    rig.manager.setKeyboardSettings (nullptr);
    rig.manager.setDisplaySettings (nullptr);
    rig.manager.setAudioSettings (nullptr);
    // The program owns the MIDI set-up the MIDI page reached, and the inputs
    // it opened; here the test does.
    midi::MidiSetup::deleteInstance();
    midi::MidiInputs::deleteInstance();
}

TEST (SettingsPanel, AGroupWithoutAPageShowsItsButtonDisabled)
{
    struct PagelessKeyboard : druvo::KeyboardSettings
    {
        std::unique_ptr<juce::Component> createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
    };
    AudioPageRig rig;
    rig.manager.setKeyboardSettings (new PagelessKeyboard());
    {
        SettingsPanel panel (rig.manager);
        auto* keyboard = panel.getButton ("Keyboard");
        ASSERT_NE (keyboard, nullptr);
        EXPECT_FALSE (keyboard->isEnabled());
    }
    // The program's keyboard group has its page.
    rig.manager.setKeyboardSettings (new druvo::KeyboardSettings());
    {
        SettingsPanel panel (rig.manager);
        auto* keyboard = panel.getButton ("Keyboard");
        ASSERT_NE (keyboard, nullptr);
        EXPECT_TRUE (keyboard->isEnabled());
    }
    rig.manager.setKeyboardSettings (nullptr);
}

//==============================================================================
namespace
{
/** The audio settings group over a rig, the notices it gives kept instead of shown. */
struct NoticedAudioGroup
{
    NoticedAudioGroup()
    {
        behaviour->showAudioNotice = [this] (const juce::String&, const juce::String& text) { notices.add (text); };
    }
    auto parts() { return std::tie (rig, group, notices); }

    AudioPageRig rig;
    druvo::AudioSettings group { rig.devices(), rig.manager };
    juce::StringArray notices;
    druvo::test::ScopedBehaviour behaviour;
};

/** A stored set-up of the rig's one device, with more attributes. */
juce::PropertySet storedOfflineDevice (const juce::String& more = {})
{
    juce::PropertySet stored;
    stored.setValue (settings::AudioSettings::stateKey,
                     "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"Offline Device\" audioInputDeviceName=\"Offline Device\""
                         + (more.isEmpty() ? juce::String() : " " + more) + "/>");
    return stored;
}
}

TEST (AudioSettingsGroup, AStateThatDoesNotParseOrNamesAMissingDeviceIsToldOnce)
{
    NoticedAudioGroup noticed;
    auto [rig, group, notices] = noticed.parts();

    juce::PropertySet stored;
    stored.setValue (settings::AudioSettings::stateKey, "<DEVICESETUP deviceType=");
    EXPECT_TRUE (group.loadFrom (stored).failed());
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0], "The stored audio device set-up cannot be read. The device \"Offline Device\" is open instead.");

    stored.setValue (settings::AudioSettings::stateKey,
                     "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"Gone\" audioInputDeviceName=\"Gone\"/>");
    EXPECT_TRUE (group.loadFrom (stored).failed());
    ASSERT_EQ (notices.size(), 2);
    EXPECT_EQ (notices[1], "The audio device \"Gone\" is missing. The device \"Offline Device\" is open instead.");
    ASSERT_NE (rig.device(), nullptr);

    juce::PropertySet none;
    EXPECT_TRUE (group.loadFrom (none).wasOk());
    EXPECT_EQ (notices.size(), 2);
}

TEST (AudioSettingsGroup, AStoredDeviceThatRefusesItsFirstOpenIsAskedAgainAndNothingIsSaid)
{
    // A sound server on a busy machine refuses a client a moment: the stored
    // device opens at the second ask, and no box stands over the decks.
    NoticedAudioGroup noticed;
    auto [rig, group, notices] = noticed.parts();
    auto stored = storedOfflineDevice();

    rig.audio.type->refuseNextOpens ("Offline Device", 1, "No JACK client running");
    EXPECT_TRUE (group.loadFrom (stored).wasOk());
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Offline Device");

    // Refused at both asks and as the default, it is told.
    rig.audio.type->refuseNextOpens ("Offline Device", 3, "No JACK client running");
    EXPECT_TRUE (group.loadFrom (stored).failed());
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].startsWith ("The audio device \"Offline Device\" could not be opened: No JACK client running No audio device is open."))
        << notices[0];
}

TEST (AudioSettingsGroup, AStoredDeviceThatOpensOnlyAsItsDefaultIsToldSo)
{
    // A block size the device does not offer: its default is the device
    // itself, which the box does not offer as another one.
    NoticedAudioGroup noticed;
    auto [rig, group, notices] = noticed.parts();
    auto stored = storedOfflineDevice ("audioDeviceBufferSize=\"999\"");
    EXPECT_TRUE (group.loadFrom (stored).failed());
    ASSERT_EQ (notices.size(), 1);
    EXPECT_EQ (notices[0], "The audio device \"Offline Device\" could not be opened: The device does not support a block size of 999 samples. "
                           "It is open with its default settings instead.");
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getCurrentBufferSizeSamples(), 512);
}

TEST (AudioSettingsGroup, AStoredDeviceTheScansOfBothAsksMissedOpensAsStoredOnceListed)
{
    // A sound server on a busy machine did not answer the scans of both asks:
    // the device is not listed, and the default that is opened in its place
    // is that very device once the server answers. It is asked for as stored
    // then, and nothing is said.
    NoticedAudioGroup noticed;
    auto [rig, group, notices] = noticed.parts();
    auto stored = storedOfflineDevice ("audioDeviceBufferSize=\"256\"");
    rig.audio.type->hideFromScans ("Offline Device", 2);
    EXPECT_TRUE (group.loadFrom (stored).wasOk());
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Offline Device");
    EXPECT_EQ (rig.device()->getCurrentBufferSizeSamples(), 256);
}

TEST (AudioSettingsGroup, TheOpenDeviceIsStoredAndAMissingOneKeepsTheStoredChoice)
{
    AudioPageRig rig;
    druvo::AudioSettings group (rig.devices(), rig.manager);
    // The default device was opened by the program itself, not chosen: it is stored all the same.
    juce::PropertySet stored;
    group.saveTo (stored);
    auto xml = stored.getXmlValue (settings::AudioSettings::stateKey);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("deviceType"), "Offline");
    EXPECT_EQ (xml->getStringAttribute ("audioOutputDeviceName"), "Offline Device");

    // No device open: what was stored stays.
    rig.devices().closeAudioDevice();
    stored.setValue (settings::AudioSettings::stateKey, "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"Card\"/>");
    group.saveTo (stored);
    EXPECT_TRUE (stored.getValue (settings::AudioSettings::stateKey).contains ("Card"));

    // A stored state naming no device opens the default one, silently.
    stored.setValue (settings::AudioSettings::stateKey, "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"\"/>");
    EXPECT_TRUE (group.loadFrom (stored).wasOk());
    ASSERT_NE (rig.device(), nullptr);
    EXPECT_EQ (rig.device()->getName(), "Offline Device");
}
