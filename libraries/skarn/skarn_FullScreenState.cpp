#include "skarn_FullScreenState.h"

namespace skarn
{
FullScreenState::FullScreenState (juce::DocumentWindow& w) : window (w) {}

bool FullScreenState::isFullScreen() const { return on; }
bool FullScreenState::isFullScreenOrMaximised() const { return on; }

void FullScreenState::setSavedState (const juce::String& state) { savedState = state; }

bool FullScreenState::setFullScreen (bool shouldBeOn)
{
    if (shouldBeOn == on)
        return true;

    if (shouldBeOn)
    {
        const auto centre = window.localPointToGlobal (window.getLocalBounds().getCentre());
        juce::Rectangle<int> area (0, 0, 1280, 720);
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (centre))
            area = display->totalArea;

        on = true;
        wasFrameworkFullScreen = window.isFullScreen();
        if (wasFrameworkFullScreen)
            window.setFullScreen (false);
        savedState = window.getWindowStateAsString();

        hadNativeTitleBar = window.isUsingNativeTitleBar() && window.isOnDesktop();
        window.setUsingNativeTitleBar (false);
        savedTitleBarHeight = window.getTitleBarHeight();
        window.setTitleBarHeight (0);

        wasResizable = window.isResizable();
        if (wasResizable)
        {
            usedResizeCorner = false;
            for (auto* child : window.getChildren())
                if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
                    usedResizeCorner = true;
            window.setResizable (false, false);
        }

        window.setBounds (area.expanded (1));
        window.toFront (true);
    }
    else
    {
        on = false;
        if (hadNativeTitleBar)
            window.setUsingNativeTitleBar (true);
        if (wasResizable)
            window.setResizable (true, usedResizeCorner);
        window.setTitleBarHeight (savedTitleBarHeight);
        window.restoreWindowStateFromString (savedState);
        if (wasFrameworkFullScreen)
            window.setFullScreen (true);
    }
    return true;
}
}
