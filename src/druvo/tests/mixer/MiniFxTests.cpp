#include "EngineTestSupport.h"
#include "MixerTestSupport.h"
#include "TestRates.h"

#include <druvo/mixer/druvo_MiniFx.h>

#include <fx/fx_ChannelFilter.h>
#include <fx/fx_ModulationFx.h>

#include <CaseTable.h>

#include <lunet/lunet_Library.h>

#include <services/services_Services.h>

using namespace druvo;
using druvo::test::fillSine;

namespace
{
using druvo::test::blockSize;
using druvo::test::testRate;

/** The tests' own catalogue over the effects that exist: kind 0 a tremolo,
    1 a phaser, 2 the channel filter (with its sheet), 3 one that cannot be
    made. "Brake" and "Roll" are tremolos without the neutral test. */
class TestCatalogue : public MiniFx::CatalogueSource
{
public:
    std::vector<MiniFx::CatalogueEntry> getCatalogueEntries (int catalogue) override
    {
        ++walks;
        lastCatalogue = catalogue;
        const int second = catalogue == 1 ? 2 : 1;
        return {
            { 0, nullptr, 0, "Transform", true, false, true, 1 },
            { 1, nullptr, 0, "Phaser", true, false, true, second },
            { 2, fx::channelFilterSheet().data(), (int) fx::channelFilterSheet().size(), "Filter", true, false, true, second },
            { 3, nullptr, 0, "Missing", true, false, true, 1 },
            { 0, nullptr, 0, "Unusable", true, false, false, 1 },
            { 0, nullptr, 0, "Brake", false, false, true, 1 },
            { 0, nullptr, 0, "Roll", false, true, true, 1 },
        };
    }

    core::Ref<fx::MultiMicroFx<2>> createMicroFx (int kind) override
    {
        switch (kind)
        {
            case 0: return core::Ref<fx::MultiMicroFx<2>> (new fx::MultiMicroFx<2> (*new fx::TremoloFx (std::make_unique<audio::TremoloUnit> (2))));
            case 1: return core::Ref<fx::MultiMicroFx<2>> (new fx::MultiMicroFx<2> (*new fx::PhaserFx (std::make_unique<audio::PhaserUnit> (2))));
            case 2: return fx::createChannelFilter();
            default: return nullptr;
        }
    }

    bool applyPreset (fx::MultiMicroFx<2>& holder, const unsigned char* sheet, int size) override
    {
        ++presets;
        if (sheet == nullptr)
            return false;
        return fx::loadTweakSheet (sheet, (size_t) size, holder.getMacroFx());
    }

    int walks = 0, presets = 0, lastCatalogue = -1;
};

struct MiniFxSlot : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }

    MiniFxSlot() : slot (catalogue, 0), twinSlot (twinCatalogue, 0)
    {
        slot.prepare ({ testRate, blockSize });
        twinSlot.prepare ({ testRate, blockSize });
    }

    juce::AudioSampleBuffer tone (int index) const
    {
        juce::AudioSampleBuffer b (2, blockSize);
        fillSine (b, 0, 220.0, testRate, 0.5f, index * blockSize);
        fillSine (b, 1, 330.0, testRate, 0.5f, index * blockSize);
        return b;
    }

    void run (MiniFx& fx, juce::AudioSampleBuffer& b)
    {
        audio::ProcessContext context { &b };
        fx.process (context);
    }

    void runEffect (fx::Fx& fx, juce::AudioSampleBuffer& b)
    {
        audio::ProcessContext context { &b };
        fx.process (context);
    }

    TestCatalogue catalogue, twinCatalogue;
    MiniFx slot;
    MiniFx twinSlot; // its effects serve as the reference renders
};

float maxDifference (const juce::AudioSampleBuffer& a, const juce::AudioSampleBuffer& b)
{
    float d = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return d;
}
} // namespace

TEST_F (MiniFxSlot, BuildsOnlyTheEffectsThatCouldBeMade)
{
    EXPECT_EQ (slot.getName(), "MiniFx");
    EXPECT_EQ (slot.effectCount(), 5);
    std::vector<std::pair<std::string, bool>> names;
    slot.getEffectNames (names);
    const std::vector<std::pair<std::string, bool>> expected = {
        { "Transform", true }, { "Phaser", true }, { "Filter", true }, { "Missing", false }, { "Unusable", false }, { "Brake", true }, { "Roll", true },
    };
    EXPECT_EQ (names, expected);
    EXPECT_EQ (slot.getTweakInfo (0).name, "Power");
    EXPECT_EQ (slot.getTweakInfo (1).name, "Fx");
    EXPECT_EQ (slot.getTweakInfo (2).name, "Value");
    EXPECT_EQ (&slot.getTweak (7), &fx::InvalidTweak::instance);
    EXPECT_EQ (slot.getStateWord(), MiniFx::offBit);
    EXPECT_EQ (MiniFx::roundIndex (0.6, 5), 3);
}

