#pragma once

#include <lunet/lunet_KernelTable.h>
#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace lunet::test
{
/** Test kernel sets: 0 generic, 1 accelerated (with the AVX2 variants where
    the processor has them), 2 accelerated without them (SSE2 only). */
constexpr int acceleratedSse2 = 2;

inline bool useKernelSet (int set)
{
    if (set == acceleratedSse2)
    {
        if (! Library::initDispatchTable (Library::kernelsAccelerated))
            return false;
        detail::kernelTable = detail::acceleratedKernelsBaseline();
        return true;
    }
    return Library::initDispatchTable (set);
}

/** Switches the process to one kernel set for the test and back to the
    accelerated set afterwards. */
class KernelSetTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE (useKernelSet (GetParam())); }
    void TearDown() override { Library::initDispatchTable (Library::kernelsAccelerated); }
    bool accelerated() const { return GetParam() != Library::kernelsGeneric; }
};

inline std::string kernelSetName (const ::testing::TestParamInfo<int>& info)
{
    switch (info.param)
    {
        case 0: return "Generic";
        case 1: return "Accelerated";
        default: return "AcceleratedSse2";
    }
}

inline std::vector<float> randomFloats (int n, float lo, float hi, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (lo, hi);
    std::vector<float> v (static_cast<std::size_t> (n));
    for (auto& x : v)
        x = d (rng);
    return v;
}
}
