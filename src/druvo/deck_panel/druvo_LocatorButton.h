#pragma once

// A deck's button for one cue or loop memory: it reads the locator's name or
// time, carries a numbered flag that can be dragged onto another flag of the
// same group (the owner then acts on the pair), and edits the name in place.

#include <druvo/widgets/druvo_DruvoButton.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class LocatorButton;

/** The owner's side: what the locator buttons ask it to do. */
class LocatorButtonActionCallback
{
public:
    virtual ~LocatorButtonActionCallback() = default;
    /** The flag of locator source was dropped on the flag of locator target. */
    virtual void locatorDropped (int targetIndex, int sourceIndex) = 0;
    /** The name editor of a locator was committed with this text. */
    virtual void locatorLabelEdited (int index, const juce::String& label) = 0;
};

/** The numbered handle on a locator's left. */
class FlagButton : public DruvoButton, public juce::DragAndDropTarget, public juce::DragAndDropContainer
{
public:
    explicit FlagButton (LocatorButton& owner);

    LocatorButton& getLocator() const noexcept { return owner; }
    bool isDragOver() const noexcept { return dragOver; }
    bool isDragging() const noexcept { return dragging; }

    /** The flag's menu: the one item "Rename" (id 1). */
    static juce::PopupMenu makeMenu();
    /** What the menu's choice does: 1 opens the locator's name editor. */
    void menuItemChosen (int itemId);

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

private:
    void setDragOver (bool on);

    LocatorButton& owner;
    bool dragOver = false;
    bool dragging = false;
};

/** The in-place name editor: return commits, escape and losing the focus hide it. */
class LabelEditor : public juce::TextEditor
{
public:
    explicit LabelEditor (LocatorButton& owner);

    void returnPressed() override;
    void escapePressed() override;
    void focusLost (FocusChangeType cause) override;

private:
    void hideWithoutCommit();

    LocatorButton& owner;
};

class LocatorButton : public DruvoButton
{
public:
    /** group names the set the locator belongs to (one deck, say): flags
        are dropped only onto flags of the same group. */
    LocatorButton (int index, const void* group);
    ~LocatorButton() override;

    void setStartTime (double milliseconds);
    void setEndTime (double milliseconds);
    void setLabel (const juce::String& text);
    void setActionCallback (LocatorButtonActionCallback* callback) noexcept { actionCallback = callback; }

    int getStartTime() const noexcept { return startTime; }
    int getEndTime() const noexcept { return endTime; }
    const juce::String& getLabel() const noexcept { return label; }
    int getIndex() const noexcept { return index; }
    const void* getGroup() const noexcept { return group; }
    LocatorButtonActionCallback* getActionCallback() const noexcept { return actionCallback; }

    FlagButton& getFlag() noexcept { return flag; }
    LabelEditor& getEditor() noexcept { return editor; }

    /** The text the button shows: the name, else the time when set, else "-- : -- : --". */
    juce::String getDisplayText() const;

    /** mm:ss:t of a time (minutes at least two digits, 65300 gives "01:05:3"). */
    static juce::String formatTime (int milliseconds);

    /** The colour the text is drawn in: the button text colour found through
        the parents and the look-and-feel. */
    juce::Colour getTextColour() const;

    void showLabelEditor();
    void commitLabel();

    void resized() override;

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    int startTime = 0;
    int endTime = 0;
    juce::String label;
    int index;
    const void* group;
    LocatorButtonActionCallback* actionCallback = nullptr;
    FlagButton flag;
    LabelEditor editor;

    JUCE_DECLARE_NON_COPYABLE (LocatorButton)
};
}
