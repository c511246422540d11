// The audio-thread paths allocate nothing: every primitive of every kernel set,
// the filters (responses changed on the audio thread included) and the noise
// generators run block after block under a real-time check once set up.

#include "lunet_TestSupport.h"

#include <lunet/lunet_IIRFilter.h>
#include <lunet/lunet_NoiseGenerator.h>
#include <lunet/lunet_Primitives.h>

#include <RealtimeCheck.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace lunet;
using lunet::test::KernelSetTest;
using tandro::test::ScopedRealtimeCheck;

namespace
{
class RealTime : public KernelSetTest {};

// Keeps the compiler from removing a new/delete pair that nothing reads.
template <typename T>
T* kept (T* p)
{
    asm volatile ("" : : "r" (p) : "memory");
    return p;
}
INSTANTIATE_TEST_SUITE_P (KernelSets, RealTime, ::testing::Values (0, 1, lunet::test::acceleratedSse2), lunet::test::kernelSetName);

// Every buffer a block of primitives needs, made before the real-time part.
// Odd frame count, so that the kernels' tails run as well as their vector loops.
struct Buffers
{
    static constexpr int frames = 1027;
    std::vector<float> a = lunet::test::randomFloats (frames, -1.0f, 1.0f, 1);
    std::vector<float> b = lunet::test::randomFloats (frames, -1.0f, 1.0f, 2);
    std::vector<float> c = lunet::test::randomFloats (frames, -1.0f, 1.0f, 3);
    std::vector<float> stereo = std::vector<float> (2 * frames, 0.25f);
    std::vector<double> d = std::vector<double> (frames, 0.5);
    std::vector<std::int16_t> i16 = std::vector<std::int16_t> (2 * frames, 1000);
    std::vector<std::int16_t> i16b = std::vector<std::int16_t> (2 * frames, -7);
    std::vector<std::int32_t> i32 = std::vector<std::int32_t> (frames, 1 << 20);
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t> (3 * frames + 8, 0x40);
    std::vector<std::uint64_t> u64 = std::vector<std::uint64_t> (frames, 0x0102030405060708ull);
};

// One block through every primitive but the allocate family.
void runEveryPrimitive (Buffers& m)
{
    const int n = Buffers::frames;
    float* a = m.a.data();
    float* b = m.b.data();
    float* c = m.c.data();

    copyBytes (m.bytes.data(), m.i16.data(), n);
    setBytes (m.bytes.data(), 0x40, 3 * n);
    zeroBytes (m.bytes.data() + 3 * n, 8);
    copyInt16 (m.i16b.data(), m.i16.data(), n);
    moveInt16 (m.i16b.data() + 1, m.i16b.data(), n);
    zeroInt16 (m.i16b.data(), n);
    zeroInt32 (m.i32.data(), n);

    copyFloat (c, a, n);
    moveFloat (c + 1, c, n - 1);
    setFloat (c, 0.125f, n);
    zeroFloat (c, n);
    addFloat (c, a, n);
    multiplyScalarFloat (c, 0.5f, n);
    addProductScalarFloat (c, b, 0.25f, n);
    multiplyFloat (c, a, b, n);
    addProductFloat (c, a, b, n);
    squareFloat (c, a, n);
    absFloat (c, b, n);
    positivePartFloat (c, a, n);
    negativePartFloat (c, a, n);
    reverseFloat (c, n);
    volatile float sink = sumFloat (a, n) + maxFloat (b, n);
    float lo = 0, hi = 0;
    minMaxFloat (a, n, &lo, &hi);
    std::uint8_t blo = 0, bhi = 0;
    minMaxUInt8 (m.bytes.data(), n, &blo, &bhi);
    sink = sink + lo + hi + blo + bhi;

    convertInt16ToFloat (c, m.i16.data(), n);
    convertFloatToInt16 (m.i16b.data(), a, n);
    convertInt32ToFloat (c, m.i32.data(), n);
    convertFloatToInt32 (m.i32.data(), a, n);
    convertInt32ToInt16 (m.i16b.data(), m.i32.data(), n);
    convertFloatToDouble (m.d.data(), a, n);
    convertDoubleToFloat (c, m.d.data(), n);
    convertUInt8ToFloat (c, m.bytes.data(), n);
    convertFloatToInt24 (m.bytes.data(), a, n);
    convertInt24ToInt32 (m.i32.data(), m.bytes.data(), n);
    convertInt24ToFloat (c, m.bytes.data(), n);

    swapBytesInt16 (m.i16b.data(), n);
    swapBytesInt32 (m.i32.data(), n);
    swapBytesInt64 (m.u64.data(), n);
    shiftLeftInt32 (m.i32.data(), 3, n);
    shiftRightInt32 (m.i32.data(), 3, n);

    const float* sources[] = { a, b };
    interleave (m.stereo.data(), sources, 2, n);
    float* split[] = { b, c };
    deinterleave (split, m.stereo.data(), 2, n);
    float* two[] = { b, c, nullptr };
    convertInt16InterleavedToFloat (two, m.i16.data(), 2, n);
    float* one[] = { c, nullptr };
    convertInt16InterleavedToFloat (one, m.i16.data(), 2, n);
    convertInt16InterleavedToFloat (one, m.i16.data(), 1, n);
    addDenormalGuard (m.stereo.data(), 2, n);
    addDenormalGuard (a, 1, n);
}

// One description of each kind, with its coefficients computed.
std::vector<std::unique_ptr<IIRFilterDesc>> everyKindOfDescription()
{
    std::vector<std::unique_ptr<IIRFilterDesc>> all;
    all.push_back (std::make_unique<IIRBandCutDesc> (44100.0, 2, 300.0, IIRFilterDesc::butterworthLowPass));
    all.push_back (std::make_unique<IIRBandCutDesc> (44100.0, 6, 2000.0, IIRFilterDesc::butterworthHighPass));
    all.push_back (std::make_unique<IIRBandCutDesc> (48000.0, 4, 300.0, IIRFilterDesc::butterworthLowPass, true));
    all.push_back (std::make_unique<IIRBandPassDesc> (44100.0, 1000.0, 0.7));
    all.push_back (std::make_unique<IIRPeakingDesc> (44100.0, 1000.0, 1.0, 0.7));
    all.push_back (std::make_unique<IIRShelfDesc> (44100.0, 200.0, 0.7, 1.5, IIRFilterDesc::lowShelf));
    all.push_back (std::make_unique<IIRShelfDesc> (44100.0, 5000.0, 0.7, 0.5, IIRFilterDesc::highShelf));
    all.push_back (std::make_unique<RiaaFilterDesc> (44100.0, 2, 1));
    all.push_back (std::make_unique<AntiAliasingFilterDesc> (0.5));
    all.push_back (std::make_unique<RiaaFilterDesc> (44100.0, 10, 1, IIRFilterDesc::replayGainYuleWalk));
    all.push_back (std::make_unique<RiaaFilterDesc> (44100.0, 2, 1, IIRFilterDesc::replayGainHighPass));
    for (auto& d : all)
        EXPECT_TRUE (d->computeCoefficients()) << "kind " << d->kind;
    return all;
}
}

