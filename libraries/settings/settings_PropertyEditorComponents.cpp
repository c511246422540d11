#include <settings/settings_PropertyEditorComponents.h>

#include <cmath>

namespace settings
{
namespace
{
int32_t roundHalfToEven (double x)
{
    return (int32_t) std::nearbyint (x);
}
} // namespace

PropertyComponent::PropertyComponent (PropertyValue& v) : value (v)
{
    value.addListener (this);
}

PropertyComponent::~PropertyComponent()
{
    value.removeListener (this);
}

//==============================================================================
BoolPropertyEditorComponent::BoolPropertyEditorComponent (const BoolPropertyEditor& e, PropertyValue& v)
    : PropertyComponent (v), inverted (e.inverted)
{
    if (e.useTextButton)
        button = std::make_unique<juce::TextButton> (e.text);
    else
        button = std::make_unique<juce::ToggleButton> (e.text);

    button->setClickingTogglesState (true);
    button->setButtonText (juce::translate (e.text));
    button->onClick = [this]
    {
        const bool state = button->getToggleState();
        value.setBool (inverted ? ! state : state);
    };
    addAndMakeVisible (*button);

    if (e.text.isEmpty())
        setSize (30, 30);

    refresh();
}

BoolPropertyEditorComponent::~BoolPropertyEditorComponent() = default;

void BoolPropertyEditorComponent::refresh()
{
    const bool flag = value.getBool();
    button->setToggleState (inverted ? ! flag : flag, juce::dontSendNotification);
}

void BoolPropertyEditorComponent::resized()
{
    button->setBounds (getLocalBounds());
}

void BoolPropertyEditorComponent::languageChanged (babylon::Localisation&)
{
    button->setButtonText (juce::translate (button->getName()));
}

//==============================================================================
IntPropertyEditorComponent::IntPropertyEditorComponent (const IntPropertyEditor& e, PropertyValue& v)
    : PropertyComponent (v), scale (e.scale)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setRange (e.minimum, e.maximum, 1.0);
    if (e.doubleClickValue >= e.minimum && e.doubleClickValue <= e.maximum)
        slider.setDoubleClickReturnValue (true, e.doubleClickValue);

    slider.onValueChange = [this]
    {
        const auto shown = slider.getValue() / scale;
        if (value.isInt())
            value.setInt (roundHalfToEven (shown));
        else
            value.setDouble (shown);
    };
    addAndMakeVisible (slider);
    refresh();
}

IntPropertyEditorComponent::~IntPropertyEditorComponent() = default;

void IntPropertyEditorComponent::refresh()
{
    const double stored = value.isInt() ? (double) value.getInt() : value.getDouble();
    slider.setValue (stored * scale, juce::dontSendNotification);
}

void IntPropertyEditorComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

//==============================================================================
DoublePropertyEditorComponent::DoublePropertyEditorComponent (const DoublePropertyEditor& e, PropertyValue& v)
    : PropertyComponent (v)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    slider.setRange (e.minimum, e.maximum, e.step);
    slider.setDoubleClickReturnValue (true, e.minimum + (e.maximum - e.minimum) / 2);

    slider.onValueChange = [this]
    {
        if (value.isInt())
            value.setInt (roundHalfToEven (slider.getValue()));
        else
            value.setDouble (slider.getValue());
    };
    addAndMakeVisible (slider);
    refresh();
}

DoublePropertyEditorComponent::~DoublePropertyEditorComponent() = default;

void DoublePropertyEditorComponent::refresh()
{
    slider.setValue (value.isInt() ? (double) value.getInt() : value.getDouble(), juce::dontSendNotification);
}

void DoublePropertyEditorComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

//==============================================================================
StringPropertyEditorComponent::StringPropertyEditorComponent (PropertyValue& v, bool form)
    : PropertyComponent (v), textForm (form)
{
    editor.addListener (this);
    addAndMakeVisible (editor);
    refresh();
}

StringPropertyEditorComponent::~StringPropertyEditorComponent()
{
    editor.removeListener (this);
    if (isCurrentlyModal())
        exitModalState (0);
}

