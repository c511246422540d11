// Runs only where the test command started a JACK dummy server (44100 Hz, 512 frames).

#include "EngineTestSupport.h"

#include <druvo/device/druvo_VirtualAudioIO.h>

#include <cstdlib>

using namespace druvo;

TEST (JackDevice, TheDefaultDeviceRunsTheOutputStageUnderTheGuard)
{
    if (std::getenv ("TANDRO_JACK_RUNNING") == nullptr)
        GTEST_SKIP() << "no JACK server started for this run";

    ConcreteAudioIO::Options options;
    options.deviceTypes = [] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
    };
    juce::StringArray warnings;
    options.showWarning = [&] (const juce::String&, const juce::String& text) { warnings.add (text); };
    ConcreteAudioIO io (options);
    ASSERT_TRUE (warnings.isEmpty()) << warnings.joinIntoString ("\n");
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_EQ (io.getCurrentDevice()->getCurrentSampleRate(), 44100.0);

    VirtualAudioIO vio (nullptr);
    druvo::test::ProbeProcessor probe;
    vio.setProcessor (&probe);
    io.setCallback (&vio);

    tandro::test::RealtimeCallbackCheck guard (io);
    auto& manager = io.getDeviceManager();
    manager.removeAudioCallback (&io);
    manager.addAudioCallback (&guard);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return guard.blocks() >= 20; }, 10000));
    manager.removeAudioCallback (&guard);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());
    EXPECT_GT (io.getElapsedMilliseconds(), 200.0);
    EXPECT_FALSE (probe.calls.empty());
    io.setCallback (nullptr);
}
