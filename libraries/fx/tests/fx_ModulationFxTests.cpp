#include "fx_TestEffects.h"

#include <fx/fx_ModulationFx.h>

#include <lunet/lunet_Library.h>

#include <cmath>
#include <limits>

using namespace fx;

namespace
{
using fxtest::blockSize;
using fxtest::notANumber;
using fxtest::rate;
using fxtest::set;

struct ModulationFx : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

core::Ref<TremoloFx> tremolo() { return new TremoloFx (std::make_unique<audio::TremoloUnit> (2)); }
core::Ref<PhaserFx> phaser() { return new PhaserFx (std::make_unique<audio::PhaserUnit> (2)); }
core::Ref<AutoFilterFx> autoFilter() { return new AutoFilterFx (std::make_unique<audio::AutoFilterUnit> (2)); }

bool rendersFinite (Fx& fx, int blocks)
{
    juce::Random random (9);
    juce::AudioSampleBuffer b (2, blockSize);
    for (int block = 0; block < blocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
        audio::ProcessContext context { &b };
        fx.process (context);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;
    }
    return true;
}
}

TEST_F (ModulationFx, TremoloParametersTextsAndTempo)
{
    auto fx = tremolo();
    EXPECT_EQ (fx->getName(), "Tremolo");
    ASSERT_EQ (fx->getNumParameters(), 4);
    EXPECT_EQ (fx->getTweakInfo (0).name, "Kind");
    EXPECT_EQ (fx->getTweakInfo (3).kind, 0);
    EXPECT_EQ (fx->getTweakInfo (4).name, "RateSyncOnBeat");

    for (const auto& [x, shape, text] : { std::tuple { 1.0, 3, "sawtooth" }, { 0.5, 1, "sine" }, { 0.0, 0, "square" },
                                          { 0.7, 2, "triangle" }, { 2.0, 3, "sawtooth" }, { -1.0, 0, "square" } })
    {
        SCOPED_TRACE (x);
        set (*fx, TremoloFx::kind, x);
        EXPECT_EQ (fx->getTremoloUnit().getShape(), shape);
        EXPECT_EQ (fx->getTweakText (TremoloFx::kind, 0), text);
    }
    set (*fx, TremoloFx::kind, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (fx->getTremoloUnit().getShape(), 0) << "NaN is ignored";

    set (*fx, TremoloFx::depth, 0.5);
    EXPECT_EQ (fx->getTweakText (TremoloFx::depth, 0), "50.00%");
    set (*fx, TremoloFx::invert, 1.0);
    EXPECT_EQ (fx->getTweakText (TremoloFx::invert, 0), "true");

    // A time of 500 ms gives 2 Hz.
    fx->getParametersWrapper()->setFromTime (TremoloFx::rateParameter, 500.0, false);
    EXPECT_DOUBLE_EQ (fx->getTremoloUnit().getRate(), 2.0);
    EXPECT_EQ (fx->getTweakText (TremoloFx::rateParameter, 0), " 2.00Hz");
    double minMs = 0, maxMs = 0;
    EXPECT_TRUE (fx->getParametersWrapper()->getTimeRange (1, minMs, maxMs));
    EXPECT_EQ (minMs, 20.0);
    EXPECT_EQ (maxMs, 100000.0);
    EXPECT_FALSE (fx->getParametersWrapper()->getTimeRange (0, minMs, maxMs));

    // Synced, then sync off with the free value 0.5.
    set (*fx, TremoloFx::rateParameter, 0.5);
    set (*fx, 4, 1.0);
    EXPECT_DOUBLE_EQ (fx->getTremoloUnit().getRate(), 1000.0 / fx->getTimeTweaks()->timeForParameter (1, false)) << "synced";
    set (*fx, 4, 0.0);
    EXPECT_NEAR (fx->getTremoloUnit().getRate(), 25.005, 1e-12);
}

TEST_F (ModulationFx, TremoloGainIsOneMinusDepthPlusDepthTimesTheWave)
{
    auto fx = tremolo();
    set (*fx, TremoloFx::depth, 0.6);
    set (*fx, TremoloFx::kind, 0.0);       // square
    set (*fx, TremoloFx::rateParameter, 0.0); // 0.01 Hz: the first half-period is 50 s
    fx->setIdle (false);
    fx->prepare ({ rate, blockSize });
    juce::AudioSampleBuffer b (1, blockSize);
    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
            b.setSample (0, i, 1.0f);
        audio::ProcessContext context { &b };
        tandro::test::ScopedRealtimeCheck check;
        fx->process (context);
        EXPECT_TRUE (check.realtimeSafe()) << check.summary();
    }
    // Square at phase < 0.5 is 0: the gain is 1 - 0.6.
    EXPECT_NEAR (b.getSample (0, blockSize - 1), 0.4f, 1e-6f);
}

