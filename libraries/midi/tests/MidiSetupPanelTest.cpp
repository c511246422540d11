// The MIDI page: a tab per controller (not the remote control's), its colour
// and flashing, its switches and take-over buttons wired to the mapping, the
// texts and link without a controller, removing a controller that is gone.

#include "MidiTestSupport.h"

#include <midi/midi_FakeMidiDevices.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiSetupComponent.h>

#include <babylon/babylon_Localisation.h>
#include <control/control_ControllerDocument.h>
#include <control/control_ControllerFactory.h>

#include "GuiTestSupport.h"

using namespace midi;

namespace
{
std::string panelDocument (const juce::String& device, int id)
{
    juce::String xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><main><version major=\"1\" minor=\"0\"/><controller kind=\"midi\">"
        << "<id ID=\"" << id << "\"/><properties Model=\"M" << id << "\" Manufacturer=\"\" Version=\"1\" Publisher=\"\" PCDevice=\""
        << device << "\" MacDevice=\"\" HiRes=\"\"/><icon/><mappings><input-mappings/><output-mappings/></mappings></controller></main>";
    return xml.toStdString();
}

/** Counts the announcements of a pin. */
struct PinCount : mapping::ChipPinListener
{
    explicit PinCount (mapping::ChipPin* p) : pin (p) { pin->addListener (this); }
    ~PinCount() override { pin->removeListener (this); }
    void pinValueChanged (mapping::ChipPin*) override
    {
        ++count;
        lastTime = juce::Time::getMillisecondCounterHiRes();
    }
    mapping::ChipPin* pin;
    int count = 0;
    double lastTime = 0;
};

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        miditest::setUpMidiSetup (layer, { builtin }, aliases, c.centre);
        // The user's document, in a file of its own.
        const auto file = folder.getChildFile ("user.mappings");
        file.replaceWithText (panelDocument ("User Pad", 21));
        auto user = control::ControllerFactory::getInstance()->createCustomController (file, control::ControllerDocument::midiKind);
        MidiControllerList::getInstance()->addController (user, false, false, false);
    }
    void TearDown() override { miditest::tearDownMidiSetup(); }
    void plug (const juce::String& name)
    {
        layer.addInput (name);
        layer.addOutput (name);
        MidiInputs::getInstance().refresh();
        tandro::test::runPendingMessages();
    }
    void plugBothPads()
    {
        plug ("Builtin Pad");
        plug ("User Pad");
    }
    void unplug (const juce::String& name)
    {
        layer.removeInput (name);
        MidiInputs::getInstance().refresh();
        tandro::test::runPendingMessages();
    }
    /** The remote control's mapping, which gets no tab. */
    void addRemoteMapping()
    {
        auto& setup = MidiSetup::getInstance();
        auto remote = setup.createControllerMapping();
        remote->selectDevices (remoteDeviceName, remoteDeviceName);
        setup.controllerMappingChanged (remote.get());
        tandro::test::runPendingMessages();
    }
    /** A mapping of a device the system does not list. */
    void addGoneMapping (const juce::String& name)
    {
        auto& setup = MidiSetup::getInstance();
        auto mapping = setup.createControllerMapping();
        mapping->selectDevices (name, name);
        setup.controllerMappingChanged (mapping.get());
        tandro::test::runPendingMessages();
    }
    static juce::Colour tabColour (MidiSetupComponent& panel, int index) { return panel.getTabBar().getTabBackgroundColour (index); }
    /** The index of the device's tab; -1 when it has none. */
    static int tabOf (MidiSetupComponent& panel, const juce::String& device)
    {
        for (int i = 0; i < panel.getNumTabs(); ++i)
            if (panel.getTabBar().getTabNames()[i] == device)
                return i;
        return -1;
    }

    miditest::PluginScope plugin;
    miditest::Centre c;
    miditest::Aliases aliases;
    FakeMidiDeviceLayer layer;
    tandro::test::TempFolder folder;
    std::string builtin = panelDocument ("Builtin Pad", 11);
};
} // namespace

