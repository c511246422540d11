#include "midi_MidiIOSelector.h"
#include "midi_MidiDevices.h"
#include "midi_MidiInputs.h"

namespace midi
{
MidiIOSelector::MidiIOSelector() : control::IOSelector (refreshMs), midiIn (new mapping::StringPin), midiOut (new mapping::StringPin)
{
    addOutputPin ("midiIn", midiIn);
    addOutputPin ("midiOut", midiOut);
    comboBox.setTextWhenNothingSelected ("Select a Midi Input");
    comboBox.setTextWhenNoChoicesAvailable ("No available Midi Input");
    comboBox.addListener (this);
    outButton.setClickingTogglesState (true);
    outButton.addListener (this);
    addAndMakeVisible (comboBox);
    addAndMakeVisible (outButton);
    layout.addComponent (&comboBox);
    layout.addComponent (&outButton, 80);
    refresh();
}

MidiIOSelector::~MidiIOSelector()
{
    comboBox.removeListener (this);
    outButton.removeListener (this);
}

juce::String MidiIOSelector::getSelectedName() const
{
    const int index = comboBox.getSelectedItemIndex();
    return index >= 0 ? comboBox.getItemText (index) : juce::String();
}

void MidiIOSelector::getDeviceNames (juce::String& input, juce::String& output)
{
    input = getSelectedName();
    output = outButton.getToggleState() ? midiOut->getValue() : juce::String();
}

void MidiIOSelector::selectInput (const juce::String& name)
{
    // Items are numbered by position: two devices may share a name, and a
    // name's hash may be 0, which the combo box refuses as an id. The first
    // item of the name is the one meant.
    int id = 0;
    if (name.isNotEmpty())
        for (int i = 0; i < comboBox.getNumItems(); ++i)
            if (comboBox.getItemText (i) == name)
            {
                id = comboBox.getItemId (i);
                break;
            }
    comboBox.setSelectedId (id, juce::sendNotificationSync);
    selectOutput (name);
}

void MidiIOSelector::selectOutput (const juce::String& name)
{
    outButton.setToggleState (name.isNotEmpty(), juce::dontSendNotification);
    // The output pin agrees with what the switch now shows.
    const auto output = outButton.getToggleState() ? getSelectedName() : juce::String();
    if (midiOut->getValue() != output)
        midiOut->setValue (output);
}

void MidiIOSelector::refresh()
{
    const auto previous = getSelectedName();
    const bool hadSelection = comboBox.getSelectedItemIndex() >= 0;
    comboBox.clear (juce::dontSendNotification);

    // The inputs read the system's list too, so that they follow what is shown.
    MidiInputs::getInstance().timerCallback();
    const auto names = getDeviceLayer().getInputNames();
    for (int i = 0; i < names.size(); ++i)
        comboBox.addItem (names[i], i + 1);

    const int index = previous.isNotEmpty() ? names.indexOf (previous) : -1;
    if (index >= 0)
        comboBox.setSelectedId (index + 1, juce::dontSendNotification);
    else if (hadSelection)
        comboBoxChanged (&comboBox);
    else
        comboBox.setSelectedId (0, juce::dontSendNotification);
}

void MidiIOSelector::comboBoxChanged (juce::ComboBox*)
{
    const auto name = getSelectedName();
    midiIn->setValue (name);
    if (outButton.getToggleState())
        midiOut->setValue (name);
}

void MidiIOSelector::buttonClicked (juce::Button* button)
{
    if (button == &outButton)
        midiOut->setValue (outButton.getToggleState() ? getSelectedName() : juce::String());
}

void MidiIOSelector::resized()
{
    layout.layOut (getLocalBounds().withSizeKeepingCentre (300, 16));
}
} // namespace midi

namespace mapped
{
MidiIOSelectorChip::MidiIOSelectorChip()
    : guiMidiIn (new mapping::StringPin), guiMidiOut (new mapping::StringPin), midiIn (new mapping::StringPin), midiOut (new mapping::StringPin)
{
    addPin ("guiMidiIn", guiMidiIn, "");
    addPin ("guiMidiOut", guiMidiOut, "");
    addOutputPin ("midiIn", midiIn);
    addOutputPin ("midiOut", midiOut);
}

void MidiIOSelectorChip::inputChanged (mapping::ChipPin& pin)
{
    if (&pin == guiMidiIn)
        midiIn->setValue (guiMidiIn->getValue());
    else if (&pin == guiMidiOut)
        midiOut->setValue (guiMidiOut->getValue());
}

MidiIOSelector::MidiIOSelector() : Chip (new MidiIOSelectorChip) {}

MidiIOSelector::~MidiIOSelector() { delete window; }

const juce::String& MidiIOSelector::getClassName() const
{
    static const juce::String name ("MidiIOSelector");
    return name;
}

void MidiIOSelector::showWindow()
{
    if (window != nullptr)
        return;
    auto* selector = new midi::MidiIOSelector;
    auto& wrapped = getSelectorChip();
    selector->midiIn->connect (wrapped.guiMidiIn);
    selector->midiOut->connect (wrapped.guiMidiOut);
    window = openPopup ("MidiIOSelector", selector, this, 400, 80, true);
}
} // namespace mapped
