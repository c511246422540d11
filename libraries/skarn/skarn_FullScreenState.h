#pragma once

// Switches a document window into a borderless mode that covers its whole
// monitor (taskbars included) and back, restoring every window property it
// changed on the way in.

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
class FullScreenState
{
public:
    explicit FullScreenState (juce::DocumentWindow& window);

    /** True while the mode set by this object is on. */
    bool isFullScreen() const;
    /** As isFullScreen: the maximised state of the window is deliberately not
        counted, so a maximised window keeps storing its position. */
    bool isFullScreenOrMaximised() const;

    /** Replaces the window state (the framework's window-state text, "x y w h")
        that switching the mode off restores. */
    void setSavedState (const juce::String& state);
    const juce::String& getSavedState() const noexcept { return savedState; }

    /** Always returns true. */
    bool setFullScreen (bool on);

private:
    juce::DocumentWindow& window;
    bool on = false;
    juce::String savedState;
    bool hadNativeTitleBar = false;
    int savedTitleBarHeight = 0;
    bool wasResizable = false;
    bool usedResizeCorner = false;
    bool wasFrameworkFullScreen = false;

    JUCE_DECLARE_NON_COPYABLE (FullScreenState)
};
}
