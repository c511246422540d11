#include "lunet_TestSupport.h"

#include <lunet/lunet_Primitives.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <cfloat>
#include <thread>

using namespace lunet;

TEST (LunetLibrary, InitialiseChoosesTheAcceleratedSet)
{
    ASSERT_NE (Library::instance(), nullptr);
    EXPECT_TRUE (Library::initialise());
    EXPECT_EQ (Library::currentKernelSet(), Library::kernelsAccelerated);
    EXPECT_TRUE (Library::denormalModesSet());
}

TEST (LunetLibrary, UnknownSetIsRefusedAndChangesNothing)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    EXPECT_FALSE (Library::initDispatchTable (2));
    EXPECT_FALSE (Library::initDispatchTable (-1));
    EXPECT_EQ (Library::currentKernelSet(), Library::kernelsAccelerated);
}

TEST (LunetLibrary, GenericSetCanBeChosenAndShutdownForgetsTheSet)
{
    EXPECT_TRUE (Library::useGenericKernels());
    EXPECT_EQ (Library::currentKernelSet(), Library::kernelsGeneric);
    EXPECT_FALSE (Library::acceleratedInForce());

    Library::shutdown();
    EXPECT_EQ (Library::currentKernelSet(), Library::kernelsNone);
    EXPECT_TRUE (Library::initialise());
    EXPECT_EQ (Library::currentKernelSet(), Library::kernelsAccelerated);
}

TEST (LunetLibrary, EveryPrimitiveOfBothSetsHasARealKernel)
{
    // No entry may be a kernel that does nothing: one probe per primitive group.
    for (int set : { 0, 1 })
    {
        ASSERT_TRUE (Library::initDispatchTable (set));
        std::int32_t i32[2] = { 0x01020304, -256 };
        swapBytesInt32 (i32, 1);
        EXPECT_EQ (i32[0], 0x04030201) << set;
        std::uint16_t u16 = 0x1234;
        swapBytesInt16 (&u16, 1);
        EXPECT_EQ (u16, 0x3412) << set;
        std::uint64_t u64 = 0x0102030405060708ull;
        swapBytesInt64 (&u64, 1);
        EXPECT_EQ (u64, 0x0807060504030201ull) << set;
        shiftLeftInt32 (i32 + 1, 4, 1);
        EXPECT_EQ (i32[1], -4096) << set;
        shiftRightInt32 (i32 + 1, 8, 1);
        EXPECT_EQ (i32[1], -16) << set;
        double d = 0;
        const float f = 0.25f;
        convertFloatToDouble (&d, &f, 1);
        EXPECT_EQ (d, 0.25) << set;
        float g = 0;
        const double big = 1e300;
        convertDoubleToFloat (&g, &big, 1);
        EXPECT_EQ (g, FLT_MAX) << set;
        const std::int32_t w = 98304;
        std::int16_t s = 0;
        convertInt32ToInt16 (&s, &w, 1);
        EXPECT_EQ (s, 2) << set;
        std::uint8_t b[3] {};
        const float v = 256.0f;
        convertFloatToInt24 (b, &v, 1);
        EXPECT_EQ (b[1], 0x80) << set;
        std::int32_t back = 0;
        convertInt24ToInt32 (&back, b, 1);
        EXPECT_EQ (back, 32768) << set;
    }
    Library::initDispatchTable (Library::kernelsAccelerated);
}

TEST (LunetLibrary, AudioThreadGetsTheDenormalModes)
{
    ASSERT_TRUE (Library::initialise());
    bool before = true, after = false;
    float flushed = 1.0f;
    std::thread audio ([&]
    {
        // A callback thread that starts with the modes off, as a device thread may.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);
        before = Library::denormalModesSet();
        Library::prepareAudioThread();
        after = Library::denormalModesSet();
        volatile float tiny = FLT_MIN;
        volatile float half = 0.5f;
        flushed = tiny * half;
    });
    audio.join();
    EXPECT_FALSE (before);
    EXPECT_TRUE (after);
    EXPECT_EQ (flushed, 0.0f);
}
