// The MIDI device selector: what it lists, what its pins say when a device is
// chosen, goes or stays, the "Midi OUT" switch, and the catalogue's window
// that shows one.

#include <midi/midi_FakeMidiDevices.h>
#include <midi/midi_MidiChips.h>
#include <midi/midi_MidiInputs.h>
#include <midi/midi_MidiIOSelector.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace midi;

namespace
{
struct Announcements : mapping::ChipPinListener
{
    explicit Announcements (mapping::StringPin* p) : pin (p) { pin->addListener (this); }
    ~Announcements() override { pin->removeListener (this); }
    void pinValueChanged (mapping::ChipPin*) override { values.add (pin->getValue()); }
    mapping::StringPin* pin;
    juce::StringArray values;
};

class SelectorTest : public ::testing::Test
{
protected:
    void SetUp() override { setDeviceLayer (&layer); }
    void TearDown() override
    {
        MidiInputs::deleteInstance();
        setDeviceLayer (nullptr);
    }
    static juce::StringArray items (juce::ComboBox& box)
    {
        juce::StringArray names;
        for (int i = 0; i < box.getNumItems(); ++i)
            names.add (box.getItemText (i));
        return names;
    }
    FakeMidiDeviceLayer layer;
};
} // namespace

TEST_F (SelectorTest, ListsTheInputsWithItsTextsAndLayout)
{
    MidiIOSelector empty;
    EXPECT_EQ (empty.getComboBox().getName(), juce::String ("Midi Input ComboBox"));
    EXPECT_EQ (empty.getComboBox().getTextWhenNoChoicesAvailable(), juce::String ("No available Midi Input"));
    EXPECT_EQ (empty.getComboBox().getTextWhenNothingSelected(), juce::String ("Select a Midi Input"));
    EXPECT_EQ (empty.getComboBox().getNumItems(), 0);
    EXPECT_EQ (empty.getOutButton().getButtonText(), juce::String ("Midi OUT"));
    EXPECT_EQ (empty.getOutButton().getTooltip(), juce::String ("Midi OUT"));

    layer.addInput ("Pad A");
    layer.addInput ("Pad B");
    MidiIOSelector selector;
    EXPECT_EQ (items (selector.getComboBox()), juce::StringArray ("Pad A", "Pad B"));
    EXPECT_EQ (selector.getComboBox().getSelectedItemIndex(), -1);
    EXPECT_TRUE (MidiInputs::getInstance().findInput ("Pad A") != nullptr) << "the inputs read the list too";

    selector.setSize (500, 80);
    EXPECT_EQ (selector.getComboBox().getBounds(), juce::Rectangle<int> (100, 32, 220, 16));
    EXPECT_EQ (selector.getOutButton().getBounds(), juce::Rectangle<int> (320, 32, 80, 16));
}

TEST_F (SelectorTest, ChoosingADeviceAndSwitchingTheOutput)
{
    layer.addInput ("Pad A");
    layer.addInput ("Pad B");
    MidiIOSelector selector;
    selector.getComboBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (selector.midiIn->getValue(), juce::String ("Pad B"));
    EXPECT_EQ (selector.midiOut->getValue(), juce::String()) << "\"Midi OUT\" is off";

    selector.getOutButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (selector.midiOut->getValue(), juce::String ("Pad B"));
    juce::String in, out;
    selector.getDeviceNames (in, out);
    EXPECT_EQ (in, juce::String ("Pad B"));
    EXPECT_EQ (out, juce::String ("Pad B"));

    selector.getOutButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (selector.midiOut->getValue(), juce::String()) << "off empties \"midiOut\" at once";
    selector.getDeviceNames (in, out);
    EXPECT_EQ (out, juce::String());

    // Another input while the output is on: both pins follow.
    selector.getOutButton().triggerClick();
    tandro::test::runPendingMessages();
    selector.getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (selector.midiIn->getValue(), juce::String ("Pad A"));
    EXPECT_EQ (selector.midiOut->getValue(), juce::String ("Pad A"));
}

