#pragma once

// A mixin that makes a component a target for items dragged inside the
// program and for files dragged from the desktop: it shows a "Drop Zone"
// highlight and a drag cursor while something hovers over it, can hand an
// internal drag on to a target that lies under the pointer inside it, and
// leaves what to accept and what to do on a drop to its subclass.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class DropZone : public juce::DragAndDropTarget,
                 public juce::FileDragAndDropTarget
{
public:
    DropZone();
    ~DropZone() override;

    /** When set, moves over the zone update the cursor and repaint it. */
    void setTrackingMoves (bool shouldTrack) noexcept { trackMoves = shouldTrack; }
    bool isTrackingMoves() const noexcept { return trackMoves; }

    /** Whether the zone's own highlight is shown. */
    bool isDragOver() const noexcept { return dragOver; }

    /** The target that currently receives the internal drag, or null. */
    juce::DragAndDropTarget* getDelegate() const noexcept { return delegate; }

    /** Paints the drop highlight while something hovers over the zone;
        subclasses call it at the end of their own painting. */
    void paintOverlay (juce::Graphics& g);

    //==============================================================================
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    //==============================================================================
    virtual bool isInterestedInDrag (const juce::String& description, juce::Component* source);
    virtual void itemDroppedOnZone (const juce::String& description, juce::Component* source, int x, int y);
    virtual bool isInterestedInFiles (const juce::StringArray& files);
    virtual void filesDroppedOnZone (const juce::StringArray& files, int x, int y);
    virtual juce::MouseCursor getDragCursor (int x, int y);
    virtual void paintDropHighlight (juce::Graphics& g, juce::Component* source);

    //==============================================================================
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    juce::Component* getZoneComponent();
    /** A target under the screen point among the zone's neighbours' children
        that is interested in the drag, or null. */
    juce::DragAndDropTarget* findInnerTarget (const SourceDetails& details);
    void startHovering (int x, int y, juce::Component* source);
    void updateCursor (int x, int y);
    void restoreCursor();
    void repaintZone();

    juce::DragAndDropTarget* delegate = nullptr;
    juce::MouseCursor savedCursor;
    juce::MouseCursor dragCursor;
    juce::Component::SafePointer<juce::Component> cursorComponent;
    bool cursorSaved = false;
    bool dragOver = false;
    bool trackMoves = false;
    juce::Component::SafePointer<juce::Component> dragSource;

    JUCE_DECLARE_NON_COPYABLE (DropZone)
};
}
