#include <settings/settings_Setting.h>
#include <settings/settings_PropertyEditor.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace settings
{
Setting::Setting (int32_t i) : id (i) {}

Setting::Setting (const Setting& other)
    : id (other.id), flags (other.flags), key (other.key), label (other.label), group (other.group),
      defaultValue (other.defaultValue), value (other.value),
      editor (other.editor != nullptr ? other.editor->clone() : nullptr), storedValueCheck (other.storedValueCheck)
{
}

Setting& Setting::operator= (const Setting& other)
{
    if (&other != this)
    {
        id = other.id;
        flags = other.flags;
        key = other.key;
        label = other.label;
        group = other.group;
        defaultValue = other.defaultValue;
        value = other.value;
        editor.reset (other.editor != nullptr ? other.editor->clone() : nullptr);
        storedValueCheck = other.storedValueCheck;
    }
    return *this;
}

Setting::~Setting() = default;

void Setting::define (const juce::String& newKey, const PropertyValue& newDefault, const juce::String& newLabel,
                      const juce::String& newGroup, PropertyEditor* newEditor)
{
    key = newKey;
    defaultValue = newDefault;
    value = defaultValue;
    label = newLabel;
    group = newGroup;
    editor.reset (newEditor);
}

void Setting::define (const juce::String& newKey, const PropertyValue& newDefault)
{
    key = newKey;
    defaultValue = newDefault;
    value = defaultValue;
    editor = std::make_unique<DefaultPropertyEditor>();
    setAdvanced (true);
}

void Setting::setPersistent (bool persistent) noexcept
{
    flags = persistent ? (flags & ~Transient) : (flags | Transient);
}

void Setting::setAdvanced (bool advanced) noexcept
{
    flags = advanced ? (flags | Advanced) : (flags & ~Advanced);
}

void Setting::setStoredRange (double minimum, double maximum)
{
    storedValueCheck = [minimum, maximum] (const PropertyValue& candidate)
    {
        if (! (candidate.isInt() || candidate.isDouble()))
            return true;
        const double number = candidate.isInt() ? (double) candidate.getInt() : candidate.getDouble();
        return number >= minimum && number <= maximum; // NaN fails both
    };
}

bool Setting::acceptsStoredValue (const PropertyValue& candidate) const
{
    return ! storedValueCheck || storedValueCheck (candidate);
}

bool Setting::setValue (const PropertyValue& newValue)
{
    if (! newValue.differs (value))
        return false;

    value = newValue;
    return true;
}

std::unique_ptr<juce::Component> Setting::createEditorComponent()
{
    return editor != nullptr ? editor->createComponent (value) : nullptr;
}
} // namespace settings
