#include "EngineTestSupport.h"

#include <druvo/base/druvo_SettingIds.h>
#include <druvo/device/druvo_VirtualAudioIO.h>

using namespace druvo;
using druvo::test::EngineSettings;
using druvo::test::ProbeProcessor;
using tandro::test::OfflineAudioIODevice;
using tandro::test::OfflineAudioIODeviceType;
using tandro::test::OfflineDeviceSpec;

namespace
{
/** One offline device opened with all six outputs at a rate and block size. */
struct Rig
{
    Rig (double rate, int block, juce::BigInteger outputs = juce::BigInteger (63))
    {
        OfflineDeviceSpec spec;
        spec.sampleRates = { rate };
        spec.blockSizes = { block };
        type = std::make_unique<OfflineAudioIODeviceType> ("Offline", std::vector<OfflineDeviceSpec> { spec });
        device.reset (static_cast<OfflineAudioIODevice*> (type->createDevice (spec.name, spec.name)));
        EXPECT_EQ (device->open (juce::BigInteger (63), outputs, rate, block), "");
    }
    ~Rig() { device->close(); }

    std::unique_ptr<OfflineAudioIODeviceType> type;
    std::unique_ptr<OfflineAudioIODevice> device;
};
} // namespace

TEST (VirtualAudioIO, SplitsDeviceBlocksIntoSubBlocks)
{
    const struct
    {
        double rate;
        int block;
        std::vector<int> calls;
        int announced;
    } cases[] = {
        { 48000.0, 480, { 480 }, 480 },
        { 44100.0, 1000, { 256, 256, 488 }, 512 },
        { 44100.0, 1024, { 256, 256, 256, 256 }, 512 },
        { 44100.0, 300, { 300 }, 300 },
        { 96000.0, 2048, { 512, 512, 512, 512 }, 1024 },
        { 96000.0, 1500, { 512, 988 }, 1024 },
        { 88200.0, 512, { 512 }, 512 },
        { 32000.0, 1000, { 256, 256, 488 }, 512 },  // other rates: 256 below 88200 Hz
        { 192000.0, 2048, { 512, 512, 512, 512 }, 1024 }, // and 512 above
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.block));
        Rig rig (c.rate, c.block);
        VirtualAudioIO vio (nullptr);
        ProbeProcessor probe;
        vio.setProcessor (&probe);
        rig.device->start (&vio);
        EXPECT_EQ (probe.preparedBlock, c.announced);
        EXPECT_EQ (probe.preparedRate, c.rate);
        ASSERT_TRUE (rig.device->render (c.block));
        EXPECT_EQ (probe.calls, c.calls);
        EXPECT_EQ (probe.channelsSeen, 12);
        rig.device->stop();
        EXPECT_EQ (probe.releases, 1);
    }
}

TEST (VirtualAudioIO, InputsFillWorkChannelsInOrderSkippingNullPointers)
{
    VirtualAudioIO vio (nullptr);
    struct Capture : ProbeProcessor
    {
        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            for (int c = 0; c < 12; ++c)
                seen[(std::size_t) c] = b.getSample (c, 3);
        }
        std::array<float, 12> seen {};
    } capture;
    Rig rig (44100.0, 256);
    vio.setProcessor (&capture);
    rig.device->start (&vio);
    rig.device->stop();
    vio.audioDeviceAboutToStart (rig.device.get());

    std::vector<float> a (64, 0.25f), b (64, -0.5f);
    const float* inputs[] = { nullptr, a.data(), nullptr, b.data() };
    std::vector<float> out (64 * 6);
    float* outputs[6];
    for (int i = 0; i < 6; ++i)
        outputs[i] = out.data() + i * 64;
    vio.audioDeviceIOCallbackWithContext (inputs, 4, outputs, 6, 64, {});
    EXPECT_EQ (capture.seen[0], 0.25f);
    EXPECT_EQ (capture.seen[1], -0.5f);
    for (int c = 2; c < 12; ++c)
        EXPECT_EQ (capture.seen[(std::size_t) c], 0.0f) << c;
    vio.audioDeviceStopped();
}

