#include <skarn/skarn_ViewPort.h>

namespace skarn
{
SkarnViewPort::SkarnViewPort (std::unique_ptr<juce::Component> c)
{
    setContentComponent (std::move (c));
}

SkarnViewPort::~SkarnViewPort() = default;

void SkarnViewPort::setContentComponent (std::unique_ptr<juce::Component> c)
{
    content = std::move (c);
    if (content != nullptr)
        addAndMakeVisible (*content);
    setViewPosition (0, 0);
}

juce::Point<int> SkarnViewPort::getViewPosition (bool bottomRight) const
{
    return bottomRight ? offset + visible : offset;
}

void SkarnViewPort::setViewPosition (int x, int y, bool bottomRight)
{
    if (bottomRight)
    {
        x -= visible.x;
        y -= visible.y;
    }
    const int cw = content != nullptr ? content->getWidth() : 0, ch = content != nullptr ? content->getHeight() : 0;
    offset = { juce::jlimit (0, juce::jmax (0, cw - visible.x), x), juce::jlimit (0, juce::jmax (0, ch - visible.y), y) };
    if (content != nullptr)
        content->setTopLeftPosition (-offset.x, -offset.y);
}

void SkarnViewPort::resized()
{
    visible = { getWidth(), getHeight() };
    setViewPosition (offset.x, offset.y);
}

ViewPortController::ViewPortController (SkarnViewPort& v) : viewPort (v)
{
    viewPort.setViewPosition (0, 0);
}

void ViewPortController::scrollBy (int dx, int dy)
{
    const auto at = viewPort.getViewPosition();
    viewPort.setViewPosition (at.x + dx, at.y + dy);
}

void ViewPortController::setBounds (int x, int y, int width, int height)
{
    viewPort.setBounds (x, y, width, height);
}

juce::Point<int> ViewPortController::getContentSize() const
{
    auto* content = viewPort.getContentComponent();
    return content != nullptr ? juce::Point<int> (content->getWidth(), content->getHeight()) : juce::Point<int>();
}

void ScrollButtonViewController::computeViewPosition (int ox, int oy, int& x, int& y)
{
    x = ox + (alignToEnd ? 1 : 0);
    y = oy + (alignToEnd ? 1 : 0);
}

void ScrollButtonViewController::setBounds (int x, int y, int width, int height)
{
    ViewPortController::setBounds (x, y, width, height);
    int vx = 0, vy = 0;
    computeViewPosition (offsetX, offsetY, vx, vy);
    getViewPort().setViewPosition (vx, vy, alignToEnd);
}

void ScrollButtonViewController::scrollBy (int dx, int dy)
{
    offsetX = juce::jmax (0, offsetX + dx);
    offsetY = juce::jmax (0, offsetY + dy);
    int vx = 0, vy = 0;
    computeViewPosition (offsetX, offsetY, vx, vy);
    getViewPort().setViewPosition (vx, vy, alignToEnd);
}

ScrollButton::ScrollButton (const juce::String& name, int d, ViewPortController& c)
    : juce::Button (name), direction (d), controller (c)
{
}

void ScrollButton::paintButton (juce::Graphics& g, bool mouseOver, bool down)
{
    g.fillAll (down ? juce::Colours::cyan : mouseOver ? juce::Colour (245, 245, 220) : juce::Colours::red);
}

ScrollButtonView::ScrollButtonView (const juce::String& name, std::unique_ptr<ViewPortController> c)
    : juce::Component (name), controller (std::move (c))
{
    addAndMakeVisible (controller->getViewPort());
    watchedContent = controller->getContentComponent();
    if (watchedContent != nullptr)
        watchedContent->addComponentListener (this);
}

ScrollButtonView::~ScrollButtonView()
{
    if (watchedContent != nullptr)
        watchedContent->removeComponentListener (this);
}

void ScrollButtonView::initialise()
{
    createButtons();
    for (auto* b : { horizontalPreviousButton.get(), horizontalNextButton.get(), verticalPreviousButton.get(), verticalNextButton.get() })
        if (b != nullptr)
        {
            addAndMakeVisible (*b);
            b->addListener (this);
        }
    initialised = true;
    resized();
}

void ScrollButtonView::createButtons()
{
    horizontalPreviousButton = makeButton ("horizontalPreviousButton", ScrollButton::horizontalPrevious);
    horizontalNextButton = makeButton ("horizontalNextButton", ScrollButton::horizontalNext);
    verticalPreviousButton = makeButton ("verticalPreviousButton", ScrollButton::verticalPrevious);
    verticalNextButton = makeButton ("verticalNextButton", ScrollButton::verticalNext);
    horizontalPreviousButton->setSize (10, getHeight());
    horizontalNextButton->setSize (10, getHeight());
    verticalPreviousButton->setSize (getWidth(), 10);
    verticalNextButton->setSize (getWidth(), 10);
}

std::unique_ptr<ScrollButton> ScrollButtonView::makeButton (const juce::String& name, int direction)
{
    return std::make_unique<ScrollButton> (name, direction, *controller);
}

ScrollButton* ScrollButtonView::getButton (int direction) const
{
    for (auto* b : { horizontalPreviousButton.get(), horizontalNextButton.get(), verticalPreviousButton.get(), verticalNextButton.get() })
        if (b != nullptr && b->getDirection() == direction)
            return b;
    return nullptr;
}

void ScrollButtonView::setShowHorizontalButtons (bool show)
{
    showHorizontalButtons = show;
    layout();
}

void ScrollButtonView::setShowVerticalButtons (bool show)
{
    showVerticalButtons = show;
    layout();
}

void ScrollButtonView::resized()
{
    if (horizontalPreviousButton != nullptr)
    {
        horizontalPreviousButton->setBounds (0, 0, horizontalPreviousButton->getWidth(), getHeight());
        horizontalNextButton->setBounds (getWidth() - horizontalNextButton->getWidth(), 0, horizontalNextButton->getWidth(), getHeight());
        verticalPreviousButton->setBounds (0, 0, getWidth(), verticalPreviousButton->getHeight());
        verticalNextButton->setBounds (0, getHeight() - verticalNextButton->getHeight(), getWidth(), verticalNextButton->getHeight());
    }
    layout();
}

void ScrollButtonView::layout()
{
    if (! initialised)
        return;
    const int left = showHorizontalButtons ? horizontalPreviousButton->getWidth() : 0;
    const int right = showHorizontalButtons ? horizontalNextButton->getWidth() : 0;
    const int top = showVerticalButtons ? verticalPreviousButton->getHeight() : 0;
    const int bottom = showVerticalButtons ? verticalNextButton->getHeight() : 0;
    controller->setBounds (left, top, getWidth() - left - right, getHeight() - top - bottom);
    updateButtons();
}

void ScrollButtonView::updateButtons()
{
    const auto at = controller->getViewPosition();
    const auto seen = controller->getVisibleSize();
    const auto size = controller->getContentSize();
    const struct
    {
        ScrollButton* button;
        bool shown, possible;
    } states[] = { { horizontalPreviousButton.get(), showHorizontalButtons, at.x > 0 },
                   { horizontalNextButton.get(), showHorizontalButtons, at.x + seen.x < size.x },
                   { verticalPreviousButton.get(), showVerticalButtons, at.y > 0 },
                   { verticalNextButton.get(), showVerticalButtons, at.y + seen.y < size.y } };
    for (const auto& s : states)
        if (s.button != nullptr)
        {
            s.button->setVisible (s.shown);
            s.button->setScrollingPossible (s.possible);
            s.button->repaint();
        }
}

void ScrollButtonView::buttonClicked (juce::Button* clicked)
{
    if (auto* button = dynamic_cast<ScrollButton*> (clicked))
        scrollButtonClicked (*button);
}

void ScrollButtonView::buttonStateChanged (juce::Button* changed)
{
    if (auto* button = dynamic_cast<ScrollButton*> (changed))
        scrollButtonStateChanged (*button);
}

void ScrollButtonView::scrollButtonClicked (ScrollButton& button)
{
    if (! button.isScrollingPossible())
        return;
    const int step = button.isNext() ? 1 : -1;
    if (button.isHorizontal())
        controller->scrollBy (step, 0);
    else
        controller->scrollBy (0, step);
    layout();
}
}
