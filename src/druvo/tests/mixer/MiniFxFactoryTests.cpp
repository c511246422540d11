#include <druvo/mixer/druvo_MiniFxFactory.h>
#include <druvo/mixer/druvo_MiniFxPresets.h>

#include <fx/fx_DspFx.h>
#include <fx/fx_TweakSheet.h>
#include <lunet/lunet_Library.h>
#include <xfx/xfx_DelayDsp.h>

#include <GoldenBuffer.h>
#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>

#include "TestRates.h"

using druvo::MiniFxCatalogue;
using druvo::MiniFxFactory;
using druvo::MiniFxPreset;

namespace
{
using druvo::test::testRate;

struct MiniFxCatalogues : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }

    std::array<MiniFxCatalogue, 2> catalogues;
    MiniFxFactory factory { catalogues.data() };
};

const std::vector<std::string> offered { "Low-Pass", "Hi-Pass", "Echo", "Delay", "Phaser", "X-Phaser", "Flanger",
                                         "Jet", "Transform", "Chopper", "Crush", "Bliss", "Brake", "Roll" };

struct Offer
{
    int kind;
    const MiniFxPreset* preset;
};

std::vector<Offer> walk (const MiniFxCatalogue& catalogue)
{
    std::vector<Offer> offers;
    for (const auto& [kind, entry] : catalogue)
        for (int i = 0; i < entry.count; ++i)
            offers.push_back ({ kind, entry.presets + i });
    return offers;
}

void set (fx::Tweakable& t, int index, double c0, double c1)
{
    fx::MultiTweak<2> v;
    v.setValue (c0, 0);
    v.setValue (c1, 1);
    t.setTweak (index, v);
}

void set (fx::Tweakable& t, int index, double value)
{
    fx::MultiTweak<1> v (value);
    t.setTweak (index, v);
}

double valueOf (fx::Tweakable& macro, const std::string& name)
{
    const int index = fx::findTweakByName (macro, name);
    EXPECT_GE (index, 0) << name;
    return index >= 0 ? macro.getTweak (index).getValue (0) : -1.0;
}

std::uint32_t word (const MiniFxPreset& p, int at)
{
    const auto* b = p.sheet + at;
    return static_cast<std::uint32_t> (b[0] | b[1] << 8 | b[2] << 16) | static_cast<std::uint32_t> (b[3]) << 24;
}
} // namespace

TEST_F (MiniFxCatalogues, BothCataloguesOfferTheFourteenPresetsInOrder)
{
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        const auto offers = walk (factory.getCatalogue (k));
        ASSERT_EQ (offers.size(), offered.size());
        for (std::size_t i = 0; i < offers.size(); ++i)
        {
            const auto& p = *offers[i].preset;
            SCOPED_TRACE (p.name);
            EXPECT_EQ (std::string (p.name), offered[i]);
            EXPECT_TRUE (p.hasEffect);
            EXPECT_FALSE (p.centredControls);
            const bool brakeOrRoll = offered[i] == "Brake" || offered[i] == "Roll";
            EXPECT_EQ (p.checksIdle, ! brakeOrRoll);
            const std::set<std::string> amountIdles { "Low-Pass", "Hi-Pass", "Echo", "Phaser", "X-Phaser", "Flanger", "Jet", "Crush" };
            const bool bothControls = amountIdles.count (offered[i]) != 0;
            EXPECT_EQ (p.idleControlCount, k == 1 && bothControls ? 2 : 1);
        }
        const auto& delays = factory.getCatalogue (k).at (MiniFxFactory::delay);
        ASSERT_EQ (delays.count, 2);
        EXPECT_STREQ (delays.presets[0].name, "Echo");
        EXPECT_STREQ (delays.presets[1].name, "Delay");
    }
    EXPECT_EQ (&factory.getCatalogue (0), &catalogues[0]);
    EXPECT_EQ (&factory.getCatalogue (1), &catalogues[1]);
}

