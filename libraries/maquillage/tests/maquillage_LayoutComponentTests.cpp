#include "maquillage_TestSkins.h"

#include <maquillage/maquillage_StylableComponents.h>
#include <maquillage/maquillage_XmlReader.h>

#include <gtest/gtest.h>

using namespace maquillage;

using test::styleOf;

TEST (LayoutComponent, NamesAndContent)
{
    LayoutComponent c (new StylableGenericComponent(), {}, nullptr, true);
    c.setName ("deck");
    EXPECT_EQ (c.getName(), "[deck]");
    EXPECT_EQ (c.getComponentID(), "deck");
    EXPECT_EQ (c.getId(), "deck");
    EXPECT_EQ (c.getContentComponent()->getName(), "deck");

    LayoutComponent empty (nullptr, {}, nullptr, false);
    empty.setName ("nothing");
    EXPECT_EQ (empty.getId(), "");
}

TEST (LayoutComponent, OverflowingChildrenLiveInTheScrollingProxy)
{
    LayoutComponent c (new StylableGenericComponent(), styleOf ("overflow='true'"), nullptr, true);
    ASSERT_NE (c.getViewport(), nullptr);
    LayoutComponent* children[4];
    for (auto*& child : children)
    {
        child = new LayoutComponent (new StylableGenericComponent(), {}, nullptr, true);
        c.addAndMakeVisible (child);
    }
    EXPECT_EQ (c.getNumChildComponents(), 2);
    EXPECT_EQ (c.getNumChildComponentsThroughProxies(), 6);
    EXPECT_EQ (c.getChildComponentThroughProxies (2), children[0]);
    EXPECT_EQ (c.getChildComponentThroughProxies (5), children[3]);
    EXPECT_EQ (c.getChildComponentThroughProxies (6), nullptr);
    EXPECT_EQ (children[1]->getParentLayoutComponent(), &c);
    EXPECT_EQ (c.getChildLayoutComponents().size(), 4);
}

TEST (LayoutComponent, NativeContentOutlivesItsSlot)
{
    juce::Component native;
    {
        auto* slot = new LayoutComponent (&native, {}, nullptr, false);
        slot->addAndMakeVisible (new LayoutComponent (new StylableGenericComponent(), {}, nullptr, true));
        EXPECT_EQ (native.getParentComponent(), slot);
        delete slot;
    }
    EXPECT_EQ (native.getParentComponent(), nullptr);
    native.setName ("still here");
}

TEST (LayoutComponent, EffectsAndCursors)
{
    LayoutComponent glow (new StylableGenericComponent(), styleOf ("effect='glow,3.5,ff00ff00' cursor='IBeamCursor'"), nullptr, true);
    ASSERT_NE (glow.getGlowEffect(), nullptr);
    EXPECT_EQ (glow.getContentComponent()->getComponentEffect(), glow.getGlowEffect());
    EXPECT_EQ (glow.getDescribedStyle().cursor.get(), 3);

    LayoutComponent shadow (new StylableGenericComponent(), styleOf ("effect='Shadow,4,0.5,2,3'"), nullptr, true);
    ASSERT_NE (shadow.getShadowEffect(), nullptr);
    EXPECT_EQ (shadow.getGlowEffect(), nullptr);

    LayoutComponent unknown (new StylableGenericComponent(), styleOf ("effect='blur,3'"), nullptr, true);
    EXPECT_EQ (unknown.getContentComponent()->getComponentEffect(), nullptr);
}

TEST (LayoutComponent, WindowStateSavesAndRestores)
{
    LayoutComponent c (new StylableGenericComponent(), styleOf ("isOnDesktop='0'"), nullptr, true);
    c.setName ("panel");
    auto saved = juce::parseXML (c.saveDesktopState());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "panel");
    EXPECT_EQ (saved->getNumAttributes(), 0);

    c.getDisplayedStyle().x.assign (10);
    c.getDisplayedStyle().y.assign (20);
    c.getDisplayedStyle().width.assign (300);
    c.getDisplayedStyle().height.assign (200);
    const auto text = c.saveDesktopState();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    saved = juce::parseXML (text);
    EXPECT_EQ (saved->getIntAttribute ("displayedStyle.width"), 300);
    EXPECT_EQ (saved->getIntAttribute ("describedStyle.isOnDesktop"), 0);

    LayoutComponent restored (new StylableGenericComponent(), {}, nullptr, true);
    juce::XmlElement zero ("panel");
    zero.setAttribute ("displayedStyle.width", 0);
    zero.setAttribute ("displayedStyle.height", 50);
    restored.restoreDesktopState (zero);
    EXPECT_FALSE (restored.getDescribedStyle().x.isSet());

    saved->setAttribute ("describedStyle.isOnDesktop", 1);
    restored.restoreDesktopState (*saved);
    EXPECT_EQ (restored.getDescribedStyle().width.get().value, 300);
    EXPECT_EQ (restored.getDescribedStyle().x.get().value, 10);
    EXPECT_EQ (restored.getDescribedStyle().isOnDesktop.get(), 1);
    EXPECT_EQ (restored.getWindowedBounds(), "10 20 300 200");
}

TEST (LayoutComponent, DesktopModesOnOneMonitor)
{
    LayoutComponent c (new StylableGenericComponent(), {}, nullptr, true);
    c.setSize (100, 80);
    c.setOnDesktop (1, false);
    EXPECT_TRUE (c.isOnDesktop());
    EXPECT_EQ (c.getDescribedStyle().isOnDesktop.get(), 1);

    if (juce::Desktop::getInstance().getDisplays().displays.size() == 1)
    {
        c.setOnDesktop (3, false);
        EXPECT_EQ (c.getDescribedStyle().isOnDesktop.get(), 1);
    }

    c.setOnDesktop (2, false);
    EXPECT_EQ (c.getDisplayedStyle().desktopState, 2);
    EXPECT_EQ (c.getWindowedBounds().isNotEmpty(), true);

    c.setOnDesktop (0, false);
    EXPECT_FALSE (c.isOnDesktop());

    c.setOnDesktop (1, false);
    c.userTriedToCloseWindow();
    EXPECT_FALSE (c.isVisible());
    EXPECT_FALSE (c.getDescribedStyle().visible.get());
    c.removeFromDesktop();
}

TEST (LayoutComponent, MouseEventsReachTheListeners)
{
    struct Recorder : LayoutComponent::Listener
    {
        void leftMouseDown (LayoutComponent*) override { events.add ("leftDown"); }
        void leftMouseUp (LayoutComponent*) override { events.add ("leftUp"); }
        void rightMouseDown (LayoutComponent*) override { events.add ("rightDown"); }
        juce::StringArray events;
    } recorder;

    LayoutComponent c (new StylableGenericComponent(), {}, nullptr, true);
    c.setBounds (0, 0, 50, 50);
    c.addListener (&recorder);
    c.addListener (nullptr);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (source, { 5.0f, 5.0f }, mods, 1.0f, 0, 0, 0, 0, c.getContentComponent(), c.getContentComponent(),
                                 juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
    };
    c.mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    c.mouseUp (event (juce::ModifierKeys::leftButtonModifier));
    c.mouseDown (event (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (recorder.events, juce::StringArray ({ "leftDown", "leftUp", "rightDown" }));
}
