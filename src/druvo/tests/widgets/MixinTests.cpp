#include <druvo/widgets/druvo_ColourPropertyValue.h>
#include <druvo/widgets/druvo_ExtendedComponent.h>
#include <druvo/widgets/druvo_Palette.h>

#include <settings/settings_PropertyValue.h>

#include "GuiTestSupport.h"
#include "ScopedEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CountingComponent : druvo::ExtendedComponent<>
{
    void paint (juce::Graphics&) override { ++paints; }
    void resized() override { ++layouts; }
    int paints = 0, layouts = 0;
};

settings::PropertyValue colourValue (juce::uint32 argb)
{
    return settings::PropertyValue (settings::ColourPropertyValue (juce::Colour (argb)));
}
}

TEST (Palette, DefaultsAndMarkerColours)
{
    druvo::Palette palette;
    const juce::uint32 expected[] = { 0xFF151515, 0xFF444444, 0xFFCCCCCC, 0xFFF08730, 0xFFF0C830, 0xFFF04630, 0xFF00FF00, 0xFFFF0000 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (palette[i].getARGB(), expected[i]) << i;
    EXPECT_EQ (druvo::Palette::nearBlack().getARGB(), 0xFF151515u);
    EXPECT_EQ (druvo::Palette::red().getARGB(), 0xFFFF0000u);
    EXPECT_EQ (&druvo::Palette::orange(), &druvo::Palette::getDefault()[3]);

    struct Case { int index; juce::uint32 argb; };
    const Case markers[] = { { 0, 0xFFD3D3D3 }, { 4, 0xFF0000CC }, { 8, 0xFFFF6600 }, { 9, 0xFF000000 }, { -1, 0xFF000000 }, { 1000, 0xFF000000 } };
    for (const auto& m : markers)
        EXPECT_EQ (druvo::getPaletteColour (m.index).getARGB(), m.argb) << m.index;
}

TEST (ExtendedComponent, ColourPropertiesAsNamed)
{
    druvo::test::ScopedEngine engine;
    CountingComponent c;
    const juce::uint32 expected[] = { 0xFF151515, 0xFF444444, 0xFFCCCCCC, 0xFFF08730, 0xFFF0C830, 0xFFF04630 };
    const char* names[] = { "backgroundColour", "shadingColour", "lightShadingColour", "mainColour", "goofyColour", "regularColour" };
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (names[i]);
        const auto value = c.getProperty (names[i]);
        ASSERT_NE (value.getCustomAs<settings::ColourPropertyValue>(), nullptr);
        EXPECT_EQ (value.getCustomAs<settings::ColourPropertyValue>()->colour.getARGB(), expected[i]);
    }
    EXPECT_FALSE (c.getProperty ("goofyColourKind").hasValue());

    druvo::PropertyDescription description;
    c.describeProperties (description);
    EXPECT_EQ (description.typeName, "Component");
    ASSERT_EQ (description.properties.size(), 6u);
    EXPECT_EQ (description.properties[4].first, "goofyColourKind");
    EXPECT_EQ (description.properties[5].first, "regularColourKind");
    EXPECT_EQ (description.properties[5].second, "Colour");
}

TEST (ExtendedComponent, SettingAColourRepaintsOnlyWhenItChanges)
{
    druvo::test::ScopedEngine engine;
    // colourChanged is the hook that repaints; it runs only for a new colour.
    struct Watched : CountingComponent
    {
        void colourChanged (int index, juce::Colour colour) override
        {
            ++changes;
            druvo::Coloured::colourChanged (index, colour);
        }
        int changes = 0;
    } c;
    c.setBounds (0, 0, 50, 50);

    struct Case { const char* name; juce::uint32 argb; bool accepted; bool repaints; };
    const Case cases[] = {
        { "mainColour", 0xFFF08730, true, false },   // the colour it already has
        { "mainColour", 0xFF102030, true, true },
        { "goofyColourKind", 0xFF102030, false, false },
        { "regularColour", 0xFF00FF00, true, true },
        { "regularColour", 0xFF00FF00, true, false },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        c.changes = 0;
        EXPECT_EQ (c.setProperty (k.name, colourValue (k.argb)), k.accepted);
        EXPECT_EQ (c.changes > 0, k.repaints);
    }
    EXPECT_EQ (c.getColour (druvo::Coloured::mainColour).getARGB(), 0xFF102030u);
    EXPECT_TRUE (c.setProperty ("backgroundColour", settings::PropertyValue ("not a colour")));
    EXPECT_EQ (c.getColour (0).getARGB(), 0xFF151515u);
}

