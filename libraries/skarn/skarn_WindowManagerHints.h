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
}
