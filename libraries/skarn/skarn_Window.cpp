#include "skarn_Window.h"

#include "skarn_WindowManagerHints.h"

namespace skarn
{
namespace
{
bool externalDragOver = false;
// Counts the entries, so that a pending lowering sees a later entry.
uint32_t externalDragEntries = 0;
}

bool Window::isExternalDragOver() noexcept { return externalDragOver; }

void Window::externalDragEntered()
{
    externalDragOver = true;
    ++externalDragEntries;
}

void Window::externalDragLeft()
{
    const auto entries = externalDragEntries;
    juce::MessageManager::callAsync ([entries]
                                     {
                                         if (externalDragEntries == entries)
                                             externalDragOver = false;
                                     });
}

void Window::externalDragDropped() noexcept
{
    externalDragOver = false;
    ++externalDragEntries;
}

void Window::fileDragMove (const juce::StringArray&, int, int)
{
    if (! externalDragOver)
        externalDragEntered();
}

//==============================================================================
Window::Window (const juce::String& title, juce::Colour backgroundColour, int requiredButtonsToUse, bool addToDesktop)
    : DocumentWindow (title, backgroundColour, requiredButtonsToUse, addToDesktop)
{
    addMouseListener (&mouseWatcher, true);
    setWindowManagerName (*this);
}

void Window::setName (const juce::String& newName)
{
    DocumentWindow::setName (newName);
    setWindowManagerName (*this);
}

// A native title bar switched on or off gives the window a new peer.
void Window::parentHierarchyChanged()
{
    DocumentWindow::parentHierarchyChanged();
    setWindowManagerName (*this);
}

Window::~Window()
{
    removeMouseListener (&mouseWatcher);
    if (sideComponent != nullptr)
        removeChildComponent (sideComponent.get());
    sideComponent.reset();
}

void Window::setMenuBarSideComponent (juce::Component* component, int width, int height)
{
    if (component != nullptr && component == sideComponent.get())
        return;

    if (sideComponent != nullptr)
        removeChildComponent (sideComponent.get());
    sideComponent.reset (component);
    sideWidth = 0;
    sideHeight = 24;

    if (component != nullptr)
    {
        sideWidth = width > 0 ? width : 100;
        sideHeight = height > 0 ? height : getLookAndFeel().getDefaultMenuBarHeight();
        addAndMakeVisible (component);
        component->setEnabled (isActiveWindow());
    }
    resized();
}

juce::BorderSize<int> Window::getContentComponentBorder()
{
    auto border = getBorderThickness();
    if (isKioskMode())
        return border;

    const int b = border.getTop();
    int rowHeight = 0;
    if (auto* bar = getMenuBarComponent())
        rowHeight = bar->getHeight();
    if (sideComponent != nullptr)
        rowHeight = juce::jmax (rowHeight, sideHeight);
    const int t = (isUsingNativeTitleBar() && isOnDesktop()) ? 0 : getTitleBarHeight();
    border.setTop (b + rowHeight + t);
    return border;
}

void Window::resized()
{
    DocumentWindow::resized();

    const int b = getBorderThickness().getTop();
    if (auto* bar = getMenuBarComponent())
        bar->setSize (juce::jmax (0, getWidth() - (sideComponent != nullptr ? sideWidth : 0) - 2 * b), bar->getHeight());

    if (sideComponent != nullptr)
        sideComponent->setBounds (getWidth() - sideWidth - b, b + getTitleBarHeight(), sideWidth, sideHeight);
}

void Window::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();
    if (sideComponent != nullptr)
        sideComponent->setEnabled (isActiveWindow());
}

void Window::mouseDown (const juce::MouseEvent&) {}
void Window::mouseDrag (const juce::MouseEvent&) {}
}
