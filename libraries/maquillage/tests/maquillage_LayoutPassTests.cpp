#include "maquillage_TestSkins.h"

#include <skarn/skarn_HeavyWeightWindowComponent.h>

#include <gtest/gtest.h>

using namespace maquillage;

namespace
{
juce::String boundsOf (test::ManagerFixture& f, const juce::StringArray& ids)
{
    juce::StringArray pieces;
    for (const auto& id : ids)
    {
        auto* c = f.find (id);
        pieces.add (c == nullptr ? juce::String ("none") : c->getBounds().toString());
    }
    return pieces.joinIntoString (" | ");
}
}

TEST (LayoutPass, PlacesAndSizesFromTheStyles)
{
    const struct
    {
        const char* name;
        const char* classes;
        const char* children;
        const char* ids;
        const char* expected;
    } cases[] = {
        { "three auto children share the parent", "<p width='300' height='10'/><a width='auto' height='10' xPositionning='left'/>"
          "<m width='auto' height='10' max-width='50' xPositionning='left'/>",
          "<block id='p' class='p'><block id='a1' class='a'/><block id='a2' class='a'/><block id='a3' class='a'/></block>",
          "a1 a2 a3", "0 0 100 10 | 100 0 100 10 | 200 0 100 10" },
        { "a maximum leaves the rest to the others", "<p width='300' height='10'/><a width='auto' height='10' xPositionning='left'/>"
          "<m width='auto' height='10' max-width='50' xPositionning='left'/>",
          "<block id='p' class='p'><block id='a1' class='a'/><block id='a2' class='a'/><block id='a3' class='m'/></block>",
          "a1 a2 a3", "0 0 125 10 | 125 0 125 10 | 250 0 50 10" },
        { "left stacking", "<s xPositionning='left' height='5'/>",
          "<block id='a' class='s' width='10'/>", "a", "0 0 0 5" },
        { "siblings stack from the left", "<l10 width='10' height='5' xPositionning='left'/><l20 width='20' height='5' xPositionning='left'/>"
          "<l30 width='30' height='5' xPositionning='left' margin-left='1'/><p padding-left='4' width='200' height='20'/>",
          "<block id='p' class='p'><block id='a' class='l10'/><block id='b' class='l20'/><block id='c' class='l30'/></block>",
          "a b c", "4 0 10 5 | 14 0 20 5 | 35 0 29 5" },
        { "right positioning", "<p width='200' height='20'/><r width='40' height='5' x='5' xPositionning='right'/>"
          "<rm width='40' height='5' x='5' xPositionning='right' margin-right='3'/>",
          "<block id='p' class='p'><block id='r' class='r'/></block><block id='q' class='p'><block id='rm' class='rm'/></block>",
          "r rm", "155 0 40 5 | 155 0 37 5" },
        { "children width", "<c width='children' height='5'/><k20 width='20' height='5' margin-left='2' margin-right='2'/>"
          "<k30 width='30' height='5' margin-left='2' margin-right='2'/><pc width='50%' height='5'/>",
          "<block id='c' class='c'><block id='k1' class='k20'/><block id='k2' class='k30'/><block id='k3' class='pc'/></block>",
          "c", "0 0 58 5" },
        { "percentages, padding and centring", "<p width='200' height='100' padding='10'/><h width='50%' height='25%' xPositionning='center' yPositionning='center'/>",
          "<block id='p' class='p'><block id='h' class='h'/></block>", "h", "65 50 90 20" },
        { "the maximum wins over the minimum", "<mm width='10' height='10' min-width='80' max-width='40'/>",
          "<block id='mm' class='mm'/>", "mm", "0 0 40 10" },
        { "positions clamp to their bounds", "<cl x='500' y='-20' width='10' height='10' max-x='100' min-y='3'/>",
          "<block id='cl' class='cl'/>", "cl", "100 3 10 10" },
        { "stacked from the bottom with margins", "<p width='100' height='100'/><b width='100%' height='20' yPositionning='bottom' margin-bottom='5'/>",
          "<block id='p' class='p'><block id='b1' class='b'/><block id='b2' class='b'/></block>", "b1 b2", "0 80 100 15 | 0 60 100 15" },
        { "text sizes", "<t width='text' height='text' font-height='20'/>", "<block id='t' class='t'>Hello</block><block id='u' class='t'/>",
          "u", "0 0 0 0" },
        { "hidden components keep their place", "<h visible='false' width='10' height='10'/>", "<block id='h' class='h'/>",
          "h", "0 0 0 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        test::ManagerFixture fixture;
        ASSERT_EQ (fixture.load (test::application (c.classes, c.children)), 0);
        EXPECT_EQ (boundsOf (fixture, juce::StringArray::fromTokens (c.ids, " ", {})), c.expected);
    }
}

TEST (LayoutPass, AutoSharesAndTextSizes)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<p width='300' height='90'/><t width='text' height='text' font-height='20'/>"
                                                "<a width='auto' height='auto' yPositionning='top'/><f height='30' width='10' yPositionning='top'/>"
                                                "<none width='100' height='10'/>",
                                                "<block id='p' class='p'><block id='f' class='f'/><block id='a' class='a'/></block>"
                                                "<block id='t' class='t'>Hello</block><block id='q' class='none'><block id='n' class='none'/></block>")),
               0);
    EXPECT_EQ (fixture.find ("a")->getBounds(), juce::Rectangle<int> (0, 30, 290, 60));
    EXPECT_EQ (fixture.find ("t")->getWidth(), juce::Font (20.0f).getStringWidth ("Hello"));
    EXPECT_EQ (fixture.find ("t")->getHeight(), 20);
    EXPECT_EQ (fixture.manager.getAutoShare (*fixture.find ("q"), true), 0);
}