TEST_F (PanelTest, WithoutAControllerItShowsTheTextsAndTheLink)
{
    addRemoteMapping();
    MidiSetupComponent panel;
    panel.setSize (700, 500);
    panel.setDeviceText ("See the list", juce::URL ("https://www.quorvel.example/midi-controllers"));
    tandro::test::TestWindow window (panel, juce::Colours::white);
    tandro::test::runPendingMessages();

    EXPECT_EQ (panel.getNumTabs(), 0) << "the remote control's mapping has no tab";
    EXPECT_TRUE (c.centre.isTakeOverRequired()) << "the panel asks for take-over from now on";
    ASSERT_NE (panel.getLink(), nullptr);
    EXPECT_TRUE (panel.getLink()->isVisible());
    EXPECT_EQ (panel.getLink()->getButtonText(), juce::String ("See the list"));
    EXPECT_EQ (panel.getLink()->getURL().toString (false), juce::String ("https://www.quorvel.example/midi-controllers"));
    EXPECT_EQ (panel.getLink()->getY(), 500 / 2 + 45);
    EXPECT_NEAR (panel.getLink()->getBounds().getCentreX(), 350, 1);
    EXPECT_FALSE (panel.getAddButton().isVisible());
    EXPECT_FALSE (panel.getRemoveButton().isVisible());

    // The two texts are drawn in the middle rows, nothing above them.
    const auto image = tandro::test::paintToImage (panel);
    auto darkIn = [&] (int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0 && image.getPixelAt (x, y).getBrightness() < 0.5f)
                    ++n;
        return n;
    };
    EXPECT_GT (darkIn (250, 270), 50) << "\"No MIDI device available\"";
    EXPECT_GT (darkIn (270, 290), 50) << "\"Please connect your MIDI device\"";
    EXPECT_EQ (darkIn (0, 240), 0);
    tandro::test::saveSnapshot (panel);
}

TEST_F (PanelTest, TheFirstPluggedControllerOpensWhereverTheRemoteMappingStands)
{
    addGoneMapping ("Gone Pad");
    addRemoteMapping();
    plug ("User Pad");
    auto& setup = MidiSetup::getInstance();
    ASSERT_EQ (setup.getMappingCount(), 3);
    ASSERT_EQ (setup.getControllerMapping (1)->getInputDeviceName(), juce::String (remoteDeviceName));

    MidiSetupComponent panel;
    panel.setSize (900, 600);
    tandro::test::runPendingMessages();
    ASSERT_EQ (panel.getNumTabs(), 2);
    EXPECT_EQ (panel.getTabBar().getTabNames(), juce::StringArray ("Gone Pad", "User Pad"));
    EXPECT_EQ (panel.getTabs().getCurrentTabIndex(), 1) << "the plugged controller's tab";
    EXPECT_EQ (tabColour (panel, 0), juce::Colour (200, 200, 200));
    EXPECT_EQ (tabColour (panel, 1), juce::Colour (237, 237, 237));
    EXPECT_FALSE (panel.getLink()->isVisible());
    EXPECT_FALSE (panel.getAddButton().isVisible());
    EXPECT_TRUE (panel.getRemoveButton().isVisible());
    EXPECT_FALSE (panel.getRemoveButton().isEnabled()) << "a plugged controller cannot be removed";

    panel.getTabBar().setCurrentTabIndex (0);
    tandro::test::runPendingMessages();
    EXPECT_TRUE (panel.getRemoveButton().isEnabled()) << "a controller that is gone can be removed";
    EXPECT_EQ (panel.getEditor (0)->getStatus().getPlugStateLabel().getText(), juce::String ("Offline"));
}