TEST (VirtualAudioIO, OutputOrderPlacesGraphPairsOnActivePairs)
{
    EngineSettings settings;
    VirtualAudioIO vio (&settings.manager);
    settings.setBool (SettingIds::limiterEnabled, false);
    ProbeProcessor probe; // channel c carries (c + 1) / 100
    vio.setProcessor (&probe);

    const struct
    {
        int order;
        juce::BigInteger outputs;
        std::vector<float> expected; // per active output
    } cases[] = {
        { 0, 63, { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f } },
        { 3, 63, { 0.03f, 0.04f, 0.05f, 0.06f, 0.01f, 0.02f } },
        { 5, 63, { 0.05f, 0.06f, 0.03f, 0.04f, 0.01f, 0.02f } },
        { 4, 3, { 0.05f, 0.06f } },        // one pair: column 1 of the row
        { 0, 1, { 0.0f } },                // only channel 0: nothing
        { 0, 0b110011, { 0.01f, 0.02f, 0.03f, 0.04f } }, // outputs 0, 1, 4, 5
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        Rig rig (44100.0, 256, c.outputs);
        settings.setInt (SettingIds::outputChannelOrder, c.order);
        rig.device->start (&vio);
        ASSERT_TRUE (rig.device->render (256));
        const auto& out = rig.device->getLastOutput();
        ASSERT_EQ (out.getNumChannels(), (int) c.expected.size());
        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            EXPECT_FLOAT_EQ (out.getSample (ch, 100), c.expected[(std::size_t) ch]) << "output " << ch;
        rig.device->stop();
    }
}

TEST (VirtualAudioIO, LimiterSettingSwitchesAllThreePairs)
{
    EngineSettings settings;
    VirtualAudioIO vio (&settings.manager);
    struct Loud : ProbeProcessor
    {
        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, (i % 2 == 0 ? 2.0f : -2.0f));
        }
    } loud;
    vio.setProcessor (&loud);
    Rig rig (44100.0, 512);
    rig.device->start (&vio);
    EXPECT_TRUE (vio.isLimiterEnabled (0));
    rig.device->renderBlocks (40);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR (rig.device->getLastOutput().getMagnitude (c, 0, 512), 1.0f, 0.02f) << c;
    EXPECT_NEAR (vio.getLimiter (0).getLimitAmount(), 0.5f, 0.01f);

    settings.setBool (SettingIds::limiterEnabled, false);
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE (vio.isLimiterEnabled (p));
    rig.device->render (512);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (rig.device->getLastOutput().getMagnitude (c, 0, 512), 2.0f) << c;
    rig.device->stop();
}

namespace
{
/** Loud and different on every work channel, by absolute frame: channel c
    at frame f is (1.5 + 0.1 c) sin (0.01 (f + 37 c)), peaks the limiters cut. */
float loudAt (juce::int64 f, int c)
{
    return (1.5f + 0.1f * (float) c) * std::sin (0.01f * (float) (f + 37 * c));
}

struct LoudProbe : ProbeProcessor
{
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (c, i, loudAt (frame + i, c));
        frame += b.getNumSamples();
    }
    juce::int64 frame = 0;
};

/** A limiter of its own over one graph pair's signal, from a frame on. */
struct ReferencePair
{
    ReferencePair (int graphPair, juce::int64 from) : pair (graphPair), frame (from) { limiter.prepare (44100.0, 512); }
    juce::AudioBuffer<float> next (int n)
    {
        juce::AudioBuffer<float> b (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, loudAt (frame + i, 2 * pair + c));
        frame += n;
        limiter.process (b);
        return b;
    }
    int pair;
    juce::int64 frame;
    OutputLimiter limiter;
};
} // namespace