TEST (LayoutPass, ADesktopStyleKeepsTheBoundsAndMakesAWindow)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<z isOnDesktop='0' width='50' height='50'/>"
                                                "<d isOnDesktop='1' x='30' y='40' width='120' height='90'/>",
                                                "<block id='z' class='z'/><block id='d' class='d'/>")),
               0);
    auto* z = fixture.find ("z");
    EXPECT_EQ (z->getBounds(), juce::Rectangle<int>());
    auto* d = fixture.find ("d");
    EXPECT_TRUE (d->isOnDesktop());
    EXPECT_EQ (fixture.manager.getDesktopWindows().size(), 1);
    EXPECT_EQ (d->getDisplayedStyle().desktopState, 1);
    EXPECT_EQ (d->getWidth(), 120);

    // The window is opaque, so it paints all of itself.
    ASSERT_TRUE (d->isOpaque());
    const auto snapshot = d->createComponentSnapshot (d->getLocalBounds());
    EXPECT_EQ (snapshot.getPixelAt (60, 45), d->findColour (juce::ResizableWindow::backgroundColourId));

    fixture.manager.relayout (false);
    EXPECT_EQ (fixture.manager.getDesktopWindows().size(), 1);

    fixture.manager.removeComponent ("d", 0);
    EXPECT_TRUE (fixture.manager.getDesktopWindows().isEmpty());
}

TEST (LayoutPass, AnimatedRelayoutsMoveAndFadeOverTime)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<w width='10' height='10'/>", "<block id='a' class='w'/>")), 0);
    auto* a = fixture.find ("a");
    a->getDescribedStyle().x.assign (StyleLength::pixels (100));
    fixture.manager.relayout (true);
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (a));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return a->getX() == 100; }, 5000));

    a->getDescribedStyle().visible.assign (false);
    fixture.manager.relayout (true);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! a->isVisible(); }, 5000));
    a->getDescribedStyle().visible.assign (true);
    fixture.manager.relayout (true);
    EXPECT_TRUE (a->isVisible());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return a->getAlpha() == 1.0f; }, 5000));
}

TEST (LayoutPass, ANativePlaceMakesItsWindowAnewAndOneOnTheDesktopComesBackInAWindowOfItsOwn)
{
    test::ManagerFixture fixture;
    ASSERT_EQ (fixture.load (test::application ("<in x='10' y='10' width='80' height='40'/>"
                                                "<d isOnDesktop='1' x='30' y='40' width='120' height='90'/>",
                                                "<native id='inside' class='in'/><native id='floating' class='d'/>"
                                                "<block id='plain' class='in'/>")),
               0);
    auto* inside = fixture.find ("inside");
    auto* floating = fixture.find ("floating");
    ASSERT_NE (inside, nullptr);
    ASSERT_NE (floating, nullptr);
    ASSERT_TRUE (floating->isOnDesktop());
    auto& insideWindow = dynamic_cast<skarn::HeavyWeightWindowComponent&> (*inside->getContentComponent());
    auto& floatingWindow = dynamic_cast<skarn::HeavyWeightWindowComponent&> (*floating->getContentComponent());
    ASSERT_TRUE (insideWindow.createWindowLocked());
    ASSERT_TRUE (floatingWindow.createWindowLocked());
    const auto insideHandle = insideWindow.getNativeHandle();
    const auto floatingHandle = floatingWindow.getNativeHandle();
    const auto peerHandle = floating->getPeer()->getNativeHandle();
    const int flags = floating->getPeer()->getStyleFlags();

    // Inside the skin: the place stays where it is, its window is new.
    EXPECT_TRUE (fixture.manager.recreateNativeWindow ("inside"));
    EXPECT_FALSE (inside->isOnDesktop());
    EXPECT_EQ (inside->getTopLevelComponent(), &fixture.window);
    EXPECT_NE (insideWindow.getNativeHandle(), 0);
    EXPECT_NE (insideWindow.getNativeHandle(), insideHandle);

    // On the desktop: a new window with the same style, the native window made in it.
    EXPECT_TRUE (fixture.manager.recreateNativeWindow ("floating"));
    ASSERT_TRUE (floating->isOnDesktop());
    EXPECT_EQ (floating->getPeer()->getStyleFlags(), flags);
    EXPECT_NE (floating->getPeer()->getNativeHandle(), peerHandle);
    EXPECT_NE (floatingWindow.getNativeHandle(), 0);
    EXPECT_NE (floatingWindow.getNativeHandle(), floatingHandle);
    EXPECT_EQ (fixture.manager.getDesktopWindows().size(), 1);

    // Nothing else is a native place.
    EXPECT_FALSE (fixture.manager.recreateNativeWindow ("plain"));
    EXPECT_FALSE (fixture.manager.recreateNativeWindow ("nothing"));
    EXPECT_FALSE (fixture.manager.recreateNativeWindow (""));
}
