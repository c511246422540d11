#pragma once

// The library's document window: the framework's document window that is also
// a drag-and-drop container (drags started in any child are carried inside the
// window), with an optional side component at the right end of the menu-bar
// row. A press on the window's own area does not start moving it.
//
// The window is also a target of the desktop's file drags: while such a drag
// is over it, it raises an application-wide external-drag flag, so that
// components that otherwise let clicks through can take the drag.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skarn
{
/** The options of a program's main window, with their defaults. */
struct WindowOptions
{
    bool resizable = true;
    bool startMaximised = false;
    bool nativeTitleBar = true;
    bool titleCentred = true;
    juce::Colour backgroundColour { 0xff000000 };
    int width = 1280;            // initial and minimum width
    int height = 720;            // initial and minimum height
    int maximumWidth = 2048;
    int maximumHeight = 2048;
    juce::Point<int> defaultPosition { 100, 100 };
    juce::Point<int> defaultSize { 1280, 720 };
};

class Window : public juce::DocumentWindow,
               public juce::DragAndDropContainer,
               public juce::FileDragAndDropTarget
{
public:
    //==============================================================================
    // The external-drag flag (application-wide, message thread)

    /** A file drag of the operating system is over one of the program's windows. */
    static bool isExternalDragOver() noexcept;
    /** A file drag entered a target of the program (a window or a component in it). */
    static void externalDragEntered();
    /** A file drag left a target. The flag goes down once the message loop
        turns, unless the drag entered another target meanwhile: a move from
        one target to the next leaves the first and enters the second at once. */
    static void externalDragLeft();
    /** A file drag ended with a drop: the flag goes down at once. */
    static void externalDragDropped() noexcept;

    //==============================================================================
    Window (const juce::String& title, juce::Colour backgroundColour, int requiredButtons, bool addToDesktop = true);
    ~Window() override;

    /** Takes ownership of the component and places it at the right end of the
        menu-bar row; a width of 0 or less gives 100, a height of 0 or less the
        look-and-feel's menu-bar height. Null removes (and deletes) the present one. */
    void setMenuBarSideComponent (juce::Component* component, int width, int height);
    juce::Component* getMenuBarSideComponent() const noexcept { return sideComponent.get(); }
    int getMenuBarSideComponentWidth() const noexcept { return sideWidth; }
    int getMenuBarSideComponentHeight() const noexcept { return sideHeight; }

    /** The title goes to the window manager's name of the window too. */
    void setName (const juce::String& newName) override;
    void parentHierarchyChanged() override;

    juce::BorderSize<int> getContentComponentBorder() override;
    void resized() override;
    void activeWindowStatusChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    // A file drag anywhere in the window raises the flag; a drop that no
    // inner target takes does nothing else.
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override { externalDragEntered(); }
    void fileDragMove (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override { externalDragLeft(); }
    void filesDropped (const juce::StringArray&, int, int) override { externalDragDropped(); }

private:
    /** Real mouse events do not arrive while the desktop carries a drag: one
        that does ends a flag left up by a drop on another target. */
    struct MouseWatcher : juce::MouseListener
    {
        void mouseMove (const juce::MouseEvent&) override { externalDragDropped(); }
        void mouseDown (const juce::MouseEvent&) override { externalDragDropped(); }
    };
    MouseWatcher mouseWatcher;

    std::unique_ptr<juce::Component> sideComponent;
    int sideWidth = 0;
    int sideHeight = 24;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
}