TEST_F (PanelTest, ATabStaysGreenWhileEventsComeAndTurnsGreyAHundredMillisecondsAfterTheLast)
{
    plug ("User Pad");
    MidiSetupComponent panel;
    panel.setSize (900, 600);
    ASSERT_EQ (panel.getNumTabs(), 1);
    const juce::Colour green (0xFF008000), grey (237, 237, 237);
    auto* device = layer.findOpenInput ("User Pad");
    ASSERT_NE (device, nullptr);

    // A flood of notes, one every 20 ms for 400 ms: the tab is green at every
    // one of them.
    PinCount delivered (panel.getEditor (0)->getMapping()->getQueue().output);
    double last = 0;
    for (int i = 0; i < 20; ++i)
    {
        const int before = delivered.count;
        device->play (juce::MidiMessage::noteOn (1, 0x20, (juce::uint8) 100));
        ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return delivered.count > before; }));
        last = delivered.lastTime;
        EXPECT_EQ (tabColour (panel, 0), green) << "note " << i;
        juce::Thread::sleep (20);
    }
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return tabColour (panel, 0) == grey; }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - last, 99.0) << "grey again only 100 ms after the last note";
}

// Each tab shows its own controller: a built-in document (which the list
// keeps apart from the user's) locks the switches, and each tab's Controller
// box shows that tab's document, selected.
TEST_F (PanelTest, ABuiltInDocumentLocksFourteenBitsAndTheTakeOverButtons)
{
    plugBothPads();
    MidiSetupComponent panel;
    panel.setSize (900, 600);
    ASSERT_EQ (panel.getNumTabs(), 2);
    struct Case
    {
        const char* device;
        bool unlocked;
        const char* model;
        int boxRows;   // the user's document, and the tab's own built-in one
    };
    // The built-in tab again last: the box of a tab opened after another keeps nothing of it.
    for (const auto& k : { Case { "Builtin Pad", false, "M11", 2 }, Case { "User Pad", true, "M21", 1 }, Case { "Builtin Pad", false, "M11", 2 } })
    {
        const int tab = tabOf (panel, k.device);
        ASSERT_GE (tab, 0) << k.device;
        panel.getTabBar().setCurrentTabIndex (tab, true);
        tandro::test::runPendingMessages();
        auto* editor = panel.getEditor (tab);
        ASSERT_NE (editor, nullptr) << k.device;
        ASSERT_NE (editor->getMapping(), nullptr);
        const auto controller = editor->getMapping()->getController();
        ASSERT_NE (controller, nullptr) << k.device;
        EXPECT_EQ (controller->getProperty (0), juce::String (k.model)) << k.device;
        auto& box = editor->getMappingsEditor().getControllersEditor().getListBox();
        EXPECT_EQ (box.getSelectedController(), controller) << k.device;
        EXPECT_EQ (box.getModel()->getNumRows(), k.boxRows) << k.device;
        auto* shown = dynamic_cast<control::Row*> (box.getComponentForRowNumber (box.getSelectedRow()));
        ASSERT_NE (shown, nullptr) << k.device;
        EXPECT_EQ (shown->getLabel (0).getText(), juce::String (k.model)) << k.device;
        EXPECT_TRUE (shown->isSelected()) << k.device;

        auto& status = editor->getStatus();
        EXPECT_TRUE (status.getMidiInButton().isEnabled()) << k.device;
        EXPECT_TRUE (status.getMidiOutButton().isEnabled()) << k.device;
        EXPECT_EQ (status.getFourteenBitsButton().isEnabled(), k.unlocked) << k.device;
        EXPECT_EQ (editor->getTakeOver().getAllButton().isEnabled(), k.unlocked) << k.device;
        EXPECT_EQ (editor->getTakeOver().getNoneButton().isEnabled(), k.unlocked) << k.device;
        EXPECT_EQ (status.getPlugStateLabel().getText(), juce::String ("Online")) << k.device;
        EXPECT_EQ (status.getPlugStateLabel().findColour (juce::Label::textColourId), juce::Colour (0xFF008000)) << k.device;
        EXPECT_EQ (editor->getDeviceFrame().getTitle(), juce::String ("Device"));
        EXPECT_EQ (editor->getTakeOverFrame().getTitle(), juce::String ("Take-Over Batch"));
    }
    // After a change of language the take-over frame is "Take-Over".
    auto* localisation = babylon::Localisation::getInstance();
    ASSERT_NE (localisation, nullptr);
    panel.getEditor (0)->languageChanged (*localisation);
    EXPECT_EQ (panel.getEditor (0)->getTakeOverFrame().getTitle(), juce::String ("Take-Over"));
    EXPECT_EQ (panel.getEditor (0)->getDeviceFrame().getTitle(), juce::String ("Device"));
}

