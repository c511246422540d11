#include "EngineTestSupport.h"

#include <druvo/mixer/druvo_GainStageAudioProcessor.h>
#include <druvo/device/druvo_RoutingAudioProcessor.h>

#include <thread>

using namespace druvo;
using druvo::test::ProbeProcessor;
using druvo::test::deliverPendingChanges;
using tandro::test::runMessageLoopUntil;

namespace
{
struct ProcessorChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

juce::AudioBuffer<float> constantBuffer (int channels, int frames, float value)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, frames);
    return b;
}
} // namespace

TEST (ParameterTable, AddsInOrderAndLooksNamesUpExactly)
{
    ParameterTable table;
    EXPECT_EQ (table.add ("Gain", 0.5f), 0);
    EXPECT_EQ (table.add ("Pitch Value", 0.25f), 1);
    EXPECT_EQ (table.add ("Gain", 0.75f), 2); // duplicates are not rejected
    EXPECT_EQ (table.indexOf ("Pitch Value"), 1);
    EXPECT_EQ (table.indexOf ("Gain"), 0);
    EXPECT_EQ (table.indexOf ("gain"), 3);
    EXPECT_EQ (table.indexOf ("Missing"), table.size());
    EXPECT_EQ (table.getValue (1), 0.25f);
    EXPECT_EQ (table.getDefault (1), 0.25f);
}

TEST (DruvoAudioProcessor, AnswersTheUnusedFrameworkOperations)
{
    ProbeProcessor p;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p.getName(), "Probe");
    EXPECT_EQ (p.getInputChannelName (3), "IN3");
    EXPECT_EQ (p.getOutputChannelName (0), "OUT0");
    EXPECT_FALSE (p.isInputChannelStereoPair (0));
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.hasEditor());
    EXPECT_EQ (p.createEditor(), nullptr);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getTotalNumInputChannels(), 12);
    juce::MemoryBlock state;
    p.getStateInformation (state);
    EXPECT_EQ (state.getSize(), 0u);
    const int index = p.getParameterTable().add ("Level", 0.25f);
    EXPECT_EQ (p.getNumParameters(), 1);
    EXPECT_EQ (p.getParameterName (index), "Level");
    EXPECT_EQ (p.getParameterText (index), "0.25");
    EXPECT_FALSE (p.isParameterAutomatable (index));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (DruvoAudioProcessor, ChangesFoldIntoOneListenerCallAndEqualValuesSendNothing)
{
    ProbeProcessor p;
    const int index = p.getParameterTable().add ("Level", 0.0f);
    ProcessorChangeCounter counter;
    p.addChangeListener (&counter);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p.setParameter (index, 0.0f);
    ASSERT_TRUE (deliverPendingChanges());
    EXPECT_EQ (counter.calls, 0);

    p.setParameter (index, 0.1f);
    p.setParameter (index, 0.2f);
    p.setParameter (index, 0.3f);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.calls > 0; }));
    ASSERT_TRUE (deliverPendingChanges());
    EXPECT_EQ (counter.calls, 1);
    EXPECT_EQ (p.getParameter (index), 0.3f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    p.removeChangeListener (&counter);
}

TEST (DruvoAudioProcessor, ChangesFromTheAudioThreadReachTheMessageThreadWithoutAllocating)
{
    ProbeProcessor p;
    const int index = p.getParameterTable().add ("Playback State", 0.0f);
    ProcessorChangeCounter counter;
    p.addChangeListener (&counter);

    bool safe = false;
    juce::String account;
    std::thread audio ([&] {
        tandro::test::ScopedRealtimeCheck check;
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        for (int i = 1; i <= 100; ++i)
            p.setParameter (index, (float) i / 100.0f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        safe = check.realtimeSafe();
        if (! safe)
        {
            tandro::test::ScopedRealtimeCheck::Pause pause;
            account = check.summary();
        }
    });
    audio.join();
    EXPECT_TRUE (safe) << account;
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.calls > 0; }));
    ASSERT_TRUE (deliverPendingChanges());
    EXPECT_EQ (counter.calls, 1);
    p.removeChangeListener (&counter);
}

