#include "fx_TestEffects.h"

#include <fx/fx_DspFx.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <chrono>
#include <thread>

using namespace fx;
using fxtest::TestFx;

namespace
{
struct ScratchFixture : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (prepareScratchBuffer ({ 44100.0, 512 })); }
};

using Effects = ScratchFixture;

// A unit effect without a wrapper: its own parameters only.
class BareFx : public UnitFx
{
public:
    BareFx() : UnitFx ("Bare", std::make_unique<audio::GainUnit> (2), nullptr) {}
    int getNumParameters() const override { return 1; }
    const TweakInfo& getParameterInfo (int index) const override
    {
        static const std::vector<TweakInfo> infos = { { "Level", 1, 0, 3, 0.0, 1, 0 } };
        return infos.at (static_cast<std::size_t> (index));
    }
    Tweak& getParameter (int index) override { return index == 0 ? level : static_cast<Tweak&> (InvalidTweak::instance); }
    void setParameter (int index, const Tweak& t) override
    {
        if (index == 0)
            level.copyFrom (t);
    }
    MultiTweak<1> level;
};
}

TEST_F (Effects, SwitchRequestsTakeOneBlockEach)
{
    struct Case
    {
        const char* name;
        std::vector<int> requests; // setState calls before the first block
        std::vector<int> statesSeen;
        int finalState;
    };
    const Case cases[] = {
        { "on", { 2 }, { 1, 2, 2 }, 2 },
        { "on then off", { 2, 0 }, { 3, 0, 0 }, 0 },
        { "off while off", { 0 }, { 3, 0, 0 }, 0 },
        { "neither", { 1 }, { 0, 0, 0 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestFx effect;
        effect.setIdle (false);
        effect.states.reserve (3);
        effect.prepare ({ 44100.0, 64 });
        EXPECT_EQ (effect.getState(), 0);
        EXPECT_EQ (effect.getPendingRequest(), 0);
        for (int r : c.requests)
            effect.setState (r);

        auto block = fxtest::noiseBlock (2, 64);
        audio::ProcessContext context { &block };
        for (int i = 0; i < 3; ++i)
            effect.process (context);
        EXPECT_EQ (effect.states, c.statesSeen);
        EXPECT_EQ (effect.getState(), c.finalState);
        EXPECT_EQ (effect.getPendingRequest(), -1);
    }
}

TEST_F (Effects, AnIdleUnitEffectLeavesTheBlockBitIdenticalWhileItsUnitRunsOn)
{
    TestFx effect;
    effect.prepare ({ 44100.0, 256 });
    effect.gain().setTargetGain (0.5);
    ASSERT_TRUE (effect.isIdle());

    auto block = fxtest::noiseBlock (2, 256);
    const juce::AudioSampleBuffer original (block);
    audio::ProcessContext context { &block };
    {
        tandro::test::ScopedRealtimeCheck check;
        effect.process (context);
        EXPECT_TRUE (check.allocationFree());
    }
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (block.getReadPointer (c), original.getReadPointer (c), 256 * sizeof (float)), 0);
    EXPECT_LT (effect.gain().getCurrentGain(), 1.0); // the unit ran on the scratch copy

    effect.setIdle (false);
    effect.process (context);
    EXPECT_NE (block.getSample (0, 255), original.getSample (0, 255));
}

TEST_F (Effects, AnIdleBlockThatDoesNotFitTheScratchBufferIsLeftAlone)
{
    struct Case { int channels, frames; };
    for (const Case c : { Case { 5, 64 }, Case { 2, 513 } })
    {
        SCOPED_TRACE (c.channels * 1000 + c.frames);
        TestFx effect;
        effect.prepare ({ 44100.0, 1024 });
        effect.gain().setTargetGain (0.5);
        auto block = fxtest::noiseBlock (c.channels, c.frames);
        const juce::AudioSampleBuffer original (block);
        audio::ProcessContext context { &block };
        effect.process (context);
        EXPECT_EQ (effect.gain().getCurrentGain(), 1.0); // not run
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ (std::memcmp (block.getReadPointer (ch), original.getReadPointer (ch), sizeof (float) * (size_t) c.frames), 0);
    }
}

TEST_F (Effects, OwnParametersThenTimeOptionsInOneIndexSpace)
{
    TestFx effect;
    ASSERT_EQ (effect.getNumTweaks(), 3 + 4);
    EXPECT_EQ (effect.getTweakInfo (2).name, "Enabled");
    EXPECT_EQ (effect.getTweakInfo (3).name, "RateSyncOnBeat");
    EXPECT_EQ (effect.getTweakInfo (6).name, "RateSyncOnBeatContinuous");
    EXPECT_THROW (effect.getTweakInfo (7), std::out_of_range);
    EXPECT_EQ (&effect.getTweak (7), &InvalidTweak::instance);
    EXPECT_EQ (&effect.getTweak (-1), &InvalidTweak::instance);

    fxtest::CountingListener listener;
    effect.addListener (&listener);
    MultiTweak<1> t (0.25);
    effect.setTweak (1, t);
    EXPECT_EQ (effect.getTweakText (1, 0), "0.250");
    t.setBool (true);
    effect.setTweak (2, t);
    EXPECT_EQ (effect.getTweakText (2, 0), "true");
    t.setValue (0.999);
    effect.setTweak (2, t);
    EXPECT_EQ (effect.getTweakText (2, 0), "false");
    EXPECT_EQ (effect.getTweakText (3, 0), "Off");
    EXPECT_EQ (effect.getTweakText (99, 0), "");
    EXPECT_EQ (listener.calls.load(), 3);
    effect.removeListener (&listener);

    // Combinators by kind.
    EXPECT_NE (dynamic_cast<MeanTweakCombinator*> (effect.createCombinator (1).get()), nullptr);
    EXPECT_NE (dynamic_cast<BoolTweakCombinator*> (effect.createCombinator (2).get()), nullptr);

    BareFx bare;
    EXPECT_EQ (bare.getNumTweaks(), 1);
    EXPECT_EQ (bare.getTimeTweakValue (false), 0.0);
    EXPECT_EQ (bare.getTimeTweaks(), nullptr);
    EXPECT_EQ (bare.getTweakPoller(), nullptr);
    EXPECT_THROW (bare.getTweakInfo (1), std::out_of_range);
    bare.setBeatLength (300.0, false); // nothing to drive
    EXPECT_EQ (bare.getTimeTweakValue (false), 0.0);
}

TEST_F (Effects, ProcessingIsRealtimeSafe)
{
    auto w = std::make_unique<fxtest::TestWrapper>();
    w->polling = true;
    TestFx effect (std::move (w));
    effect.addPolledTweak (0, 10.0);
    effect.prepare ({ 44100.0, 256 });
    effect.setIdle (false);
    auto block = fxtest::noiseBlock (2, 256);
    audio::ProcessContext context { &block };
    tandro::test::ScopedRealtimeCheck check;
    for (int i = 0; i < 16; ++i)
    {
        effect.setState (i % 2 == 0 ? 2 : 0);
        effect.setIdle (i % 3 == 0);
        effect.process (context);
    }
    EXPECT_TRUE (check.allocationFree());
}

TEST_F (Effects, NoRequestIsLostWhileBlocksRender)
{
    // The control thread sets the next request as soon as the previous one
    // has been taken, while the audio thread renders without pause, so
    // requests keep arriving around the moment a block takes one. Each must
    // give exactly one switching block and end in its state.
    TestFx effect;
    effect.setIdle (false);
    effect.prepare ({ 44100.0, 16 });
    std::atomic<bool> done { false };

    std::thread audioThread ([&] {
        auto block = fxtest::noiseBlock (2, 16);
        audio::ProcessContext context { &block };
        while (! done.load())
            effect.process (context);
    });

    auto spinUntil = [] (auto condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return condition();
            std::this_thread::yield();
        }
        return true;
    };

    const int requests = 5000;
    int completed = 0;
    for (int i = 0; i < requests; ++i)
    {
        const int target = i % 2 == 0 ? 2 : 0;
        effect.setState (target);
        if (! spinUntil ([&] { return effect.getPendingRequest() == -1 && effect.getState() == target; }))
            break;
        ++completed;
    }
    done.store (true);
    audioThread.join();
    EXPECT_EQ (completed, requests);
    EXPECT_EQ (effect.switchingBlocks.load(), requests);
}

TEST (ScratchBuffer, AFailedPreparationLeavesIdleBlocksAlone)
{
    EXPECT_FALSE (prepareScratchBuffer ({ 44100.0, std::numeric_limits<int>::max() }));
    TestFx effect;
    effect.prepare ({ 44100.0, 64 });
    effect.gain().setTargetGain (0.5);
    auto block = fxtest::noiseBlock (2, 64);
    const juce::AudioSampleBuffer original (block);
    audio::ProcessContext context { &block };
    effect.process (context);
    EXPECT_EQ (effect.gain().getCurrentGain(), 1.0);
    EXPECT_EQ (std::memcmp (block.getReadPointer (0), original.getReadPointer (0), 64 * sizeof (float)), 0);

    ASSERT_TRUE (prepareScratchBuffer ({ 44100.0, 256 }));
    EXPECT_EQ (getScratchBuffer().getNumChannels(), 4);
    EXPECT_GE (getScratchBuffer().getNumFrames(), 256);
    ASSERT_TRUE (prepareScratchBuffer ({ 44100.0, 128 })); // large enough already: kept
    EXPECT_GE (getScratchBuffer().getNumFrames(), 256);
}
