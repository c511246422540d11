#pragma once

// The tool dock at the right edge of the browser: a 52-pixel column of tool
// buttons and small tools; a button that owns a panel opens it to the left of
// the column, widening the dock. One panel at most is open, and the open tool
// is remembered in the "ActiveTool" setting for the next start.

#include <stuff/stuff_RepositoryLookAndFeel.h>
#include <stuff/stuff_Rows.h>
#include <stuff/stuff_UriPort.h>

#include <babylon/babylon_LocalisationListener.h>
#include <skarn/skarn_LayoutManager.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>

#include <memory>
#include <vector>

namespace gorvi
{
/** A button of the tool dock, drawn by the repository look-and-feel. Its name
    is its label and the key stored in "ActiveTool". */
class ToolButton : public juce::DrawableButton, public babylon::LocalisationListener
{
public:
    /** The panel (not owned, may be null) opens at the given width. */
    ToolButton (const juce::String& name, juce::Component* panel, int panelWidth);
    ~ToolButton() override;

    juce::Component* getPanel() const noexcept { return panel; }
    int getPanelWidth() const noexcept { return panelWidth; }

    /** Toggled on, or held down. */
    bool isHighlighted() const;

    void paint (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool mouseOver, bool down) override;
    void languageChanged (babylon::Localisation&) override;
    void buttonStateChanged() override;

private:
    juce::Component* panel;
    int panelWidth;
};

/** A tool button that performs an action instead of opening a panel. */
class ToolActionButton : public ToolButton
{
public:
    explicit ToolActionButton (const juce::String& name) : ToolButton (name, nullptr, 0) {}
    virtual void performAction() = 0;
};

/** The "Info" button, showing the Info icon. */
class InfoToolButton : public ToolButton
{
public:
    InfoToolButton (juce::Component* infoPane, int width);
};

class ToolDock : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int columnWidth = 52;
    static constexpr int fixedItemHeight = 52;
    /** The "ActiveTool" setting: the name of the tool whose panel is open. */
    static constexpr int32_t activeToolSettingId = (int32_t) 0xEEEEDDDD;

    ToolDock();
    /** Deletes every child: the tools and the panels given to it. */
    ~ToolDock() override;

    /** The rows selected in the browser, and a second rows input for the tools. */
    pipes::Input<pipes::RefConnectionPort<stuff::Rows>> rowsInput, secondRowsInput;
    /** The Uri of the browser's selection. */
    pipes::Input<stuff::UriPort> selectionInput;

    /** Adds a visible child to the column: 52 pixels high when fixed, else
        taking the column's remaining height. */
    void addTool (juce::Component* component, bool fixed);
    /** Adds the button to the column and, when "ActiveTool" names it, clicks
        it on a later turn of the message loop. */
    void restoreActiveTool (ToolButton* button);

    ToolButton* getActiveButton() const noexcept { return activeButton; }
    /** The column, and the open panel beside it. */
    int getWantedWidth() const noexcept;
    /** The column's layout: its items in the order they were added. */
    const skarn::LayoutManager& getColumn() const noexcept { return column; }
    stuff::SeparatorBar& getSeparator() noexcept { return separator; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    skarn::VerticalLayoutManager column; // no gap, no border
    stuff::SeparatorBar separator { true };
    ToolButton* activeButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ToolDock)
};
}
