#pragma once

// A skin layout for the session tests: an in-memory skin loaded into the
// process-wide layout manager, inside a window on the desktop.

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <maquillage/maquillage_LayoutManager.h>
#include <maquillage/maquillage_SkinSource.h>

#include <map>

namespace druvo::test
{
class SessionTestSkinSource : public maquillage::SkinSource
{
public:
    explicit SessionTestSkinSource (juce::String application) : text (std::move (application)) {}
    juce::String getMainDocumentText() override { return text; }
    juce::String loadText (const juce::String& path) override { return path == "application.xml" ? text : juce::String(); }
    juce::Image loadImage (const juce::String&) override { return {}; }

private:
    juce::String text;
};

/** A layout of the session block holding the six unit blocks (any of them
    can be left out, and the session block too), each in its own colour. */
inline juce::String sessionLayout (const juce::StringArray& leaveOut = {}, bool withSession = true)
{
    struct Block { const char* id; int x, y; const char* colour; };
    const Block blocks[] = { { "playerA", 0, 0, "fff0c830" }, { "playerB", 300, 0, "fff04630" },
                             { "sampler1", 0, 100, "ffa08020" }, { "sampler2", 300, 100, "ffa02c20" },
                             { "fx1Label", 0, 200, "ff605010" }, { "fx2Label", 300, 200, "ff601a10" } };
    juce::String classes = "<all x='0' y='0' width='600' height='300' background-color='ff202020'/>";
    juce::String children;
    for (const auto& b : blocks)
    {
        classes << "<" << b.id << "Class x='" << b.x << "' y='" << b.y << "' width='296' height='96' background-color='" << b.colour << "'/>";
        if (! leaveOut.contains (b.id))
            children << "<block id='" << b.id << "' class='" << b.id << "Class'/>";
    }
    const auto body = "<block id='" + juce::String (withSession ? "session" : "other") + "' class='all'>" + children + "</block>";
    return "<application><head><style>" + classes + "</style></head><body>" + body + "</body></application>";
}

/** The layout manager showing a layout in a window of its own for one test. */
struct SessionLayoutFixture
{
    explicit SessionLayoutFixture (const juce::String& application)
    {
        content.setSize (600, 300);
        window = std::make_unique<tandro::test::TestWindow> (content);
        auto* manager = maquillage::LayoutManager::getInstance();
        manager->initialise (&content, nullptr, 0, 0, false, false);
        loaded = manager->loadApplication (new SessionTestSkinSource (application), true, false, true);
        manager->relayout (false);
        auto& peer = window->getPeer();
        focused = tandro::test::runMessageLoopUntil ([&] { peer.grabFocus(); return peer.isFocused(); });
    }

    /** The focus rules need the window to hold the system's focus; another
        program's window on the same display (tests run side by side) can take
        it at any time, so tests call this again before each focus change.
        The display answers at once that the window has the focus, but the
        framework gives the window's components their keyboard focus back
        only when it handles the focus event, so this waits for that too
        (for layouts in which a component takes the keyboard focus). */
    bool holdSystemFocus()
    {
        auto& peer = window->getPeer();
        return tandro::test::runMessageLoopUntil ([&] {
            if (! peer.isFocused())
                peer.grabFocus();
            return peer.isFocused() && peer.getComponent().hasKeyboardFocus (true);
        });
    }

    /** Waits for the component of that id to hold the keyboard focus, taking
        the system's focus back whenever another window has taken it (the
        framework then gives the component its focus back). */
    bool waitForFocus (const juce::String& id)
    {
        auto& peer = window->getPeer();
        return tandro::test::runMessageLoopUntil ([&] {
            if (! peer.isFocused())
                peer.grabFocus();
            auto* component = find (id);
            return component != nullptr && component->hasKeyboardFocus (true);
        });
    }

    /** Gives the keyboard focus to the element with that id and waits until it
        has it. The tests share one display, so another test's window may take
        the window's focus meanwhile: it is asked for again until it holds. */
    bool focusOn (const juce::String& id)
    {
        auto& peer = window->getPeer();
        return tandro::test::runMessageLoopUntil ([&] {
            auto* component = find (id);
            if (component == nullptr)
                return false;
            if (! peer.isFocused())
                peer.grabFocus();
            if (! component->hasKeyboardFocus (true))
                component->grabKeyboardFocus();
            return component->hasKeyboardFocus (true);
        });
    }

    ~SessionLayoutFixture()
    {
        maquillage::LayoutManager::getInstance()->clearLayout (true, true, true);
        window.reset();
    }

    juce::Component* find (const juce::String& id) const
    {
        return maquillage::LayoutManager::getInstance()->findComponentById (id);
    }

    juce::Component content;
    std::unique_ptr<tandro::test::TestWindow> window;
    int loaded = -1;
    bool focused = false;
};
}
