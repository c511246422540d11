#pragma once

// The parameter widgets and the option editors that the presets offer: a
// value, a range, a logic switch, INVERT, ON-THE-EDGE, TAKE-OVER,
// AUTO-REPEAT, AUTO-RESET. Message thread.

#include "mapped_OptionEditor.h"

namespace mapping
{
/** A slider that can show and read its value in hexadecimal ("0xFF"). */
class CustomSlider : public juce::Slider
{
public:
    explicit CustomSlider (const juce::String& name) : juce::Slider (name) {}
    void setHexadecimal (bool on);
    bool isHexadecimal() const noexcept { return hexadecimal; }
    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

private:
    bool hexadecimal = false;
    juce::String leadingText;
};

/** A rotary knob with an editable value box on its left. */
class ParameterSliderBase : public ParameterEditor, private juce::Slider::Listener
{
public:
    ParameterSliderBase (const juce::String& name, bool hexadecimal);
    ~ParameterSliderBase() override;

    juce::String getValueText() const override;
    /** Sets the value read from the text; the listeners hear it. */
    void setValueText (const juce::String& text) override;
    virtual void setRange (double minimum, double maximum, double step);
    /** Shows the value without telling anyone; a double click returns to it. */
    void setDefault (double value);
    double getValue() const { return slider.getValue(); }
    /** The listeners hear of a change (after the message loop's turn). */
    void setValue (double value);
    void setHexadecimal (bool on);
    bool isHexadecimal() const noexcept { return slider.isHexadecimal(); }
    CustomSlider& getSlider() noexcept { return slider; }
    void resized() override;

private:
    void sliderValueChanged (juce::Slider*) override { notifyChanged(); }
    CustomSlider slider;
};

class ParameterSlider : public ParameterSliderBase
{
public:
    explicit ParameterSlider (const juce::String& name) : ParameterSliderBase (name, false) {}
};

/** A knob in hexadecimal; its step is always 1. */
class HexaParameterSlider : public ParameterSliderBase
{
public:
    explicit HexaParameterSlider (const juce::String& name) : ParameterSliderBase (name, true) {}
    void setRange (double minimum, double maximum, double step) override;
};

/** An on/off toggle; "on" or "off". */
class ParameterToggleButton : public ParameterEditor, private juce::Button::Listener
{
public:
    explicit ParameterToggleButton (const juce::String& text);
    ~ParameterToggleButton() override;
    juce::String getValueText() const override { return getValue() ? "on" : "off"; }
    /** On exactly for "on"; nobody is told. */
    void setValueText (const juce::String& text) override { setValue (text == "on"); }
    void setValue (bool on) { toggle.setToggleState (on, juce::dontSendNotification); }
    bool getValue() const { return toggle.getToggleState(); }
    juce::ToggleButton& getButton() noexcept { return toggle; }
    void resized() override;

private:
    void buttonClicked (juce::Button*) override { notifyChanged(); }
    juce::ToggleButton toggle;
};

/** A parameter widget with its label above it (none for an empty label). */
class ParameterComponent : public juce::Component
{
public:
    ParameterComponent (std::unique_ptr<ParameterEditor> editor, const juce::String& label);
    ParameterEditor& getEditor() noexcept { return *editor; }
    juce::Label* getLabel() noexcept { return label.get(); }
    void resized() override;

private:
    std::unique_ptr<ParameterEditor> editor;
    std::unique_ptr<juce::Label> label;
};

//==============================================================================
/** One value: key = slider value times the scale. */
class ValueOptionEditor : public MappingOptionEditor
{
public:
    ValueOptionEditor (const juce::String& titleText, const juce::String& keyName, double lowest, double highest, double stepSize,
                       double scaleFactor);
    void saveTo (PortMap& ports) const override;
    void loadFrom (const PortMap& ports) override;
    ParameterSlider& getSlider() noexcept { return *slider; }

private:
    ParameterSlider* slider;
    const juce::String key;
    const double scale;
};

/** "VALUE" from 0 to 100, stored as "normal" from 0 to 1. */
class NormalValueOptionEditor : public ValueOptionEditor
{
public:
    NormalValueOptionEditor() : ValueOptionEditor ("VALUE", "normal", 0, 100, 1, 0.01) {}
};

class IntegerValueOptionEditor : public ValueOptionEditor
{
public:
    IntegerValueOptionEditor (const juce::String& titleText, const juce::String& keyName, int lowest, int highest)
        : ValueOptionEditor (titleText, keyName, lowest, highest, 1, 1) {}
};

/** A range "begin end" under one key, with its two sliders coupled: mode 1
    keeps begin not above end, mode 2 not below, any other mode leaves them
    free. */
class Value2OptionEditorBase : public MappingOptionEditor
{
public:
    void saveTo (PortMap& ports) const override;
    void loadFrom (const PortMap& ports) override;
    void parameterChanged (ParameterEditor* editor) override;
    ParameterSliderBase& getBegin() noexcept { return *begin; }
    ParameterSliderBase& getEnd() noexcept { return *end; }

protected:
    Value2OptionEditorBase (const juce::String& titleText, const juce::String& keyName, double lowest, double highest, double stepSize,
                            int coupling, bool hexadecimal);

private:
    void couple();

