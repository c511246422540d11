#pragma once

#include <mapped/mapped_MappingPreset.h>

namespace midi
{
/** What kind of event a preset is offered for. */
enum MidiPresetEventKind { ProgramChangeEvent = 0, NoteEvent = 1, ControllerOrPitchWheelEvent = 2 };

/** What kind of control value a preset drives. */
enum PresetValueKind { TriggerValue = 0, IntegerValue = 1, LogicValue = 2, NormalValue = 3, PolarValue = 4, ModifierValue = 5 };

/** One of the MIDI mapping presets. */
class MidiMappingPreset : public mapping::MappingPreset
{
public:
    MidiMappingPreset (const juce::String& nameToUse, juce::int64 idToUse, const juce::String& documentToUse, int eventKindToUse, int valueKindToUse)
        : MappingPreset (nameToUse, idToUse, documentToUse), eventKind (eventKindToUse), valueKind (valueKindToUse)
    {
    }

    /** True for the jog presets, which map a sequence of events. */
    virtual bool isEventSequencePreset() const { return false; }
    virtual bool acceptsControlCategory (const juce::String&) const { return false; }

    /** The parameters with every value the option editors would store for
        an absent key added: what a mapping's circuit is set from. */
    virtual mapping::PresetParameters withDefaults (const mapping::PresetParameters& parameters) const { return parameters; }

    int getEventKind() const noexcept { return eventKind; }
    int getValueKind() const noexcept { return valueKind; }

    bool isDedicated() const override { return isEventSequencePreset(); }
    bool isOfferedForControl (const juce::String& category) const override { return acceptsControlCategory (category); }
    int getEventCount() const override { return isEventSequencePreset() ? 0 : 1; }
    int getControlKind() const override { return valueKind; }

private:
    const int eventKind, valueKind;
};

/** The MIDI presets of the process, by id and by name. */
class MidiPresetRegistry : public mapping::PresetRegistry
{
public:
    /** Made on first use under a lock; null once shut-down has begun. */
    static MidiPresetRegistry* getInstance();
    /** Deletes the registry and refuses to make another. */
    static void shutdown();

private:
    MidiPresetRegistry() = default;
};

/** Finds MIDI presets by the list's integer id. */
class MidiPresetListAdaptor
{
public:
    virtual ~MidiPresetListAdaptor() = default;
    /** The preset of that id (widened with its sign), or null. */
    virtual mapping::MappingPreset* getPreset (int id) const;
};

/** A button preset: one event, a fixed circuit, its option editors stored
    under their objects and, for presets with an "(as Note)" twin, the fixed
    "dispatch" entry "interpretCCasNote". */
class ButtonPreset : public MidiMappingPreset
{
public:
    struct Editor
    {
        const char* object; // the object the editor's values are stored under
        mapping::PortMap defaults {}; // what the editor stores before its options were ever shown
    };

    ButtonPreset (const juce::String& name, juce::int64 id, const juce::String& document, int eventKind, int valueKind,
                  std::vector<Editor> editors, bool hasTwin, bool interpretAsNote);

    int getNumOptionEditors() const override { return (int) editors.size(); }
    void saveParameters (mapping::PresetParameters& parameters) override;
    void loadParameters (const mapping::PresetParameters& parameters) override;
    mapping::PresetParameters withDefaults (const mapping::PresetParameters& parameters) const override;
    /** The option editors are not built yet: none is made. */
    std::unique_ptr<mapping::MappingOptionEditor> createOptionEditor (int) override { return nullptr; }

    const bool hasTwin;
    const bool interpretAsNote;

protected:
    /** Entries always stored after the editors' maps and always set on the
        circuit: the switches that choose a shared circuit's branch. */
    void setFixedEntries (mapping::PresetParameters::Objects entries) { fixedEntries = std::move (entries); }

private:
    std::vector<Editor> editors;
    mapping::PresetParameters::Objects fixedEntries;
};

#define TANDRO_BUTTON_PRESET_CLASS(Name, Base)          \
    class Name : public Base                            \
    {                                                   \
    public:                                             \
        explicit Name (juce::int64 id);                 \
    };

class DirectIntegerButtonPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };
class DirectModifierButtonPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };
class ModifierTogglerButtonPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };
class ModifierHolderButtonPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };

TANDRO_BUTTON_PRESET_CLASS (DirectIntegerButtonPreset, DirectIntegerButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicDirectIntegerButtonPreset, DirectIntegerButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (DirectModifierButtonPreset, DirectModifierButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicDirectModifierButtonPreset, DirectModifierButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (DirectNormalButtonPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (TogglerButtonPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (HolderButtonPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (ModifierTogglerButtonPreset, ModifierTogglerButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicModifierTogglerButtonPreset, ModifierTogglerButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (ModifierHolderButtonPreset, ModifierHolderButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicModifierHolderButtonPreset, ModifierHolderButtonPresetBase)
TANDRO_BUTTON_PRESET_CLASS (TriggerButtonPreset, ButtonPreset)

// The fader and knob presets: fixed circuits on a controller change, a 14-bit
// pair or a pitch wheel, their editors' values stored the same way.
TANDRO_BUTTON_PRESET_CLASS (DirectFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (LogicFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (HolderFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (TogglerFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (TriggerFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (IntegerMapFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (RelativeIntegerFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (IncDecIntegerFaderKnobPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (IncDecFaderKnobPreset, ButtonPreset)


/** The circuit documents of the button presets, by circuit letter A to H. */
const juce::String& getButtonCircuitDocument (char circuit);

/** Registers the preset, or deletes it when its id or name is taken (or
    the registry is gone). */
void registerPresetOnce (mapping::MappingPreset* preset);

/** Adds the button presets to the MIDI preset registry under the ids of the
    catalogue (a preset already registered is kept). */
void registerButtonPresets();

/** Adds the fader and knob presets the same way. */
void registerFaderPresets();

// The trigger presets: one command per event.
TANDRO_BUTTON_PRESET_CLASS (TriggerPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (TriggerNotePreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (DirectIntegerTriggerPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (IncDecIntegerTriggerPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (IncNormalTriggerPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (DecNormalTriggerPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (PolarIncDecTriggerPreset, ButtonPreset)

/** Adds the trigger presets the same way. */
void registerTriggerPresets();

#undef TANDRO_BUTTON_PRESET_CLASS
}
