#include <audio/audio_BufferProcessor.h>
#include <audio/audio_DspUnit.h>
#include <audio/audio_GainUnit.h>
#include <audio/audio_MelRange.h>

#include <lunet/lunet_Library.h>

#include <GoldenBuffer.h>
#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace audio;

namespace
{
// A plug-in that writes each frame's channel difference into both channels,
// so that interleaving mistakes show.
struct SwapState { int dummy = 0; };
const xfx::DspPluginParam swapParams[] = { { 1, 0, "Level", 1.0f, 0.0f, 1.0f } };
xfx::DspPlugin* swapCreate (unsigned int, int, float);
void swapActivate (xfx::DspPlugin* p, int on, const float* v)
{
    if (p == nullptr || p->state == nullptr) return;
    if (on == 0) { p->active = 0; return; }
    if (p->active) return;
    p->values[0] = v[0];
    p->active = 1;
}
int swapProcess (xfx::DspPlugin* p, float* b, int frames, int)
{
    if (p == nullptr || p->state == nullptr) return 0;
    for (int f = 0; f < frames; ++f)
    {
        const float l = b[2 * f], r = b[2 * f + 1];
        b[2 * f] = r * p->values[0];
        b[2 * f + 1] = l * p->values[0];
    }
    return frames;
}
void swapDestroy (xfx::DspPlugin* p)
{
    if (p == nullptr) return;
    delete static_cast<SwapState*> (p->state);
    delete[] p->values;
    delete p;
}
void swapSet (xfx::DspPlugin* p, int i, float v) { if (p != nullptr && p->state != nullptr) p->values[i] = v; }
xfx::DspPlugin makeSwap()
{
    xfx::DspPlugin d;
    d.parameterCount = 1;
    d.parameters = swapParams;
    d.create = swapCreate;
    d.activate = swapActivate;
    d.process = swapProcess;
    d.destroy = swapDestroy;
    d.setParameter = swapSet;
    return d;
}
const xfx::DspPlugin swapDescriptor = makeSwap();
const xfx::DspPlugin* swapGet() { return &swapDescriptor; }
const xfx::DspPluginInfo swapInfo { 1, "Swap", "Ostrel", swapGet };
xfx::DspPlugin* swapCreate (unsigned int rate, int channels, float tempo)
{
    auto* p = new xfx::DspPlugin (swapDescriptor);
    p->sampleRate = rate;
    p->channels = channels;
    p->tempo = tempo;
    p->values = new float[1] { 1.0f };
    p->state = new SwapState();
    return p;
}

class AudioUnits : public ::testing::Test
{
protected:
    void SetUp() override { lunet::Library::initialise(); }
};
}

TEST_F (AudioUnits, BusUnitDeclaresOneInputAndOutputPerChannel)
{
    GainUnit unit (2);
    BusLayout layout;
    unit.configureBuses (layout);
    ASSERT_EQ (layout.getInputCount(), 2);
    ASSERT_EQ (layout.getOutputCount(), 2);
    EXPECT_EQ (layout.getInput (0).name, "Input0");
    EXPECT_EQ (layout.getOutput (0).name, "Output0");
    EXPECT_EQ (layout.getInput (1).name, "Input1");
    EXPECT_EQ (layout.getOutput (1).name, "Output1");
    EXPECT_EQ (layout.getInput (0).linked, 0);

    BusLayout pairs;
    EXPECT_TRUE (pairs.addInputPair ("L", "R"));
    EXPECT_EQ (pairs.getInput (0).linked, 1);
    EXPECT_EQ (pairs.getInput (1).linked, 0);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (pairs.addInput ("x"));
    EXPECT_FALSE (pairs.addInput ("full"));
    for (int i = 0; i < 31; ++i)
        EXPECT_TRUE (pairs.addOutput ("y"));
    EXPECT_FALSE (pairs.addOutputPair ("a", "b")); // one place left: a pair does not fit
    EXPECT_EQ (pairs.getOutputCount(), 31);
}

TEST_F (AudioUnits, GainRampRates)
{
    struct Case { int block; double rate; };
    for (const Case c : { Case { 256, 0.25 }, Case { 512, 0.25 }, Case { 1024, 0.125 }, Case { 2048, 1.0 / 16.0 } })
    {
        GainUnit unit (2);
        unit.prepare ({ 44100.0, c.block });
        EXPECT_DOUBLE_EQ (unit.getRampRate(), c.rate) << c.block;
    }
}