TEST (VirtualAudioIO, APairNoOutputTakesRestsItsLimiterAndWhatIsHeardStaysTheSame)
{
    // Sample by sample, each heard output is what a limiter of its own makes
    // of its graph pair, whichever pairs rest.
    const struct
    {
        juce::BigInteger outputs;
        std::vector<int> heardPairs; // graph pair per active device pair (order 0)
        std::array<bool, 3> resting;
    } cases[] = {
        { 63, { 0, 1, 2 }, { false, false, false } },
        { 3, { 0 }, { false, true, true } },         // a stereo card
        { 0b110011, { 0, 1 }, { false, false, true } },
        { 1, {}, { true, true, true } },             // one output: no pair
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.outputs.toString (2));
        VirtualAudioIO vio (nullptr);
        LoudProbe loud;
        vio.setProcessor (&loud);
        Rig rig (44100.0, 512, c.outputs);
        rig.device->start (&vio);
        std::vector<std::unique_ptr<ReferencePair>> references;
        for (int pair : c.heardPairs)
            references.push_back (std::make_unique<ReferencePair> (pair, 0));
        for (int block = 0; block < 8; ++block)
        {
            ASSERT_TRUE (rig.device->render (512));
            const auto& out = rig.device->getLastOutput();
            for (size_t k = 0; k < references.size(); ++k)
            {
                const auto expected = references[k]->next (512);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (out.getSample (2 * (int) k + ch, i), expected.getSample (ch, i))
                            << "block " << block << ", device pair " << k << ", channel " << ch << ", frame " << i;
            }
        }
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ (vio.isLimiterResting (p), c.resting[(size_t) p]) << "pair " << p;
        rig.device->stop();
    }
}

TEST (VirtualAudioIO, APairRoutedAgainAfterItsRestIsLimitedAfresh)
{
    // A stereo card plays graph pair 2 (order 2: 2, 1, 3), then pair 1
    // (order 0) while pair 2 rests, then pair 2 again: from that block on the
    // output is a fresh limiter's over pair 2, not what its limiter held
    // from before its rest; pair 1 rests in its turn.
    EngineSettings settings;
    VirtualAudioIO vio (&settings.manager);
    LoudProbe loud;
    vio.setProcessor (&loud);
    Rig rig (44100.0, 512, 3);
    settings.setInt (SettingIds::outputChannelOrder, 2);
    rig.device->start (&vio);
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE (rig.device->render (512));
    EXPECT_TRUE (vio.isLimiterResting (0));
    settings.setInt (SettingIds::outputChannelOrder, 0);
    for (int block = 0; block < 4; ++block)
        ASSERT_TRUE (rig.device->render (512));
    EXPECT_TRUE (vio.isLimiterResting (1));

    settings.setInt (SettingIds::outputChannelOrder, 2);
    ReferencePair reference (1, loud.frame);
    for (int block = 0; block < 4; ++block)
    {
        ASSERT_TRUE (rig.device->render (512));
        const auto expected = reference.next (512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (rig.device->getLastOutput().getSample (ch, i), expected.getSample (ch, i))
                    << "block " << block << ", channel " << ch << ", frame " << i;
    }
    EXPECT_FALSE (vio.isLimiterResting (1));
    EXPECT_TRUE (vio.isLimiterResting (0));
    rig.device->stop();
}

TEST (VirtualAudioIO, AProcessorHandedOverWhileRunningIsPreparedAtOnceAndRendersNext)
{
    VirtualAudioIO vio (nullptr);
    ProbeProcessor first, second;
    vio.setProcessor (&first);
    Rig rig (44100.0, 1000);
    rig.device->start (&vio);
    rig.device->render (1000);
    EXPECT_EQ (first.calls.size(), 3u);

    vio.setProcessor (&second);
    EXPECT_EQ (second.prepares, 1);
    EXPECT_EQ (second.preparedBlock, 1000); // the device's block, not the capped one
    rig.device->render (1000);
    EXPECT_EQ (second.calls.size(), 3u);
    EXPECT_EQ (first.calls.size(), 3u);
    EXPECT_EQ (first.releases, 0);
    rig.device->stop();
}

TEST (VirtualAudioIO, WithoutAProcessorTheOutputsAreSilent)
{
    VirtualAudioIO vio (nullptr);
    Rig rig (48000.0, 256);
    rig.device->start (&vio);
    rig.device->render (256);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (rig.device->getLastOutput().getMagnitude (c, 0, 256), 0.0f);
    rig.device->stop();
}

TEST (OutputLimiter, BelowThresholdTheOutputIsTheInput64SamplesLate)
{
    OutputLimiter limiter;
    limiter.prepare (44100.0, 512);
    juce::AudioBuffer<float> block (2, 512), input (2, 512);
    for (int i = 0; i < 512; ++i)
        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, 0.5f * std::sin (0.05f * (float) i + (float) c));
    block.makeCopyOf (input);
    limiter.process (block);
    for (int i = 128; i < 512; ++i)
        ASSERT_NEAR (block.getSample (0, i), input.getSample (0, i - 64), 1e-5f) << i;
    block.makeCopyOf (input);
    limiter.process (block);
    EXPECT_NEAR (limiter.getLimitAmount(), 1.0f, 1e-6f);

    juce::AudioBuffer<float> mono (1, 16);
    mono.clear();
    mono.setSample (0, 3, 3.0f);
    limiter.process (mono); // fewer than two channels pass unchanged
    EXPECT_EQ (mono.getSample (0, 3), 3.0f);
}

