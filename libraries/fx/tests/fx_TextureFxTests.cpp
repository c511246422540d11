#include "fx_TestEffects.h"

#include <fx/fx_TextureFx.h>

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

struct TextureFx : ::testing::Test
{
    static void SetUpTestSuite() { lunet::Library::initialise(); }
};

core::Ref<BitCrusherFx> crusher() { return new BitCrusherFx (std::make_unique<audio::BitCrusherUnit> (2)); }
core::Ref<NoiseFx> noise() { return new NoiseFx (std::make_unique<audio::NoiseUnit> (2)); }
core::Ref<BrakeFx> brake() { return new BrakeFx (std::make_unique<audio::BrakeUnit> (2)); }
core::Ref<LoopRollFx> roll() { return new LoopRollFx (std::make_unique<audio::LoopRollUnit> (2)); }

juce::AudioSampleBuffer constant (float v)
{
    juce::AudioSampleBuffer b (2, blockSize);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), v, blockSize);
    return b;
}
} // namespace

TEST_F (TextureFx, BitResolutionStepsThroughTheTable)
{
    auto fx = crusher();
    EXPECT_EQ (fx->getName(), "BitCrusher");
    ASSERT_EQ (fx->getNumTweaks(), 5) << "no time options";
    const char* names[] = { "Wet/Dry", "Filter resonance", "Filter gain", "Down-sampling freq", "Bit resolution" };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (fx->getTweakInfo (i).name, names[i]);
        EXPECT_EQ (fx->getTweakInfo (i).defaultValue, 0.5);
        EXPECT_EQ (fx->getTweakInfo (i).access, 3);
    }

    struct Case { double x; int bits; double readBack; const char* text; };
    for (const Case c : { Case { 1.0, 32, 1.0, "32" }, Case { 0.5, 9, 0.5, "9" }, Case { 0.0, 1, 0.0, "1" },
                          Case { 2.0, 32, 1.0, "32" }, Case { -1.0, 1, 0.0, "1" } })
    {
        SCOPED_TRACE (c.x);
        set (*fx, BitCrusherFx::bitResolution, c.x);
        EXPECT_EQ (fx->getCrusherUnit().getBits(), c.bits);
        EXPECT_EQ (fx->getTweak (BitCrusherFx::bitResolution).getValue (0), c.readBack);
        EXPECT_EQ (fx->getTweakText (BitCrusherFx::bitResolution, 0), c.text);
    }
    set (*fx, BitCrusherFx::bitResolution, notANumber);
    EXPECT_EQ (fx->getCrusherUnit().getBits(), 1) << "NaN is ignored";
    EXPECT_EQ (BitCrusherFx::normalisedBits (13), 0.0) << "not in the table";

    set (*fx, BitCrusherFx::downSampling, 1.0);
    EXPECT_NEAR (fx->getCrusherUnit().getRate(), 16000.0, 1e-6);
    set (*fx, BitCrusherFx::filterGain, 0.5);
    EXPECT_EQ (fx->getTweakText (BitCrusherFx::filterGain, 0), "0.0dBFS");
}

TEST_F (TextureFx, NoiseDryLevelAndCombinators)
{
    auto fx = noise();
    EXPECT_EQ (fx->getName(), "Noise");
    ASSERT_EQ (fx->getNumTweaks(), 5) << "time options without entries";
    set (*fx, NoiseFx::dryLevel, 1.0);
    EXPECT_NEAR (fx->getNoiseUnit().getDryLevel(), std::pow (10.0, 3.0 / 20.0), 1e-12);
    EXPECT_EQ (fx->getTweakText (NoiseFx::dryLevel, 0), "3.0dBFS");
    EXPECT_NEAR (fx->getTweak (NoiseFx::dryLevel).getValue (0), 1.0, 1e-12);
    set (*fx, NoiseFx::filterFrequency, 0.0);
    EXPECT_NEAR (fx->getNoiseUnit().getFilterFrequency(), 100.0, 1e-6);

    auto product = fx->createCombinator (NoiseFx::dryLevel);
    ASSERT_NE (product.get(), nullptr);
    EXPECT_NE (dynamic_cast<DefaultTweakCombinator*> (product.get()), nullptr);
    auto other = fx->createCombinator (NoiseFx::mixLevel);
    ASSERT_NE (other.get(), nullptr);
    EXPECT_EQ (dynamic_cast<DefaultTweakCombinator*> (other.get()), nullptr);
}

