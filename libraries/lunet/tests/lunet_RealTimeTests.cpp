// The audio-thread paths allocate nothing: every operator new of the test
// program is counted while a scope is armed.

#include "lunet_TestSupport.h"

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_NoiseGenerator.h>
#include <lunet/lunet_Primitives.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
std::atomic<int> allocations { 0 };

struct AllocationScope
{
    AllocationScope() { allocations = 0; armed = true; }
    ~AllocationScope() { armed = false; }
    int count() const { return allocations.load(); }
};
}

void* operator new (std::size_t size)
{
    if (armed)
        ++allocations;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

using namespace lunet;

TEST (RealTime, PrimitivesFiltersAndNoiseDoNotAllocate)
{
    for (int set : { 0, 1, lunet::test::acceleratedSse2 })
    {
        ASSERT_TRUE (lunet::test::useKernelSet (set));
        std::vector<float> a (1024, 0.25f), b (1024, 0.5f);
        std::vector<std::int16_t> s16 (2048, 100);
        float* outs[] = { a.data(), b.data(), nullptr };

        IIRBandCutDesc low (44100.0, 4, 300.0, 0, true);
        IIRPeakingDesc mid (44100.0, 1000.0, 1.0, 0.7);
        auto f1 = IIRFilter::create (&low);
        auto f2 = IIRFilter::create (&mid);
        auto noise = NoiseGenerator::create();
        if (noise != nullptr)
            noise->setDescription (GaussianNoiseGeneratorDesc (0.0f, 0.1f));

        AllocationScope scope;
        for (int round = 0; round < 3; ++round)
        {
            convertInt16InterleavedToFloat (outs, s16.data(), 2, 1024);
            float* one[] = { a.data(), nullptr };
            convertInt16InterleavedToFloat (one, s16.data(), 2, 1024);
            addProductScalarFloat (a.data(), b.data(), 0.5f, 1024);
            addDenormalGuard (a.data(), 2, 512);
            f1->process (a.data(), 1024);
            f2->process (b.data(), 1024);
            // a parameter sweep on the audio thread
            mid.gain = 0.5 + 0.1 * round;
            mid.computeCoefficients();
            f2->setDescription (mid);
            if (noise != nullptr)
                noise->generate (a.data(), 1023);
        }
        EXPECT_EQ (scope.count(), 0) << "kernel set " << set;
    }
    Library::initDispatchTable (Library::kernelsAccelerated);
}
