#include <mapped/mapped_OptionEditors.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace mapping;

namespace
{
PortMap saved (const MappingOptionEditor& editor)
{
    PortMap ports;
    editor.saveTo (ports);
    return ports;
}

struct Counting : MappingOptionEditorListener
{
    void optionChanged (MappingOptionEditor*) override { ++changes; }
    int changes = 0;
};
}

TEST (OptionEditors, ValuesAreStoredScaledAndReadBack)
{
    NormalValueOptionEditor normal;
    EXPECT_EQ (normal.getTitle(), "VALUE");
    EXPECT_EQ (saved (normal).at ("normal"), "0.01"); // starts at 1
    normal.getSlider().setValue (37);
    EXPECT_EQ (saved (normal).at ("normal"), "0.37");
    normal.loadFrom ({ { "normal", "0.5" } });
    EXPECT_EQ (normal.getSlider().getValue(), 50.0);
    normal.loadFrom ({ { "normal", "7" } }); // held in its range
    EXPECT_EQ (normal.getSlider().getValue(), 100.0);

    IntegerValueOptionEditor integer ("VALUE", "integer", -100, 100);
    integer.loadFrom ({ { "integer", "-5" } });
    EXPECT_EQ (saved (integer).at ("integer"), "-5");
    integer.loadFrom ({ { "integer", "nonsense" } }); // unreadable: 0
    EXPECT_EQ (saved (integer).at ("integer"), "0");

    RangeOptionEditor range ("ON-RANGE");
    EXPECT_EQ (saved (range), (PortMap { { "range begin", "0" }, { "range end", "1" } }));
    range.loadFrom ({ { "range begin", "0.25" }, { "range end", "0.75" } });
    EXPECT_EQ (range.getBegin().getValue(), 25.0);
    EXPECT_EQ (range.getEnd().getValue(), 75.0);
    EXPECT_EQ (saved (range), (PortMap { { "range begin", "0.25" }, { "range end", "0.75" } }));
}

TEST (OptionEditors, LogicTakeOverAndAutoRepeatSwitches)
{
    InvertOptionEditor invert;
    OnTheEdgeOptionEditor edge;
    EXPECT_EQ (saved (invert), (PortMap { { "on", "off" } }));
    invert.loadFrom ({ { "on", "on" } });
    edge.loadFrom ({ { "on", "On" } }); // the comparison is exact
    EXPECT_EQ (saved (invert), (PortMap { { "on", "on" } }));
    EXPECT_EQ (saved (edge), (PortMap { { "on", "off" } }));

    TakeOverOptionEditor takeOver;
    takeOver.loadFrom ({ { "action", "" } }); // unknown: unchanged
    EXPECT_EQ (saved (takeOver).at ("action"), "SetNormalTakeOver");
    takeOver.loadFrom ({ { "action", "SetNormal" } });
    EXPECT_EQ (saved (takeOver).at ("action"), "SetNormal");

    AutoRepeatOptionEditor repeat;
    EXPECT_FALSE (repeat.getRepeatTime().isEnabled());
    EXPECT_EQ (saved (repeat), (PortMap { { "Repeat Time", "0" }, { "Start Time", "500" }, { "Repeat Acceleration", "0.1" } }));
    repeat.loadFrom ({ { "Repeat Time", "120" }, { "Start Time", "300" }, { "Repeat Acceleration", "0.5" } });
    EXPECT_TRUE (repeat.getToggle().getValue());
    EXPECT_TRUE (repeat.getFirstRepeat().isEnabled());
    EXPECT_EQ (saved (repeat), (PortMap { { "Repeat Time", "120" }, { "Start Time", "300" }, { "Repeat Acceleration", "0.5" } }));
    repeat.loadFrom ({ { "Repeat Time", "0" }, { "Start Time", "300" }, { "Repeat Acceleration", "0.5" } });
    EXPECT_FALSE (repeat.getToggle().getValue());
    EXPECT_FALSE (repeat.getAcceleration().isEnabled());
    EXPECT_EQ (saved (repeat).at ("Repeat Time"), "0"); // whatever the slider shows
    EXPECT_EQ (repeat.getRepeatTime().getValue(), 120.0);
    EXPECT_EQ (repeat.getRepeatTime().getSlider().getName(), "Repeat Time");
    EXPECT_EQ (repeat.getFirstRepeat().getSlider().getName(), "First Repeat Time");
}

TEST (OptionEditors, ChangesReachTheListenersAfterTheMessageLoopsTurn)
{
    AutoRepeatOptionEditor repeat;
    Counting counting;
    repeat.addListener (&counting);
    repeat.getToggle().getButton().triggerClick(); // a click: on, the sliders enabled
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counting.changes > 0; }));
    EXPECT_TRUE (repeat.getRepeatTime().isEnabled());
    const int clicked = counting.changes;
    repeat.getRepeatTime().setValue (250);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return counting.changes > clicked; }));
    repeat.removeListener (&counting);
}