TEST_F (MiniFxSlot, SelectOutsideTheListOrTheSameIndexChangesNothing)
{
    struct Listener : fx::TweakableListener
    {
        void tweakableChanged (fx::Tweakable&) override { ++calls; }
        int calls = 0;
    } listener;
    slot.addListener (&listener);
    for (int index : { -1, 5, 99, 0 })
    {
        SCOPED_TRACE (index);
        slot.select (index);
        EXPECT_EQ (slot.getSelection(), 0);
        EXPECT_EQ (slot.getStateWord(), MiniFx::offBit);
    }
    EXPECT_EQ (listener.calls, 0);
    slot.select (3);
    EXPECT_EQ (slot.getSelection(), 3);
    EXPECT_EQ (listener.calls, 1);
    slot.removeListener (&listener);
}

TEST_F (MiniFxSlot, SwitchingOnNeutrallyPlaysTheEffectDirectly)
{
    slot.setOn (true);
    twinSlot.getEffect (0)->setTweak (1, fx::MultiTweak<2> (0.0));
    twinSlot.getEffect (0)->setTweak (0, fx::MultiTweak<1> (1.0));
    EXPECT_EQ (slot.getStateWord(), MiniFx::switchingOnBit | MiniFx::neutralBit);
    auto b = tone (0);
    auto reference = tone (0);
    run (slot, b);
    runEffect (*twinSlot.getEffect (0), reference);
    EXPECT_EQ (slot.getStateWord(), MiniFx::onBit);
    EXPECT_LT (maxDifference (b, reference), 1.0e-6f);
}

TEST_F (MiniFxSlot, DepthHalfCrossfadesFromDryIntoTheEffect)
{
    slot.setDepth (0.5);
    slot.setOn (true);
    EXPECT_EQ (slot.getStateWord(), MiniFx::switchingOnBit | MiniFx::crossfadeBit);
    auto* reference = twinSlot.getEffect (0);
    reference->setTweak (1, slot.getTweak (2));
    reference->setTweak (0, fx::MultiTweak<1> (1.0));

    const auto dry = tone (0);
    auto b = dry;
    auto wet = dry;
    run (slot, b);
    reference->setIdle (false);
    runEffect (*reference, wet);
    EXPECT_EQ (slot.getStateWord(), MiniFx::onBit);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const float up = (float) i / (float) blockSize;
            ASSERT_NEAR (b.getSample (c, i), dry.getSample (c, i) * (1.0f - up) + wet.getSample (c, i) * up, 1.0e-5f) << c << "," << i;
        }
}

TEST_F (MiniFxSlot, SwitchingOffCrossfadesThenTheBlockPasses)
{
    const auto& inner = dynamic_cast<const fx::UnitFx&> (slot.getEffect (0)->getMultiMacroFx().getInnerFx());
    slot.setDepth (0.5);
    slot.setOn (true);
    auto b = tone (0);
    run (slot, b);
    EXPECT_FALSE (inner.isIdle()); // faded in
    slot.setOn (false);
    EXPECT_EQ (slot.getStateWord(), MiniFx::switchingOffBit | MiniFx::crossfadeBit);
    b = tone (1);
    run (slot, b);
    EXPECT_EQ (slot.getStateWord(), MiniFx::offBit);
    EXPECT_TRUE (inner.isIdle()); // faded out, then left dry
    // The transition block starts wet and ends (all but one step) dry.
    const auto dry = tone (1);
    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR (b.getSample (c, blockSize - 1), dry.getSample (c, blockSize - 1), 0.01f);
    // Off: every later block passes unchanged.
    b = tone (2);
    run (slot, b);
    EXPECT_EQ (maxDifference (b, tone (2)), 0.0f);
}

