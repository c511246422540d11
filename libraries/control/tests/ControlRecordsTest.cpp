#include <control/control_ControlCommand.h>
#include <control/control_ControlInfo.h>
#include <control/control_ControlState.h>
#include <control/control_ModifierMask.h>
#include <control/control_Modifiers.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

using namespace control;

namespace
{
TEST (ControlRecords, Texts)
{
    EXPECT_EQ (ControlCommand().toString(), juce::String ("@nil .= null"));
    EXPECT_EQ (ControlCommand (ControlAddress (1, 1, 5), ControlAction (ControlAction::SetNormal, ControlValue::normal (0.5))).toString(),
               juce::String ("@ctl[0x1][0x1][][0x5] .= SetNormal(.[0.5])"));

    const auto mod1 = ControlAddress::modifier (1);
    EXPECT_EQ (ControlState (mod1, ControlValue::logic (true)).toString(), juce::String ("@mod[0x1] == true"));
    EXPECT_EQ (ControlState (mod1, ControlValue::logic (true), true).toString(), juce::String ("@mod[0x1] == %"));
    EXPECT_EQ (ControlState (mod1, ControlValue::string ("x"), true).toString(), juce::String ("@mod[0x1] == "));

    ControlInfo info;
    info.address = ControlAddress (1, 1, 5);
    info.valueType = ControlValue::logicType;
    info.name = "PlayPause";
    EXPECT_EQ (info.toString(), juce::String ("@ctl[0x1][0x1][][0x5] .: Logic (PlayPause)"));
    info.category = "Player";
    info.group = "CdJog";
    EXPECT_EQ (info.toString(), juce::String ("@ctl[0x1][0x1][][0x5] .: Logic (PlayPause, of Player, in CdJog)"));
}

TEST (ControlRecords, CommandFlags)
{
    ControlInfo info;
    constexpr int otherFlag = 0x100; // a bit a control info does not carry
    info.setFromCommandFlags (ControlInfo::disabledFlag | ControlInfo::hiddenFlag | ControlInfo::unmappableFlag | otherFlag);
    EXPECT_FALSE (info.enabled);
    EXPECT_TRUE (info.hidden);
    EXPECT_TRUE (info.mappable) << "the framework's 0x40 of a command does not make it unmappable";
    EXPECT_FALSE (info.ticked);
    info.mappable = false;

    int flags = otherFlag | ControlInfo::tickedFlag;
    info.toCommandFlags (flags);
    EXPECT_EQ (flags, otherFlag | ControlInfo::disabledFlag | ControlInfo::hiddenFlag | ControlInfo::unmappableFlag);
}

TEST (ModifierMask, ChannelKindsAreLimitedToTwelveBits)
{
    ASSERT_EQ (getModifierChannelKind (9), LogicModifierChannel);
    ASSERT_EQ (getModifierChannelKind (10), SelectorModifierChannel);
    EXPECT_FALSE (setModifierChannelKind (9, SelectorModifierChannel));
    EXPECT_EQ (getModifierChannelKind (9), LogicModifierChannel);
    EXPECT_FALSE (setModifierChannelKind (11, LogicModifierChannel));
}

TEST (ModifierMask, TextAndXmlRoundTrip)
{
    ModifierMask mask;
    mask.setSelector (10, 5);
    mask.setLogic (2, true);
    EXPECT_EQ (mask.toString(), juce::String ("ML2, MS10=5"));
    EXPECT_EQ (mask.getBits(), (1u << 1) | (5u << 9));

    juce::XmlElement e ("mapping");
    mask.writeXml (e);
    ModifierMask read;
    EXPECT_TRUE (read.readXml (e));
    EXPECT_EQ (read, mask);

    struct Case { const char* text; bool ok; const char* result; };
    const Case cases[] = {
        { "ML1, MX2", false, "ML1" },
        { "ML1, ML3, MS10=2", true, "ML1, ML3, MS10=2" },
        { "MS10=8", false, "" },
        { "ML11", false, "" },
        { "ML10", false, "" },
        { "", true, "" },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        juce::XmlElement x ("m");
        x.setAttribute ("modifiers", c.text);
        ModifierMask m;
        EXPECT_EQ (m.readXml (x), c.ok) << c.text;
        EXPECT_EQ (m.toString(), juce::String (c.result)) << c.text;
    }

    juce::XmlElement empty ("m");
    ModifierMask().writeXml (empty);
    EXPECT_FALSE (empty.hasAttribute ("modifiers"));
}

struct Recorder : Modifiable
{
    void modifierChanged (Channel<Mod> c, const ControlValue& v) override { calls.push_back ({ (int) c, v }); }
    std::vector<std::pair<int, ControlValue>> calls;
};

TEST (Modifiers, PerformingTellsTheListenersOfChanges)
{
    Modifiers modifiers;
    modifiers.declareChannel (1, "ShiftLogic1", "Shift 1", ControlValue::logicType);
    Recorder recorder;
    modifiers.addListener (&recorder);

    const ControlCommand toggle (ControlAddress::modifier (1), ControlAction (ControlAction::ToggleLogic));
    EXPECT_TRUE (modifiers.performHere (toggle, modifiers));
    EXPECT_TRUE (modifiers.performHere (toggle, modifiers));
    ASSERT_EQ (recorder.calls.size(), 2u);
    EXPECT_TRUE (recorder.calls[0].second.getLogic());
    EXPECT_FALSE (recorder.calls[1].second.getLogic());

    const ControlCommand setFalse (ControlAddress::modifier (1), ControlAction (ControlAction::SetLogic, ControlValue::logic (false)));
    EXPECT_FALSE (modifiers.performHere (setFalse, modifiers));
    EXPECT_EQ (recorder.calls.size(), 2u);

    EXPECT_FALSE (modifiers.performHere (ControlCommand (ControlAddress (1, 1, 1), ControlAction (ControlAction::Trigger)), modifiers));
    modifiers.removeListener (&recorder);
}

TEST (Modifiers, SelectorValuesStayInZeroToSeven)
{
    Modifiers modifiers;
    modifiers.declareChannel (10, "ShiftSelector", "Selector", ControlValue::integerType);
    const ControlCommand down (ControlAddress::modifier (10), ControlAction (ControlAction::AddInteger, ControlValue::integer (-1)));
    EXPECT_TRUE (modifiers.performHere (down, modifiers));
    EXPECT_EQ (modifiers.getChannelValue (10).getInteger(), 7);
}

TEST (Modifiers, DescribesDeclaredChannels)
{
    Modifiers modifiers;
    modifiers.declareChannel (10, "ShiftSelector", "Selector", ControlValue::integerType);
    EXPECT_EQ (modifiers.getNumControls(), 1);
    ControlInfo info;
    ASSERT_TRUE (modifiers.getControlInfo (0, info));
    EXPECT_EQ (info.address.toString(), juce::String ("@mod[0xa]"));
    EXPECT_EQ (info.category, juce::String ("Modifiers"));
    EXPECT_EQ (info.direction, 3);
    EXPECT_FALSE (modifiers.getControlInfo (1, info));
    EXPECT_TRUE (modifiers.findControlInfo (ControlAddress::modifier (10), info));
    EXPECT_FALSE (modifiers.findControlInfo (ControlAddress::modifier (1), info));
}
}