void StringPropertyEditorComponent::refresh()
{
    editor.setText (textForm ? value.toString() : value.getString(), false);
}

void StringPropertyEditorComponent::resized()
{
    editor.setBounds (getLocalBounds());
}

void StringPropertyEditorComponent::commit()
{
    const auto text = editor.getText();
    if (textForm)
        value.setFromString (text);
    else if (text != value.getString())
        value.setString (text);
}

void StringPropertyEditorComponent::Field::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);

    // While the field has the focus, a click anywhere else first reaches the
    // component, which then ends the edit as on Return.
    if (! owner.isCurrentlyModal())
        owner.enterModalState (true, nullptr, false);
}

void StringPropertyEditorComponent::inputAttemptWhenModal()
{
    textEditorReturnKeyPressed (editor);
}

void StringPropertyEditorComponent::textEditorReturnKeyPressed (juce::TextEditor&)
{
    editor.giveAwayKeyboardFocus();
    if (isCurrentlyModal())
        exitModalState (0);
    commit();
}

void StringPropertyEditorComponent::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    editor.giveAwayKeyboardFocus();
    if (isCurrentlyModal())
        exitModalState (0);
    refresh();
}

void StringPropertyEditorComponent::textEditorFocusLost (juce::TextEditor&)
{
    commit();
    if (isCurrentlyModal())
        exitModalState (0);
}

//==============================================================================
FilePropertyEditorComponent::FilePropertyEditorComponent (const FilePropertyEditor& e, PropertyValue& v)
    : PropertyComponent (v),
      chooser ("peakDirectory", juce::File(), true, e.isDirectory, false, e.wildcard, {}, {})
{
    chooser.setBrowseButtonText (e.browseButtonText);
    chooser.setTooltip ({});
    chooser.addListener (this);
    addAndMakeVisible (chooser);
    refresh();
}

FilePropertyEditorComponent::~FilePropertyEditorComponent()
{
    chooser.removeListener (this);
}

void FilePropertyEditorComponent::refresh()
{
    const auto path = value.getString();
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    chooser.setCurrentFile (file, true, juce::dontSendNotification);
    chooser.setDefaultBrowseTarget (file);
}

void FilePropertyEditorComponent::filenameComponentChanged (juce::FilenameComponent*)
{
    value.setString (chooser.getCurrentFile().getFullPathName());
    refresh();
}

void FilePropertyEditorComponent::resized()
{
    const int height = juce::jmin (getHeight(), 25);
    chooser.setBounds (0, (getHeight() - height) / 2, getWidth(), height);
}

//==============================================================================
ListPropertyEditorComponent::ListPropertyEditorComponent (const ListPropertyEditor& e, PropertyValue& v)
    : PropertyComponent (v), textMode (v.isString())
{
    // An empty text is a choice nobody can name (a list filled before its
    // names exist): the box cannot show it, so it is left out, its id unused,
    // and the other choices keep their ids.
    for (int i = 0; i < e.items.size(); ++i)
        if (e.items[i].isNotEmpty())
            comboBox.addItem (juce::translate (e.items[i]), i + 1);

    comboBox.addListener (this);
    addAndMakeVisible (comboBox);
    refresh();
}

ListPropertyEditorComponent::~ListPropertyEditorComponent()
{
    comboBox.removeListener (this);
}

void ListPropertyEditorComponent::refresh()
{
    if (textMode)
    {
        const auto text = value.getString();
        for (int i = 0; i < comboBox.getNumItems(); ++i)
        {
            if (comboBox.getItemText (i) == text)
            {
                comboBox.setSelectedItemIndex (i, juce::dontSendNotification);
                return;
            }
        }
    }
    else
    {
        comboBox.setSelectedId (value.getInt() + 1, juce::dontSendNotification);
    }
}

void ListPropertyEditorComponent::comboBoxChanged (juce::ComboBox*)
{
    if (textMode)
        value.setString (comboBox.getText());
    else
        value.setInt (comboBox.getSelectedId() - 1);
    refresh();
}

void ListPropertyEditorComponent::resized()
{
    comboBox.setBounds (getLocalBounds());
}
} // namespace settings
