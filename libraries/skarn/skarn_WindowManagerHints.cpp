// The X headers of the framework are needed here, and only here: this file
// is compiled on its own, outside the precompiled header and the unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_WindowManagerHints.h>

#include <algorithm>
#include <vector>

namespace skarn
{
bool announceCloseRequests()
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return false;

    using Atoms = juce::XWindowSystemUtilities::Atoms;
    auto& atoms = const_cast<Atoms&> (windowSystem->getAtoms());
    if (atoms.protocols != None && atoms.protocolList[Atoms::DELETE_WINDOW] != None)
        return true;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
            Atoms::getCreating (display, name);
    }
    // The framework looks its atoms up once, when it connects; looked up
    // again now, the windows made from here on announce the close request.
    atoms = Atoms (display);
    return atoms.protocols != None && atoms.protocolList[Atoms::DELETE_WINDOW] != None;
#else
    return false;
#endif
}

void setWindowManagerName (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = window.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr || &peer->getComponent() != &window)
        return;

    const auto handle = (::Window) peer->getNativeHandle();
    const auto title = window.getName().toStdString();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    const auto netName = juce::XWindowSystemUtilities::Atoms::getCreating (display, "_NET_WM_NAME");
    x->xChangeProperty (display, handle, netName, windowSystem->getAtoms().utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*> (title.data()), (int) title.size());
#else
    juce::ignoreUnused (window);
#endif
}

namespace
{
#if JUCE_LINUX || JUCE_BSD
::Display* openDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

::Window windowOf (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

// A property of 32-bit items of the window (at most `most` of them); none
// when it is not there or of another type.
std::vector<unsigned long> readProperty (::Display* display, ::Window window, const char* name, Atom type, long most)
{
    std::vector<unsigned long> items;
    const auto property = juce::XWindowSystemUtilities::Atoms::getIfExists (display, name);
    if (property == None || window == 0)
        return items;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x->xGetWindowProperty (display, window, property, 0, most, False, type, &actual, &format, &count, &after, &data) == Success
        && data != nullptr && actual == type && format == 32)
        items.assign (reinterpret_cast<const unsigned long*> (data), reinterpret_cast<const unsigned long*> (data) + count);
    if (data != nullptr)
        x->xFree (data);
    return items;
}
#endif
} // namespace

bool isMaximisedByWindowManager (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = openDisplay();
    if (display == nullptr)
        return false;
    const auto horizontal = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const auto vertical = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "_NET_WM_STATE_MAXIMIZED_VERT");
    const auto state = readProperty (display, windowOf (window), "_NET_WM_STATE", XA_ATOM, 64);
    const auto holds = [&] (Atom atom) { return atom != None && std::find (state.begin(), state.end(), atom) != state.end(); };
    return holds (horizontal) && holds (vertical);
#else
    juce::ignoreUnused (window);
    return false;
#endif
}

std::optional<juce::BorderSize<int>> getWindowManagerFrame (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = openDisplay();
    if (display == nullptr)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto sides = readProperty (display, windowOf (window), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (sides.size() != 4)
        return std::nullopt;
    return juce::BorderSize<int> ((int) sides[2], (int) sides[0], (int) sides[3], (int) sides[1]);
#else
    juce::ignoreUnused (window);
    return std::nullopt;
#endif
}

std::optional<juce::Point<int>> getWindowScreenPosition (juce::Component& window)
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = openDisplay();
    const auto handle = windowOf (window);
    if (display == nullptr || handle == 0)
        return std::nullopt;
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    auto* x = juce::X11Symbols::getInstance();
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    if (! x->xTranslateCoordinates (display, handle, x->xRootWindow (display, x->xDefaultScreen (display)), 0, 0, &rootX, &rootY, &child))
        return std::nullopt;
    return juce::Point<int> (rootX, rootY);
#else
    juce::ignoreUnused (window);
    return std::nullopt;
#endif
}

bool hasWindowManager()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = openDisplay();
    if (display == nullptr)
        return false;
    ::Window root = 0;
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        auto* x = juce::X11Symbols::getInstance();
        root = x->xRootWindow (display, x->xDefaultScreen (display));
    }
    return ! readProperty (display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty();
#else
    return false;
#endif
}
}
