#include <quorvel/quorvel_AliasRegistry.h>

#include <control/control_Controllable.h>
#include <control/control_Modifiers.h>

#include "CaseTable.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using control::ControlAddress;
using control::ControlInfo;
using quorvel::AliasRegistry;

namespace
{
// A target that only describes a fixed list of controls; an empty name marks
// an index without a control.
class ListedControls : public control::Controllable
{
public:
    void add (const ControlAddress& address, const juce::String& name)
    {
        ControlInfo info;
        info.address = address;
        info.name = name;
        controls.push_back (info);
    }

    using Controllable::perform;
    int getNumControls() override { return (int) controls.size(); }
    bool getControlInfo (int index, ControlInfo& info) override
    {
        if (! juce::isPositiveAndBelow (index, (int) controls.size()) || controls[(size_t) index].name.isEmpty())
            return false;
        info = controls[(size_t) index];
        return true;
    }
    bool perform (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    bool performHere (const control::ControlCommand&, const control::Modifiers&) override { return false; }
    Controllable* getNextControllable() override { return nullptr; }
    bool findControlInfo (const ControlAddress&, ControlInfo&) override { return false; }
    bool getControlValue (const ControlAddress&, control::ControlValue&) override { return false; }
    void controllableHook (int) override {}

    std::vector<ControlInfo> controls;
};

ControlAddress player (juce::uint8 index, juce::uint8 control) { return { control::PlayerFamily, index, control }; }

struct AliasRegistryTest : ::testing::Test
{
    void SetUp() override
    {
        target.add (player (1, 1), "PlayPause");
        target.add (player (2, 1), "PlayPause");
        target.add (player (1, 2), "BendUp");
        target.add (player (10, 1), "PlayPause");
        target.add ({ control::SyncToolsFamily, 0, 7 }, "DelayA");
        target.add ({ control::SyncToolsFamily, 0, 8 }, "MatchAWithB");
        target.add ({ control::MixerFamily, 0, 3 }, "ChannelAMeter");
        target.add ({ control::TrackerFamily, 0, 4 }, "BrowseActiveBrowsable");
        target.add ({ control::FxFamily, 1, 5 }, "InputChannel");
        target.add ({ control::SamplerFamily, 1, 6 }, "Pad3BendDown");
        target.add ({ control::VideoFamily, 3, 2 }, "Crossfade");
        target.add ({ control::RecorderFamily, 0, 1 }, "Record");
        target.add ({ control::AudioControllerFamily, 0, 9 }, "Volume");
        target.add ({}, "");  // no control at this index
        target.add (ControlAddress::application (0x20012), "ExpandCollapseCollection");
        target.add (ControlAddress::application (0x20013), "ImportXMLCollection");
        target.add (ControlAddress::modifier (1), "ShiftLogic1");
        target.add ({ 42, 0, 1 }, "Strange");
        target.add ({ control::MixerFamily, 0, 0 }, "NotFullyGiven");

        registry.registerControls (target);
        registry.registerBuiltInSynonyms();
    }

