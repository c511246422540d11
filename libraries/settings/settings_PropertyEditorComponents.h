#pragma once

// The components that property editors make: each edits one PropertyValue,
// writes the user's changes into it and follows changes made elsewhere.

#include <settings/settings_PropertyEditor.h>
#include <settings/settings_PropertyValue.h>
#include <babylon/babylon_LocalisationListener.h>
#include <babylon/babylon_LocalisedComboBox.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace settings
{
/** A listener of the edited value: registered while the component lives;
    refresh shows the value again on every change. */
class PropertyComponent : public PropertyValueListener
{
public:
    explicit PropertyComponent (PropertyValue& value);
    ~PropertyComponent() override;

    void propertyValueChanged (PropertyValue&, int32_t) override { refresh(); }
    virtual void refresh() = 0;

    PropertyValue& getValue() noexcept { return value; }

protected:
    PropertyValue& value;
};

/** A component that holds a text editor. */
class TextEditorContainer
{
public:
    virtual ~TextEditorContainer() = default;
    virtual juce::TextEditor& getTextEditor() = 0;
};

class BoolPropertyEditorComponent : public juce::Component,
                                    public PropertyComponent,
                                    public babylon::LocalisationListener
{
public:
    BoolPropertyEditorComponent (const BoolPropertyEditor& editor, PropertyValue& value);
    ~BoolPropertyEditorComponent() override;

    void refresh() override;
    void resized() override;
    void languageChanged (babylon::Localisation&) override;

    juce::Button& getButton() noexcept { return *button; }

private:
    bool inverted;
    std::unique_ptr<juce::Button> button;
};

class IntPropertyEditorComponent : public juce::Component, public PropertyComponent
{
public:
    IntPropertyEditorComponent (const IntPropertyEditor& editor, PropertyValue& value);
    ~IntPropertyEditorComponent() override;

    void refresh() override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    double scale;
    juce::Slider slider;
};

class DoublePropertyEditorComponent : public juce::Component, public PropertyComponent
{
public:
    DoublePropertyEditorComponent (const DoublePropertyEditor& editor, PropertyValue& value);
    ~DoublePropertyEditorComponent() override;

    void refresh() override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }

private:
    juce::Slider slider;
};

class StringPropertyEditorComponent : public juce::Component,
                                      public PropertyComponent,
                                      public TextEditorContainer,
                                      private juce::TextEditor::Listener
{
public:
    /** textForm: show and parse the value's text form instead of its string. */
    StringPropertyEditorComponent (PropertyValue& value, bool textForm);
    ~StringPropertyEditorComponent() override;

    void refresh() override;
    void resized() override;
    juce::TextEditor& getTextEditor() override { return editor; }

    /** Writes the field's text into the value. */
    void commit();

    void inputAttemptWhenModal() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    class Field : public juce::TextEditor
    {
    public:
        explicit Field (StringPropertyEditorComponent& o) : owner (o) {}
        void focusGained (FocusChangeType cause) override;

    private:
        StringPropertyEditorComponent& owner;
    };

    bool textForm;
    Field editor { *this };
};

class FilePropertyEditorComponent : public juce::Component,
                                    public PropertyComponent,
                                    private juce::FilenameComponentListener
{
public:
    FilePropertyEditorComponent (const FilePropertyEditor& editor, PropertyValue& value);
    ~FilePropertyEditorComponent() override;

    void refresh() override;
    void resized() override;

    juce::FilenameComponent& getChooser() noexcept { return chooser; }

private:
    void filenameComponentChanged (juce::FilenameComponent*) override;

    juce::FilenameComponent chooser;
};

class ListPropertyEditorComponent : public juce::Component,
                                    public PropertyComponent,
                                    public juce::ComboBox::Listener
{
public:
    ListPropertyEditorComponent (const ListPropertyEditor& editor, PropertyValue& value);
    ~ListPropertyEditorComponent() override;

    void refresh() override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }

private:
    bool textMode;
    babylon::LocalisedComboBox comboBox { "ListPropertyEditorComponent:comboBox" };
};
} // namespace settings
