// The first test runs only where the test command started a JACK dummy
// server (44100 Hz, 512 frames); the others name a server that does not run.

#include "EngineTestSupport.h"

#include <druvo/device/druvo_JackDeviceType.h>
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

namespace
{
/** Names a JACK server that does not run for the scope (libjack reads the
    name at every client open). */
struct NoJackServer
{
    NoJackServer()
    {
        if (const char* name = std::getenv ("JACK_DEFAULT_SERVER"))
            previous = name;
        const auto missing = "tandro-nobody-" + juce::String (juce::Random().nextInt64());
        setenv ("JACK_DEFAULT_SERVER", missing.toRawUTF8(), 1);
    }
    ~NoJackServer()
    {
        if (previous.isNotEmpty())
            setenv ("JACK_DEFAULT_SERVER", previous.toRawUTF8(), 1);
        else
            unsetenv ("JACK_DEFAULT_SERVER");
    }
    juce::String previous;
};
} // namespace

TEST (JackDevice, WithoutAServerTheTypeAsksOnceForScansCloseTogetherAndListsNothing)
{
    NoJackServer none;
    JackDeviceType type (60000);
    for (int i = 0; i < 4; ++i)
        type.scanForDevices();
    EXPECT_EQ (type.getQuestionCount(), 1);
    EXPECT_EQ (type.getLastAnswer(), JackDeviceType::Server::absent);
    EXPECT_TRUE (type.getDeviceNames (false).isEmpty());
    EXPECT_TRUE (type.getDeviceNames (true).isEmpty());
    EXPECT_EQ (type.createDevice ("system", "system"), nullptr);
    // A watch asks again whatever the answer's age.
    EXPECT_EQ (type.askServer(), JackDeviceType::Server::absent);
    EXPECT_EQ (type.getQuestionCount(), 2);
}

TEST (JackDevice, AStartWithoutAServerAsksItOnceTriesNoMoreAndSaysItWaitsForIt)
{
    NoJackServer none;
    JackDeviceType* jack = nullptr;
    ConcreteAudioIO::Options options;
    options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (jack = new JackDeviceType()); };
    // The program's own retries: each would wait half a second.
    options.openRetries = 3;
    options.openRetryPauseMs = 500;
    juce::StringArray warnings;
    options.showWarning = [&] (const juce::String&, const juce::String& text) { warnings.add (text); };
    const auto started = juce::Time::getMillisecondCounterHiRes();
    ConcreteAudioIO io (options);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_LT (took, 450.0) << "no pause for a server that is not running";
    ASSERT_NE (jack, nullptr);
    EXPECT_EQ (jack->getQuestionCount(), 1);
    EXPECT_EQ (io.getCurrentDevice(), nullptr);
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].startsWith ("Couldn't open an output device!")) << warnings[0];
    EXPECT_TRUE (warnings[0].endsWith ("it is opened by itself as soon as it answers.")) << warnings[0];
}