TEST_F (MiniFxSlot, BrakeAndRollSwitchAtOnceAndIgnoreDepthCrossings)
{
    struct Case { int index; };
    const Case cases[] = { { 3 }, { 4 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        MiniFx brake (catalogue, 0);
        brake.prepare ({ testRate, blockSize });
        brake.select (c.index);
        EXPECT_EQ (brake.getStateWord(), 0); // off, no neutral bits
        brake.setDepth (0.7);
        EXPECT_EQ (brake.getStateWord(), 0);
        brake.setOn (true);
        EXPECT_EQ (brake.getStateWord(), MiniFx::switchingOnBit);
        auto b = tone (0);
        run (brake, b);
        EXPECT_EQ (brake.getStateWord(), MiniFx::onBit);
        brake.setDepth (0.0);
        EXPECT_EQ (brake.getStateWord(), MiniFx::onBit);
    }
    MiniFx roll (catalogue, 0);
    roll.select (4);
    EXPECT_TRUE (roll.getEffectFlag());
}

TEST_F (MiniFxSlot, SelectingWhileOnCrossfadesOrRunsTheOldOneSilently)
{
    slot.setOn (true);
    auto b = tone (0);
    run (slot, b);
    slot.select (1);
    EXPECT_EQ (slot.getStateWord(), MiniFx::changingBit | MiniFx::neutralBit);
    b = tone (1);
    run (slot, b);
    EXPECT_EQ (slot.getStateWord(), MiniFx::onBit);
    slot.setDepth (0.4);
    EXPECT_EQ (slot.getStateWord(), MiniFx::onBit | MiniFx::crossfadeBit);
    slot.select (2);
    EXPECT_EQ (slot.getStateWord(), MiniFx::changingBit | MiniFx::crossfadeBit);
    run (slot, b);
    EXPECT_EQ (slot.getStateWord(), MiniFx::onBit);

    // With the power off a selection only configures the effect.
    slot.setOn (false);
    run (slot, b);
    slot.select (0);
    EXPECT_EQ (slot.getStateWord(), MiniFx::crossfadeBit);
    b = tone (3);
    run (slot, b);
    EXPECT_EQ (maxDifference (b, tone (3)), 0.0f);
}

TEST_F (MiniFxSlot, TempoReachesTheEffectAsSixtyThousandOverBpm)
{
    struct Clock : MiniFx::TempoSource
    {
        double getTempoBpm() const override { return bpm; }
        double bpm = 0.0;
    } clock;
    slot.setTempoSource (&clock);
    struct Case { double bpm, ms; };
    const Case cases[] = { { 120.0, 500.0 }, { 125.0, 480.0 }, { 0.0, 0.0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        clock.bpm = c.bpm;
        slot.updateTempo();
        EXPECT_DOUBLE_EQ (slot.getTimeTweakValue (true), c.ms);
    }
}

TEST_F (MiniFxSlot, TweaksDriveTheControlsAndProcessingIsRealtimeSafe)
{
    slot.setTweak (2, [] { fx::MultiTweak<2> v; v.setValue (0.3, 0); v.setValue (0.6, 1); return v; }());
    EXPECT_DOUBLE_EQ (slot.getDepth(), 0.3);
    EXPECT_DOUBLE_EQ (slot.getAmount(), 0.6);
    slot.setTweak (1, fx::MultiTweak<1> (0.4)); // 0.4 x 5 = 2
    EXPECT_EQ (slot.getSelection(), 2);
    slot.setTweak (0, fx::MultiTweak<1> (1.0));
    EXPECT_TRUE (slot.isOn());
    slot.setTweak (9, fx::MultiTweak<1> (1.0));

    auto b = tone (0);
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 6; ++i)
    {
        run (slot, b);
        if (i == 2)
            slot.select (1); // a transition under the guard
    }
    EXPECT_TRUE (check.allocationFree()) << check.summary();
}

TEST_F (MiniFxSlot, ReloadPresetsWalksTheOtherCatalogue)
{
    const int before = catalogue.presets;
    slot.reloadPresets (catalogue, 1);
    EXPECT_EQ (catalogue.presets - before, 5);
}

TEST (MiniFxEmpty, AnEmptySlotPassesEverything)
{
    struct Empty : MiniFx::CatalogueSource
    {
        std::vector<MiniFx::CatalogueEntry> getCatalogueEntries (int) override { return {}; }
        core::Ref<fx::MultiMicroFx<2>> createMicroFx (int) override { return nullptr; }
        bool applyPreset (fx::MultiMicroFx<2>&, const unsigned char*, int) override { return false; }
    } source;
    MiniFx slot (source, 0);
    slot.prepare ({ 44100.0, 64 });
    slot.setOn (true);
    slot.select (0);
    slot.setDepth (0.5);
    juce::AudioSampleBuffer b (2, 64);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.25f, 64);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.25f, 64);
    audio::ProcessContext context { &b };
    slot.process (context);
    EXPECT_EQ (b.getSample (0, 10), 0.25f);
    slot.updateTempo();
}

TEST (MiniFxCatalogue, TheFxTweakDepthSettingChoosesTheCatalogue)
{
    lunet::Library::initialise();
    druvo::test::EngineSettings settings;
    program::setSettings (&settings.manager);
    struct Case { bool depth; int catalogue; };
    const Case cases[] = { { true, 1 }, { false, 0 } };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        settings.setBool (SettingIds::fxTweakDepth, c.depth);
        TestCatalogue source;
        MiniFx slot (source);
        EXPECT_EQ (source.lastCatalogue, c.catalogue);
    }
    program::setSettings (nullptr);
    TestCatalogue source;
    MiniFx slot (source); // without settings: the default, catalogue 1
    EXPECT_EQ (source.lastCatalogue, 1);
}