TEST_F (TextureFx, BrakeAndRollLength)
{
    auto b = brake();
    auto r = roll();
    EXPECT_EQ (b->getName(), "Brake");
    EXPECT_EQ (r->getName(), "LoopRoll");
    for (Fx* fx : { static_cast<Fx*> (b.get()), static_cast<Fx*> (r.get()) })
    {
        SCOPED_TRACE (fx->getName());
        EXPECT_EQ (fx->getTweakInfo (0).name, "Length");
        EXPECT_EQ (fx->getTweakInfo (0).flag, 1);
        EXPECT_EQ (fx->getNumTweaks(), 5) << "Length and its four time options";
        EXPECT_EQ (fx->getTweakInfo (1).name, "LengthSyncOnBeat");
        set (*fx, 0, 0.0);
        EXPECT_EQ (fx->getTweakText (0, 0), "10.00ms");
        set (*fx, 0, 1.0);
        EXPECT_EQ (fx->getTweakText (0, 0), "6000.00ms");
        set (*fx, 0, notANumber);
        set (*fx, 0, 2.0);
        EXPECT_EQ (fx->getTweakText (0, 0), "6000.00ms") << "held within the range";
        fx->getParametersWrapper()->setFromTime (0, 500.0, false);
        EXPECT_EQ (fx->getTweakText (0, 0), "500.00ms");
        fx->getParametersWrapper()->setFromTime (0, 0.5, true);
        EXPECT_EQ (fx->getTweakText (0, 0), "3005.00ms");
        double lo = 0, hi = 0;
        EXPECT_TRUE (fx->getParametersWrapper()->getTimeRange (0, lo, hi));
        EXPECT_EQ (lo, 10.0);
        EXPECT_EQ (hi, 6000.0);
    }
}

TEST_F (TextureFx, ABrakeSwitchedOnWhileIdleStillBrakesItsBlock)
{
    auto fx = brake();
    set (*fx, 0, 0.0); // 10 ms
    fx->setIdle (true);
    fx->prepare ({ rate, blockSize });
    fx->setState (Fx::on);
    bool realtime = true;
    juce::AudioSampleBuffer last;
    for (int block = 0; block < 4; ++block)
    {
        auto b = constant (0.5f);
        audio::ProcessContext context { &b };
        tandro::test::ScopedRealtimeCheck check;
        fx->process (context);
        realtime = realtime && check.realtimeSafe();
        last = b;
    }
    EXPECT_TRUE (realtime);
    EXPECT_EQ (fx->getState(), Fx::on);
    EXPECT_EQ (last.getSample (0, 100), 0.0f) << "stopped after 10 ms";

    // Off: the next block passes unchanged.
    fx->setState (Fx::off);
    auto b = constant (0.5f);
    audio::ProcessContext context { &b };
    fx->process (context);
    EXPECT_EQ (b.getSample (1, 200), 0.5f);
}

TEST_F (TextureFx, BadTweaksKeepTheSoundFinite)
{
    for (auto fx : { core::Ref<Fx> (crusher()), core::Ref<Fx> (noise()), core::Ref<Fx> (brake()), core::Ref<Fx> (roll()) })
    {
        SCOPED_TRACE (fx->getName());
        fx->setIdle (false);
        fx->prepare ({ rate, blockSize });
        fx->setState (Fx::on);
        juce::Random random (3);
        for (int round = 0; round < 3; ++round)
        {
            const double bad = round == 0 ? -1.0 : round == 1 ? 2.0 : notANumber;
            for (int i = 0; i < fx->getNumParameters(); ++i)
                set (*fx, i, bad);
            for (int block = 0; block < 4; ++block)
            {
                juce::AudioSampleBuffer b (2, blockSize);
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < blockSize; ++k)
                        b.setSample (c, k, random.nextFloat() - 0.5f);
                audio::ProcessContext context { &b };
                fx->process (context);
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < blockSize; ++k)
                        ASSERT_TRUE (std::isfinite (b.getSample (c, k)));
            }
        }
    }
}