TEST (ExtendedComponent, AChangedColourRepaintsTheShownComponent)
{
    druvo::test::ScopedEngine engine;
    CountingComponent c;
    c.setBounds (0, 0, 50, 50);
    tandro::test::TestWindow window (c);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.paints > 0; }));
    c.paints = 0;
    EXPECT_TRUE (c.setColour (druvo::Coloured::shadingColour, juce::Colours::red));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return c.paints > 0; }));
}

TEST (ExtendedComponent, ChildComponentsAsProperties)
{
    druvo::test::ScopedEngine engine;
    CountingComponent c;
    juce::Component first, second;
    EXPECT_TRUE (c.addComponent (settings::PropertyValue (settings::ComponentPropertyValue (&first))));
    EXPECT_TRUE (c.addComponent (settings::PropertyValue (settings::ComponentPropertyValue (&second))));
    EXPECT_TRUE (c.addComponent (settings::PropertyValue (7)));
    EXPECT_EQ (c.getNumComponents(), 2);
    EXPECT_FALSE (first.isVisible());
    EXPECT_EQ (c.getComponent (1).getCustomAs<settings::ComponentPropertyValue>()->component, &second);
    EXPECT_EQ (c.getComponent (5).getCustomAs<settings::ComponentPropertyValue>()->component, nullptr);
    EXPECT_EQ (c.getComponent(), &c);
    c.removeAllChildren();
}

TEST (ColourPropertyValue, TextForms)
{
    settings::ColourPropertyValue value (juce::Colours::black);
    EXPECT_EQ (value.toString(), "ff000000");
    value.fromString ("#FF00FF00");
    EXPECT_EQ (value.colour.getARGB(), 0xFF00FF00u);
    value.fromString ("12 34-56:78 9a");
    EXPECT_EQ (value.colour.getARGB(), 0x3456789Au);
    value.colour = juce::Colour (0x0000ABCDu);
    EXPECT_EQ (value.toString(), "abcd");
    EXPECT_EQ (value.getTypeName(), "Colour");
    EXPECT_EQ (static_cast<const settings::ColourPropertyValue&> (value.getDefault()).colour.getARGB(), 0xFF000000u);

    settings::ComponentPropertyValue component;
    EXPECT_EQ (component.toString(), "");
    EXPECT_EQ (component.getTypeName(), "Component");
    EXPECT_FALSE (component.isSameType (value));
    EXPECT_TRUE (value.isOfType ("Colour"));
}

TEST (Rocking, StateFollowsTheAspectWhenEnabled)
{
    druvo::test::ScopedEngine engine;
    struct Case { int w, h; bool wide; bool rocked; };
    const Case cases[] = { { 100, 100, false, true }, { 101, 100, false, false }, { 101, 100, true, true }, { 50, 100, true, false } };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.w) + "x" + juce::String (k.h));
        CountingComponent c;
        c.setRockedWhenWide (k.wide);
        c.setBounds (0, 0, k.w, k.h);
        EXPECT_EQ (c.isRocked(), k.rocked);
    }

    CountingComponent c;
    c.setBounds (0, 0, 200, 100);
    c.layouts = 0;
    c.setBounds (0, 0, 100, 200); // not enabled: nothing
    EXPECT_EQ (c.getRockingState(), 0);
    c.setRockingEnabled (true);
    c.layouts = 0;
    c.setBounds (0, 0, 100, 300); // rocked (not wide)
    EXPECT_EQ (c.getRockingState(), 1);
    EXPECT_EQ (c.layouts, 2); // its own resize, then the relayout of the change
    c.setBounds (0, 0, 100, 310);
    EXPECT_EQ (c.layouts, 3);
}

TEST (Orientable, LeftOfTheReferenceIsOne)
{
    druvo::test::ScopedEngine engine;
    juce::Component parent;
    parent.setBounds (0, 0, 400, 100);
    CountingComponent c, other;
    juce::Component reference;
    parent.addAndMakeVisible (c);
    parent.addAndMakeVisible (reference);
    parent.addAndMakeVisible (other);
    reference.setBounds (100, 0, 100, 50); // centre 150
    c.setBounds (100, 0, 100, 50);        // same centre: 0
    c.layouts = 0;
    c.setReferenceComponent (&reference);
    EXPECT_EQ (c.getOrientation(), 0);
    EXPECT_EQ (c.layouts, 1);
    c.layouts = 0;
    c.setReferenceComponent (&reference);
    EXPECT_EQ (c.layouts, 0);

    other.setBounds (0, 0, 50, 50);
    other.setReferenceComponent (&reference);
    EXPECT_EQ (other.getOrientation(), 1);
    other.setBounds (300, 0, 50, 50); // later moves do not recompute
    EXPECT_EQ (other.getOrientation(), 1);
    other.orientationChanged();
    EXPECT_EQ (other.getOrientation(), 0);
    other.setReferenceComponent (nullptr);
    EXPECT_EQ (other.getReferenceComponent(), nullptr);
}
