#pragma once

// The slots of the routing display: a stereo slot is a label over two halves,
// "L" and "R". A half is filled with its colour at full alpha while it is
// highlighted and at alpha 0.7 otherwise; the mouse over a half highlights
// that half, over the rest of the stereo slot both halves, and leaving the
// stereo slot neither. The children take no clicks, so the stereo slot gets them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace druvo
{
class SlotComponent : public juce::Component
{
public:
    SlotComponent (const juce::String& text, juce::Colour colour);

    void setHighlighted (bool shouldHighlight);
    bool isHighlighted() const noexcept { return highlighted; }
    /** The colour at alpha 1.0 while highlighted, else at alpha 0.7 (byte 178). */
    juce::Colour fillColour() const noexcept;
    const juce::String& getText() const noexcept { return text; }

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
    StereoSlotComponent (const juce::String& labelText, juce::Colour colour);

    /** Adds the left half, the right half and the label as visible children, in that order. */
    void addChildren();

    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override { updateHighlight (e); }
    void mouseMove (const juce::MouseEvent& e) override { updateHighlight (e); }
    void mouseExit (const juce::MouseEvent&) override;

    LeftSlotComponent& getLeft() noexcept { return left; }
    RightSlotComponent& getRight() noexcept { return right; }
    juce::Label& getLabel() noexcept { return label; }

private:
    void updateHighlight (const juce::MouseEvent& e);

    LeftSlotComponent left;
    RightSlotComponent right;
    juce::Label label;
};
} // namespace druvo
