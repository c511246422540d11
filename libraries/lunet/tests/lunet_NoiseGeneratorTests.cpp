#include "lunet_TestSupport.h"

#include <lunet/lunet_NoiseGenerator.h>

#include <cmath>

using namespace lunet;

namespace
{
std::vector<float> take (NoiseGenerator& g, int n)
{
    std::vector<float> v (static_cast<std::size_t> (n), 99.0f);
    g.generate (v.data(), n);
    return v;
}
}

TEST (NoiseGenerator, ExistsOnlyUnderTheAcceleratedSet)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsGeneric));
    EXPECT_EQ (NoiseGenerator::create(), nullptr);
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    EXPECT_NE (NoiseGenerator::create(), nullptr);
}

TEST (NoiseGenerator, WithoutDescriptionItHasNoDistributionAndWritesNothing)
{
    auto g = NoiseGenerator::create();
    ASSERT_NE (g, nullptr);
    EXPECT_EQ (g->distribution(), -1);
    NoiseGeneratorDesc d;
    EXPECT_FALSE (g->getDescription (d));
    EXPECT_EQ (take (*g, 5)[4], 99.0f);
    g->setDescription (NoiseGeneratorDesc (7, 0.0f, 1.0f));
    EXPECT_EQ (g->distribution(), -1);
}

TEST (NoiseGenerator, UniformStaysInItsBounds)
{
    auto g = NoiseGenerator::create();
    g->setDescription (UniformNoiseGeneratorDesc (-0.25f, 0.75f));
    EXPECT_EQ (g->distribution(), 0);
    const auto v = take (*g, 100001);
    double sum = 0.0;
    for (float x : v)
    {
        ASSERT_GE (x, -0.25f);
        ASSERT_LT (x, 0.75f);
        sum += x;
    }
    EXPECT_NEAR (sum / static_cast<double> (v.size()), 0.25, 0.01);
    UniformNoiseGeneratorDesc back;
    ASSERT_TRUE (g->getDescription (back));
    EXPECT_EQ (back.low(), -0.25f);
    EXPECT_EQ (back.high(), 0.75f);
}

TEST (NoiseGenerator, GaussianHasItsMeanAndDeviation)
{
    auto g = NoiseGenerator::create();
    g->setDescription (GaussianNoiseGeneratorDesc (0.5f, 2.0f));
    EXPECT_EQ (g->distribution(), 1);
    // Odd block sizes exercise the value kept between calls.
    std::vector<float> all;
    for (int block : { 1, 7, 333, 10000, 99999 })
    {
        const auto v = take (*g, block);
        all.insert (all.end(), v.begin(), v.end());
    }
    double sum = 0, sq = 0;
    for (float x : all)
    {
        ASSERT_TRUE (std::isfinite (x));
        sum += x;
        sq += static_cast<double> (x) * x;
    }
    const double n = static_cast<double> (all.size());
    const double mean = sum / n;
    EXPECT_NEAR (mean, 0.5, 0.03);
    EXPECT_NEAR (std::sqrt (sq / n - mean * mean), 2.0, 0.03);
}

TEST (NoiseGenerator, SameDescriptionContinuesOtherDescriptionReseeds)
{
    auto g = NoiseGenerator::create();
    auto* ipp = dynamic_cast<NoiseGeneratorIpp*> (g.get());
    ASSERT_NE (ipp, nullptr);
    g->setDescription (UniformNoiseGeneratorDesc (-1.0f, 1.0f));
    const auto seed = ipp->seed();
    const auto first = take (*g, 64);
    g->setDescription (UniformNoiseGeneratorDesc (-1.0f, 1.0f));
    EXPECT_EQ (ipp->seed(), seed);
    EXPECT_NE (take (*g, 64), first); // the sequence continues

    g->setDescription (UniformNoiseGeneratorDesc (-0.5f, 0.5f));
    EXPECT_NE (ipp->seed(), seed);
    g->setDescription (GaussianNoiseGeneratorDesc (0.0f, 1.0f));
    EXPECT_EQ (g->distribution(), 1);
    g->release();
    EXPECT_EQ (g->distribution(), -1);
}

TEST (NoiseGenerator, TwoGeneratorsMadeTogetherDiffer)
{
    // Stereo noise: one generator per channel, set up in the same second.
    auto left = NoiseGenerator::create();
    auto right = NoiseGenerator::create();
    left->setDescription (UniformNoiseGeneratorDesc (-1.0f, 1.0f));
    right->setDescription (UniformNoiseGeneratorDesc (-1.0f, 1.0f));
    const auto l = take (*left, 256), r = take (*right, 256);
    int same = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        same += l[i] == r[i] ? 1 : 0;
    EXPECT_LT (same, 3);
}