TEST_F (MiniFxCatalogues, EverySheetMatchesItsHoldersTweakList)
{
    const std::map<int, int> recordCounts { { 0, 134 }, { 1, 134 }, { 2, 297 }, { 3, 206 }, { 4, 244 }, { 5, 187 },
                                            { 6, 415 }, { 7, 134 }, { 8, 134 }, { 9, 130 }, { 10, 130 } };
    for (int k = 0; k < 2; ++k)
        for (const auto& offer : walk (factory.getCatalogue (k)))
        {
            const auto& p = *offer.preset;
            SCOPED_TRACE (std::to_string (k) + " " + p.name);
            const int records = recordCounts.at (offer.kind);
            ASSERT_EQ (p.sheetSize, 24 + 80 * records + 8);
            EXPECT_EQ (word (p, 0), static_cast<std::uint32_t> (p.sheetSize));
            EXPECT_EQ (word (p, 12), 2u) << "sheet kind";
            EXPECT_EQ (word (p, 16), static_cast<std::uint32_t> (records));
            EXPECT_EQ (word (p, p.sheetSize - 4), fx::tweakSheetChecksum (p.sheet + 24, static_cast<std::size_t> (80 * records)));

            juce::MemoryInputStream stream (p.sheet, static_cast<std::size_t> (p.sheetSize), false);
            core::Ref<fx::TweakSheetModel> model (new fx::TweakSheetModel());
            ASSERT_TRUE (model->read (stream));
            auto holder = factory.createMicroFx (offer.kind);
            ASSERT_NE (holder.get(), nullptr);
            auto& macro = holder->getMacroFx();
            std::size_t r = 0;
            for (int i = 0; i < macro.getNumTweaks(); ++i)
                for (int c = 0; c < macro.getTweakInfo (i).channels; ++c, ++r)
                {
                    ASSERT_LT (r, model->getRecords().size());
                    EXPECT_EQ (model->getRecords()[r].name, macro.getTweakInfo (i).name);
                    EXPECT_EQ (model->getRecords()[r].channel, c);
                }
            EXPECT_EQ (r, model->getRecords().size());
            EXPECT_TRUE (factory.applyPreset (*holder, p.sheet, p.sheetSize));
        }
}

TEST_F (MiniFxCatalogues, EchoAndDelayAreTwoHoldersEachWithItsOwnDsp)
{
    auto echo = factory.createMicroFx (MiniFxFactory::delay);
    auto delay = factory.createMicroFx (MiniFxFactory::delay);
    ASSERT_NE (echo.get(), nullptr);
    ASSERT_NE (delay.get(), nullptr);
    EXPECT_NE (echo.get(), delay.get());
    auto& a = static_cast<fx::DspFx&> (echo->getMultiMacroFx().getInnerFx());
    auto& b = static_cast<fx::DspFx&> (delay->getMultiMacroFx().getInnerFx());
    EXPECT_NE (&a.getDsp(), &b.getDsp());
    EXPECT_NE (dynamic_cast<xfx::DelayDsp*> (&a.getDsp()), nullptr);
    EXPECT_EQ (a.getName(), "Delay");

    EXPECT_EQ (factory.createMicroFx (-1).get(), nullptr);
    EXPECT_EQ (factory.createMicroFx (11).get(), nullptr);
}

TEST_F (MiniFxCatalogues, LowPassDepthClosesTheFilter)
{
    const auto& p = factory.getCatalogue (0).at (MiniFxFactory::lowPass).presets[0];
    auto holder = factory.createMicroFx (MiniFxFactory::lowPass);
    ASSERT_TRUE (factory.applyPreset (*holder, p.sheet, p.sheetSize));
    auto& macro = holder->getMacroFx();
    EXPECT_NEAR (valueOf (macro, "Rez"), 0.694, 1e-4);
    set (*holder, 0, 1.0);
    set (*holder, 1, 1.0, 0.5);
    EXPECT_NEAR (valueOf (macro, "Freq"), 0.0149, 1e-4);
    EXPECT_NEAR (valueOf (macro, "Sat Color"), 0.2, 1e-6);
}

TEST_F (MiniFxCatalogues, BrakeAmountMovesTheOutputGainOnlyInCatalogueOne)
{
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        const auto& p = factory.getCatalogue (k).at (MiniFxFactory::brake).presets[0];
        auto holder = factory.createMicroFx (MiniFxFactory::brake);
        ASSERT_TRUE (factory.applyPreset (*holder, p.sheet, p.sheetSize));
        auto& macro = holder->getMacroFx();
        set (*holder, 0, 1.0);
        set (*holder, 1, 0.5, 0.0);
        auto& leveller = holder->getMultiMacroFx().getLeveller();
        const double low = leveller.getTweak (1).getValue (0);
        const double length = valueOf (macro, "Length");
        set (*holder, 1, 0.5, 1.0);
        const double high = leveller.getTweak (1).getValue (0);
        EXPECT_EQ (valueOf (macro, "Length"), length);
        if (k == 0)
            EXPECT_EQ (low, high) << "control 1 moves nothing";
        else
        {
            EXPECT_NEAR (low, 0.597, 1e-6);
            EXPECT_NEAR (high, 0.7985, 1e-6);
        }
    }
}

TEST_F (MiniFxCatalogues, BlissMultipliesBothControlsOnItsMixLevel)
{
    const auto& p = factory.getCatalogue (1).at (MiniFxFactory::noise).presets[0];
    auto holder = factory.createMicroFx (MiniFxFactory::noise);
    ASSERT_TRUE (factory.applyPreset (*holder, p.sheet, p.sheetSize));
    auto& macro = holder->getMacroFx();
    set (*holder, 0, 1.0);
    set (*holder, 1, 0.0, 1.0);
    const double full = valueOf (macro, "Mix level");
    EXPECT_GT (full, 0.0);
    set (*holder, 1, 0.0, 0.0);
    EXPECT_NEAR (valueOf (macro, "Mix level"), 0.0, 1e-9) << "the second curve at 0 silences the product";
    set (*holder, 1, 0.0, 0.5);
    const double half = valueOf (macro, "Mix level");
    EXPECT_GT (half, 0.0);
    EXPECT_LT (half, full);
}

