#pragma once

// One registered setting: its id, flags, settings-file key, label, page group,
// default and current value, and the editor that edits the current value on
// preference pages. Records are plain values: a copy deep-copies both values
// and clones the editor.

#include <settings/settings_PropertyValue.h>

#include <juce_core/juce_core.h>

namespace juce { class Component; }

#include <cstdint>
#include <functional>
#include <memory>

namespace settings
{
class PropertyEditor;

class Setting
{
public:
    enum Flags : int32_t
    {
        Transient = 1 << 0, // neither written to nor read from the settings file
        Advanced = 1 << 1   // shown only on the hidden page
    };

    explicit Setting (int32_t id = 0);
    Setting (const Setting& other);
    Setting& operator= (const Setting& other);
    ~Setting();

    /** Sets the key, the default (which becomes the value too), the label,
        the group and the editor (owned; a previous one is deleted). */
    void define (const juce::String& key, const PropertyValue& defaultValue, const juce::String& label,
                 const juce::String& group, PropertyEditor* editor);

    /** A setting that is only stored: it gets the default editor and is advanced. */
    void define (const juce::String& key, const PropertyValue& defaultValue);

    void setPersistent (bool persistent) noexcept;
    bool isPersistent() const noexcept { return (flags & Transient) == 0; }
    void setAdvanced (bool advanced) noexcept;
    bool isAdvanced() const noexcept { return (flags & Advanced) != 0; }

    /** Limits what the settings file may hold for this setting: a stored
        number outside minimum..maximum (or not a number) is replaced by the
        default when the file is read. */
    void setStoredRange (double minimum, double maximum);
    /** True when a value read from the settings file may be kept. */
    bool acceptsStoredValue (const PropertyValue& candidate) const;

    /** Assigns the value when it differs from the current one; true when it did. */
    bool setValue (const PropertyValue& newValue);

    /** A new component bound to the current value, or null without an editor. */
    std::unique_ptr<juce::Component> createEditorComponent();

    bool ownsValue (const PropertyValue* candidate) const noexcept { return candidate == &value; }
    int32_t getId() const noexcept { return id; }

    int32_t id;
    int32_t flags = 0;
    juce::String key;
    juce::String label;
    juce::String group;
    PropertyValue defaultValue;
    PropertyValue value;
    std::unique_ptr<PropertyEditor> editor;
    /** Empty: any value of the setting's kind is kept when read from the file. */
    std::function<bool (const PropertyValue&)> storedValueCheck;
};
} // namespace settings
