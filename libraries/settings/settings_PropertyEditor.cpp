#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyEditorComponents.h>

namespace settings
{
BoolPropertyEditor::BoolPropertyEditor (const juce::String& t, bool textButton, bool invert)
    : useTextButton (textButton), text (t), inverted (invert)
{
}

std::unique_ptr<juce::Component> BoolPropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<BoolPropertyEditorComponent> (*this, value);
}

IntPropertyEditor::IntPropertyEditor (int32_t min, int32_t max)
    : IntPropertyEditor (min, max, min - 1, 1.0)
{
}

IntPropertyEditor::IntPropertyEditor (int32_t min, int32_t max, int32_t doubleClick, double s)
    : minimum (min), maximum (max), doubleClickValue (doubleClick), scale (s)
{
}

std::unique_ptr<juce::Component> IntPropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<IntPropertyEditorComponent> (*this, value);
}

DoublePropertyEditor::DoublePropertyEditor (double min, double max, double s)
    : step (s), minimum (min), maximum (max)
{
}

std::unique_ptr<juce::Component> DoublePropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<DoublePropertyEditorComponent> (*this, value);
}

std::unique_ptr<juce::Component> StringPropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<StringPropertyEditorComponent> (value, false);
}

std::unique_ptr<juce::Component> DefaultPropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<StringPropertyEditorComponent> (value, true);
}

FilePropertyEditor::FilePropertyEditor (const juce::String& buttonText, bool directory, const juce::String& extra,
                                        const juce::String& pattern)
    : isDirectory (directory), browseButtonText (buttonText), wildcard (pattern), extraText (extra)
{
}

std::unique_ptr<juce::Component> FilePropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<FilePropertyEditorComponent> (*this, value);
}

ListPropertyEditor::ListPropertyEditor (const juce::StringArray& i) : items (i) {}

std::unique_ptr<juce::Component> ListPropertyEditor::createComponent (PropertyValue& value)
{
    return std::make_unique<ListPropertyEditorComponent> (*this, value);
}
} // namespace settings