    ParameterSliderBase* begin;
    ParameterSliderBase* end;
    const juce::String key;
    const int mode;
    const double minimum, maximum, step;
};

class Value2OptionEditor : public Value2OptionEditorBase
{
public:
    Value2OptionEditor (const juce::String& titleText, const juce::String& keyName, double lowest, double highest, double stepSize,
                        int coupling = 0)
        : Value2OptionEditorBase (titleText, keyName, lowest, highest, stepSize, coupling, false) {}
};

/** The range in hexadecimal; a right click offers "Hexadecimal" to switch
    the display. */
class HexaValue2OptionEditor : public Value2OptionEditorBase
{
public:
    HexaValue2OptionEditor (const juce::String& titleText, const juce::String& keyName, int lowest, int highest, int coupling = 0,
                            bool offerHexMenu = true)
        : Value2OptionEditorBase (titleText, keyName, lowest, highest, 1, coupling, true), offerMenu (offerHexMenu) {}
    void setHexadecimal (bool on);
    bool isHexadecimal() const noexcept { return hexadecimal; }
    void mouseDown (const juce::MouseEvent& e) override;

private:
    bool hexadecimal = true;
    const bool offerMenu;
};

/** A toggle "Enable": key = "on" or "off". */
class LogicOptionEditor : public MappingOptionEditor
{
public:
    LogicOptionEditor (const juce::String& titleText, const juce::String& keyName);
    void saveTo (PortMap& ports) const override { ports[key] = toggle->getValueText(); }
    void loadFrom (const PortMap& ports) override { toggle->setValueText (valueOf (ports, key)); }
    ParameterToggleButton& getToggle() noexcept { return *toggle; }

private:
    ParameterToggleButton* toggle;
    const juce::String key;
};

class InvertOptionEditor : public LogicOptionEditor
{
public:
    InvertOptionEditor() : LogicOptionEditor ("INVERT", "on") {}
};

class OnTheEdgeOptionEditor : public LogicOptionEditor
{
public:
    OnTheEdgeOptionEditor() : LogicOptionEditor ("ON-THE-EDGE", "on") {}
};

/** "action": "SetNormalTakeOver" while on (at first), "SetNormal" off. */
class TakeOverOptionEditor : public MappingOptionEditor
{
public:
    TakeOverOptionEditor();
    void saveTo (PortMap& ports) const override;
    void loadFrom (const PortMap& ports) override;
    ParameterToggleButton& getToggle() noexcept { return *toggle; }

private:
    ParameterToggleButton* toggle;
};

/** A metronome's repeat: "Repeat Time" (0 while off), "Start Time" and
    "Repeat Acceleration"; the sliders are enabled while the toggle is on. */
class AutoRepeatOptionEditor : public MappingOptionEditor
{
public:
    AutoRepeatOptionEditor();
    void saveTo (PortMap& ports) const override;
    void loadFrom (const PortMap& ports) override;
    void parameterChanged (ParameterEditor* editor) override;
    ParameterToggleButton& getToggle() noexcept { return *onOff; }
    ParameterSlider& getRepeatTime() noexcept { return *repeatTime; }
    ParameterSlider& getFirstRepeat() noexcept { return *firstRepeat; }
    ParameterSlider& getAcceleration() noexcept { return *acceleration; }

private:
    ParameterSlider* repeatTime;
    ParameterSlider* firstRepeat;
    ParameterSlider* acceleration;
    ParameterToggleButton* onOff;
};

/** "TimeOut" from 0 to 5000 ms. */
class AutoResetOptionEditor : public MappingOptionEditor
{
public:
    AutoResetOptionEditor();
    void saveTo (PortMap& ports) const override { ports["TimeOut"] = timeOut->getValueText(); }
    void loadFrom (const PortMap& ports) override { timeOut->setValueText (valueOf (ports, "TimeOut")); }

private:
    ParameterSlider* timeOut;
};

/** "range begin" and "range end" from 0 to 1, shown 0 to 100. */
class RangeOptionEditor : public MappingOptionEditor
{
public:
    explicit RangeOptionEditor (const juce::String& titleText);
    void saveTo (PortMap& ports) const override;
    void loadFrom (const PortMap& ports) override;
    ParameterSlider& getBegin() noexcept { return *begin; }
    ParameterSlider& getEnd() noexcept { return *end; }

private:
    ParameterSlider* begin;
    ParameterSlider* end;
};
}
