#pragma once

#include <lunet/lunet_Library.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace lunet::test
{
/** Switches the process to one kernel set for the test and back to the
    accelerated set afterwards. */
class KernelSetTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { ASSERT_TRUE (Library::initDispatchTable (GetParam())); }
    void TearDown() override { Library::initDispatchTable (Library::kernelsAccelerated); }
    bool accelerated() const { return GetParam() == Library::kernelsAccelerated; }
};

inline std::string kernelSetName (const ::testing::TestParamInfo<int>& info)
{
    return info.param == Library::kernelsAccelerated ? "Accelerated" : "Generic";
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
