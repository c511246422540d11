// A window manager can close the program's windows and read their titles: the
// close request is offered on a display where no manager has run yet (the
// atoms the framework looks for do not exist there until someone makes them),
// and the title is set as _NET_WM_NAME, also after the window is renamed.

// GoogleTest before the X headers, whose macros (None) it would not survive.
#include <gtest/gtest.h>

// The framework's X declarations; this unit is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <skarn/skarn_Window.h>
#include <skarn/skarn_WindowManagerHints.h>
#include <TestSupport.h>

#include <vector>

namespace
{
using Atoms = juce::XWindowSystemUtilities::Atoms;

::Window nativeWindow (juce::Component& c) { return (::Window) c.getPeer()->getNativeHandle(); }

/** The names of the atoms in the window's WM_PROTOCOLS. */
juce::StringArray protocolsOf (::Window window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto protocols = Atoms::getIfExists (display, "WM_PROTOCOLS");
    juce::StringArray names;
    if (protocols == None)
        return names;
    const juce::XWindowSystemUtilities::GetXProperty property (display, window, protocols, 0, 16, false, XA_ATOM);
    if (! property.success || property.data == nullptr)
        return names;
    const auto* atoms = reinterpret_cast<const unsigned long*> (property.data);
    for (unsigned long i = 0; i < property.numItems; ++i)
        if (atoms[i] != None)
            names.add (Atoms::getName (display, (Atom) atoms[i]));
    return names;
}

juce::String netNameOf (::Window window)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    const auto name = Atoms::getIfExists (display, "_NET_WM_NAME");
    if (name == None)
        return {};
    const juce::XWindowSystemUtilities::GetXProperty property (display, window, name, 0, 256, false,
                                                               juce::XWindowSystem::getInstance()->getAtoms().utf8String);
    if (! property.success || property.data == nullptr)
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (property.data), (int) property.numItems);
}
}

TEST (WindowManagerHints, AWindowMadeAfterTheAnnouncementOffersTheCloseRequestAndItsTitle)
{
    ASSERT_TRUE (skarn::announceCloseRequests());
    EXPECT_TRUE (skarn::announceCloseRequests()) << "a second call keeps what the first made";

    skarn::Window window ("first title", juce::Colours::black, juce::DocumentWindow::allButtons, true);
    window.setUsingNativeTitleBar (true);
    window.setBounds (10, 10, 300, 200);
    const auto protocols = protocolsOf (nativeWindow (window));
    EXPECT_TRUE (protocols.contains ("WM_DELETE_WINDOW")) << protocols.joinIntoString (",");
    EXPECT_EQ (netNameOf (nativeWindow (window)), "first title");

    const auto renamed = juce::String::fromUTF8 ("zweiter Titel \xc3\xa4");
    window.setName (renamed);
    EXPECT_EQ (netNameOf (nativeWindow (window)), renamed);

    // A native title bar switched off and on gives the window a new peer.
    window.setUsingNativeTitleBar (false);
    window.setUsingNativeTitleBar (true);
    EXPECT_EQ (netNameOf (nativeWindow (window)), renamed);
    EXPECT_TRUE (protocolsOf (nativeWindow (window)).contains ("WM_DELETE_WINDOW"));
}