TEST_F (AudioUnits, GainRampWithinTheBlock)
{
    GainUnit unit (2);
    unit.prepare ({ 44100.0, 256 });
    unit.setTargetGain (0.5);
    auto block = tandro::test::constantBlock (2, 256, 1.0f);
    ProcessContext context { &block };
    unit.process (context);
    EXPECT_DOUBLE_EQ (unit.getCurrentGain(), 0.875);
    for (int c = 0; c < 2; ++c)
    {
        const float* x = block.getReadPointer (c);
        EXPECT_FLOAT_EQ (x[0], 1.0f);
        for (int i = 1; i < 32; ++i)
        {
            EXPECT_LT (x[i], x[i - 1]) << i;
            EXPECT_GT (x[i], 0.875f) << i;
        }
        for (int i = 32; i < 256; ++i)
            EXPECT_EQ (x[i], 0.875f) << i;
    }

    // The gain approaches its target by a quarter of the distance per block.
    auto again = tandro::test::constantBlock (2, 256, 1.0f);
    ProcessContext second { &again };
    unit.process (second);
    EXPECT_DOUBLE_EQ (unit.getCurrentGain(), 0.875 + (0.5 - 0.875) * 0.25);
}

TEST_F (AudioUnits, GainAtUnityIsBitExactAndUnityFlagOverrides)
{
    GainUnit unit (2);
    unit.prepare ({ 48000.0, 512 });
    auto block = tandro::test::constantBlock (2, 512, 0.3f);
    block.setSample (1, 7, -0.123456789f);
    juce::AudioSampleBuffer copy (block);
    ProcessContext context { &block };
    unit.process (context);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (block.getReadPointer (c), copy.getReadPointer (c), 512 * sizeof (float)), 0);

    unit.setTargetGain (0.0);
    unit.setUnity (true);
    unit.process (context);
    EXPECT_EQ (unit.getCurrentGain(), 1.0);
    EXPECT_EQ (block.getSample (0, 100), 0.3f);
}

TEST_F (AudioUnits, GainRampNeverRunsPastTheBlock)
{
    GainUnit unit (1);
    unit.prepare ({ 44100.0, 256 });
    unit.setTargetGain (9.0); // |t - c| x N x rate = 2 N
    auto block = tandro::test::constantBlock (1, 256, 1.0f);
    ProcessContext context { &block };
    unit.process (context);
    EXPECT_DOUBLE_EQ (unit.getCurrentGain(), 3.0);
    EXPECT_TRUE (std::isfinite (block.getSample (0, 255)));
    EXPECT_LT (block.getSample (0, 255), 3.0f);
}

TEST_F (AudioUnits, ChannelsBufferStrideAndViews)
{
    ChannelsBuffer<float> buffer;
    ASSERT_TRUE (buffer.allocate (2, 100));
    EXPECT_EQ (buffer.getStride(), 104);
    EXPECT_EQ (buffer.getChannel (1) - buffer.getChannel (0), 104);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (buffer.getChannel (0)) % 32, 0u);

    DenormalNoiseBufferProcessor<ChannelsBuffer<float>> guard;
    ClearBufferProcessor<ChannelsBuffer<float>> clear;
    EXPECT_TRUE (clear.apply (buffer));
    EXPECT_EQ (buffer.getChannel (1)[99], 0.0f);
    EXPECT_TRUE (guard.apply (buffer));
    EXPECT_NE (buffer.getChannel (1)[99], 0.0f);

    auto block = tandro::test::constantBlock (2, 64, 0.5f);
    ProcessBuffer<float> view, target;
    view.set (block, 16);
    EXPECT_EQ (view.getNumFrames(), 48);
    view.advance (8);
    EXPECT_EQ (view.getNumFrames(), 40);
    EXPECT_EQ (view.getChannel (0), block.getWritePointer (0) + 24);
    view.advance (41); // more than remain: nothing
    EXPECT_EQ (view.getNumFrames(), 40);

    target.set (buffer);
    CopyFromBufferProcessor<ProcessBuffer<float>> copy (view, 40);
    EXPECT_TRUE (copy.apply (target));
    EXPECT_EQ (buffer.getChannel (0)[39], 0.5f);
    EXPECT_NE (buffer.getChannel (0)[40], 0.5f);

    buffer.free();
    EXPECT_TRUE (buffer.isEmpty());
    EXPECT_TRUE (buffer.allocate (2, 0));
    EXPECT_TRUE (buffer.isEmpty());
}

