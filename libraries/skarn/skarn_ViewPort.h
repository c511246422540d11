#pragma once

// A bare view port without scroll bars, scrolled by its controller, and the
// scroll-button view: the view port between up to four narrow buttons that
// scroll it one step at a time.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace skarn
{
/** Holds one content component (deleted with it) at an offset kept within
    0 .. max (0, content size - visible size). */
class SkarnViewPort : public juce::Component
{
public:
    explicit SkarnViewPort (std::unique_ptr<juce::Component> content = {});
    ~SkarnViewPort() override;

    void setContentComponent (std::unique_ptr<juce::Component> content);
    juce::Component* getContentComponent() const noexcept { return content.get(); }

    /** The offset, or with bottomRight the offset plus the visible size. */
    juce::Point<int> getViewPosition (bool bottomRight = false) const;
    /** With bottomRight, x and y name the visible area's far corner. */
    void setViewPosition (int x, int y, bool bottomRight = false);
    juce::Point<int> getVisibleSize() const noexcept { return visible; }

    void resized() override;

private:
    std::unique_ptr<juce::Component> content;
    juce::Point<int> offset, visible;
};

class ViewPortController
{
public:
    explicit ViewPortController (SkarnViewPort& viewPort);
    virtual ~ViewPortController() = default;

    virtual void scrollBy (int dx, int dy);
    virtual void setBounds (int x, int y, int width, int height);

    SkarnViewPort& getViewPort() const noexcept { return viewPort; }
    juce::Point<int> getVisibleSize() const noexcept { return viewPort.getVisibleSize(); }
    juce::Point<int> getViewPosition() const { return viewPort.getViewPosition(); }
    juce::Point<int> getContentSize() const;
    juce::Component* getContentComponent() const noexcept { return viewPort.getContentComponent(); }

private:
    SkarnViewPort& viewPort;
};

/** Scrolls in whole steps of offset, never below 0; aligned to the end, the
    offsets count from the content's far edge. */
class ScrollButtonViewController : public ViewPortController
{
public:
    using ViewPortController::ViewPortController;

    void scrollBy (int dx, int dy) override;
    void setBounds (int x, int y, int width, int height) override;
    virtual void computeViewPosition (int offsetX, int offsetY, int& x, int& y);

    void setAlignToEnd (bool align) noexcept { alignToEnd = align; }
    juce::Point<int> getOffsets() const noexcept { return { offsetX, offsetY }; }

private:
    int offsetX = 0, offsetY = 0;
    bool alignToEnd = false;
};

/** One of the four buttons, 10 pixels across. */
class ScrollButton : public juce::Button
{
public:
    enum Direction
    {
        horizontalPrevious = 17,
        horizontalNext = 33,
        verticalPrevious = 18,
        verticalNext = 34
    };

    ScrollButton (const juce::String& name, int direction, ViewPortController& controller);

    int getDirection() const noexcept { return direction; }
    bool isHorizontal() const noexcept { return (direction & 0x0F) == 1; }
    bool isNext() const noexcept { return (direction >> 4) == 2; }
    /** Scrolling this way is possible. */
    void setScrollingPossible (bool possible) noexcept { active = possible; }
    bool isScrollingPossible() const noexcept { return active; }

    void paintButton (juce::Graphics& g, bool mouseOver, bool down) override;

private:
    int direction;
    bool active = false;
    ViewPortController& controller;
};

class ScrollButtonView : public juce::Component, private juce::Button::Listener, private juce::ComponentListener
{
public:
    /** Takes the controller, whose view port becomes a visible child. */
    ScrollButtonView (const juce::String& name, std::unique_ptr<ViewPortController> controller);
    ~ScrollButtonView() override;

    /** Makes the four buttons and lays out. */
    void initialise();
    virtual void createButtons();
    /** Makes one of the four buttons (the view's button-making hook). */
    virtual std::unique_ptr<ScrollButton> makeButton (const juce::String& name, int direction);
    virtual void updateButtons();

    void setShowHorizontalButtons (bool show);
    void setShowVerticalButtons (bool show);
    ScrollButton* getButton (int direction) const;
    ViewPortController& getController() const noexcept { return *controller; }

    void resized() override;

protected:
    /** A click on a button: one step its way when scrolling is possible. */
    virtual void scrollButtonClicked (ScrollButton& button);
    /** A button pressed or released (before any click). */
    virtual void scrollButtonStateChanged (ScrollButton&) {}
    void layout();

private:
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override { layout(); }

    std::unique_ptr<ViewPortController> controller;
    std::unique_ptr<ScrollButton> horizontalPreviousButton, horizontalNextButton, verticalPreviousButton, verticalNextButton;
    bool showHorizontalButtons = true, showVerticalButtons = true, initialised = false;
    juce::Component* watchedContent = nullptr;
};
}
