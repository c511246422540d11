#pragma once

// The slots of the routing display: a stereo slot is a label over (or under)
// two halves, "L" and "R". A half is filled with its colour at full alpha
// while it is highlighted and at alpha 0.7 otherwise; the mouse over a half
// highlights that half, over the rest of the stereo slot both halves, and
// leaving the stereo slot neither. The children take no clicks, so the stereo
// slot gets them, and its listeners hear which sides the pointer covers.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace druvo
{
class StereoSlotComponent;

class StereoSlotComponentListener
{
public:
    virtual ~StereoSlotComponentListener() = default;
    /** The pointer moved over the slot; which of its sides it covers. */
    virtual void slotHovered (StereoSlotComponent& slot, bool leftHighlighted, bool rightHighlighted) = 0;
    virtual void slotExited (StereoSlotComponent& slot) = 0;
};

class SlotComponent : public juce::Component
{
public:
    SlotComponent (const juce::String& text, juce::Colour colour);

    void setHighlighted (bool shouldHighlight);
    bool isHighlighted() const noexcept { return highlighted; }
    /** The colour at alpha 1.0 while highlighted, else at alpha 0.7 (byte 178). */
    juce::Colour fillColour() const noexcept;
    juce::Colour getColour() const noexcept { return colour; }
    const juce::String& getText() const noexcept { return text; }

    /** The fill, the letter in dark grey at 0.9 of the height, a dark grey border. */
    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Colour colour;
    bool highlighted = false;
};

class LeftSlotComponent : public SlotComponent
{
public:
    explicit LeftSlotComponent (juce::Colour colourToUse) : SlotComponent ("L", colourToUse) {}
};

class RightSlotComponent : public SlotComponent
{
public:
    explicit RightSlotComponent (juce::Colour colourToUse) : SlotComponent ("R", colourToUse) {}
};

class StereoSlotComponent : public juce::Component
{
public:
    /** Both halves in one colour, the label on top; the children are added by addChildren. */
    StereoSlotComponent (const juce::String& labelText, juce::Colour colour);
    /** A white left and a red right half, the label above or below them;
        adds the children at once. */
    StereoSlotComponent (const juce::String& labelText, bool labelOnTop);

    /** Adds the left half, the right half and the label as visible children, in that order. */
    void addChildren();

    /** Sets the label's text (the component keeps its own name). */
    void setName (const juce::String& text) override;

    /** Listeners are called in the order added; one is added once. */
    void addListener (StereoSlotComponentListener* listener);
    void removeListener (StereoSlotComponentListener* listener);

    void resized() override;
    /** White with a black one-pixel border. */
    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override { updateHighlight (e); }
    void mouseMove (const juce::MouseEvent& e) override { updateHighlight (e); }
    void mouseExit (const juce::MouseEvent&) override;

    LeftSlotComponent& getLeft() noexcept { return left; }
    RightSlotComponent& getRight() noexcept { return right; }
    juce::Label& getLabel() noexcept { return label; }

private:
    StereoSlotComponent (const juce::String& labelText, juce::Colour leftColour, juce::Colour rightColour, bool labelOnTop,
                         bool withChildren);
    void updateHighlight (const juce::MouseEvent& e);

    LeftSlotComponent left;
    RightSlotComponent right;
    juce::Label label;
    bool labelOnTop = true;
    std::vector<StereoSlotComponentListener*> listeners;
};
} // namespace druvo
