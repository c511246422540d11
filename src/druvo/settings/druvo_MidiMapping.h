#pragma once

// The MIDI controller mappings of the program and the glue to their eight
// settings (midiControllerMapping0 to 7: which devices and which controller
// document each stored mapping uses). Position 0 of the MIDI set-up is the
// remote control's mapping and is not stored. Message thread.

#include <midi/midi_MidiSetup.h>
#include <settings/settings_SettingsGroup.h>

namespace druvo
{
/** Stores the mappings after each document change and keeps the effect
    sections' two-tweak mode in step with a 14-bit mapping of Depth. */
class MidiControllerMapping : public midi::MidiControllerMapping
{
public:
    using midi::MidiControllerMapping::MidiControllerMapping;
    void controllerChanged() override;
    void mappingsChanged (control::EventMappingSet* set) override;

private:
    void applyEffectTweakRule();
};

/** The MIDI settings group: the mappings are stored whenever the MIDI
    set-up's mappings change ("changePin" hears its "changeTrigger"). Its page
    in mode 0 is the MIDI set-up panel, with a line pointing to the list of
    supported controllers; other modes have none. */
class MidiSettings : public settings::MidiSettings, public mapping::Chip
{
public:
    MidiSettings();
    ~MidiSettings() override;
    void inputChanged (mapping::ChipPin& pin) override;
    std::unique_ptr<juce::Component> createEditor (int32_t mode) override;

    /** The help line of the page and where it leads. */
    static const char* const deviceHelpText;
    static const char* const deviceHelpUrl;

    mapping::TriggerPin* const changePin;
};

/** The factory that the MIDI set-up makes its mappings with. */
core::Ref<midi::MidiControllerMapping> createMidiControllerMapping (control::ControlCenter& centre, control::AliasTranslator* aliases);

/** Makes the stored mappings (devices, enabling, document) and registers
    them with the MIDI set-up; the first call installs the factory. */
void applyMidiMappings();
/** Stored mappings whose document is gone get a new mapping with the first
    document of their device. */
void reloadMidiMappings();
/** Writes positions 1 to 8 of the set-up into the eight settings (only once
    the mappings were applied in this run). */
void saveMidiMappings();
/** Mappings on their device's first document move to its last one. */
void updateMidiControllersForDevices();
/** Learning on the MIDI page: installs the live mappers (the sequence
    mapper for the jogs) and the parent of their dialogs, the main window. */
void installMidiLearn (juce::Component* mainWindow);
/** Takes the live mappers and the dialogs' parent away again (shut-down). */
void removeMidiLearn();
/** Forgets that the mappings were applied (shut-down; tests). */
void resetMidiMappingsApplied();
} // namespace druvo