TEST_F (PanelTest, TheSwitchesAndTheTakeOverButtonsDriveTheMapping)
{
    plug ("User Pad");
    MidiSetupComponent panel;
    panel.setSize (900, 600);
    tandro::test::TestWindow window (panel, juce::Colours::white);
    tandro::test::runPendingMessages();
    auto* editor = panel.getEditor (0);
    ASSERT_NE (editor, nullptr);
    auto* mapping = editor->getMapping();
    auto& status = editor->getStatus();
    EXPECT_TRUE (status.getMidiInButton().getToggleState());
    EXPECT_TRUE (status.getMidiOutButton().getToggleState());
    EXPECT_FALSE (status.getFourteenBitsButton().getToggleState());

    // The frames: "Device" 31/48 of the row, 64 pixels high, over the mappings.
    EXPECT_EQ (editor->getDeviceFrame().getHeight(), 64);
    EXPECT_EQ (editor->getDeviceFrame().getWidth(), editor->getWidth() * 31 / 48);
    EXPECT_EQ (editor->getMappingsEditor().getY(), 64);

    status.getMidiInButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (mapping->getQueue().enablingInput->getValue());
    status.getMidiOutButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_FALSE (mapping->getBroadcaster().midiOutputEnablingInputPin->getValue());
    status.getFourteenBitsButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_TRUE (mapping->getQueue().hiResPin->getValue());

    // The queue's 14-bit pin set elsewhere shows on the switch.
    mapping->getQueue().hiResPin->setValue (false);
    EXPECT_FALSE (status.getFourteenBitsButton().getToggleState());

    PinCount all (mapping->getMidiInputSet().allTakeOver), none (mapping->getMidiInputSet().noTakeOver);
    editor->getTakeOver().getAllButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (all.count, 1);
    EXPECT_EQ (none.count, 0);
    editor->getTakeOver().getNoneButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (none.count, 1);
    tandro::test::saveSnapshot (panel);
}

TEST_F (PanelTest, AControllerUnpluggedWhileItsTabIsOpenTurnsGreyAndCanBeRemoved)
{
    plug ("User Pad");
    MidiSetupComponent panel;
    panel.setSize (900, 600);
    tandro::test::TestWindow window (panel, juce::Colours::white);
    tandro::test::runPendingMessages();
    ASSERT_EQ (panel.getNumTabs(), 1);
    EXPECT_FALSE (panel.getRemoveButton().isEnabled());

    unplug ("User Pad");
    ASSERT_EQ (panel.getNumTabs(), 1) << "the mapping stays in the set-up";
    EXPECT_EQ (tabColour (panel, 0), juce::Colour (200, 200, 200));
    auto& label = panel.getEditor (0)->getStatus().getPlugStateLabel();
    EXPECT_EQ (label.getText(), juce::String ("Offline"));
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xFFFF0000));
    EXPECT_FALSE (panel.getEditor (0)->getStatus().getMidiInButton().isEnabled());
    EXPECT_TRUE (panel.getRemoveButton().isVisible());
    EXPECT_TRUE (panel.getRemoveButton().isEnabled());

    panel.getRemoveButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (MidiSetup::getInstance().getMappingCount(), 0) << "the mapping left the set-up";
    EXPECT_EQ (panel.getNumTabs(), 0);
    EXPECT_TRUE (panel.getLink()->isVisible());
    EXPECT_FALSE (panel.getRemoveButton().isVisible());
}

TEST_F (PanelTest, TabsAreNamedByTheirDeviceWhateverItsCharacters)
{
    juce::StringArray names;
    names.add ("Pad <&> \"x\"");
    names.add (juce::String::fromUTF8 ("Cr\xc3\xa9" "ation (2)"));
    names.add ("  spaced  ");
    for (const auto& name : names)
        plug (name);
    MidiSetupComponent panel;
    panel.setSize (900, 600);
    EXPECT_EQ (panel.getTabBar().getTabNames(), names);
    panel.renameTabs();
    EXPECT_EQ (panel.getTabBar().getTabNames(), names);
}

