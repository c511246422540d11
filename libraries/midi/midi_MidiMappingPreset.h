#pragma once

#include <mapped/mapped_MappingPreset.h>

#include <functional>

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
    "dispatch" entry "interpretCCasNote". The other preset families share it. */
class ButtonPreset : public MidiMappingPreset, private mapping::MappingOptionEditorListener
{
public:
    using EditorMaker = std::function<std::unique_ptr<mapping::MappingOptionEditor>()>;
    using Conversion = std::function<void (mapping::PortMap&)>;

    struct Editor
    {
        const char* object; // the object the editor's values are stored under
        mapping::PortMap defaults {}; // what is stored before its options were ever shown
        EditorMaker make {};
        mapping::PortMap initial {}; // handed to a new editor instead of the defaults
        Conversion toStored {}, fromStored {}; // between the editor's values and the stored ones
    };

    ButtonPreset (const juce::String& name, juce::int64 id, const juce::String& document, int eventKind, int valueKind,
                  std::vector<Editor> editors, bool hasTwin, bool interpretAsNote);
    ~ButtonPreset() override;

    /** The AUTO-REPEAT editor of a metronome chip as it starts: off (no
        repeat), first repeat 500 ms, acceleration 0.1. */
    static Editor autoRepeatOff (const char* object = "metronom");
    /** Two decimal numbers separated by one blank. */
    static bool isRange (const juce::String& text);

    int getNumOptionEditors() const override { return (int) editors.size(); }
    void saveParameters (mapping::PresetParameters& parameters) override;
    void loadParameters (const mapping::PresetParameters& parameters) override;
    mapping::PresetParameters withDefaults (const mapping::PresetParameters& parameters) const override;
    /** The index-th editor of the table, given its first values. */
    std::unique_ptr<mapping::MappingOptionEditor> createOptionEditor (int index) override;

    const bool hasTwin;
    const bool interpretAsNote;

protected:
    /** Entries always stored after the editors' maps and always set on the
        circuit (each key added to its object's map): the switches that
        choose a shared circuit's branch, the jog handler's fixed settings. */
    void setFixedEntries (mapping::PresetParameters::Objects entries) { fixedEntries = std::move (entries); }
    /** Adds the values that follow from the edited ones (stored and set on
        the circuit with them). */
    virtual void addDerived (mapping::PresetParameters&) const {}
    /** The editor at the second index is enabled exactly while the first
        one's value of the key reads "on". */
    void setEnabledBy (int switchingEditor, int switchedEditor, const char* key);
    const std::vector<Editor>& getEditorRows() const noexcept { return editors; }

private:
    void optionChanged (mapping::MappingOptionEditor* editor) override;
    void applyEnabling();
    void enable (const mapping::MappingOptionEditor* switchEditor, mapping::MappingOptionEditor* target) const;

    std::vector<Editor> editors;
    mapping::PresetParameters::Objects fixedEntries;
    int switching = -1, switched = -1;
    juce::String switchKey;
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
/** The encoder presets: their two sides' MIDI values stored as normal
    ranges, with the integer ranges that follow from them. */
class IncDecEncoderPresetBase : public ButtonPreset
{
public:
    using ButtonPreset::ButtonPreset;

protected:
    void addDerived (mapping::PresetParameters& parameters) const override;
};
TANDRO_BUTTON_PRESET_CLASS (IncDecIntegerFaderKnobPreset, IncDecEncoderPresetBase)
TANDRO_BUTTON_PRESET_CLASS (IncDecFaderKnobPreset, IncDecEncoderPresetBase)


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

// The button presets that step a value on press and repeat while held.
class IncDecPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };
class IncDecModifierPresetBase : public ButtonPreset { public: using ButtonPreset::ButtonPreset; };
class NormalIncDecButtonPreset : public ButtonPreset
{
public:
    NormalIncDecButtonPreset (const juce::String& name, juce::int64 id, bool decrement);
    const bool decrement;
};
TANDRO_BUTTON_PRESET_CLASS (IncDecPreset, IncDecPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicIncDecPreset, IncDecPresetBase)
TANDRO_BUTTON_PRESET_CLASS (IncDecModifierPreset, IncDecModifierPresetBase)
TANDRO_BUTTON_PRESET_CLASS (NormalAsLogicIncDecModifierPreset, IncDecModifierPresetBase)
TANDRO_BUTTON_PRESET_CLASS (IncButtonPreset, NormalIncDecButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (DecButtonPreset, NormalIncDecButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (PolarIncDecButtonPreset, ButtonPreset)

/** Adds the repeating step button presets the same way. */
void registerStepButtonPresets();

// The wheel presets: a pitch wheel or centred controller onto a polar value.
TANDRO_BUTTON_PRESET_CLASS (PitchWheelPreset, ButtonPreset)
TANDRO_BUTTON_PRESET_CLASS (PolarWheelPreset, ButtonPreset)

/** A jog preset: a sequence of one to three events with fixed roles onto a
    deck's scratch control, through the jog handler chip "jog". */
class JogPreset : public ButtonPreset
{
public:
    JogPreset (const juce::String& name, juce::int64 id, const juce::String& document, std::vector<Editor> editors,
               juce::StringArray eventRoles, bool tickHandler);

    bool isEventSequencePreset() const override { return true; }
    bool acceptsControlCategory (const juce::String& category) const override;
    int getNumNamedEvents() const override { return roles.size(); }
    juce::String getNamedEventName (int index) const override { return roles[index]; }

protected:
    /** The tick handlers' increment ranges: from "a b" of a value range, 1 to
        n forward and -1 to -n backward, n = |a - b| + 1 held to 127. */
    void addDerived (mapping::PresetParameters& parameters) const override;

private:
    const juce::StringArray roles;
    const bool tick;
};
TANDRO_BUTTON_PRESET_CLASS (TickJogPreset, JogPreset)
TANDRO_BUTTON_PRESET_CLASS (Tick2EventsJogPreset, JogPreset)
TANDRO_BUTTON_PRESET_CLASS (PositionJogPreset, JogPreset)
TANDRO_BUTTON_PRESET_CLASS (TouchTickJogPreset, JogPreset)
TANDRO_BUTTON_PRESET_CLASS (TouchTick2EventsJogPreset, JogPreset)
TANDRO_BUTTON_PRESET_CLASS (TouchPositionJogPreset, JogPreset)

/** Adds the wheel and jog presets the same way. */
void registerWheelAndJogPresets();

#undef TANDRO_BUTTON_PRESET_CLASS
}