TEST_F (ModulationFx, PhaserParametersAndSwitching)
{
    auto fx = phaser();
    EXPECT_EQ (fx->getName(), "Phaser");
    ASSERT_EQ (fx->getNumParameters(), 5);
    EXPECT_EQ (fx->getTweakInfo (4).name, "Rate");
    EXPECT_EQ (fx->getTweakInfo (4).flag, 1);
    EXPECT_EQ (fx->getTweakInfo (5).name, "RateSyncOnBeat");
    set (*fx, PhaserFx::minFrequency, 0.0);
    EXPECT_NEAR (fx->getPhaserUnit().getMinimumFrequency(), 80.0, 1e-9);
    EXPECT_EQ (fx->getTweakText (PhaserFx::minFrequency, 0), "80.00Hz");
    set (*fx, PhaserFx::rateParameter, 1.0);
    EXPECT_EQ (fx->getPhaserUnit().getRate(), static_cast<double> (0.01f) + static_cast<double> (29.99f));
    fx->getParametersWrapper()->setFromTime (PhaserFx::rateParameter, 1000.0, false);
    EXPECT_DOUBLE_EQ (fx->getPhaserUnit().getRate(), 1.0);
    double minMs = 0, maxMs = 0;
    EXPECT_TRUE (fx->getParametersWrapper()->getTimeRange (4, minMs, maxMs));
    EXPECT_EQ (minMs, 40.0);

    fx->setIdle (false);
    fx->prepare ({ rate, blockSize });
    EXPECT_FALSE (fx->getPhaserUnit().isRunning());
    fx->setState (Fx::on);
    EXPECT_TRUE (rendersFinite (*fx, 1));
    EXPECT_TRUE (fx->getPhaserUnit().isRunning()) << "raised in the switching-on block";
    fx->setState (Fx::off);
    EXPECT_TRUE (rendersFinite (*fx, 1));
    EXPECT_FALSE (fx->getPhaserUnit().isRunning());
}

TEST_F (ModulationFx, AutoFilterParametersAndTexts)
{
    auto fx = autoFilter();
    EXPECT_EQ (fx->getName(), "AutoFilter");
    ASSERT_EQ (fx->getNumParameters(), 16);
    EXPECT_EQ (fx->getTweakInfo (5).defaultValue, 50.0);
    EXPECT_EQ (fx->getTweakInfo (12).defaultValue, 5000.0);
    EXPECT_EQ (fx->getTweakInfo (16).name, "LfoRateSyncOnBeat");

    for (const auto& [x, shape, text] : { std::tuple { 0.99, 1, "sine" }, { 1.0, 2, "triangle" }, { 0.0, 0, "square" } })
    {
        SCOPED_TRACE (x);
        set (*fx, AutoFilterFx::lfoKind, x);
        EXPECT_EQ (fx->getAutoFilterUnit().getShape(), shape);
        EXPECT_EQ (fx->getTweakText (AutoFilterFx::lfoKind, 0), text);
    }
    fx->getAutoFilterUnit().setShape (7);
    EXPECT_EQ (fx->getTweakText (AutoFilterFx::lfoKind, 0), "");

    set (*fx, AutoFilterFx::dryLevel, 0.0);
    EXPECT_NEAR (fx->getAutoFilterUnit().getDryLevel(), std::pow (10.0, -96.0 / 20.0), 1e-12);
    fx->getAutoFilterUnit().setDryLevel (0.0);
    EXPECT_EQ (fx->getTweak (AutoFilterFx::dryLevel).getValue(), 0.0);
    EXPECT_EQ (fx->getTweakText (AutoFilterFx::dryLevel, 0), "-96.0dBFS");

    fx->getAutoFilterUnit().setLowQ (7.55);
    EXPECT_EQ (fx->getTweakText (AutoFilterFx::lowResonance, 0), "50%");
    set (*fx, AutoFilterFx::lowMinGain, 0.5);
    EXPECT_EQ (fx->getTweakText (AutoFilterFx::lowMinGain, 0), "0.0dBFS");
    set (*fx, AutoFilterFx::highMaxFreq, 1.0);
    EXPECT_NEAR (fx->getAutoFilterUnit().getHighMaximumFrequency(), 22050.0, 1e-6);
}

TEST_F (ModulationFx, BadValuesNeverIndexOutOfRangeOrGiveNaN)
{
    const double bad[] = { -1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 1.0 };
    for (const double value : bad)
    {
        SCOPED_TRACE (value);
        core::Ref<Fx> effects[] = { tremolo().get(), phaser().get(), autoFilter().get() };
        for (auto& fx : effects)
        {
            SCOPED_TRACE (fx->getName());
            for (int i = 0; i < fx->getNumParameters(); ++i)
                set (*fx, i, value);
            // Depth and feedback at the top of their range as well.
            set (*fx, 0, 1.0);
            fx->setIdle (false);
            fx->prepare ({ rate, blockSize });
            fx->setState (Fx::on);
            EXPECT_TRUE (rendersFinite (*fx, 200));
            for (int i = 0; i < fx->getNumParameters(); ++i)
                fx->getTweakText (i, 0);
        }
    }
}
