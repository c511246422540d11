#pragma once

// The eight keyboard mapping presets: each a graph document of the "mapped"
// plug-in whose head is a keyboard event source named "event", whose control
// side is the chip "action" and whose end is the sink "command".

#include "mapped_MappingPreset.h"

namespace control
{
/** A keyboard preset: one event, a fixed circuit, and the objects its option
    editors store their values under. */
class KeyboardMappingPreset : public mapping::MappingPreset
{
public:
    /** Control kinds the preset is offered for. */
    enum ControlKind { triggerControl = 0, integerControl = 1, logicControl = 2, normalControl = 3, polarControl = 4 };

    /** The option editors the presets offer. */
    enum EditorKind { autoRepeatEditor, invertEditor, integerValueEditor, normalValueEditor, autoResetEditor };
    /** One option editor and the object of the circuit it edits (null: none,
        the editor is shown but its values are not kept). */
    struct OptionEditorEntry
    {
        EditorKind kind;
        const char* object;
    };

    KeyboardMappingPreset (const juce::String& name, juce::int64 id, const juce::String& graphDocument, int controlKind,
                           std::vector<OptionEditorEntry> editorEntries);

    int getEventCount() const override { return 1; }
    int getControlKind() const override { return controlKind; }
    int getNumOptionEditors() const override { return (int) entries.size(); }
    /** Option editor i stores its values under the object it edits. */
    void saveParameters (mapping::PresetParameters& parameters) override;
    void loadParameters (const mapping::PresetParameters& parameters) override;
    std::unique_ptr<mapping::MappingOptionEditor> createOptionEditor (int index) override;

    /** The object option editor i edits, null for none. */
    const char* getEditedObject (int index) const
    {
        return index >= 0 && index < (int) entries.size() ? entries[(size_t) index].object : nullptr;
    }

private:
    const int controlKind;
    std::vector<OptionEditorEntry> entries;
};

#define TANDRO_KEYBOARD_PRESET_CLASS(Name, Base) \
    class Name : public Base                     \
    {                                            \
    public:                                      \
        explicit Name (juce::int64 id);          \
    };

class IncDecButtonKeyboardPreset : public KeyboardMappingPreset { public: using KeyboardMappingPreset::KeyboardMappingPreset; };

TANDRO_KEYBOARD_PRESET_CLASS (TriggerButtonKeyboardPreset, KeyboardMappingPreset)
TANDRO_KEYBOARD_PRESET_CLASS (HolderButtonKeyboardPreset, KeyboardMappingPreset)
TANDRO_KEYBOARD_PRESET_CLASS (TogglerButtonKeyboardPreset, KeyboardMappingPreset)
TANDRO_KEYBOARD_PRESET_CLASS (IncDecKeyboardPreset, KeyboardMappingPreset)
TANDRO_KEYBOARD_PRESET_CLASS (IncButtonKeyboardPreset, IncDecButtonKeyboardPreset)
TANDRO_KEYBOARD_PRESET_CLASS (DecButtonKeyboardPreset, IncDecButtonKeyboardPreset)
TANDRO_KEYBOARD_PRESET_CLASS (DirectButtonKeyboardPreset, KeyboardMappingPreset)
TANDRO_KEYBOARD_PRESET_CLASS (DirectIntegerButtonKeyboardPreset, KeyboardMappingPreset)

#undef TANDRO_KEYBOARD_PRESET_CLASS

/** A new keyboard preset of that class name ("TriggerButtonKeyboardPreset"
    ...) with the id, or null for a name that is not one. */
mapping::MappingPreset* createKeyboardPreset (const juce::String& className, juce::int64 id);
} // namespace control
