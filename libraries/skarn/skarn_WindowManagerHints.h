#pragma once

// What a window manager reads from the program's windows.
//
// The framework announces the close request (WM_DELETE_WINDOW in
// WM_PROTOCOLS) only when those atoms already exist on the X server when it
// connects: on a display where no window manager has run yet they do not, the
// windows announce nothing, and a manager that starts later can only kill the
// connection when the user closes the window. The framework also sets the
// title only as WM_NAME in UTF-8, which tools that read the title as
// _NET_WM_NAME (or WM_NAME as plain text) do not see.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace juce
{
class Component;
}

namespace skarn
{
/** Makes the close-request atoms exist and lets the framework's windows
    announce them. Call on the message thread before the first window goes on
    the desktop; windows made before keep what they announced. Without an X
    display it does nothing. Returns true when the windows announce it. */
bool announceCloseRequests();

/** Sets the window's title as _NET_WM_NAME too; nothing for a component
    that is not on the desktop. Message thread only. */
void setWindowManagerName (juce::Component& window);

/** Whether a window manager runs on the display (it announces itself on the
    root window); false without an X display. Message thread only. */
bool hasWindowManager();

/** Whether a window manager holds the window maximised (its _NET_WM_STATE
    holds both maximised states). The framework's own flag says only whether
    the program asked for it: a DJ who un-maximises the window through the
    window manager leaves it set, and without a window manager nothing ever
    maximises a window. False without an X display or off the desktop.
    Message thread only. */
bool isMaximisedByWindowManager (juce::Component& window);

/** Where the window's own top-left corner lies on the screen now, as the X
    server says (the framework's copy can lag a window manager's placing);
    nothing without an X display or off the desktop. Message thread only. */
std::optional<juce::Point<int>> getWindowScreenPosition (juce::Component& window);

/** The frame a window manager has put around the window now (its
    _NET_FRAME_EXTENTS); nothing without a window manager, an X display, or
    off the desktop. Message thread only. */
std::optional<juce::BorderSize<int>> getWindowManagerFrame (juce::Component& window);
}
