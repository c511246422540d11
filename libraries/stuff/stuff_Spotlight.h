#pragma once

// The search field of a rows view's tool bar: a column chooser ("All" or one
// column), the text and a round clear button. The text is applied one second
// after the first change of a burst of typing, not at every key.

#include <stuff/stuff_RowsFilter.h>

#include <babylon/babylon_LocalisationListener.h>
#include <lube/objects/lube_Surface.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_PortHolder.h>
#include <pipes/pipes_StringArrayPort.h>
#include <pipes/pipes_StringPort.h>
#include <skarn/skarn_DropDownMenuButton.h>

namespace stuff
{
/** The column chooser: parallel lists of names (what a choice means) and
    display names (what its menu shows, translated); ids count from 1. */
class PropertySelector : public skarn::DropDownMenuButton, public babylon::LocalisationListener
{
public:
    explicit PropertySelector (std::unique_ptr<juce::Button> face);

    /** "All" first, then one entry per name; an empty list leaves the
        selector empty. */
    void setProperties (const juce::StringArray& names, bool keepSelection);
    void languageChanged (babylon::Localisation&) override;

    const juce::StringArray& getNames() const noexcept { return names; }
    const juce::StringArray& getDisplayNames() const noexcept { return displayNames; }

private:
    juce::StringArray names, displayNames;
};

/** A text editor that draws neither background nor outline. */
class TransparentTextEditor : public juce::TextEditor
{
public:
    TransparentTextEditor();
    ~TransparentTextEditor() override;

private:
    struct NoOutline : juce::LookAndFeel_V4
    {
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };
    NoOutline lookAndFeel;
};

/** The field; focus changes repaint the spotlight around it. */
class FilterEditor : public lube::CustomSurface<TransparentTextEditor>
{
public:
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
};

/** A dark disc with a light X. */
class ClearButton : public lube::CustomSurface<juce::TextButton>
{
public:
    static constexpr juce::uint32 discColour = 0xFF202020;
    static constexpr juce::uint32 crossColour = 0xFFF0F0F0;

    void paintContent (juce::Graphics& g, const lube::Style& style) override;
};

class Spotlight : public lube::CustomSurface<juce::Component>,
                  public juce::TextEditor::Listener,
                  public skarn::DropDownMenuListener,
                  public juce::Button::Listener,
                  public pipes::PortHolder,
                  public juce::Timer
{
public:
    static constexpr int delayMs = 1000;
    static constexpr juce::uint32 outlineColour = 0xFFF0F0F0;

    Spotlight();
    ~Spotlight() override;

    juce::String getPortHolderName() const override { return "Spotlight"; }
    void portsChanged() override;

    void textEditorTextChanged (juce::TextEditor& field) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    void textEditorEscapeKeyPressed (juce::TextEditor&) override {}
    void textEditorFocusLost (juce::TextEditor&) override {}
    void dropDownMenuChanged (skarn::DropDownMenuButton*) override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    void resized() override;
    void paintContent (juce::Graphics& g, const lube::Style& style) override;

    /** Publishes the field's text and the searched columns now. */
    void applySearch();

    /** The rows whose columns are offered. */
    pipes::Input<RowsPort> rowsInput;
    pipes::StringPort textPort;
    pipes::StringArrayPort columnsPort;

    PropertySelector& getPropertySelector() noexcept { return *propertySelector; }
    FilterEditor& getFilterEditor() noexcept { return filterEditor; }
    ClearButton& getClearButton() noexcept { return clearButton; }
    const juce::Path& getOutline() const noexcept { return outline; }

    /** The property names of the rows' columns, in column order. */
    static juce::StringArray searchableColumns (const Rows* rows);

private:
    juce::Path outline;
    juce::String lastText;
    FilterEditor filterEditor;
    std::unique_ptr<PropertySelector> propertySelector;
    ClearButton clearButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spotlight)
};
}
