#pragma once

// Descriptions of how a setting's value is edited: a toggle, a slider, a text
// field, a file chooser or a list. Each makes the component that edits one
// value on a preference page; the value must outlive the component.

#include <settings/settings_PropertyValue.h>

#include <juce_core/juce_core.h>

namespace juce { class Component; }

#include <cstdint>
#include <memory>

namespace settings
{
class PropertyEditor : public Clonable<PropertyEditor>
{
public:
    ~PropertyEditor() override = default;
    PropertyEditor* clone() const override = 0;
    virtual bool canEdit (const PropertyValue& value) const = 0;
    /** A new component bound to the value, owned by the caller. */
    virtual std::unique_ptr<juce::Component> createComponent (PropertyValue& value) = 0;
};

class BoolPropertyEditor : public PropertyEditor
{
public:
    BoolPropertyEditor (const juce::String& text, bool useTextButton, bool inverted);
    PropertyEditor* clone() const override { return new BoolPropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.hasValue(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;

    bool useTextButton;
    juce::String text;
    bool inverted;
};

class IntPropertyEditor : public PropertyEditor
{
public:
    /** No double-click value (it becomes minimum - 1) and scale 1. */
    IntPropertyEditor (int32_t minimum, int32_t maximum);
    IntPropertyEditor (int32_t minimum, int32_t maximum, int32_t doubleClickValue, double scale);
    PropertyEditor* clone() const override { return new IntPropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.isInt() || value.isDouble(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;

    int32_t minimum;
    int32_t maximum;
    int32_t doubleClickValue;
    double scale;
};

class DoublePropertyEditor : public PropertyEditor
{
public:
    DoublePropertyEditor (double minimum, double maximum, double step);
    PropertyEditor* clone() const override { return new DoublePropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.isInt() || value.isDouble(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;

    double step;
    double minimum;
    double maximum;
};

/** Edits a string as plain text. */
class StringPropertyEditor : public PropertyEditor
{
public:
    PropertyEditor* clone() const override { return new StringPropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.isString(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;
};

/** Edits any value through its text form. */
class DefaultPropertyEditor : public PropertyEditor
{
public:
    PropertyEditor* clone() const override { return new DefaultPropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.hasValue(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;
};

class FilePropertyEditor : public PropertyEditor
{
public:
    /** extraText is kept but not shown. */
    FilePropertyEditor (const juce::String& browseButtonText, bool isDirectory, const juce::String& extraText,
                        const juce::String& wildcard);
    PropertyEditor* clone() const override { return new FilePropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.isString(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;

    bool isDirectory;
    juce::String browseButtonText;
    juce::String wildcard;
    juce::String extraText;
};

/** Chooses one of the items: the item's index for an integer, its text for a string. */
class ListPropertyEditor : public PropertyEditor
{
public:
    explicit ListPropertyEditor (const juce::StringArray& items);
    PropertyEditor* clone() const override { return new ListPropertyEditor (*this); }
    bool canEdit (const PropertyValue& value) const override { return value.isInt() || value.isString(); }
    std::unique_ptr<juce::Component> createComponent (PropertyValue& value) override;

    juce::StringArray items;
};
} // namespace settings