TEST (DruvoAudioProcessor, SetParametersCopiesStoredValuesByNameAndSkipsUnknownNames)
{
    ProbeProcessor p;
    auto& table = p.getParameterTable();
    const int a = table.add ("A", 0.0f);
    const int b = table.add ("B", 0.0f);

    ParameterTable stored;
    stored.add ("B", 0.5f);
    stored.add ("Unknown", 0.9f);
    stored.add ("A", 0.25f);
    p.setParameters (stored);
    EXPECT_EQ (table.getValue (a), 0.25f);
    EXPECT_EQ (table.getValue (b), 0.5f);
    EXPECT_EQ (table.size(), 2);
}

TEST (MacFriendlyAsyncUpdater, ThreeTriggersWithinOnePeriodGiveOneCall)
{
    struct Counter : MacFriendlyAsyncUpdater
    {
        void handleAsyncUpdate() override { ++calls; }
        int calls = 0;
    } counter;
    counter.triggerAsyncUpdate();
    counter.triggerAsyncUpdate();
    counter.triggerAsyncUpdate();
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.calls > 0; }));
    ASSERT_TRUE (deliverPendingChanges());
    EXPECT_EQ (counter.calls, 1);
}

TEST (MacFriendlyAsyncUpdater, DeliversInTriggerOrderAndSkipsDestroyedUpdaters)
{
    std::vector<int> order;
    struct Recorder : MacFriendlyAsyncUpdater
    {
        Recorder (std::vector<int>& o, int i) : out (o), id (i) {}
        void handleAsyncUpdate() override { out.push_back (id); }
        std::vector<int>& out;
        int id;
    };
    Recorder first (order, 1), second (order, 2);
    auto third = std::make_unique<Recorder> (order, 3);
    second.triggerAsyncUpdate();
    third->triggerAsyncUpdate();
    first.triggerAsyncUpdate();
    third.reset();
    MacFriendlyAsyncUpdater::dispatchPendingUpdates();
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

//==============================================================================
TEST (GainStage, RampsOverOneBlockThenHoldsAndLeavesUnityUntouched)
{
    GainStageAudioProcessor stage (2, 2.0f, 0.0f);
    juce::MidiBuffer midi;

    auto unity = constantBuffer (2, 64, 0.3f);
    unity.setSample (1, 5, 0.123456789f);
    const auto copy = unity;
    stage.processBlock (unity, midi);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (unity.getReadPointer (c), copy.getReadPointer (c), 64 * sizeof (float)), 0);

    stage.setGain (0.5f);
    auto ramp = constantBuffer (2, 64, 1.0f);
    stage.processBlock (ramp, midi);
    EXPECT_FLOAT_EQ (ramp.getSample (0, 0), 1.0f);
    EXPECT_NEAR (ramp.getSample (0, 32), 0.75f, 0.01f);
    EXPECT_NEAR (ramp.getSample (1, 63), 0.5f, 0.01f);

    auto held = constantBuffer (2, 64, 1.0f);
    stage.processBlock (held, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (held.getSample (0, i), 0.5f);
}

TEST (GainStage, ZeroFadesOutOverOneBlockAndThenClears)
{
    GainStageAudioProcessor stage (1, 2.0f, 0.0f);
    juce::MidiBuffer midi;
    stage.setGain (0.0f);
    auto fade = constantBuffer (1, 100, 1.0f);
    stage.processBlock (fade, midi);
    EXPECT_FLOAT_EQ (fade.getSample (0, 0), 1.0f);
    EXPECT_LT (fade.getSample (0, 99), 0.02f);
    auto cleared = constantBuffer (1, 100, 1.0f);
    stage.processBlock (cleared, midi);
    EXPECT_EQ (cleared.getMagnitude (0, 0, 100), 0.0f);
}

TEST (GainStage, NormalisedGainMapsOntoTheRangeAndExtrapolates)
{
    GainStageAudioProcessor stage (2, 2.0f, 0.5f);
    const struct { float x, gain; } cases[] = { { 0.0f, 0.5f }, { 1.0f, 2.0f }, { 0.5f, 1.25f }, { 2.0f, 3.5f }, { -1.0f, -1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        stage.setNormalizedGain (c.x);
        EXPECT_FLOAT_EQ (stage.getGain(), c.gain);
        EXPECT_FLOAT_EQ (stage.getNormalizedGain(), c.x);
    }
    float lo = 0, hi = 0;
    stage.getRange (lo, hi);
    EXPECT_EQ (lo, 0.5f);
    EXPECT_EQ (hi, 2.0f);
    stage.resetGain();
    EXPECT_EQ (stage.getGain(), 1.0f);
}

TEST (MutingStage, MutingTwiceSendsOneMessageAndUnmutingRestoresUnity)
{
    MutingAudioProcessor mute (2);
    ProcessorChangeCounter counter;
    mute.addChangeListener (&counter);
    mute.setMuted (true);
    mute.setMuted (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return counter.calls > 0; }));
    ASSERT_TRUE (deliverPendingChanges());
    EXPECT_EQ (counter.calls, 1);
    EXPECT_TRUE (mute.getMuteState());

    mute.setMuted (false);
    mute.getVolumeStage().setVolume (0.7f);
    mute.setMuted (true);
    mute.setMuted (false);
    EXPECT_EQ (mute.getVolumeStage().getVolume(), 1.0f);
    EXPECT_FALSE (mute.getMuteState());
    mute.removeChangeListener (&counter);
}

