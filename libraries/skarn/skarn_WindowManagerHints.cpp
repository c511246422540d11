// The X headers of the framework are needed here, and only here: this file
// is compiled on its own, outside the precompiled header and the unity batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_WindowManagerHints.h>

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
}