TEST_P (RealTime, EveryPrimitiveRunsWithoutAllocating)
{
    Buffers buffers;
    ScopedRealtimeCheck check;
    for (int block = 0; block < 3; ++block)
        runEveryPrimitive (buffers);
    EXPECT_EQ (check.allocations(), 0) << check.summary();
    EXPECT_EQ (check.deallocations(), 0) << check.summary();
}

TEST_P (RealTime, FiltersProcessAndChangeResponseWithoutAllocating)
{
    auto descriptions = everyKindOfDescription();
    std::vector<std::unique_ptr<IIRFilter>> filters;
    for (auto& d : descriptions)
        filters.push_back (IIRFilter::create (d.get()));
    auto block = lunet::test::randomFloats (512, -1.0f, 1.0f, 7);
    IIRPeakingDesc sweep (44100.0, 1000.0, 1.0, 0.7);
    IIRBandCutDesc direct (44100.0, 8, 1000.0, IIRFilterDesc::butterworthLowPass);
    IIRBandCutDesc cascade (44100.0, 4, 1000.0, IIRFilterDesc::butterworthLowPass, true);
    ASSERT_TRUE (direct.computeCoefficients());
    ASSERT_TRUE (cascade.computeCoefficients());

    ScopedRealtimeCheck check;
    for (int round = 0; round < 4; ++round)
    {
        for (auto& f : filters)
            f->process (block.data(), static_cast<int> (block.size()));

        // A parameter sweep on the audio thread: new coefficients, same structure.
        sweep.gain = 0.5 + 0.1 * round;
        sweep.computeCoefficients();
        filters[4]->setDescription (sweep);

        // A change of structure (direct form against cascade) on the audio thread.
        filters[0]->setDescription (round % 2 == 0 ? static_cast<const IIRFilterDesc&> (direct) : cascade);
        filters[1]->setBypass (round % 2 == 1);
        filters[2]->reset();

        // Every kind's coefficients recomputed and taken over on the audio thread.
        for (std::size_t k = 2; k < descriptions.size(); ++k)
        {
            auto& d = *descriptions[k];
            d.sampleRate = round % 2 == 0 ? 48000.0 : 44100.0;
            if (d.computeCoefficients())
                filters[k]->setDescription (d);
        }
    }
    EXPECT_EQ (check.allocations(), 0) << check.summary();
    EXPECT_EQ (check.deallocations(), 0) << check.summary();

    for (float x : block)
        ASSERT_TRUE (std::isfinite (x));
}