TEST_F (AudioUnits, DspUnitInterleavesProcessesAndSplits)
{
    DspUnit unit (std::make_unique<xfx::Dsp> (swapInfo, xfx::DspConfig { 44100, 2, 120.0f }));
    unit.prepare ({ 48000.0, 128 });
    EXPECT_EQ (unit.getDsp()->getSampleRate(), 48000);
    juce::AudioSampleBuffer block (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        block.setSample (0, i, static_cast<float> (i));
        block.setSample (1, i, static_cast<float> (-i));
    }
    ProcessContext context { &block };
    unit.process (context);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ (block.getSample (0, i), static_cast<float> (-i));
        EXPECT_EQ (block.getSample (1, i), static_cast<float> (i));
    }

    // A block larger than prepared is left unchanged; released, the unit does nothing.
    juce::AudioSampleBuffer big (2, 300);
    big.clear();
    big.setSample (0, 0, 1.0f);
    ProcessContext bigContext { &big };
    unit.process (bigContext);
    EXPECT_EQ (big.getSample (0, 0), 1.0f);
    unit.release();
    unit.process (context);
    EXPECT_EQ (block.getSample (0, 5), -5.0f);
}

TEST (MelRange, HelpersAndRange)
{
    EXPECT_NEAR (hertzToMel (700.0), 1127.01048 * std::log (2.0), 1e-9);
    EXPECT_NEAR (hertzToMel (700.0), 781.18, 0.01);
    EXPECT_NEAR (melToHertz (hertzToMel (700.0)), 700.0, 1e-9);
    MelRange range (20.0, 20000.0);
    EXPECT_NEAR (range.normalise (20.0), 0.0, 1e-12);
    EXPECT_NEAR (range.normalise (20000.0), 1.0, 1e-12);
    EXPECT_NEAR (range.frequencyAt (range.normalise (1234.0)), 1234.0, 1e-6);
    range.setHigh (10000.0);
    EXPECT_NEAR (range.frequencyAt (1.0), 10000.0, 1e-6);
}

TEST_F (AudioUnits, ProcessingAllocatesNothing)
{
    // Set-up may allocate; the blocks after it may not.
    GainUnit gain (2);
    gain.prepare ({ 44100.0, 512 });
    DspUnit dspUnit (std::make_unique<xfx::Dsp> (swapInfo, xfx::DspConfig { 44100, 2, 120.0f }));
    dspUnit.prepare ({ 44100.0, 512 });
    dspUnit.prepare ({ 44100.0, 256 }); // a smaller block keeps the work buffer
    ChannelsBuffer<float> scratch, source;
    ASSERT_TRUE (scratch.allocate (2, 512));
    ASSERT_TRUE (source.allocate (2, 512));
    ClearBufferProcessor<ChannelsBuffer<float>> clear;
    CopyFromBufferProcessor<ChannelsBuffer<float>> copy (source);
    CopyFromBufferProcessor<ChannelsBuffer<float>> copyPart (source, 100);
    DenormalNoiseBufferProcessor<ChannelsBuffer<float>> guard;
    DenormalNoiseBufferProcessor<ProcessBuffer<float>> guardView (64);
    ClearBufferProcessor<ProcessBuffer<float>> clearView;
    auto block = tandro::test::constantBlock (2, 512, 0.5f);
    auto shortBlock = tandro::test::constantBlock (2, 100, 0.5f);
    auto mono = tandro::test::constantBlock (1, 512, 0.5f);
    ProcessContext context { &block }, shortContext { &shortBlock }, monoContext { &mono }, empty {};

    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 8; ++i)
    {
        gain.setTargetGain (i % 2 == 0 ? 0.25 : 1.5);
        gain.setUnity (i == 5);
        gain.process (context);
        gain.process (shortContext);
        gain.process (empty);
        dspUnit.getDsp()->setParameter (0, 0.9f);
        dspUnit.process (context);
        dspUnit.process (shortContext);
        dspUnit.process (monoContext); // refused: one channel
        dspUnit.process (empty);

        clear.apply (scratch);
        copy.apply (scratch);
        copyPart.apply (scratch);
        guard.apply (scratch);

        // Views over the device block and over owned buffers, walked through the block.
        ProcessBuffer<float> view;
        view.set (block, 16);
        view.advance (128);
        guardView.apply (view);
        view.set (scratch, 8);
        view.advance (1000); // more than remain: nothing
        clearView.apply (view);
    }
    EXPECT_TRUE (check.allocationFree());
    EXPECT_NE (block.getSample (0, 0), 0.5f); // the units did run
}