TEST_F (MiniFxCatalogues, ARejectedSheetLeavesTheHolderAtItsDefaults)
{
    const auto& p = factory.getCatalogue (0).at (MiniFxFactory::lowPass).presets[0];
    std::vector<unsigned char> damaged (p.sheet, p.sheet + p.sheetSize);
    damaged[1000] ^= 0x01;
    auto holder = factory.createMicroFx (MiniFxFactory::lowPass);
    EXPECT_FALSE (factory.applyPreset (*holder, damaged.data(), static_cast<int> (damaged.size())));
    EXPECT_FALSE (factory.applyPreset (*holder, nullptr, 10));
    auto& macro = holder->getMacroFx();
    EXPECT_EQ (macro.getTweak (0).getValue (0), 1.0) << "Power";
    EXPECT_EQ (macro.getTweak (1).getValue (0), 0.5);
    EXPECT_EQ (macro.getTweak (1).getValue (1), 0.5);
    EXPECT_EQ (valueOf (macro, "FreqActive"), 0.0);
}

TEST_F (MiniFxCatalogues, EveryPresetSweptOverHalfASecondMatchesItsGoldenRender)
{
    constexpr int block = 441, blocks = 50; // 0.5 s
    for (int k = 0; k < 2; ++k)
        for (const auto& offer : walk (factory.getCatalogue (k)))
        {
            const auto& p = *offer.preset;
            SCOPED_TRACE (std::to_string (k) + " " + p.name);
            auto holder = factory.createMicroFx (offer.kind);
            ASSERT_TRUE (factory.applyPreset (*holder, p.sheet, p.sheetSize));
            holder->setIdle (false);
            holder->prepare ({ testRate, block });
            const double control1 = holder->getTweak (1).getValue (1);
            set (*holder, 0, 1.0);
            juce::Random random (29);
            juce::AudioSampleBuffer rendered (2, block * blocks);
            bool realtime = true;
            for (int b = 0; b < blocks; ++b)
            {
                set (*holder, 1, b / static_cast<double> (blocks - 1), control1);
                juce::AudioSampleBuffer x (2, block);
                for (int i = 0; i < block; ++i)
                {
                    const float tone = 0.25f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (b * block + i) / testRate));
                    x.setSample (0, i, tone + 0.25f * (random.nextFloat() - 0.5f));
                    x.setSample (1, i, tone - 0.25f * (random.nextFloat() - 0.5f));
                }
                audio::ProcessContext context { &x };
                {
                    tandro::test::ScopedRealtimeCheck check;
                    holder->process (context);
                    realtime = realtime && check.realtimeSafe();
                }
                for (int c = 0; c < 2; ++c)
                    rendered.copyFrom (c, b * block, x, c, 0, block);
            }
            EXPECT_TRUE (realtime);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < rendered.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (rendered.getSample (c, i))) << i;
            // The noise generators are seeded from the clock: "Bliss" renders differ run to run.
            if (offer.kind == MiniFxFactory::noise)
                continue;
            std::string file = "golden/minifx-" + std::to_string (k) + "-" + p.name + ".wav";
            EXPECT_TRUE (tandro::test::matchesGolden (rendered, testRate, tandro::test::testDataFolder().getChildFile (file)));
        }
}

TEST_F (MiniFxCatalogues, ASlotOverTheFactoryOffersAndPlaysEveryPreset)
{
    druvo::MiniFxFactorySource source (factory);
    EXPECT_TRUE (source.getCatalogueEntries (2).empty());

    druvo::MiniFx slot (source, 1);
    std::vector<std::pair<std::string, bool>> names;
    slot.getEffectNames (names);
    ASSERT_EQ (names.size(), offered.size());
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ (names[i].first, offered[i]);
        EXPECT_TRUE (names[i].second) << offered[i];
    }

    slot.prepare ({ testRate, 512 });
    slot.setOn (true);
    slot.setDepth (0.7);
    juce::AudioSampleBuffer b (2, 512);
    for (int index = 0; index < (int) offered.size(); ++index)
    {
        SCOPED_TRACE (offered[(std::size_t) index]);
        slot.select (index);
        for (int block = 0; block < 8; ++block)
        {
            for (int i = 0; i < 512; ++i)
                for (int c = 0; c < 2; ++c)
                    b.setSample (c, i, 0.5f * std::sin (2.0f * 3.14159265f * 220.0f * (float) (block * 512 + i) / (float) testRate));
            audio::ProcessContext context { &b };
            tandro::test::ScopedRealtimeCheck guard;
            slot.process (context);
        }
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << c << " " << i;
    }
}
