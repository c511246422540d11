#include "mapped_OptionEditors.h"

#include <cmath>

namespace mapping
{
namespace
{
using ParameterChanged = core::NullaryNotification<ParameterEditor, ParameterEditorListener, &ParameterEditorListener::parameterChanged>;
using OptionChanged = core::NullaryNotification<MappingOptionEditor, MappingOptionEditorListener, &MappingOptionEditorListener::optionChanged>;

// The column of an option editor: below the title, items 5 pixels apart.
constexpr int columnTop = 25, columnGap = 5, columnWidth = 120, titleHeight = 20;

juce::String beforeBlank (const juce::String& t) { return t.upToFirstOccurrenceOf (" ", false, false); }
juce::String afterBlank (const juce::String& t) { return t.fromFirstOccurrenceOf (" ", false, false); }
}

void ParameterEditor::notifyChanged()
{
    listeners.notify (this, ParameterChanged());
}

//==============================================================================
MappingOptionEditor::MappingOptionEditor (const juce::String& titleToUse) : title (titleToUse) {}

MappingOptionEditor::~MappingOptionEditor() = default;

void MappingOptionEditor::parameterChanged (ParameterEditor*)
{
    listeners.notify (this, OptionChanged());
}

void MappingOptionEditor::addParameterEditor (std::unique_ptr<ParameterEditor> editor, const juce::String& label)
{
    editor->addListener (this);
    auto* holder = parameters.add (new ParameterComponent (std::move (editor), label));
    addAndMakeVisible (holder);
    heights.push_back (label.isNotEmpty() ? 35 : 25);
    resized();
}

void MappingOptionEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFD3D3D3));
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
    g.drawHorizontalLine (titleHeight, 0.0f, (float) getWidth());
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawText (title, 0, 0, getWidth(), titleHeight, juce::Justification::centred, false);
}

void MappingOptionEditor::resized()
{
    // The column starts with an empty item of no height, then the widgets.
    const int x = (getWidth() - columnWidth) / 2;
    int y = columnTop;
    for (int i = 0; i < parameters.size(); ++i)
    {
        y += columnGap;
        parameters[i]->setBounds (x, y, columnWidth, heights[(size_t) i]);
        y += heights[(size_t) i];
    }
}

juce::String MappingOptionEditor::numberText (double value)
{
    auto text = juce::String::formatted ("%.15g", value);
    return text == "-0" ? juce::String ("0") : text;
}

juce::String MappingOptionEditor::valueOf (const PortMap& ports, const juce::String& key)
{
    const auto found = ports.find (key);
    return found != ports.end() ? found->second : juce::String();
}

//==============================================================================
void CustomSlider::setHexadecimal (bool on)
{
    hexadecimal = on;
    leadingText = on ? "0x" : "";
    updateText();
}

juce::String CustomSlider::getTextFromValue (double value)
{
    if (! hexadecimal)
        return juce::Slider::getTextFromValue (value);
    return leadingText + juce::String::toHexString (juce::roundToInt (value)).toUpperCase() + getTextValueSuffix();
}

double CustomSlider::getValueFromText (const juce::String& text)
{
    if (! hexadecimal)
        return juce::Slider::getValueFromText (text);
    auto t = text.trim();
    if (t.startsWithIgnoreCase (leadingText))
        t = t.substring (leadingText.length());
    const auto suffix = getTextValueSuffix();
    if (suffix.isNotEmpty() && t.containsIgnoreCase (suffix))
        t = t.upToLastOccurrenceOf (suffix, false, true);
    juce::uint32 v = 0;
    for (auto c : t)
        if (juce::CharacterFunctions::getHexDigitValue (c) >= 0)
            v = (v << 4) | (juce::uint32) juce::CharacterFunctions::getHexDigitValue (c);
    return (double) v;
}

//==============================================================================
ParameterSliderBase::ParameterSliderBase (const juce::String& name, bool hexadecimal) : slider (name)
{
    setName (name);
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // The value box leaves the knob room in the 90 pixels it has.
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 50, 15);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::grey);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::darkorange);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::grey);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::black);
    slider.setHexadecimal (hexadecimal);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

ParameterSliderBase::~ParameterSliderBase() { slider.removeListener (this); }

juce::String ParameterSliderBase::getValueText() const { return MappingOptionEditor::numberText (slider.getValue()); }

void ParameterSliderBase::setValueText (const juce::String& text) { setValue (text.getDoubleValue()); }

void ParameterSliderBase::setRange (double minimum, double maximum, double step)
{
    slider.setRange (minimum, maximum, step);
    slider.setHexadecimal (slider.isHexadecimal());
}

void ParameterSliderBase::setDefault (double value)
{
    slider.setValue (value, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, value);
}

void ParameterSliderBase::setValue (double value) { slider.setValue (value, juce::sendNotificationAsync); }

void ParameterSliderBase::setHexadecimal (bool on) { slider.setHexadecimal (on); }

void ParameterSliderBase::resized()
{
    const int w = juce::jmin (90, getWidth());
    slider.setBounds ((getWidth() - w) / 2, 0, w, getHeight());
}

