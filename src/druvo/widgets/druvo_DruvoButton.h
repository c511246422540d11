#pragma once

// The program's button: any number of states (one: push button, two: toggle,
// more: a selector that cycles), a text per state, pictures per state and
// mouse condition, a highlight with its own pictures, optional wheel stepping
// and its own listeners. The look-and-feel draws and hit-tests it.

#include <skarn/skarn_SlicedImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace druvo
{
class DruvoButton;

class DruvoButtonListener
{
public:
    virtual ~DruvoButtonListener() = default;
    /** Mouse over, pressed or released. */
    virtual void buttonStateChanged (DruvoButton&) {}
    virtual void buttonClicked (DruvoButton&) = 0;
};

class DruvoButton : public juce::Button
{
public:
    /** Picture slots: face s (state 0 to 4) normal 0 + s, pressed 5 + s, over
        10 + s, over and pressed 15 + s, disabled 20, highlighted 41 + s;
        overlay normal 21 + s, pressed 26 + s, over 31 + s, over and pressed
        36 + s, highlighted 46 + s, disabled 51. */
    enum Slot
    {
        faceNormal = 0,
        facePressed = 5,
        faceOver = 10,
        faceOverPressed = 15,
        faceDisabled = 20,
        overlayNormal = 21,
        overlayPressed = 26,
        overlayOver = 31,
        overlayOverPressed = 36,
        faceHighlighted = 41,
        overlayHighlighted = 46,
        overlayDisabled = 51,
        numSlots = 52
    };

    DruvoButton (const juce::String& text, int numberOfStates);
    ~DruvoButton() override;

    virtual void setState (int newState, bool notify);
    virtual void nextState (bool notify);
    virtual void previousState (bool notify);

    void setOn (bool on) { setState (on ? 1 : 0, false); }
    bool isOn() const noexcept { return state == 1; }
    int getState() const noexcept { return state; }
    int getNumStates() const noexcept { return numStates; }

    /** Index below 0: every state's text; 0: the button text; k > 0: state k's. */
    void setStateText (const juce::String& text, int stateIndex);
    juce::String getStateText (int stateIndex) const;
    juce::String getCurrentText() const { return getStateText (state); }

    void setImage (int slot, const juce::Image& image);
    juce::Image getImageAt (int slot) const;

    /** The face picture for the conditions, or the null image. */
    juce::Image getImage (int forState, bool over, bool down, bool highlight) const;
    /** The overlay picture for the conditions, or the null image. */
    juce::Image getOverlayImage (int forState, bool over, bool down, bool highlight) const;
    juce::Image getCurrentOverlayImage() const;

    void setHighlight (bool shouldHighlight);
    bool isHighlighted() const noexcept { return highlighted; }
    /** Off for buttons that draw their own text over the face. */
    void setLabelDrawn (bool shouldDrawLabel) noexcept { labelDrawn = shouldDrawLabel; }
    bool isLabelDrawn() const noexcept { return labelDrawn; }
    /** How far the overlay picture is moved from the middle of the face: a
        button that writes a value over its face keeps its label clear of it. */
    void setOverlayOffset (juce::Point<int> offset) noexcept { overlayOffset = offset; }
    juce::Point<int> getOverlayOffset() const noexcept { return overlayOffset; }
    void setWheelEnabled (bool enabled) noexcept { wheelEnabled = enabled; }
    bool isWheelEnabled() const noexcept { return wheelEnabled; }

    void addListener (DruvoButtonListener* listener);
    void removeListener (DruvoButtonListener* listener);
    using juce::Button::addListener;
    using juce::Button::removeListener;

    /** Solid area of the slot-0 picture (alpha above 0.1). */
    const juce::RectangleList<int>& getSolidArea() const noexcept { return solidArea; }

    /** Where the pictures are drawn; hit tests take points through its inverse. */
    const juce::AffineTransform& getImageTransform() const noexcept { return imageTransform; }
    void setImageTransform (const juce::AffineTransform& t) noexcept { imageTransform = t; }

    skarn::SlicedImage& getSlicedBackground() noexcept { return slicedBackground; }

    bool hitTest (int x, int y) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void clicked (const juce::ModifierKeys& modifiers) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;

private:
    juce::Image select (int base, int forState, bool over, bool down, bool highlight) const;
    void callClickListeners();

    int numStates;
    int state = 0;
    juce::StringArray stateTexts;
    std::vector<juce::Image> images;
    juce::RectangleList<int> solidArea;
    juce::AffineTransform imageTransform;
    bool highlighted = false;
    bool wheelEnabled = false;
    bool labelDrawn = true;
    juce::Point<int> overlayOffset;
    std::vector<DruvoButtonListener*> listeners;
    skarn::SlicedImage slicedBackground;
    juce::ModifierKeys releaseModifiers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DruvoButton)
};
}