TEST (OptionEditors, RangesAreCoupledByTheirMode)
{
    Value2OptionEditor ascending ("Output", "r", 0, 127, 1, 1);
    ascending.loadFrom ({ { "r", "50 50" } });
    tandro::test::runPendingMessages();
    ascending.getBegin().setValue (100); // not above the end: back to 50
    tandro::test::runPendingMessages();
    EXPECT_EQ (ascending.getBegin().getValue(), 50.0);
    EXPECT_EQ (ascending.getBegin().getSlider().getMaximum(), 127.0); // equal: both the whole range

    ascending.getEnd().setValue (80);
    tandro::test::runPendingMessages();
    EXPECT_EQ (ascending.getBegin().getValue(), 50.0);
    EXPECT_EQ (ascending.getBegin().getSlider().getMaximum(), 80.0);
    EXPECT_EQ (ascending.getEnd().getSlider().getMinimum(), 50.0);
    PortMap ports;
    ascending.saveTo (ports);
    EXPECT_EQ (ports.at ("r"), "50 80");

    Value2OptionEditor free ("- INPUT", "n", 0, 1, 0.01);
    EXPECT_EQ (saved (free).at ("n"), "0 1"); // from the minimum to the maximum
    free.loadFrom ({ { "n", "0.8 0.2" } });
    tandro::test::runPendingMessages();
    EXPECT_EQ (saved (free).at ("n"), "0.8 0.2");
}

TEST (OptionEditors, HexadecimalSlidersShowAndReadHex)
{
    CustomSlider slider ("s");
    slider.setRange (0, 16383, 1);
    slider.setHexadecimal (true);
    EXPECT_EQ (slider.getTextFromValue (16), "0x10");
    EXPECT_EQ (slider.getTextFromValue (255), "0xFF");
    for (const auto* text : { "0x1f", "1F", "0x1F", "1f" })
        EXPECT_EQ (slider.getValueFromText (text), 31.0) << text;
    slider.setHexadecimal (false);
    EXPECT_EQ (slider.getTextFromValue (16), "16");

    HexaValue2OptionEditor centre ("CENTER-VALUES", "centerCCandPWvalueRange", 0, 16383);
    centre.loadFrom ({ { "centerCCandPWvalueRange", "64 64" } });
    EXPECT_EQ (saved (centre).at ("centerCCandPWvalueRange"), "64 64"); // stored in decimal
    EXPECT_EQ (centre.getBegin().getSlider().getTextFromValue (64), "0x40");
    centre.setHexadecimal (false);
    EXPECT_EQ (centre.getBegin().getSlider().getTextFromValue (64), "64");
}

TEST (OptionEditors, TheColumnStacksTheLabelledWidgets)
{
    AutoRepeatOptionEditor repeat;
    repeat.setSize (150, 300);
    // The toggle without a label, 25 high; the sliders with one, 35 high.
    auto* toggleHolder = repeat.getToggle().getParentComponent();
    auto* repeatHolder = repeat.getRepeatTime().getParentComponent();
    ASSERT_NE (toggleHolder, nullptr);
    EXPECT_EQ (toggleHolder->getBounds(), juce::Rectangle<int> (15, 30, 120, 25));
    EXPECT_EQ (repeatHolder->getBounds(), juce::Rectangle<int> (15, 60, 120, 35));
    EXPECT_EQ (repeat.getRepeatTime().getBounds(), juce::Rectangle<int> (2, 14, 116, 20));
    auto* label = dynamic_cast<ParameterComponent*> (repeatHolder)->getLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Repeat time:");
    EXPECT_EQ (dynamic_cast<ParameterComponent*> (toggleHolder)->getLabel(), nullptr);
}

TEST (OptionEditors, PaintedWithTheirTitleOverTheWidgets)
{
    AutoRepeatOptionEditor repeat;
    repeat.setSize (150, 160);
    repeat.loadFrom ({ { "Repeat Time", "120" }, { "Start Time", "300" }, { "Repeat Acceleration", "0.5" } });
    const auto image = tandro::test::paintToImage (repeat);
    tandro::test::saveSnapshot (image);
    EXPECT_EQ (image.getPixelAt (3, 140).getARGB(), 0xFFD3D3D3u); // light grey
    EXPECT_EQ (image.getPixelAt (75, 20).getARGB(), 0xFF000000u); // the line under the title
    EXPECT_EQ (image.getPixelAt (0, 80).getARGB(), 0xFF000000u);  // the frame
    int titleInk = 0;
    for (int x = 30; x < 120; ++x)
        for (int y = 3; y < 18; ++y)
            titleInk += image.getPixelAt (x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT (titleInk, 40); // "AUTO-REPEAT"
}