void HexaParameterSlider::setRange (double minimum, double maximum, double) { ParameterSliderBase::setRange (minimum, maximum, 1.0); }

//==============================================================================
ParameterToggleButton::ParameterToggleButton (const juce::String& text) : toggle (text)
{
    setName (text);
    toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
    toggle.setColour (juce::ToggleButton::tickColourId, juce::Colours::black);
    toggle.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::grey);
    toggle.addListener (this);
    addAndMakeVisible (toggle);
}

ParameterToggleButton::~ParameterToggleButton() { toggle.removeListener (this); }

void ParameterToggleButton::resized()
{
    const int w = juce::jmin (70, getWidth());
    toggle.setBounds ((getWidth() - w) / 2, 0, w, getHeight());
}

ParameterComponent::ParameterComponent (std::unique_ptr<ParameterEditor> e, const juce::String& labelText) : editor (std::move (e))
{
    addAndMakeVisible (*editor);
    if (labelText.isNotEmpty())
    {
        label = std::make_unique<juce::Label> (juce::String(), labelText + TRANS (":"));
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (10.0f, juce::Font::italic));
        label->setColour (juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible (*label);
    }
}

void ParameterComponent::resized()
{
    if (label != nullptr)
    {
        label->setBounds (2, 2, getWidth() - 4, 10);
        editor->setBounds (2, 14, getWidth() - 4, 20);
    }
    else
        editor->setBounds (2, 4, getWidth() - 4, 20);
}

//==============================================================================
namespace
{
template <class Slider>
std::unique_ptr<Slider> makeSlider (const juce::String& name, double minimum, double maximum, double step, double initial)
{
    auto s = std::make_unique<Slider> (name);
    s->setRange (minimum, maximum, step);
    s->setDefault (initial);
    return s;
}
}

ValueOptionEditor::ValueOptionEditor (const juce::String& titleToUse, const juce::String& keyToUse, double minimum, double maximum,
                                      double step, double scaleToUse)
    : MappingOptionEditor (titleToUse), key (keyToUse), scale (scaleToUse)
{
    slider = addParameter (makeSlider<ParameterSlider> ("Value", minimum, maximum, step, 1.0), "Value");
}

void ValueOptionEditor::saveTo (PortMap& ports) const { ports[key] = numberText (slider->getValue() * scale); }

void ValueOptionEditor::loadFrom (const PortMap& ports)
{
    slider->setValue (scale != 0.0 ? valueOf (ports, key).getDoubleValue() / scale : 0.0);
}

//==============================================================================
Value2OptionEditorBase::Value2OptionEditorBase (const juce::String& titleToUse, const juce::String& keyToUse, double minimumToUse,
                                                double maximumToUse, double stepToUse, int modeToUse, bool hexadecimal)
    : MappingOptionEditor (titleToUse), key (keyToUse), mode (modeToUse), minimum (minimumToUse), maximum (maximumToUse),
      step (hexadecimal ? 1.0 : stepToUse)
{
    if (hexadecimal)
    {
        begin = addParameter (makeSlider<HexaParameterSlider> ("Range Begin", minimum, maximum, 1.0, minimum), "Range Begin");
        end = addParameter (makeSlider<HexaParameterSlider> ("Range End", minimum, maximum, 1.0, maximum), "Range End");
    }
    else
    {
        begin = addParameter (makeSlider<ParameterSlider> ("Range Begin", minimum, maximum, step, minimum), "Range Begin");
        end = addParameter (makeSlider<ParameterSlider> ("Range End", minimum, maximum, step, maximum), "Range End");
    }
}

void Value2OptionEditorBase::saveTo (PortMap& ports) const
{
    ports[key] = numberText (begin->getValue()) + " " + numberText (end->getValue());
}

void Value2OptionEditorBase::loadFrom (const PortMap& ports)
{
    const auto text = valueOf (ports, key);
    begin->setValue (beforeBlank (text).getDoubleValue());
    end->setValue (afterBlank (text).getDoubleValue());
}

void Value2OptionEditorBase::parameterChanged (ParameterEditor* editor)
{
    MappingOptionEditor::parameterChanged (editor);
    couple();
}

void Value2OptionEditorBase::couple()
{
    if (mode != 1 && mode != 2)
        return;
    double a = begin->getValue(), b = end->getValue();
    const double s = step;
    if (mode == 1 && a > b)
    {
        if (b - s > minimum)
            a = b;
        else if (a + s < maximum)
            b = a;
    }
    else if (mode == 2 && a < b)
    {
        if (b - s > minimum)
            b = a;
        else if (b + s < maximum)
            a = b;
    }
    if (a == b)
    {
        begin->setRange (minimum, maximum, s);
        end->setRange (minimum, maximum, s);
    }
    else if (mode == 1)
    {
        const double l = b > minimum ? juce::jmax (minimum + s, juce::jmin (maximum, b)) : juce::jmin (maximum, minimum + s);
        const double u = a < maximum ? juce::jmin (maximum - s, juce::jmax (minimum, a)) : juce::jmax (minimum, maximum - s);
        begin->setRange (minimum, l, s);
        end->setRange (u, maximum, s);
    }
    else
    {
        const double l = b < maximum ? juce::jmin (maximum - s, juce::jmax (minimum, b)) : juce::jmax (minimum, maximum - s);
        const double u = a > minimum ? juce::jmax (minimum + s, juce::jmin (maximum, a)) : juce::jmin (maximum, minimum + s);
        begin->setRange (l, maximum, s);
        end->setRange (minimum, u, s);
    }
    begin->setValue (a);
    end->setValue (b);
}

