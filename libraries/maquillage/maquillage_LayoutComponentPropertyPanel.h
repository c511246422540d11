#pragma once

// The debug window's editor of one picked layout component: its id, text,
// behaviour attributes and described style as rows a designer edits, and the
// bounds the last layout pass gave it. An edit goes into the component at
// once and restyles its content.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <vector>

namespace maquillage
{
class LayoutComponent;

/** A single-line text row that keeps its text; a different text stores it,
    shows it and sends a change message. */
class ComponentTextProperty : public juce::TextPropertyComponent, public juce::ChangeBroadcaster
{
public:
    ComponentTextProperty (const juce::String& name, int maxChars, const juce::String& initialText,
                           bool editable = true);

    void setText (const juce::String& newText) override;
    juce::String getText() const override { return text; }
    /** Shows a text without a change message (what the component holds). */
    void showText (const juce::String& newText);

private:
    juce::String text;
};

/** The font height row: a slider from -1 to 250 in steps of 1, skewed. */
class ComponentFontSizeProperty : public juce::SliderPropertyComponent, public juce::ChangeBroadcaster
{
public:
    static constexpr double minimum = -1.0, maximum = 250.0, skew = 0.3;

    ComponentFontSizeProperty (const juce::String& name, double initialValue);

    void setValue (double newValue) override;
    double getValue() const override { return value; }
    juce::Slider& getSlider() noexcept { return slider; }

private:
    double value = 0.0;
};

/** A swatch of a colour that opens a colour chooser when clicked. */
class ColourEditorComponent : public juce::Component
{
public:
    explicit ColourEditorComponent (bool canResetToDefault);
    ~ColourEditorComponent() override;

    virtual juce::Colour getColour() const = 0;
    virtual void setColour (juce::Colour newColour) = 0;
    virtual void resetToDefault() = 0;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The chooser in its popup, while one is open. */
    class ColourSelectorComp : public juce::Component, private juce::ChangeListener
    {
    public:
        ColourSelectorComp (ColourEditorComponent& owner, bool canReset);
        ~ColourSelectorComp() override;

        juce::ColourSelector& getSelector() noexcept { return selector; }
        juce::TextButton* getResetButton() noexcept { return canReset ? &resetButton : nullptr; }
        void resized() override;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

        // The box outlives the editor by a message or two.
        juce::Component::SafePointer<ColourEditorComponent> owner;
        bool canReset;
        juce::ColourSelector selector;
        juce::TextButton resetButton { "Reset to Default" };
    };

    /** Opens the popup (as a click does) and hands back its chooser. */
    ColourSelectorComp* openChooser();
    ColourSelectorComp* getOpenChooser() const noexcept { return chooser.getComponent(); }
    /** Closes the popup, if one is open. */
    void closeChooser();

    static constexpr int chooserWidth = 300, chooserHeight = 400;

private:
    bool canResetToDefault;
    juce::Component::SafePointer<ColourSelectorComp> chooser;
    juce::Component::SafePointer<juce::CallOutBox> box;
};

/** A colour row, 25 pixels high: the colour and its swatch editor. */
class ColourPropertyComponent : public juce::PropertyComponent, public juce::ChangeBroadcaster
{
public:
    /** defaultColour: what "Reset to Default" gives back; initialIsDefault:
        the colour shown is that default, not one the style sets. */
    ColourPropertyComponent (const juce::String& name, juce::Colour initial, juce::Colour defaultColour,
                             bool initialIsDefault, bool canResetToDefault);

    juce::Colour getColour() const noexcept { return colour; }
    /** Stores a different colour and sends a change message. */
    void setColour (juce::Colour newColour);
    /** Goes back to the default colour (the property becomes unset) and sends a change message. */
    void resetToDefault();
    /** The colour is the default one, not one the user or the style set. */
    bool isDefault() const noexcept { return isDefaultColour; }

    void refresh() override { editor.repaint(); }

    class ColourPropEditorComponent final : public ColourEditorComponent
    {
    public:
        ColourPropEditorComponent (ColourPropertyComponent& o, bool canReset) : ColourEditorComponent (canReset), owner (o) {}
        juce::Colour getColour() const override { return owner.getColour(); }
        void setColour (juce::Colour c) override { owner.setColour (c); }
        void resetToDefault() override { owner.resetToDefault(); }

    private:
        ColourPropertyComponent& owner;
    };

    ColourPropEditorComponent& getEditor() noexcept { return editor; }

private:
    juce::Colour colour, defaultColour;
    bool isDefaultColour = false;
    ColourPropEditorComponent editor;
};

/** The rows of one picked layout component (not owned; forgotten when it goes). */
class LayoutComponentPropertyPanel : public juce::PropertyPanel, public juce::ChangeListener
{
public:
    LayoutComponentPropertyPanel();
    ~LayoutComponentPropertyPanel() override;

    /** Shows that component's rows (none for null). */
    void setComponent (LayoutComponent* component);
    LayoutComponent* getComponent() const noexcept { return component.getComponent(); }

    /** The row with that label in that section ("general", "action",
        "described style", "displayed style"), or null. */
    juce::PropertyComponent* findRow (const juce::String& section, const juce::String& label) const;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    struct RowDefinition;

private:
    struct Row
    {
        const RowDefinition* def;
        juce::PropertyComponent* editor; // owned by the panel's sections
        juce::ChangeBroadcaster* broadcaster;
    };

    void apply (const Row& row);
    void loadRows();
    void forgetRows();

    juce::Component::SafePointer<LayoutComponent> component;
    std::vector<Row> rows;

    JUCE_DECLARE_NON_COPYABLE (LayoutComponentPropertyPanel)
};
}