TEST_F (SelectorTest, ARefreshSendsNothingWhileTheDeviceStaysAndEmptiesThePinsWhenItGoes)
{
    layer.addInput ("Pad A");
    layer.addInput ("Pad B");
    MidiIOSelector selector;
    selector.selectInput ("Pad B");
    EXPECT_EQ (selector.midiIn->getValue(), juce::String ("Pad B"));
    EXPECT_EQ (selector.midiOut->getValue(), juce::String ("Pad B"));
    EXPECT_TRUE (selector.getOutButton().getToggleState());

    Announcements in (selector.midiIn), out (selector.midiOut);
    layer.addInput ("Pad C");
    selector.refresh();
    EXPECT_EQ (selector.getComboBox().getText(), juce::String ("Pad B"));
    EXPECT_TRUE (in.values.isEmpty()) << in.values.joinIntoString (",");
    EXPECT_TRUE (out.values.isEmpty());

    layer.removeInput ("Pad B");
    selector.refresh();
    EXPECT_EQ (selector.getComboBox().getSelectedItemIndex(), -1);
    EXPECT_EQ (in.values, juce::StringArray (""));
    EXPECT_EQ (out.values, juce::StringArray (""));

    // Nothing selected and still nothing: no announcement either.
    selector.refresh();
    EXPECT_EQ (in.values.size(), 1);
}

TEST_F (SelectorTest, TwoDevicesOfOneNameAndAnEmptyName)
{
    layer.addInput ("Twin");
    MidiIOSelector selector;
    // The fake layer lists a name once; a device list may hold it twice.
    selector.getComboBox().addItem ("Twin", 2);
    selector.selectInput ("Twin");
    EXPECT_EQ (selector.getComboBox().getSelectedItemIndex(), 0) << "the first of the name";
    EXPECT_EQ (selector.midiIn->getValue(), juce::String ("Twin"));

    selector.selectInput ({});
    EXPECT_EQ (selector.getComboBox().getSelectedItemIndex(), -1);
    EXPECT_EQ (selector.midiIn->getValue(), juce::String());
    EXPECT_FALSE (selector.getOutButton().getToggleState());
    EXPECT_EQ (selector.midiOut->getValue(), juce::String());
}

TEST_F (SelectorTest, TheCatalogueWindowPassesTheChosenNamesOn)
{
    layer.addInput ("Pad A");
    mapped::Plugin plugin;
    registerChips (plugin);
    core::Ref<mapped::Chip> chip (plugin.create ("MidiIOSelector"));
    ASSERT_NE (chip, nullptr);
    auto* wrapper = dynamic_cast<mapped::MidiIOSelector*> (chip.get());
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getClassName(), juce::String ("MidiIOSelector"));
    auto& wrapped = wrapper->getSelectorChip();
    EXPECT_NE (wrapped.findInputPin ("guiMidiIn"), nullptr);
    EXPECT_NE (wrapped.findOutputPin ("midiOut"), nullptr);

    wrapper->showWindow();
    auto* window = wrapper->getWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), juce::String ("MidiIOSelector"));
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isAlwaysOnTop());
    wrapper->showWindow();
    EXPECT_EQ (wrapper->getWindow(), window) << "one window only";

    auto* selector = dynamic_cast<MidiIOSelector*> (window->getContentComponent());
    ASSERT_NE (selector, nullptr);
    selector->getComboBox().setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (wrapped.midiIn->getValue(), juce::String ("Pad A"));
    selector->getOutButton().triggerClick();
    tandro::test::runPendingMessages();
    EXPECT_EQ (wrapped.midiOut->getValue(), juce::String ("Pad A"));

    window->closeButtonPressed();
    EXPECT_EQ (wrapper->getWindow(), nullptr);
}