TEST_P (RealTime, NoiseGenerationDoesNotAllocate)
{
    auto uniform = NoiseGenerator::create();
    auto gaussian = NoiseGenerator::create();
    if (uniform == nullptr)
    {
        EXPECT_FALSE (Library::acceleratedInForce()); // the generic set has no noise
        return;
    }
    const UniformNoiseGeneratorDesc u (-0.5f, 0.5f);
    const GaussianNoiseGeneratorDesc g (0.0f, 0.1f);
    uniform->setDescription (u);
    gaussian->setDescription (g);
    std::vector<float> block (1023);

    ScopedRealtimeCheck check;
    for (int round = 0; round < 4; ++round)
    {
        uniform->generate (block.data(), 1023);
        gaussian->generate (block.data(), 1023 - round); // odd counts keep a spare value
        // The same description again keeps the running implementation.
        uniform->setDescription (u);
        gaussian->setDescription (g);
        NoiseGeneratorDesc now;
        gaussian->getDescription (now);
    }
    EXPECT_EQ (check.allocations(), 0) << check.summary();
    EXPECT_EQ (check.deallocations(), 0) << check.summary();
}

TEST_P (RealTime, PrimitivesOnASecondThreadWithTheDenormalModes)
{
    // The device callback runs on a thread of its own: it takes the modes and
    // then processes a block without allocating.
    Buffers buffers;
    long allocations = -1;
    bool modes = false;
    std::thread audio ([&]
    {
        Library::prepareAudioThread();
        modes = Library::denormalModesSet();
        ScopedRealtimeCheck check;
        runEveryPrimitive (buffers);
        Library::prepareAudioThread(); // cheap once the modes are set: nothing to allocate either
        allocations = check.allocations();
    });
    audio.join();
    EXPECT_TRUE (modes);
    EXPECT_EQ (allocations, 0);
}

