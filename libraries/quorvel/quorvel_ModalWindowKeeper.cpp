#include "quorvel_ModalWindowKeeper.h"

#if JUCE_LINUX
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>
 // Xlib's macros clash with the names of the program's code.
 #undef None
 #undef Bool
 #undef Status
 #undef True
 #undef False
#endif

namespace quorvel
{
namespace
{
#if JUCE_LINUX
Display* xDisplay (void* d) { return static_cast<Display*> (d); }

::Window xWindowOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (::Window) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

/** The program's top-level windows on the X server (with the hidden ones too
    when asked). */
juce::Array<::Window> ownWindows (bool hiddenToo = false)
{
    juce::Array<::Window> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && (hiddenToo || c->isShowing()))
            if (const auto w = xWindowOf (*c); w != 0)
                windows.add (w);
    return windows;
}

/** The topmost of the program's showing windows, 0 for none. */
::Window topmostOwnWindow (Display* d)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
        return 0;
    // Bottom to top: the last of the program's windows is the topmost.
    const auto own = ownWindows();
    ::Window top = 0;
    for (unsigned int i = 0; i < count; ++i)
        if (own.contains (children[i]))
            top = children[i];
    if (children != nullptr)
        XFree (children);
    return top;
}

/** Whether the X focus window is no window: none, the pointer's root or the root. */
bool isNoWindow (Display* d, ::Window focus)
{
    return focus == 0 || focus == PointerRoot || focus == DefaultRootWindow (d);
}
#endif
} // namespace

ModalWindowKeeper::ModalWindowKeeper()
{
#if JUCE_LINUX
    if (auto* d = XOpenDisplay (nullptr))
    {
        display = d;
        // A window manager announces itself on the root window.
        const auto check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", 1);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        windowManager = check != 0
                        && XGetWindowProperty (d, DefaultRootWindow (d), check, 0, 1, 0, XA_WINDOW, &type, &format,
                                               &count, &after, &data) == Success
                        && count > 0;
        if (data != nullptr)
            XFree (data);
    }
#endif
    startTimer (100);
}

ModalWindowKeeper::~ModalWindowKeeper()
{
    stopTimer();
#if JUCE_LINUX
    if (display != nullptr)
        XCloseDisplay (xDisplay (display));
#endif
}

void ModalWindowKeeper::askWindowManagerToKeepAbove (juce::Component& window) const
{
#if JUCE_LINUX
    const auto target = xWindowOf (window);
    if (display == nullptr || ! windowManager || target == 0)
        return;
    // The window manager's own request for a window's state (the extended
    // window manager hints): add "above".
    auto* d = xDisplay (display);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom (d, "_NET_WM_STATE", 0);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = (long) XInternAtom (d, "_NET_WM_STATE_ABOVE", 0);
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = 1; // asked by a program
    XSendEvent (d, DefaultRootWindow (d), 0, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync (d, 0);
#else
    juce::ignoreUnused (window);
#endif
}

bool ModalWindowKeeper::isAboveTheOtherWindows (juce::Component& window) const
{
#if JUCE_LINUX
    const auto target = xWindowOf (window);
    if (display == nullptr || windowManager || target == 0)
        return true;
    const auto top = topmostOwnWindow (xDisplay (display));
    return top == 0 || top == target;
#else
    juce::ignoreUnused (window);
    return true;
#endif
}

bool ModalWindowKeeper::hasInputFocus (juce::Component& window) const
{
#if JUCE_LINUX
    const auto target = xWindowOf (window);
    if (display == nullptr || target == 0)
        return true;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (xDisplay (display), &focus, &revert);
    return focus == target;
#else
    juce::ignoreUnused (window);
    return true;
#endif
}

bool ModalWindowKeeper::isKeyboardWithNoWindow() const
{
#if JUCE_LINUX
    if (display == nullptr)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (xDisplay (display), &focus, &revert);
    return isNoWindow (xDisplay (display), focus);
#else
    return false;
#endif
}

ModalWindowKeeper::KeyboardBack ModalWindowKeeper::giveKeyboardBack()
{
#if JUCE_LINUX
    if (display == nullptr || windowManager)
        return KeyboardBack::settled;
    auto* d = xDisplay (display);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    // One of the program's showing windows has it: nothing to give. Another
    // program's window may have it, or a closing window of the program's
    // until the X server reverts it to the root: asked again a moment later.
    if (ownWindows().contains (focus))
        return KeyboardBack::settled;
    if (! isNoWindow (d, focus) && ! ownWindows (true).contains (focus))
        return KeyboardBack::withAnotherProgram;
    const auto top = topmostOwnWindow (d);
    XWindowAttributes attributes {};
    if (top == 0 || XGetWindowAttributes (d, top, &attributes) == 0 || attributes.map_state != IsViewable)
        return KeyboardBack::later;
    XSetInputFocus (d, top, RevertToParent, CurrentTime);
    XSync (d, 0);
    return KeyboardBack::settled;
#else
    return KeyboardBack::settled;
#endif
}

bool ModalWindowKeeper::keepModalWindowInFront()
{
    auto* modal = juce::Component::getCurrentlyModalComponent (0);
    if (modal == nullptr)
    {
        kept = nullptr;
        if (keyboardToGiveBack > 0)
        {
            const auto back = giveKeyboardBack();
            if (back == KeyboardBack::settled)
                keyboardToGiveBack = 0;
            else if (back == KeyboardBack::later)
                --keyboardToGiveBack;
        }
        return false;
    }
    auto* window = modal->getTopLevelComponent();
    if (window == nullptr || window->getPeer() == nullptr || ! window->isShowing())
        return true;
    // Popup menus and other temporary windows stack above the rest by
    // themselves and close when something else takes the focus: they are
    // left alone.
    if ((window->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
        return true;

    if (kept.getComponent() != window)
    {
        // A window manager keeps it above from these; a bare X server needs more.
        kept = window;
        keyboardToGiveBack = giveBackTries;
        // The window is kept as it is shown: the framework makes a window
        // always on top on Linux only by making it anew, and a click the DJ
        // had made on the one shown (on its button, say) would go with it,
        // as would a modal part of a window being typed into. A window
        // manager is asked to keep it above instead; without one the keeper
        // restacks it below.
        askWindowManagerToKeepAbove (*window);
        window->toFront (true);
        if (! modal->hasKeyboardFocus (true))
            modal->grabKeyboardFocus();
    }
#if JUCE_LINUX
    if (display == nullptr || windowManager)
        return true;
    auto* d = xDisplay (display);
    const auto target = xWindowOf (*window);
    bool changed = false;
    if (! isAboveTheOtherWindows (*window))
    {
        XRaiseWindow (d, target);
        changed = true;
    }
    // The keyboard is taken back from the program's other windows only.
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (d, &focus, &revert);
    const bool focusIsOurs = focus == 0 || focus == PointerRoot || ownWindows().contains (focus);
    XWindowAttributes attributes {};
    if (focus != target && focusIsOurs && XGetWindowAttributes (d, target, &attributes) != 0
        && attributes.map_state == IsViewable)
    {
        XSetInputFocus (d, target, RevertToParent, CurrentTime);
        changed = true;
    }
    if (changed)
        XSync (d, 0);
#endif
    return true;
}
} // namespace quorvel
