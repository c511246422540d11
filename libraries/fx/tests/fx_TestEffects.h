#pragma once

// Small effects and listeners shared by the fx tests.

#include <core/core_MessageThread.h>
#include <fx/fx_UnitFx.h>

#include <audio/audio_GainUnit.h>

#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <vector>

namespace fxtest
{
/** The rate and block length the effects are prepared with. */
constexpr double rate = 44100.0;
constexpr int blockSize = 256;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

/** Sets a tweak to one value. */
inline void set (fx::Tweakable& t, int index, double value)
{
    fx::MultiTweak<1> v (value);
    t.setTweak (index, v);
}

/** Sets a tweak per channel. */
inline void set (fx::Tweakable& t, int index, double channel0, double channel1)
{
    fx::MultiTweak<2> v;
    v.setValue (channel0, 0);
    v.setValue (channel1, 1);
    t.setTweak (index, v);
}

/** Counts change notifications and remembers the thread of the last one. */
struct CountingListener : fx::TweakableListener
{
    void tweakableChanged (fx::Tweakable& sender) override
    {
        last = &sender;
        onMessageThread = core::isMessageThread();
        calls.fetch_add (1);
    }

    std::atomic<int> calls { 0 };
    std::atomic<bool> onMessageThread { false };
    fx::Tweakable* last = nullptr;
};

/** Three parameters: "Rate" (a time, 20..2000 ms), "Mix", "Enabled" (a switch). */
struct TestWrapper : fx::ParametersWrapper
{
    struct Call
    {
        int index;
        double value;
        bool normalised;
    };

    bool hasTimeParameters() const override { return true; }
    bool wantsPolling() const override { return polling; }
    int getNumParameters() const override { return 3; }

    void listParameters (std::vector<Parameter>& list) const override
    {
        list.push_back ({ "Rate", 1, 0.25 });
        list.push_back ({ "Mix", 0, 0.5 });
        list.push_back ({ "Enabled", 0, 0.0 });
    }

    bool getTimeRange (int index, double& minMs, double& maxMs) const override
    {
        if (index != 0)
            return false;
        minMs = 20.0;
        maxMs = 2000.0;
        return true;
    }

    void setFromTime (int index, double value, bool normalised) override
    {
        tandro::test::ScopedRealtimeCheck::Pause bookkeeping;
        std::lock_guard<std::mutex> lock (mutex);
        calls.push_back ({ index, value, normalised });
    }

    std::vector<Call> takeCalls()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (calls, {});
    }

    bool polling = false;
    std::mutex mutex;
    std::vector<Call> calls;
};

/** A unit effect over a stereo gain, which records the state of each block. */
class TestFx : public fx::UnitFx
{
public:
    explicit TestFx (std::unique_ptr<fx::ParametersWrapper> wrapper = std::make_unique<TestWrapper>())
        : UnitFx ("Test", std::make_unique<audio::GainUnit> (2), std::move (wrapper))
    {
        tweaks.resize (3);
    }

    int getNumParameters() const override { return 3; }

    const fx::TweakInfo& getParameterInfo (int index) const override
    {
        static const std::vector<fx::TweakInfo> infos = {
            { "Rate", fx::TweakInfo::continuousKind, 0, 3, 0.25, 1, 0 },
            { "Mix", fx::TweakInfo::continuousKind, 1, 3, 0.5, 1, 0 },
            { "Enabled", fx::TweakInfo::switchKind, 1, 3, 0.0, 1, 0 },
        };
        return infos.at (static_cast<std::size_t> (index));
    }

    fx::Tweak& getParameter (int index) override
    {
        if (index < 0 || index >= 3)
            return fx::InvalidTweak::instance;
        return tweaks[static_cast<std::size_t> (index)];
    }

    void setParameter (int index, const fx::Tweak& tweak) override
    {
        if (index >= 0 && index < 3)
            tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    }

    audio::GainUnit& gain() const noexcept { return static_cast<audio::GainUnit&> (getUnit()); }
    TestWrapper& wrapper() const noexcept { return *static_cast<TestWrapper*> (getParametersWrapper()); }

    /** States seen by processImpl, one per block (up to the capacity). */
    std::vector<int> states;

    /** Blocks processed in state 1 or 3. */
    std::atomic<int> switchingBlocks { 0 };

protected:
    void processImpl (audio::ProcessContext& context) override
    {
        if (states.size() < states.capacity())
            states.push_back (state.load());
        if (const int s = state.load(); s == switchingOn || s == switchingOff)
            switchingBlocks.fetch_add (1, std::memory_order_relaxed);
        UnitFx::processImpl (context);
    }
};

inline juce::AudioSampleBuffer noiseBlock (int channels, int frames, int seed = 1)
{
    juce::AudioSampleBuffer b (channels, frames);
    juce::Random random (seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}
}