TEST (VirtualAudioIO, RendersUnderTheRealtimeGuard)
{
    VirtualAudioIO vio (nullptr);
    ProbeProcessor probe;
    vio.setProcessor (&probe);
    tandro::test::RealtimeCallbackCheck guard (vio);
    Rig rig (44100.0, 1000);
    rig.device->start (&guard);
    rig.device->renderBlocks (20);
    EXPECT_EQ (guard.blocks(), 20);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());
    rig.device->stop();
}

TEST (OutputStage, CallbacksAndSettingsChangeWhileADeviceThreadRenders)
{
    // The device renders on its own thread while the message thread swaps
    // the installed callback, hands over processors and changes the
    // settings: every block stays real-time safe and the blocks keep coming.
    tandro::test::OfflineDeviceSpec spec;
    spec.blockSizes = { 256 };
    spec.defaultBlockSize = 256;
    druvo::test::OfflineAudio audio ({ spec });
    ConcreteAudioIO io (audio.options);
    auto* device = audio.type->getOpenDevice();
    ASSERT_NE (device, nullptr);

    EngineSettings settings;
    VirtualAudioIO first (&settings.manager), second (&settings.manager);
    ProbeProcessor a, b;
    first.setProcessor (&a);
    second.setProcessor (&b);

    tandro::test::RealtimeCallbackCheck guard (io);
    auto& manager = io.getDeviceManager();
    manager.removeAudioCallback (&io);
    manager.addAudioCallback (&guard);
    device->setRunsOnThread (true);

    for (int i = 0; i < 60; ++i)
    {
        io.setCallback (i % 2 == 0 ? &first : &second);
        (i % 2 == 0 ? second : first).setProcessor (i % 3 == 0 ? &a : &b);
        settings.setBool (SettingIds::limiterEnabled, i % 4 < 2);
        settings.setInt (SettingIds::outputChannelOrder, i % 6);
        juce::Thread::sleep (2);
    }
    EXPECT_TRUE (tandro::test::waitUntil ([&] { return device->getBlocksRendered() > 20; }, 10000));
    device->setRunsOnThread (false);
    io.setCallback (nullptr);
    manager.removeAudioCallback (&guard);
    EXPECT_GT (guard.blocks(), 0);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());
}