void HexaValue2OptionEditor::setHexadecimal (bool on)
{
    hexadecimal = on;
    getBegin().setHexadecimal (on);
    getEnd().setHexadecimal (on);
}

void HexaValue2OptionEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! offerMenu || ! isEnabled() || ! e.mods.isRightButtonDown())
        return;
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Hexadecimal"), true, hexadecimal);
    juce::Component::SafePointer<HexaValue2OptionEditor> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [self] (int chosen) {
        if (self != nullptr && chosen == 1)
            self->setHexadecimal (! self->hexadecimal);
    });
}

//==============================================================================
LogicOptionEditor::LogicOptionEditor (const juce::String& titleToUse, const juce::String& keyToUse)
    : MappingOptionEditor (titleToUse), key (keyToUse)
{
    toggle = addParameter (std::make_unique<ParameterToggleButton> ("Enable"), {});
}

TakeOverOptionEditor::TakeOverOptionEditor() : MappingOptionEditor ("TAKE-OVER")
{
    toggle = addParameter (std::make_unique<ParameterToggleButton> ("Enable"), {});
    toggle->setValue (true);
}

void TakeOverOptionEditor::saveTo (PortMap& ports) const { ports["action"] = toggle->getValue() ? "SetNormalTakeOver" : "SetNormal"; }

void TakeOverOptionEditor::loadFrom (const PortMap& ports)
{
    const auto action = valueOf (ports, "action");
    if (action == "SetNormalTakeOver")
        toggle->setValue (true);
    else if (action == "SetNormal")
        toggle->setValue (false);
}

AutoRepeatOptionEditor::AutoRepeatOptionEditor() : MappingOptionEditor ("AUTO-REPEAT")
{
    onOff = addParameter (std::make_unique<ParameterToggleButton> ("ON/OFF"), {});
    repeatTime = addParameter (makeSlider<ParameterSlider> ("Repeat Time", 1, 5000, 1, 100), "Repeat time");
    firstRepeat = addParameter (makeSlider<ParameterSlider> ("First Repeat Time", 1, 5000, 1, 500), "First repeat");
    acceleration = addParameter (makeSlider<ParameterSlider> ("Repeat Acceleration", 0, 2, 0.1, 0.1), "Repeat Acceleration");
    for (auto* s : { repeatTime, firstRepeat, acceleration })
        s->setEnabled (false);
}

void AutoRepeatOptionEditor::saveTo (PortMap& ports) const
{
    ports["Repeat Time"] = onOff->getValue() ? repeatTime->getValueText() : juce::String ("0");
    ports["Start Time"] = firstRepeat->getValueText();
    ports["Repeat Acceleration"] = acceleration->getValueText();
}

void AutoRepeatOptionEditor::loadFrom (const PortMap& ports)
{
    const auto repeat = valueOf (ports, "Repeat Time");
    if (repeat.getIntValue() != 0)
    {
        repeatTime->setValueText (repeat);
        onOff->setValue (true);
    }
    else
        onOff->setValue (false);
    parameterChanged (onOff);
    firstRepeat->setValueText (valueOf (ports, "Start Time"));
    acceleration->setValueText (valueOf (ports, "Repeat Acceleration"));
}

void AutoRepeatOptionEditor::parameterChanged (ParameterEditor* editor)
{
    if (editor == onOff)
        for (auto* s : { repeatTime, firstRepeat, acceleration })
            s->setEnabled (onOff->getValue());
    MappingOptionEditor::parameterChanged (editor);
}

AutoResetOptionEditor::AutoResetOptionEditor() : MappingOptionEditor ("AUTO-RESET")
{
    timeOut = addParameter (makeSlider<ParameterSlider> ("Time Out", 0, 5000, 1, 0), "Time Out");
}

RangeOptionEditor::RangeOptionEditor (const juce::String& titleToUse) : MappingOptionEditor (titleToUse)
{
    begin = addParameter (makeSlider<ParameterSlider> ("Range Begin", 0, 100, 1, 0), "Range Begin");
    end = addParameter (makeSlider<ParameterSlider> ("Range End", 0, 100, 1, 100), "Range End");
}

void RangeOptionEditor::saveTo (PortMap& ports) const
{
    ports["range begin"] = numberText (begin->getValue() * 0.01);
    ports["range end"] = numberText (end->getValue() * 0.01);
}

void RangeOptionEditor::loadFrom (const PortMap& ports)
{
    begin->setValue (valueOf (ports, "range begin").getDoubleValue() * 100.0);
    end->setValue (valueOf (ports, "range end").getDoubleValue() * 100.0);
}
}
