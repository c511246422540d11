#pragma once

// The MIDI device selector: a combo box of the MIDI input devices and a
// "Midi OUT" switch (output to the device of the same name); the chosen names
// leave on the chip's outputs "midiIn" and "midiOut". The list is read again
// every second. Also the graph catalogue's "MidiIOSelector", which shows one
// in a window and passes the names on. Message thread.

#include <mapped/mapped_LiveMappingWindow.h>
#include <mapped/mapped_Pins.h>
#include <mapped/mapped_Plugin.h>
#include <mapped/mapped_ViewerChips.h>
#include <skarn/skarn_LayoutManager.h>

namespace midi
{
class MidiIOSelector : public control::IOSelector, public mapping::Chip, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    static constexpr int refreshMs = 1000;

    MidiIOSelector();
    ~MidiIOSelector() override;

    /** The selected input; the output's name while "Midi OUT" is on, else empty. */
    void getDeviceNames (juce::String& input, juce::String& output);
    /** Selects the input of that name (none for an empty name), telling the
        pins; then "Midi OUT" follows the output name. */
    void selectInput (const juce::String& name);
    /** "Midi OUT" on exactly when the name is not empty, quietly. */
    void selectOutput (const juce::String& name);
    /** Lists the devices again, keeping the selection while its device is
        there; a selected device that went empties the pins. */
    void refresh() override;

    // The device selector interface of the live-mapping dialogs.
    void getSelection (juce::String& name, juce::String& detail) override { getDeviceNames (name, detail); }
    void setSelection (const juce::String& name) override { selectInput (name); }
    bool applySelection (const juce::String& name) override
    {
        selectOutput (name);
        return true;
    }

    void inputChanged (mapping::ChipPin&) override {}
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void resized() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    juce::TextButton& getOutButton() noexcept { return outButton; }
    /** The selected item's name; empty when none. */
    juce::String getSelectedName() const;

    mapping::StringPin* const midiIn;
    mapping::StringPin* const midiOut;

private:
    juce::ComboBox comboBox { "Midi Input ComboBox" };
    juce::TextButton outButton { "Midi OUT", "Midi OUT" };
    skarn::HorizontalLayoutManager layout;
};
} // namespace midi

namespace mapped
{
/** Passes the selector window's names on: "guiMidiIn" to "midiIn",
    "guiMidiOut" to "midiOut". */
class MidiIOSelectorChip : public mapping::Chip
{
public:
    MidiIOSelectorChip();
    void inputChanged (mapping::ChipPin& pin) override;

    mapping::StringPin* const guiMidiIn;
    mapping::StringPin* const guiMidiOut;
    mapping::StringPin* const midiIn;
    mapping::StringPin* const midiOut;
};

/** The catalogue's "MidiIOSelector": its window ("MidiIOSelector", 400 by
    80, resizable) shows a device selector wired to the chip. */
class MidiIOSelector : public Chip, public PopupWindowListener
{
public:
    MidiIOSelector();
    ~MidiIOSelector() override;
    const juce::String& getClassName() const override;
    Chip* clone() const override { return new MidiIOSelector; }
    void showWindow() override;
    void popupWindowClosing (PopupWindow*) override { window = nullptr; }
    PopupWindow* getWindow() const noexcept { return window; }
    MidiIOSelectorChip& getSelectorChip() const { return static_cast<MidiIOSelectorChip&> (*getMappingChip()); }

private:
    PopupWindow* window = nullptr;
};
} // namespace mapped