//==============================================================================
namespace
{
juce::AudioBuffer<float> channelNumbers (int channels, int frames)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), (float) (c + 1), frames);
    return b;
}
} // namespace

TEST (RoutingStage, IdentityPassesThroughAndSharedDestinationsSum)
{
    RoutingAudioProcessor routing (6, 6);
    routing.prepareToPlay (44100.0, 128);
    juce::MidiBuffer midi;

    auto block = channelNumbers (6, 128);
    routing.processBlock (block, midi);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ (block.getSample (c, 77), (float) (c + 1));

    routing.setRoute (2, 0, true);
    EXPECT_FALSE (routing.hasSource (2));
    auto summed = channelNumbers (6, 128);
    routing.processBlock (summed, midi);
    EXPECT_EQ (summed.getSample (0, 5), 1.0f + 3.0f);
    EXPECT_EQ (summed.getSample (1, 5), 2.0f);
    EXPECT_EQ (summed.getSample (2, 5), 0.0f);
}

TEST (RoutingStage, RouteEditsFollowTheirRules)
{
    RoutingAudioProcessor routing (6, 6);
    routing.setRoute (1, 3, true);
    EXPECT_EQ (routing.getMapping().getDestination (1), 3);
    routing.setRoute (1, 4, false); // not its destination: stays
    EXPECT_EQ (routing.getMapping().getDestination (1), 3);
    routing.setRoute (1, 3, false);
    EXPECT_EQ (routing.getMapping().getDestination (1), -1);
    routing.clearRoutes();
    EXPECT_EQ (routing.getMapping().getNumPairs(), 0);
    routing.setIdentity();
    EXPECT_EQ (routing.getMapping().getNumPairs(), 6);
    EXPECT_TRUE (routing.hasSource (5));
}

TEST (RoutingStage, BlocksLongerThanPreparedAreRoutedWhole)
{
    RoutingAudioProcessor routing (2, 2);
    routing.prepareToPlay (44100.0, 16);
    routing.setRoute (0, 1, true);
    routing.setRoute (1, 0, true);
    juce::MidiBuffer midi;
    auto block = channelNumbers (2, 100);
    routing.processBlock (block, midi);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), 2.0f);
        ASSERT_EQ (block.getSample (1, i), 1.0f);
    }
}

TEST (RoutingStage, EditsWhileBlocksRunAlwaysShowOneWholeMap)
{
    // Two maps: all six sources on destination 0 (sum 21) or the identity.
    RoutingAudioProcessor routing (6, 6);
    routing.prepareToPlay (44100.0, 64);
    core::IndexMapping all (6, 6, false);
    for (int s = 0; s < 6; ++s)
        all.set (s, 0, true);
    const core::IndexMapping identity (6, 6, true);

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    bool safe = true;
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (6, 64);
        juce::MidiBuffer midi;
        tandro::test::ScopedRealtimeCheck check;
        while (! done.load())
        {
            for (int c = 0; c < 6; ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), (float) (c + 1), 64);
            routing.processBlock (block, midi);
            const float first = block.getSample (0, 0);
            if (! (first == 21.0f || first == 1.0f))
                ++torn;
        }
        safe = check.realtimeSafe();
    });
    for (int i = 0; i < 2000; ++i)
        routing.setMapping (i % 2 == 0 ? all : identity);
    done = true;
    audio.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_TRUE (safe);
}
