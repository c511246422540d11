#pragma once

// The column of the node dock: square buttons one under the other, the
// animations of every change to that column (a button shown, hidden or
// removed, the gap opened where a dragged thing would land) and the hit test
// that tells where a drag over the dock would drop.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace stuff
{
/** A button of the node dock: a drawable button with the flags and the index
    that the dock and its layout keep for it. */
class LayoutItem : public juce::DrawableButton
{
public:
    enum ItemFlags
    {
        shownFlag = 1,
        draggedInsideFlag = 2,
        draggedOutsideFlag = 4,
        currentFlag = 8,
        dropTargetFlag = 16
    };

    LayoutItem (const juce::String& name, ButtonStyle style);
    ~LayoutItem() override;

    int itemFlags = 0;
    /** The index in the layout: -1 until inserted, rewritten by every layout pass. */
    int layoutIndex = -1;

    bool hasFlag (int flag) const noexcept { return (itemFlags & flag) != 0; }
    void setFlag (int flag, bool on) noexcept { itemFlags = on ? (itemFlags | flag) : (itemFlags & ~flag); }

    /** The look-and-feel's overlay, then the button. */
    void paint (juce::Graphics& g) override;
    /** The whole button through the repository look-and-feel. */
    void paintButton (juce::Graphics& g, bool mouseOver, bool down) override;
    void buttonStateChanged() override;
    void enablementChanged() override;
};

class NodeDockLayoutManager : private juce::Timer
{
public:
    /** Where a position over the dock lies (hitTest, dragMove). */
    enum HitKind
    {
        inGapBeforeUpper = 0x10,
        inGapBeforeLower = 0x20,
        insertBefore = 0x40,
        dropOnto = 0x100,
        insertAfter = 0x1000,
        inGapAfterFirst = 0x2000,
        inGapAfterRest = 0x4000,
        noTarget = 0x10000,

        insertionKinds = 0x3050,
        beforeKinds = 0x50,
        afterKinds = 0x3000,
        noneOrOntoKinds = 0x10100
    };

    /** The flags of the drop state. */
    enum DropFlags
    {
        dropOntoTarget = 1,
        insertionBeforeTarget = 4,
        insertionAfterTarget = 8,
        insertionAtEnd = 16
    };

    struct DropState
    {
        int flags = 0;
        int target = 0;
        int indicatorPosition = 0;
        int indicatorLength = 0;
        int gapHeight = 0;
    };

    static constexpr int tickInterval = 40;
    static constexpr int animationDuration = 200;
    static constexpr int hoverDelay = 100;

    /** Starts the 40 ms timer, which runs until destruction. */
    NodeDockLayoutManager();
    ~NodeDockLayoutManager() override;

    /** The component holding the buttons (borrowed), sized by the layout. */
    void setDock (juce::Component* dock);

    /** Borrows the button; index -1 appends. */
    void insertItem (LayoutItem* button, int index);
    /** Takes the record out; the button stays the caller's. */
    void removeItem (int index);
    void setItemShown (int index, bool shown);
    void toggleItemShown (int index);
    void startDrag (LayoutItem* button);
    void dragMove (int y, int allowedKinds);
    /** The index a new entry would take; -1 when there is no insertion. */
    int getInsertionIndex() const;
    /** The dragged button's new index; -1 when it did not move. */
    int finishMove (int draggedIndex);
    void endDrop (bool animate);

    void setButtonSize (int size, int minimumHeight);
    int getButtonSize() const noexcept { return buttonSize; }
    int getGapSize() const noexcept { return gapSize; }

    int getNumItems() const noexcept { return (int) items.size(); }
    LayoutItem* getItem (int index) const;
    LayoutItem* getCurrentItem() const;
    int getItemY (int index) const;
    int getIndexAt (int y) const;
    int getFirstShownIndex() const;
    int getLastShownIndex() const;
    int getNumShownItems() const;
    int getDropKind() const noexcept { return dropKind; }
    int getDropIndex() const noexcept { return dropIndex; }
    const DropState& getDropState() const noexcept { return dropState; }
    int getContentHeight() const noexcept { return contentHeight; }
    int getNumAnimations() const noexcept { return (int) animations.size(); }

    /** One tick of the timer at the given millisecond counter. */
    void advance (juce::uint32 now);

    /** Where y lies: the kind and the item index (see HitKind). */
    std::pair<int, int> hitTest (int y);

private:
    struct Item
    {
        LayoutItem* button = nullptr;
        float position = 0.0f;
        float extra = 0.0f;
    };

    enum AnimationFlags
    {
        showAtEnd = 1,
        runBack = 2,
        jump = 4,
        openGap = 8
    };

    struct Animation
    {
        int id = 0;
        LayoutItem* button = nullptr;
        int fromIndex = -1;
        float start = 0.0f, end = 0.0f, current = 0.0f;
        int duration = 0;
        int elapsed = 0;
        int flags = 0;
    };

    void timerCallback() override;
    void layoutItems();
    void updateSize();
    void addAnimation (float start, float end, int fromIndex, LayoutItem* button, int flags);
    Animation* findAnimation (int id);
    void closeGap (int flag);
    void clearTargetHighlight();
    void checkIndex (int index, const char* operation) const;
    bool isShown (int index) const { return items[(size_t) index].button->hasFlag (LayoutItem::shownFlag); }

    juce::Component* dock = nullptr;
    int nextAnimationId = 0;
    std::vector<Animation> animations;
    std::vector<Item> items;
    int hoverTime = 0;
    juce::uint32 lastTick = 0;
    int contentHeight = 0;
    int minimumHeight = 0;
    int buttonSize = 0;
    int gapSize = 0;
    int lastDropState = 0, lastIndicatorPosition = 0, lastGapHeight = 0;
    int lastY = 0, lastAllowedKinds = 0;
    bool reevaluate = false;
    DropState dropState;
    int dropKind = noTarget;
    int dropIndex = 0;
    LayoutItem* draggedItem = nullptr;
    int gapAnimationId = -1;

    JUCE_DECLARE_NON_COPYABLE (NodeDockLayoutManager)
};
}
