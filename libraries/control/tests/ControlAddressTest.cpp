#include <control/control_ControlAddress.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using control::ControlAddress;

namespace
{
struct TextCase
{
    const char* input;
    bool parses;
    const char* printed; // the text the parsed address prints
};

class AddressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P (AddressTextTest, ParsesAndPrints)
{
    const auto& c = GetParam();
    ControlAddress a (1, 1, 0, 9);
    const auto before = a;
    ASSERT_EQ (a.parse (juce::String (c.input)), c.parses) << c.input;
    if (c.parses)
    {
        EXPECT_EQ (a.toString(), juce::String (c.printed)) << c.input;
        // What toString wrote reads back to the same address.
        ControlAddress again;
        ASSERT_TRUE (again.parse (a.toString()));
        EXPECT_EQ (again, a);
        EXPECT_EQ (again.toString(), a.toString());
    }
    else
    {
        EXPECT_EQ (a, before);
        EXPECT_EQ (a.toString(), before.toString());
    }
}

INSTANTIATE_TEST_SUITE_P (Texts, AddressTextTest, ::testing::Values (
    TextCase { "@ctl[][][][]", true, "@ctl[][][][]" },
    TextCase { "[1][2][3][4]", true, "@ctl[0x1][0x2][0x3][0x4]" },
    TextCase { "@ctl[0x1][0x1][][0x2a]", true, "@ctl[0x1][0x1][][0x2a]" },
    TextCase { "@ctl[0x1][@][][0x5]", true, "@ctl[0x1][@][][0x5]" },
    TextCase { "@ctl[300][1][][1]", true, "@ctl[*][0x1][][0x1]" },
    TextCase { "@ctl[-5][1][][1]", true, "@ctl[][0x1][][0x1]" },
    TextCase { "@ctl[99999999999999][1][][1]", true, "@ctl[*][0x1][][0x1]" },
    TextCase { "@mod[@]", true, "@mod[@]" },
    TextCase { "@mod[*]", true, "@mod[*]" },
    TextCase { "@mod[99]", true, "@mod[*]" },
    TextCase { "@mod[0x3]", true, "@mod[0x3]" },
    TextCase { "@app[*]", true, "@app[*]" },
    TextCase { "@app[0x0ffffffe]", true, "@app[@]" },
    TextCase { "@app[4097]", true, "@app[0x1001]" },
    TextCase { "@cmd[0x3][0x10]", true, "@cmd[0x3][0x10]" },
    TextCase { "@nil", true, "@nil" },
    TextCase { "@ctl[0x1][0x1][][0x5] trailing text", true, "@ctl[0x1][0x1][][0x5]" },
    TextCase { "  @ctl [1] [1] [] [5]", true, "@ctl[0x1][0x1][][0x5]" },
    TextCase { "@app[", false, "" },
    TextCase { "@ctl[1][2][3]", false, "" },
    TextCase { "@mod[x]", false, "" },
    TextCase { "", false, "" },
    TextCase { "PlayPause", false, "" }));

TEST (ControlAddress, ModifierChannels)
{
    ControlAddress a;
    ASSERT_TRUE (a.parse (juce::String ("@mod[@]")));
    EXPECT_EQ (a.getValue(), 14u);
    ASSERT_TRUE (a.parse (juce::String ("@mod[*]")));
    EXPECT_EQ (a.getValue(), 15u);
    ASSERT_TRUE (a.parse (juce::String ("@mod[99]")));
    EXPECT_EQ (a.getValue(), 15u);
    ASSERT_TRUE (a.parse (juce::String ("@app[*]")));
    EXPECT_EQ (a.getValue(), 0x0FFFFFFFu);
}

TEST (ControlAddress, InvalidAddressesAreEqualAndSortFirst)
{
    ControlAddress nil;
    ASSERT_TRUE (nil.parse (juce::String ("@nil")));
    EXPECT_FALSE (nil.isValid());
    EXPECT_EQ (nil, ControlAddress());
    EXPECT_FALSE (nil < ControlAddress());
    EXPECT_TRUE (nil < ControlAddress (1));
    EXPECT_TRUE (nil < ControlAddress ((juce::uint8) 1));
    EXPECT_TRUE (ControlAddress (5) < ControlAddress (1, 1, 1));
    EXPECT_TRUE (ControlAddress (1, 1, 0, 5) < ControlAddress (1, 2, 0, 1));
}

TEST (ControlAddress, Increment)
{
    ControlAddress a (1, 253, 253, 253);
    a.increment();
    EXPECT_EQ (a, ControlAddress (2, 1, 1, 1));

    auto m = ControlAddress::modifier (13);
    m.increment();
    EXPECT_EQ (m.getValue(), 14u);
    m.increment();
    EXPECT_EQ (m.getValue(), 1u);

    ControlAddress app (41);
    app.increment();
    EXPECT_EQ (app.getValue(), 42u);
}

TEST (ControlAddress, KindsPatternsAndCounts)
{
    struct Case { ControlAddress address; int kind; juce::uint32 count; bool pattern; };
    const Case cases[] = {
        { ControlAddress(), 0, 0, false },
        { ControlAddress (0x1001), 1, 1, false },
        { ControlAddress (0x0FFFFFFF), 1, 0x0FFFFFFC, false },
        { ControlAddress ((juce::uint8) 15), 4, 12, false },
        { ControlAddress ((juce::uint8) 3), 4, 1, false },
        { ControlAddress (1, 1, 0, 5), 8, 1, false },
        { ControlAddress (1, 255, 0, 5), 8, 252, true },
        { ControlAddress (1, 254, 0, 0), 6, 1, true },
        { ControlAddress (255, 255, 0, 0), 6, 252 * 252, true },
        { ControlAddress (0, 0, 0, 0), 0, 1, false },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        EXPECT_EQ (c.address.getSpaceKind(), c.kind) << c.address.toString();
        EXPECT_EQ (c.address.countConcrete(), c.count) << c.address.toString();
        EXPECT_EQ (c.address.isPattern(), c.pattern) << c.address.toString();
    }
}

TEST (ControlAddress, SetFieldFollowsThePositionScale)
{
    ControlAddress a (1, 2, 3, 4);
    a.setField (8, 9);
    a.setField (7, 8);
    a.setField (6, 7);
    a.setField (5, 6);
    EXPECT_EQ (a, ControlAddress (6, 7, 8, 9));
    a.setField (42, 1);
    EXPECT_EQ (a, ControlAddress (6, 7, 8, 9));
    a.setField (0, 0);
    EXPECT_FALSE (a.isValid());
}
}
