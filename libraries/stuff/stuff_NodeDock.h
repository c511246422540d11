#pragma once

// The node dock: a column of shortcut buttons, one per remembered node, each
// making its node the browser's current node; nodes dropped between buttons
// join it, rows or files dropped onto a button go to that node, buttons are
// reordered by dragging and leave by being dragged out (fixed ones hide).
// And its scrolling view with arrow buttons.

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_NodeDockLayoutManager.h>
#include <stuff/stuff_NodeLink.h>
#include <stuff/stuff_UriPort.h>

#include <babylon/babylon_LocalisationListener.h>
#include <pipes/pipes_ComponentPortHolder.h>
#include <pipes/pipes_EnumPort.h>
#include <pipes/pipes_Input.h>
#include <pipes/pipes_RefConnectionPort.h>
#include <skarn/skarn_Browsable.h>
#include <skarn/skarn_ViewPort.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace stuff
{
class NodeDock;
class NodeDockView;

/** The button of one entry: named, captioned and tipped with the node's
    display name, its icons as images. The dock takes its presses. */
class NodeDockButton : public LayoutItem
{
public:
    NodeDockButton (NodeDock& dock, Node* node, int styleValue);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    NodeDock& dock;
};

class NodeDock : public juce::Component,
                 public pipes::ComponentPortHolder,
                 public juce::DragAndDropTarget,
                 public juce::FileDragAndDropTarget,
                 private NodeListener,
                 public skarn::BrowsableComponent,
                 private babylon::LocalisationListener
{
public:
    enum EntryFlags
    {
        fixedEntry = 1,
        shownEntry = 2
    };

    /** "ImageFitted" 0, "ImageRaw" 1, "ImageAboveTextLabel" 2 (initial),
        "ImageRawAboveTextLabel" 3, "ImageOnButtonBackground" 5. */
    pipes::Input<pipes::EnumPort> buttonStyleInput;
    /** The current entry's browser; empty without one. */
    pipes::RefConnectionPort<Browser> browserOutput;
    /** The current entry's path; "/" without one. */
    PathPort rootPathOutput;

    NodeDock();
    ~NodeDock() override;

    const NodeLinkList& getEntries() const noexcept { return entries; }
    /** clear, each entry added in order with its flags, then the first activated. */
    void setEntries (const NodeLinkList& links);
    void clear();
    /** Entries with the scheme move to the new authority, keeping their paths;
        their browsers go to the new repository's home. */
    void replaceAuthority (const juce::String& scheme, const juce::String& authority);
    int getSelectedIndex() const;
    int getNumEntries() const noexcept { return entries.size(); }

    /** False for a Uri whose node does not resolve or that is docked already. */
    bool addEntry (const Uri& uri, int index, int entryFlags);
    void removeEntry (int index);
    void activateEntry (int index);
    void deselect();
    /** The next shown entry from index onwards (or backwards), activated;
        none: the outputs go empty and "/". */
    bool selectNext (int index, bool forwards);
    /** The next shown entry's index from index (-1 after a full round). */
    int findNextShown (int index, bool forwards) const;
    void showMenu();
    /** The menu's items: fixed entries (ticked while shown), a separator
        before the others, which carry their node's icon. */
    void fillMenu (juce::PopupMenu& menu) const;
    /** What a chosen menu item does (its id is the index + 1). */
    void menuItemChosen (int itemId);
    /** "Collection - Lists/Party"; a home path gives the node's name. */
    juce::String getEntryTitle (int index) const;

    NodeDockButton* getButton (int index) const;
    NodeDockLayoutManager& getLayoutManager() noexcept { return layout; }
    void setButtonSize (int size, int minimumHeight);
    void setView (NodeDockView* v) noexcept { view = v; }
    NodeDockView* getView() const noexcept { return view; }

    // The buttons' presses.
    void buttonPressed (NodeDockButton& button, const juce::MouseEvent& e);
    void buttonDragged (NodeDockButton& button, const juce::MouseEvent& e);
    /** False: the press was not the dock's, the button has it. */
    bool buttonReleased (NodeDockButton& button, const juce::MouseEvent& e);
    static constexpr int dragThreshold = 12;

    /** Which drops the description allows (0x10000 base, 0x3050 insertion
        or move, 0x100 onto a button). */
    int getAllowedDropKinds (const juce::var& description, juce::Component* source) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    /** Focus in the dock makes it (or its view) the container's active element. */
    void focusGained (FocusChangeType cause) override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    void portsChanged() override;
    juce::String getPortHolderName() const override { return "NodeDock"; }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool canBeActivated() override { return isShowing() && layout.getNumShownItems() > 0; }
    /** Through the view's browsing when the dock is in one. */
    void browse (int delta) override;
    juce::String getTitle() override { return "Dock"; }
    /** As many lines as given, from the current entry's neighbourhood (the
        index says at which line the current one should come, and where it
        came): each a button's text with its node's type flags. The flag
        asks for the parent and the element only: the program's name
        (4096), then the current entry. */
    void getLines (std::vector<skarn::BrowseLine>& lines, int& index, int parentOnly) override;
    void getItems (juce::StringArray& lines, int& index, int parentOnly) override;
    /** The current entry's icon centred in 80 x 80; empty without one. */
    juce::Image getBrowsingPicture() override;
    static constexpr int programLineFlags = 4096, pictureSize = 80;

private:
    void nodeDeleted (Node* node) override;
    void nameChanged (Node* node, const juce::String&) override;
    /** The buttons are made again, for the translated names and icons. */
    void languageChanged (babylon::Localisation&) override;
    void setCurrentButton (int index);
    NodeDockButton* makeButton (Node* node);

    NodeLinkList entries;
    /** One per entry, made on its first activation. */
    std::vector<core::Ref<Browser>> entryBrowsers;
    std::vector<std::unique_ptr<NodeDockButton>> buttons;
    // Buttons of removed entries, deleted at the next turn of the message
    // loop (one may be in its own call when it goes) or with the dock.
    std::vector<std::unique_ptr<NodeDockButton>> releasedButtons;
    NodeDockLayoutManager layout;
    NodeDockView* view = nullptr;
    int dragState = 0, dragStartX = 0, dragStartY = 0;
};

/** Scrolls the dock: towards the entry to show first, gliding 10 pixels
    every 40 ms; continuously while an arrow is held or a node is dragged
    over one (one entry at once, then one every 360 ms). */
struct NodeDockViewPortOwner
{
    /** Made before the controller's base, which borrows it. */
    std::unique_ptr<skarn::SkarnViewPort> ownedViewPort = std::make_unique<skarn::SkarnViewPort>();
};

class NodeDockViewController : private NodeDockViewPortOwner, public skarn::ScrollButtonViewController, private juce::Timer
{
public:
    /** Its view port holds the dock (not owned). */
    explicit NodeDockViewController (NodeDock& dock);
    ~NodeDockViewController() override;

    void scrollBy (int dx, int dy) override;
    void setBounds (int x, int y, int width, int height) override;
    /** The pixel position of the entry's button; 0 without entries. */
    int getScrollTarget (int index) const;

    enum Direction
    {
        none = 0,
        towardsFirst = 1,
        towardsLast = 2
    };
    void setContinuousDirection (int direction);
    int getContinuousDirection() const noexcept { return continuous; }
    int getFirstEntry() const noexcept { return first; }
    bool isAtEnd() const noexcept { return atEnd; }
    bool isRunning() const noexcept { return running; }
    /** One tick of the timer. */
    void tick();

    static constexpr int interval = 40, glide = 10, holdDelay = 333;

private:
    void timerCallback() override { tick(); }
    void ensureRunning();

    NodeDock& dock;
    int first = 0;
    int continuous = none;
    juce::int64 elapsed = holdDelay;
    bool running = false, atEnd = false;
};

/** Browsed from a controller as the dock: steps move the selection and
    scroll to it; activation, lines and picture are the dock's. */
class NodeDockView : public skarn::ScrollButtonView, public juce::DragAndDropContainer, public skarn::Browsable
{
public:
    explicit NodeDockView (NodeDock& dock);
    ~NodeDockView() override;

    NodeDock& getDock() const noexcept { return dock; }
    /** The dock's square buttons; 0 (the default) makes them as wide as the view. */
    void setButtonSize (int pixels);
    NodeDockViewController& getDockController() const noexcept;

    void createButtons() override;
    std::unique_ptr<skarn::ScrollButton> makeButton (const juce::String& name, int directionCode) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Controller browsing by steps: no selection takes the first (or last)
        shown entry as one step; ignored while a button is held or a modal
        is up. */
    void browse (int steps) override;
    void browseTo (int index);

    bool canBeActivated() override { return dock.canBeActivated(); }
    void activeStateChanged (bool active) override;
    void performPrimaryAction() override { dock.performPrimaryAction(); }
    void performActionB() override { dock.performActionB(); }
    bool performActionC (int argument) override { return dock.performActionC (argument); }
    void getItems (juce::StringArray& lines, int& index, int parentOnly) override { dock.getItems (lines, index, parentOnly); }
    void getLines (std::vector<skarn::BrowseLine>& lines, int& index, int parentOnly) override { dock.getLines (lines, index, parentOnly); }
    juce::Image getBrowsingPicture() override { return dock.getBrowsingPicture(); }
    juce::String getTitle() override { return dock.getTitle(); }
    /** Previous or next shown entry from the selection, scrolled to. */
    void selectPrevious (bool wrap);
    void selectNext (bool wrap);
    void selectFirst();
    void selectLast();

    /** Drags over the arrows scroll too. */
    class ScrollArrow;

protected:
    /** The arrows scroll while held: a click adds nothing. */
    void scrollButtonClicked (skarn::ScrollButton&) override {}
    void scrollButtonStateChanged (skarn::ScrollButton& button) override;

private:
    void selectAndShow (int index);
    /** How many shown entries come before the entry. */
    int shownPosition (int index) const;

    NodeDock& dock;
    int buttonSize = 0;
};
}