    ListedControls target;
    AliasRegistry registry;
};
}

TEST (AliasRegistryTexts, ControlTextsByAddress)
{
    struct Case { ControlAddress address; const char* name; const char* text; };
    const Case cases[] = {
        { ControlAddress::application (5), "ShowFXs", "app(ShowFXs)" },
        { ControlAddress::modifier (3), "ShiftLogic3", "mod(ShiftLogic3)" },
        { { control::PlayerFamily, 1, 1 }, "PlayPause", "fam(Player)[0x1].PlayPause" },
        { { control::PlayerFamily, 10, 1 }, "PlayPause", "fam(Player)[0xa].PlayPause" },
        { { control::FxFamily, 0x2b, 1 }, "On", "fam(Fx)[0x2b].On" },
        { { control::SamplerFamily, 2, 1 }, "Pad1", "fam(Sampler)[0x2].Pad1" },
        { { control::VideoFamily, 1, 1 }, "Cut", "fam(Video)[0x1].Cut" },
        { { control::SyncToolsFamily, 0, 1 }, "DelayA", "fam(SyncTools).DelayA" },
        { { control::AudioControllerFamily, 0, 1 }, "Gain", "fam(AudioController).Gain" },
        { { control::TrackerFamily, 0, 1 }, "Browse", "fam(Tracker).Browse" },
        { { control::MixerFamily, 0, 1 }, "Fader", "fam(Mixer).Fader" },
        { { control::RecorderFamily, 0, 1 }, "Rec", "fam(Recorder).Rec" },
        { { 77, 0, 1 }, "X", "[nil].X" },
        { { control::MixerFamily, 0, 0 }, "NoControlByte", "[nil]" },
        { {}, "Invalid", "[nil]" },
        { ControlAddress::application (0), "Zero", "[nil]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AliasRegistry::makeControlText (c.address, c.name), juce::String (c.text)) << c.text;
}

TEST (AliasRegistryTexts, BuiltInSynonymsAreDistinctAndComplete)
{
    const auto& pairs = AliasRegistry::getBuiltInSynonyms();
    ASSERT_EQ (pairs.size(), 193u);

    std::set<juce::String> oldTexts;
    for (const auto& p : pairs)
        EXPECT_TRUE (oldTexts.insert (p.first).second) << p.first;

    EXPECT_EQ (pairs[0].first, "fam(Tracker).Browse");
    EXPECT_EQ (pairs[19].first, "fam(Matcher).delayA");
    EXPECT_EQ (pairs[19].second, "fam(SyncTools).DelayA");
    EXPECT_EQ (pairs[29].first, "app(ToggleDisplayMode)");
    EXPECT_EQ (pairs[30].first, "fam(Player)[0x1].CoarseBendUp");
    EXPECT_EQ (pairs[30].second, "fam(Player)[0x1].BendUp");
    EXPECT_EQ (pairs[45].first, "fam(Player)[*].FineBendDown");
    EXPECT_EQ (pairs[46].first, "fam(Sampler)[0x1].PadActiveCoarseBendUp");
    EXPECT_EQ (pairs[46].second, "fam(Sampler)[0x1].PadActiveBendUp");
    EXPECT_EQ (pairs[189].first, "fam(Sampler)[*].Pad8FineBendDown");
    EXPECT_EQ (pairs[189].second, "fam(Sampler)[*].Pad8BendDown");
    EXPECT_EQ (pairs[192].first, "fam(Fx)[@].InputMode");
    EXPECT_EQ (pairs[192].second, "fam(Fx)[@].InputChannel");
}

TEST_F (AliasRegistryTest, ResolvesNamesAndOldNames)
{
    struct Case { const char* text; bool resolves; ControlAddress address; };
    const Case cases[] = {
        { "fam(Player)[0x1].PlayPause", true, player (1, 1) },
        { "fam(Player)[@].PlayPause", true, player (254, 1) },
        { "fam(Player)[*].PlayPause", true, player (255, 1) },
        { "fam(Player)[0x2].PlayPause", true, player (2, 1) },
        { "fam(Player)[0xa].PlayPause", true, player (10, 1) },
        { "fam(SyncTools).DelayA", true, { control::SyncToolsFamily, 0, 7 } },
        { "fam(Matcher).delayA", true, { control::SyncToolsFamily, 0, 7 } },
        { "fam(Matcher).MatchAWithB", true, { control::SyncToolsFamily, 0, 8 } },
        { "fam(Mixer).PlayerAMeter", true, { control::MixerFamily, 0, 3 } },
        { "fam(Tracker).Browse", true, { control::TrackerFamily, 0, 4 } },
        { "app(ShowSession)", true, ControlAddress::application (0x20012) },
        { "app(ToggleDisplayMode)", true, ControlAddress::application (0x20012) },
        { "app(ExpandCollapseCollection)", true, ControlAddress::application (0x20012) },
        { "app(importXMLCollection)", true, ControlAddress::application (0x20013) },
        { "mod(ShiftLogic1)", true, ControlAddress::modifier (1) },
        { "fam(Player)[0x1].CoarseBendUp", true, player (1, 2) },
        { "fam(Player)[@].FineBendUp", true, player (254, 2) },
        { "fam(Player)[*].CoarseBendUp", true, player (255, 2) },
        { "fam(Fx)[0x1].InputMode", true, { control::FxFamily, 1, 5 } },
        { "fam(Fx)[@].InputMode", true, { control::FxFamily, 254, 5 } },
        { "fam(Fx)[*].InputChannel", true, { control::FxFamily, 255, 5 } },
        { "fam(Sampler)[@].Pad3CoarseBendDown", true, { control::SamplerFamily, 254, 7 - 1 } },
        { "fam(Sampler)[*].Pad3FineBendDown", true, { control::SamplerFamily, 255, 6 } },
        { "fam(Video)[0x3].Crossfade", true, { control::VideoFamily, 3, 2 } },
        { "fam(Recorder).Record", true, { control::RecorderFamily, 0, 1 } },
        { "fam(AudioController).Volume", true, { control::AudioControllerFamily, 0, 9 } },
        { "[nil].Strange", true, { 42, 0, 1 } },
        { "[nil]", true, { control::MixerFamily, 0, 0 } },
        // Only instance 1 has [@] and [*] forms, and only the player, effect and sampler.
        { "fam(Video)[@].Crossfade", false, {} },
        { "fam(Mixer)[@].ChannelAMeter", false, {} },
        // Exact, case-sensitive lookups; nothing is parsed.
        { "fam(player)[0x1].PlayPause", false, {} },
        { "FAM(Player)[@].PlayPause", false, {} },
        { "fam(Player)[0x01].PlayPause", false, {} },
        { "fam(Player)[1].PlayPause", false, {} },
        { "fam(Fx)[*].InputMode", false, {} },
        { "", false, {} },
        // Old names whose current control is not registered.
        { "fam(Matcher).delayB", false, {} },
        { "fam(SyncTools).DelayB", false, {} },
        { "fam(Player)[0x2].CoarseBendUp", false, {} },
        { "fam(Player)[0x2].BendUp", false, {} },
    };

    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        const ControlAddress untouched (control::RecorderFamily, 9, 9, 9);
        auto out = untouched;
        EXPECT_EQ (registry.aliasToAddress (c.text, out), c.resolves) << c.text;
        if (c.resolves)
            EXPECT_EQ (out, c.address) << c.text;
        else
            EXPECT_EQ (out, untouched) << c.text;
    }
}

TEST_F (AliasRegistryTest, PrintsTheCurrentName)
{
    struct Case { ControlAddress address; const char* text; };
    const Case cases[] = {
        { player (1, 1), "fam(Player)[0x1].PlayPause" },
        { player (254, 1), "fam(Player)[@].PlayPause" },
        { player (255, 1), "fam(Player)[*].PlayPause" },
        { player (2, 1), "fam(Player)[0x2].PlayPause" },
        { { control::SyncToolsFamily, 0, 7 }, "fam(SyncTools).DelayA" },
        { ControlAddress::application (0x20012), "app(ExpandCollapseCollection)" },
        { ControlAddress::application (0x20013), "app(ImportXMLCollection)" },
        { ControlAddress::modifier (1), "mod(ShiftLogic1)" },
        { { control::MixerFamily, 0, 0 }, "[nil]" },
        { player (3, 1), "" },
        { {}, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (registry.addressToAlias (c.address), juce::String (c.text)) << c.text;
}

TEST_F (AliasRegistryTest, TranslatorInterfaceAnswersTheSame)
{
    control::AliasTranslator& translator = registry;
    ControlAddress out;
    ASSERT_TRUE (translator.translate ("fam(Matcher).delayA", out));
    EXPECT_EQ (translator.translate (out), "fam(SyncTools).DelayA");
}

TEST_F (AliasRegistryTest, UnknownCurrentNameLeavesTheSynonymUnresolved)
{
    const int before = registry.getNumAliases();
    registry.addSynonym ("fam(Old).Thing", "fam(New).Thing");
    EXPECT_EQ (registry.getNumAliases(), before);

    ControlAddress out;
    EXPECT_FALSE (registry.aliasToAddress ("fam(Old).Thing", out));
    EXPECT_FALSE (registry.aliasToAddress ("fam(New).Thing", out));
    EXPECT_FALSE (out.isValid());
    EXPECT_EQ (registry.addressToAlias ({}), "");
}

TEST_F (AliasRegistryTest, LaterRegistrationsOverwrite)
{
    const ControlAddress other (control::MixerFamily, 0, 99);
    registry.addAlias ("fam(Mixer).Other", other);
    registry.addAlias ("fam(Mixer).Renamed", other);
    ControlAddress out;
    ASSERT_TRUE (registry.aliasToAddress ("fam(Mixer).Other", out));
    EXPECT_EQ (out, other);
    EXPECT_EQ (registry.addressToAlias (other), "fam(Mixer).Renamed");

    registry.addAlias ("fam(Mixer).Other", player (2, 1));
    ASSERT_TRUE (registry.aliasToAddress ("fam(Mixer).Other", out));
    EXPECT_EQ (out, player (2, 1));
    EXPECT_EQ (registry.addressToAlias (player (2, 1)), "fam(Mixer).Other");
}

TEST_F (AliasRegistryTest, ClearAndRebuild)
{
    registry.clear();
    EXPECT_EQ (registry.getNumAliases(), 0);
    EXPECT_EQ (registry.getNumAddresses(), 0);
    ControlAddress out;
    EXPECT_FALSE (registry.aliasToAddress ("app(ShowSession)", out));

    registry.registerControls (target);
    registry.registerBuiltInSynonyms();
    ASSERT_TRUE (registry.aliasToAddress ("app(ShowSession)", out));
    EXPECT_EQ (out, ControlAddress::application (0x20012));
}