TEST (RealTime, PrepareAudioThreadSetsBothModesOnTheCallingThreadOnly)
{
    ASSERT_TRUE (Library::initialise());
    struct Seen
    {
        bool before = true, after = false;
        float flushed = 1.0f;   // tiny result: flushed to zero
        float fromInput = 1.0f; // denormal input: read as zero
    };
    const auto denormal = [] { std::uint32_t bits = 1u << 20; float f; std::memcpy (&f, &bits, sizeof f); return f; };

    Seen audio, other;
    std::atomic<int> step { 0 };
    std::thread otherThread ([&]
    {
        // A thread that never prepares keeps the processor's default modes,
        // whatever the audio thread does meanwhile.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        while (step.load() == 0)
            std::this_thread::yield();
        other.after = Library::denormalModesSet();
        volatile float in = denormal();
        other.fromInput = in * 8388608.0f;
    });
    std::thread audioThread ([&]
    {
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        audio.before = Library::denormalModesSet();
        Library::prepareAudioThread();
        audio.after = Library::denormalModesSet();
        volatile float tiny = FLT_MIN, half = 0.5f, in = denormal();
        audio.flushed = tiny * half;
        audio.fromInput = in * 8388608.0f;
        step = 1;
    });
    audioThread.join();
    otherThread.join();

    EXPECT_FALSE (audio.before);
    EXPECT_TRUE (audio.after);
    EXPECT_EQ (audio.flushed, 0.0f);
    EXPECT_EQ (audio.fromInput, 0.0f);
    EXPECT_FALSE (other.after);
    EXPECT_NE (other.fromInput, 0.0f);
    EXPECT_TRUE (Library::denormalModesSet()); // this thread: set by initialise()
}

TEST (RealTimeCheck, SeesAllocationsOnItsOwnThreadOnly)
{
    // The guard itself: it counts this thread's operator new, not other threads'.
    std::atomic<int> step { 0 };
    std::thread other ([&]
    {
        while (step.load() == 0)
            std::this_thread::yield();
        delete kept (new int (1));
        step = 2;
    });

    ScopedRealtimeCheck check;
    step = 1;
    while (step.load() != 2)
        std::this_thread::yield();
    EXPECT_EQ (check.allocations(), 0);
    delete[] kept (new double[4]);
    const long counted = check.allocations();
    const long released = check.deallocations();
    const auto bytes = check.bytesAllocated();
    {
        ScopedRealtimeCheck::Pause pause;
        delete kept (new int (2)); // not counted while paused
    }
    EXPECT_EQ (check.allocations(), counted);
    EXPECT_EQ (counted, 1);
    EXPECT_EQ (released, 1);
    EXPECT_EQ (bytes, 4 * sizeof (double));
    EXPECT_NE (check.summary().find ("1 allocation"), std::string::npos) << check.summary();
    other.join();
}

TEST (RealTimeCheck, CountsEveryFormAndNests)
{
    struct alignas (64) Wide { float lanes[16]; };
    ScopedRealtimeCheck outer;
    delete kept (new int (1));
    delete[] kept (new char[3]);
    ::operator delete (kept (::operator new (8, std::nothrow)), std::nothrow);
    delete kept (new Wide());
    delete[] kept (new Wide[2]);
    long innerNew = -1, innerDelete = -1;
    {
        ScopedRealtimeCheck inner;
        delete kept (new int (2));
        innerNew = inner.allocations();
        innerDelete = inner.deallocations();
    }
    const long outerNew = outer.allocations(), outerDelete = outer.deallocations();
    const bool armed = tandro::test::realtimeCheckArmed();
    const auto result = outer.allocationFree();
    EXPECT_EQ (innerNew, 1);
    EXPECT_EQ (innerDelete, 1);
    EXPECT_EQ (outerNew, 6);
    EXPECT_EQ (outerDelete, 6);
    EXPECT_TRUE (armed);
    EXPECT_FALSE (result);
    EXPECT_NE (std::string (result.message()).find ("6 allocation(s)"), std::string::npos) << result.message();
}
