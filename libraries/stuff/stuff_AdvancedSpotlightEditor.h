#pragma once

// The search box of the track browser's header: a text box between a menu
// button (which columns to search) and a clear button. The text is published
// half a second after the last change; the names of the searched columns are
// published as a list.

#include <lube/table/lube_ColumnsView.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_Filter.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_Output.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <pipes/pipes_StringArrayPort.h>
#include <pipes/pipes_StringPort.h>
#include <pipes/pipes_TriggerPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace stuff
{
using ColumnsViewPort = pipes::RefConnectionPort<lube::ColumnsView>;

/** The delayed text output of a text box: the box's text reaches textOutput
    500 ms after its last change. Return and Escape give the focus up; Escape
    empties the box first. */
class TextEditorLiveSearch : public juce::TextEditor::Listener, private juce::Timer
{
public:
    static constexpr int delayMs = 500;

    explicit TextEditorLiveSearch (juce::TextEditor& box);
    ~TextEditorLiveSearch() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    bool isWaiting() const { return isTimerRunning(); }

    pipes::Input<pipes::StringPort> textOutput;

private:
    void timerCallback() override;

    juce::TextEditor& box;
};

/** The property names of the active columns of a columns view, in view order. */
class StringArrayFilter : public pipes::Filter
{
public:
    StringArrayFilter();

    juce::String getFilterName() const override { return "StringArrayFilter"; }
    void process() override;

    pipes::Input<ColumnsViewPort> columnsInput { *this };
    pipes::Output<pipes::StringArrayPort> namesOutput { *this };
};

/** Opens the column menu when its trigger fires and keeps it open until the
    user dismisses it: every choice applies and the menu opens again with the
    new ticks. Draws nothing and lets clicks through. */
class PopupMenuLauncher : public juce::Component, public pipes::ComponentPortHolder, public lube::ColumnsViewNotifier
{
public:
    static constexpr int allItemId = (int) 0xFFABFFCC;
    static constexpr int defaultItemId = (int) 0xFFABFFCD;

    PopupMenuLauncher();
    ~PopupMenuLauncher() override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "PopupMenuLauncher"; }

    /** The menu of the current columns, as it would be shown. */
    juce::PopupMenu buildMenu();
    /** Applies a choice of the menu; 0 (dismissed) changes nothing. Answers
        whether the menu should open again. */
    bool applyChoice (int itemId);
    /** What the shown menu hands back: applies the choice and, unless it was
        dismissed (0), opens the menu again. */
    void menuChosen (int itemId);
    /** Whether a menu is shown now. */
    bool isMenuShowing() const noexcept { return menuShowing; }

    pipes::Input<pipes::TriggerPort> triggerInput;
    pipes::Input<ColumnsViewPort> columnsInput;

private:
    void openMenu();

    bool menuShowing = false;
};

class AdvancedSpotlightEditor : public juce::Component, public juce::Button::Listener, public pipes::ComponentPortHolder
{
public:
    AdvancedSpotlightEditor();
    ~AdvancedSpotlightEditor() override;

    /** Empties the box without a change notification and publishes the
        empty text at once. */
    void clear();

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void portsChanged() override;
    juce::String getPortHolderName() const override { return "AdvancedSpotlightEditor"; }

    juce::TextEditor& getTextBox() noexcept { return textBox; }
    juce::Button* getMenuButton() const noexcept { return menuButton.get(); }
    juce::Button* getClearButton() const noexcept { return clearButton.get(); }
    PopupMenuLauncher& getLauncher() noexcept { return launcher; }
    TextEditorLiveSearch& getLiveSearch() noexcept { return liveSearch; }

    pipes::Input<pipes::StringPort> searchTextInput;
    pipes::Input<ColumnsViewPort> columnsInput;
    pipes::Input<pipes::StringArrayPort> searchColumnsInput;

private:
    PopupMenuLauncher launcher;
    juce::TextEditor textBox;
    TextEditorLiveSearch liveSearch { textBox };
    core::Ref<StringArrayFilter> filter { new StringArrayFilter() };
    std::unique_ptr<juce::Button> menuButton, clearButton;

    JUCE_DECLARE_NON_COPYABLE (AdvancedSpotlightEditor)
};
}
