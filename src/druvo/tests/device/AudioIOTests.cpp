#include "EngineTestSupport.h"
#include "ScopedBehaviour.h"

#include <druvo/deck_engine/druvo_ControlMediaManager.h>
#include <druvo/preferences/druvo_AudioSettings.h>
#include <druvo/base/druvo_SettingIds.h>

#include <thread>

using namespace druvo;
using druvo::test::OfflineAudio;
using tandro::test::OfflineAudioIODevice;
using tandro::test::OfflineDeviceSpec;

namespace
{
/** Notes the callback notifications in order. */
struct NotingCallback : juce::AudioIODeviceCallback
{
    NotingCallback (juce::StringArray& logToUse, juce::String nameToUse) : log (logToUse), name (std::move (nameToUse)) {}
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            juce::FloatVectorOperations::fill (outputs[c], 0.5f, numSamples);
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        log.add (name + " start " + (device != nullptr ? device->getName() : juce::String ("none")));
    }
    void audioDeviceStopped() override { log.add (name + " stopped"); }
    juce::StringArray& log;
    juce::String name;
    int blocks = 0;
};

OfflineAudioIODevice& openDevice (OfflineAudio& audio)
{
    auto* device = audio.type->getOpenDevice();
    EXPECT_NE (device, nullptr);
    return *device;
}

/** Stands in for a known sound card's check. */
struct FakeValidator : AudioDeviceValidator
{
    bool validate (const AudioDeviceSettings& setup, juce::String& error, bool) override
    {
        ++validations;
        if (refuse)
            error = "Unable to find the Test soundcard.";
        seen = setup;
        return ! refuse;
    }
    bool usesAsioDriver (const AudioDeviceSettings& setup) override { return setup.outputDeviceName == cardName; }
    int getBlockSize() override { return 256; }
    double getSampleRate() override { return 48000.0; }
    juce::BigInteger getInputChannels() override { return 3; }
    juce::BigInteger getOutputChannels() override { return 15; }
    void saveSettings (juce::AudioIODevice&) override { ++saves; }

    bool refuse = false;
    juce::String cardName = "Known Card";
    int validations = 0, saves = 0;
    AudioDeviceSettings seen;
};
} // namespace

TEST (ConcreteAudioIO, OpensTheDefaultDeviceWithSixInputsAndOutputs)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    EXPECT_TRUE (io.getInitialError().isEmpty()) << io.getInitialError();
    EXPECT_TRUE (audio.warnings.isEmpty());
    auto* device = io.getCurrentDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Offline Device");
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 6);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 6);
}

TEST (ConcreteAudioIO, WithoutACallbackBlocksAreSilentAndTimeAdvances)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    auto& device = openDevice (audio);
    ASSERT_EQ (device.getCurrentSampleRate(), 44100.0);

    tandro::test::RealtimeCallbackCheck guard (io);
    io.getDeviceManager().removeAudioCallback (&io);
    io.getDeviceManager().addAudioCallback (&guard);

    ASSERT_TRUE (device.render (512));
    EXPECT_NEAR (io.getElapsedMilliseconds(), 11.61, 0.005);
    EXPECT_NEAR (io.getElapsedMilliseconds(), 512.0 / 44100.0 * 1000.0, 1e-9);
    const auto& out = device.getLastOutput();
    for (int c = 0; c < out.getNumChannels(); ++c)
        EXPECT_EQ (out.getMagnitude (c, 0, 512), 0.0f);
    EXPECT_TRUE (guard.allBlocksRealtimeSafe());
    io.getDeviceManager().removeAudioCallback (&guard);
}

TEST (ConcreteAudioIO, InstallingPreparesTheNewCallbackBeforeStoppingTheOld)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    juce::StringArray log;
    NotingCallback first (log, "first"), second (log, "second");

    io.setCallback (&first);
    io.setCallback (&second);
    EXPECT_EQ (log, juce::StringArray ({ "first start Offline Device", "second start Offline Device", "first stopped" }));

    auto& device = openDevice (audio);
    device.render (256);
    EXPECT_EQ (second.blocks, 1);
    EXPECT_EQ (first.blocks, 0);
    EXPECT_EQ (device.getLastOutput().getSample (0, 100), 0.5f);
    io.setCallback (nullptr);
    EXPECT_EQ (log[3], "second stopped");
}

TEST (ConcreteAudioIO, InstallingWithoutARunningDeviceSendsNoStart)
{
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    ConcreteAudioIO io (audio.options);
    juce::StringArray log;
    NotingCallback callback (log, "cb");
    io.setCallback (&callback);
    EXPECT_TRUE (log.isEmpty());
    io.setCallback (nullptr);
    EXPECT_EQ (log, juce::StringArray ({ "cb stopped" }));
}

TEST (ConcreteAudioIO, AFirstStartWithoutAnyDeviceIsReportedNotSilent)
{
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {}); // a type without devices: the framework reports no error
    ConcreteAudioIO io (audio.options);
    EXPECT_EQ (io.getCurrentDevice(), nullptr);
    // The warning shows once the start-up's messages run.
    EXPECT_TRUE (audio.warnings.isEmpty());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (audio.warnings.size(), 1);
    EXPECT_EQ (audio.warnings[0], "Couldn't open an output device!\n\nCan't start device.\n\n"
                                  "No audio device is open. Start or connect one: it is opened by itself as soon as it answers.");
    EXPECT_FALSE (io.addToStartWarning ("too late")) << "the box has shown";
}

TEST (AudioSettingsGroup, AStoredDeviceMissingWhenNoneOpenedAtTheStartIsNotToldTwice)
{
    // No sound server at all: the interface says at its start that it opened
    // nothing, and the stored device that is missing for the same reason
    // brings no second box: the one box says which device is missing and
    // what to do.
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    ConcreteAudioIO io (audio.options);
    EXPECT_TRUE (audio.warnings.isEmpty());
    druvo::test::EngineSettings settings;
    druvo::AudioSettings group (io.getDeviceManager(), settings.manager);
    juce::StringArray notices;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->showAudioNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };

    juce::PropertySet stored;
    stored.setValue (settings::AudioSettings::stateKey,
                     "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>");
    const auto result = group.loadFrom (stored);
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "The audio device \"system\" is missing. No audio device is open. "
                                         "Start or connect it: it is opened by itself as soon as it answers.");
    EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (audio.warnings.size(), 1);
    EXPECT_EQ (audio.warnings[0], "Couldn't open an output device!\n\nCan't start device.\n\n"
                                  "The audio device \"system\" is missing. No audio device is open. "
                                  "Start or connect it: it is opened by itself as soon as it answers.");
}

// A device missing at the start is waited for as a lost one is: when it
// answers it opens with what the settings hold for it, the sound is said to
// be back once, and the start's box says that no choice is needed.
TEST (AudioSettingsGroup, AStoredDeviceMissingAtTheStartOpensWithItsSettingsWhenItAnswers)
{
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    audio.options.watchPeriodMs = 50;
    juce::StringArray notices;
    audio.options.showNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };
    ConcreteAudioIO io (audio.options);
    EXPECT_TRUE (io.isWatchingForDevice()) << "a start without a device waits for one";
    druvo::test::EngineSettings settings;
    druvo::AudioSettings group (io.getDeviceManager(), settings.manager);
    druvo::test::ScopedBehaviour behaviour;
    behaviour->showAudioNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };

    juce::PropertySet stored;
    stored.setValue (settings::AudioSettings::stateKey,
                     "<DEVICESETUP deviceType=\"Offline\" audioOutputDeviceName=\"Stage Card\" audioInputDeviceName=\"Stage Card\" "
                     "audioDeviceRate=\"48000.0\" audioDeviceBufferSize=\"256\" audioDeviceOutChans=\"11\"/>");
    EXPECT_TRUE (group.loadFrom (stored).failed());
    EXPECT_EQ (io.getWatchedDeviceName(), "Stage Card");
    ASSERT_TRUE (tandro::test::runPendingMessages());
    ASSERT_EQ (audio.warnings.size(), 1);
    EXPECT_TRUE (audio.warnings[0].endsWith ("The audio device \"Stage Card\" is missing. No audio device is open. "
                                             "Start or connect it: it is opened by itself as soon as it answers."))
        << audio.warnings[0];

    // Another device that comes meanwhile is not the one waited for.
    OfflineDeviceSpec other;
    other.name = "Laptop Speakers";
    audio.type->setPresent (other);
    const int scans = audio.type->getScanCount();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return audio.type->getScanCount() > scans + 2; }));
    EXPECT_EQ (io.getCurrentDevice(), nullptr);
    EXPECT_TRUE (notices.isEmpty());

    OfflineDeviceSpec card;
    card.name = "Stage Card";
    audio.type->setPresent (card);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! notices.isEmpty(); }));
    EXPECT_EQ (notices, juce::StringArray ({ "Sound is back on \"Stage Card\"." }));
    auto* device = io.getCurrentDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), "Stage Card");
    EXPECT_TRUE (device->isPlaying());
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device->getActiveOutputChannels().toInteger(), 3);
    EXPECT_FALSE (io.isWatchingForDevice());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    tandro::test::runMessageLoopFor (200);
    EXPECT_EQ (notices.size(), 1);
    EXPECT_EQ (audio.warnings.size(), 1);
}

// Without a stored device, the first device that comes is opened.
TEST (ConcreteAudioIO, AStartWithoutAnyDeviceOpensTheFirstThatComes)
{
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    audio.options.watchPeriodMs = 50;
    juce::StringArray notices;
    audio.options.showNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };
    ConcreteAudioIO io (audio.options);
    ASSERT_TRUE (io.isWatchingForDevice());
    EXPECT_TRUE (io.getWatchedDeviceName().isEmpty());
    audio.type->setPresent (OfflineDeviceSpec());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! notices.isEmpty(); }));
    EXPECT_EQ (notices, juce::StringArray ({ "Sound is back on \"Offline Device\"." }));
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_TRUE (io.getCurrentDevice()->isPlaying());
    EXPECT_EQ (io.getCurrentDevice()->getActiveOutputChannels().countNumberOfSetBits(), 6);
    EXPECT_FALSE (io.isWatchingForDevice());
}

// The cards' type, first in the list, has nothing; the server's, behind
// it, comes later: its device is the one opened.
TEST (ConcreteAudioIO, AStartWithoutAnyDeviceOpensTheFirstThatComesOfAnyType)
{
    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    tandro::test::OfflineAudioIODeviceType* server = nullptr;
    audio.options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (new tandro::test::OfflineAudioIODeviceType ("Cards", {}));
        types.add (server = new tandro::test::OfflineAudioIODeviceType ("Server", {}));
    };
    audio.options.watchPeriodMs = 50;
    juce::StringArray notices;
    audio.options.showNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };
    ConcreteAudioIO io (audio.options);
    ASSERT_TRUE (io.isWatchingForDevice());
    ASSERT_NE (server, nullptr);
    server->setPresent (OfflineDeviceSpec());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! notices.isEmpty(); }));
    EXPECT_EQ (notices, juce::StringArray ({ "Sound is back on \"Offline Device\"." }));
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_TRUE (io.getCurrentDevice()->isPlaying());
    EXPECT_EQ (io.getDeviceManager().getCurrentAudioDeviceType(), "Server");
    EXPECT_FALSE (io.isWatchingForDevice());
}

TEST (ConcreteAudioIO, ADeviceThatStopsByItselfIsReportedOnceAndAClosedOneIsNot)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    juce::StringArray log;
    NotingCallback installed (log, "graph");
    io.setCallback (&installed);
    auto& device = openDevice (audio);

    // As a sound server that quits does: the device closes on its own thread.
    std::thread server ([&device] { device.close(); });
    server.join();
    EXPECT_TRUE (log.contains ("graph stopped"));
    EXPECT_EQ (io.getCurrentDevice(), nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! audio.warnings.isEmpty(); }));
    EXPECT_EQ (audio.warnings[0], "The audio device stopped!\n\n\"Offline Device\" no longer plays: no sound is heard until a "
                                  "device is opened again.\n\nIt is opened again by itself as soon as it answers. To play "
                                  "through another device, choose it in Preferences > Audio.");
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (audio.warnings.size(), 1);

    // The program's own close, on the message thread, is no news.
    ASSERT_TRUE (io.openDefaultDevice());
    io.getDeviceManager().closeAudioDevice();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (audio.warnings.size(), 1);
    io.setCallback (nullptr);
}

TEST (ConcreteAudioIO, ALostDeviceIsWatchedForAndOpensAgainAtTheRateItComesBackWith)
{
    OfflineAudio audio;
    audio.options.watchPeriodMs = 50;
    juce::StringArray notices;
    audio.options.showNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };
    ConcreteAudioIO io (audio.options);
    juce::StringArray log;
    NotingCallback graph (log, "graph");
    io.setCallback (&graph);
    ASSERT_EQ (openDevice (audio).getCurrentSampleRate(), 44100.0);

    // The card goes: its device closes on its own thread.
    audio.type->setPresent ("Offline Device", false);
    std::thread gone ([device = &openDevice (audio)] { device->close(); });
    gone.join();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! audio.warnings.isEmpty(); }));
    EXPECT_EQ (io.getWatchedDeviceName(), "Offline Device");

    // While it is away: one scan a period, no other box, nothing opened.
    const int scansBefore = audio.type->getScanCount();
    tandro::test::runMessageLoopFor (500);
    const int scans = audio.type->getScanCount() - scansBefore;
    EXPECT_GE (scans, 3);
    EXPECT_LE (scans, 12) << "the watch scans once a period, not in a loop";
    EXPECT_EQ (audio.warnings.size(), 1);
    EXPECT_TRUE (notices.isEmpty());
    EXPECT_EQ (io.getCurrentDevice(), nullptr);

    // It comes back at another rate: it opens at that rate, the graph is
    // told, and the notice says so once.
    OfflineDeviceSpec back;
    back.sampleRates = { 96000.0 };
    audio.type->setPresent (back);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! notices.isEmpty(); }));
    EXPECT_EQ (notices, juce::StringArray ({ "Sound is back on \"Offline Device\"." }));
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_EQ (io.getCurrentDevice()->getCurrentSampleRate(), 96000.0);
    EXPECT_TRUE (io.getCurrentDevice()->isPlaying());
    EXPECT_EQ (log[log.size() - 1], "graph start Offline Device");
    EXPECT_TRUE (io.getWatchedDeviceName().isEmpty());
    tandro::test::runMessageLoopFor (200);
    EXPECT_EQ (notices.size(), 1);
    EXPECT_EQ (audio.warnings.size(), 1);
    io.setCallback (nullptr);
}

TEST (ConcreteAudioIO, ADeviceChosenWhileTheLostOneIsAwayEndsTheWatch)
{
    OfflineDeviceSpec other;
    other.name = "Second Device";
    OfflineAudio audio ({ OfflineDeviceSpec(), other });
    audio.options.watchPeriodMs = 50;
    ConcreteAudioIO io (audio.options);
    audio.type->setPresent ("Offline Device", false);
    std::thread gone ([device = &openDevice (audio)] { device->close(); });
    gone.join();
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! io.getWatchedDeviceName().isEmpty(); }));

    ASSERT_TRUE (io.applyDeviceSettings ({ "Offline", "Second Device", 44100.0, 512 }, false));
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return io.getWatchedDeviceName().isEmpty(); }));
    audio.type->setPresent ("Offline Device", true);
    tandro::test::runMessageLoopFor (200);
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Second Device") << "the DJ's choice stays";
    EXPECT_EQ (audio.warnings.size(), 1);
}

TEST (ConcreteAudioIO, ThreeRescanRequestsFoldIntoOneAfterThePeriod)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    EXPECT_EQ (io.getRefresher().getPeriod(), 2000);
    const int before = audio.type->getScanCount();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    io.scheduleDeviceRescan();
    io.scheduleDeviceRescan();
    io.scheduleDeviceRescan();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return audio.type->getScanCount() > before; }, 10000));
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    EXPECT_GE (elapsed, 1900.0);
    // Disarmed, the refresher calls nothing more; what the scan posted is delivered.
    EXPECT_FALSE (io.getRefresher().isArmed());
    ASSERT_TRUE (tandro::test::runPendingMessages());
    EXPECT_EQ (audio.type->getScanCount(), before + 1);
    EXPECT_FALSE (io.getRefresher().isArmed());
}

TEST (ConcreteAudioIO, DeviceOperationsFindTestAndApplyDevices)
{
    OfflineDeviceSpec other;
    other.name = "Second Device";
    other.sampleRates = { 48000.0, 96000.0 };
    OfflineAudio audio ({ OfflineDeviceSpec(), other });
    ConcreteAudioIO io (audio.options);

    EXPECT_TRUE (io.hasDevice ("Offline", "Second Device"));
    EXPECT_FALSE (io.hasDevice ("Offline", "second device"));
    EXPECT_FALSE (io.hasDevice ("ALSA", "Second Device"));
    EXPECT_TRUE (io.getDirectSoundDeviceNames().isEmpty());

    KnownAudioDevice trial { "Offline", "Second Device", 96000.0, 512 };
    EXPECT_TRUE (io.testDevice (trial));
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Offline Device"); // the previous device is back

    EXPECT_TRUE (io.applyDeviceSettings (trial, false));
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Second Device");
    EXPECT_EQ (io.getCurrentDevice()->getCurrentSampleRate(), 96000.0);

    EXPECT_TRUE (io.openDefaultDevice());
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Offline Device");
}

TEST (ConcreteAudioIO, BadSetUpsFailAndTestDeviceReopensThePreviousDevice)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    const struct
    {
        const char* what;
        KnownAudioDevice device;
    } cases[] = {
        { "missing type", { "DirectSound", "Offline Device", 44100.0, 512 } },
        { "missing device", { "Offline", "No Such Device", 44100.0, 512 } },
        { "refused rate", { "Offline", "Offline Device", 22050.0, 512 } },
        { "refused block size", { "Offline", "Offline Device", 44100.0, 300 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_FALSE (io.testDevice (c.device));
        ASSERT_NE (io.getCurrentDevice(), nullptr);
        EXPECT_EQ (io.getCurrentDevice()->getName(), "Offline Device");
        EXPECT_EQ (io.getCurrentDevice()->getCurrentSampleRate(), 44100.0);
        EXPECT_FALSE (io.applyDeviceSettings (c.device, true));
        EXPECT_TRUE (io.openDefaultDevice());
    }
    EXPECT_FALSE (io.testDeviceIfPresent ({ "Offline", "No Such Device", 44100.0, 512 }));
}

TEST (ConcreteAudioIO, RecordingWithoutARecorderOrDeviceStartsNothing)
{
    struct Recorder : RecorderHooks
    {
        bool isRecording() override { return recording; }
        bool isWaitingForAutoStart() override { return false; }
        void selectChannels (const juce::BigInteger& c) override { channels = c; }
        void setSampleRate (double r) override { rate = r; }
        void sinkAboutToStart (juce::AudioIODevice*) override { ++sinkStarts; }
        void sinkStopped() override { ++sinkStops; }
        bool start() override { recording = canStart; return canStart; }
        void stop() override { recording = false; }
        void finish() override {}
        bool stopStem (int) override { return true; }
        bool recording = false, canStart = true;
        juce::BigInteger channels;
        double rate = 0;
        int sinkStarts = 0, sinkStops = 0;
    } recorder;

    OfflineAudio audio (std::vector<OfflineDeviceSpec> {});
    audio.options.recorder = &recorder;
    ConcreteAudioIO io (audio.options);
    EXPECT_FALSE (io.startRecording()); // no device: nothing started
    EXPECT_EQ (recorder.rate, 44100.0);
    EXPECT_FALSE (recorder.recording);
    EXPECT_EQ (recorder.channels.countNumberOfSetBits(), 12);
    EXPECT_FALSE (io.stopRecorderStem (-1));

    OfflineAudio withDevice;
    withDevice.options.recorder = &recorder;
    ConcreteAudioIO running (withDevice.options);
    recorder.canStart = false;
    EXPECT_FALSE (running.startRecording()); // the recorder's answer
    recorder.canStart = true;
    EXPECT_TRUE (running.startRecording());
    EXPECT_TRUE (recorder.recording);
    EXPECT_TRUE (running.stopRecorderStem (2));
    running.stopRecording();
    EXPECT_FALSE (recorder.recording);
    EXPECT_EQ (recorder.sinkStops, 1);
}

//==============================================================================
TEST (DruvoAudioDeviceManager, BothNamesEmptyOpensNothingAndClosesNothing)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    EXPECT_EQ (io.getDeviceManager().setAudioDeviceSetup (AudioDeviceSettings(), true), "");
    EXPECT_NE (io.getCurrentDevice(), nullptr);
}

TEST (DruvoAudioDeviceManager, TheAsio4AllChannelCheckReportsMissingChannels)
{
    OfflineDeviceSpec asio;
    asio.name = "ASIO4ALL v2";
    asio.outputChannelNames = { "Out 1", "Out 2", "Out 3 (Not Connected)", "Out 4", "Out 5", "Out 6" };
    OfflineDeviceSpec both = asio;
    both.name = "My asio4all";
    both.inputChannelNames = { "In 1 not connected", "In 2" };
    OfflineDeviceSpec plain = asio;
    plain.name = "Plain Device";
    OfflineAudio audio ({ OfflineDeviceSpec(), asio, both, plain });
    ConcreteAudioIO io (audio.options);

    const struct
    {
        const char* name;
        juce::String expected;
    } cases[] = {
        { "ASIO4ALL v2", "WARNING\n\nSome of your device's output channels (Not Connected ##) are already used by some other "
                         "processes and can't be opened.\nQuit them all and retry." },
        { "My asio4all", "WARNING\n\nSome of your device's channels (Not Connected ##) are already used by some other "
                         "processes and can't be opened.\nQuit them all and retry." },
        { "Plain Device", "" }, // no channel check without "Asio4All" or a known card
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioDeviceSettings setup;
        setup.deviceTypeName = "Offline";
        setup.outputDeviceName = setup.inputDeviceName = c.name;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 6, true);
        EXPECT_EQ (io.getDeviceManager().setAudioDeviceSetup (setup, true), c.expected);
        ASSERT_NE (io.getCurrentDevice(), nullptr); // the device stays open
        EXPECT_EQ (io.getCurrentDevice()->getName(), c.name);
    }
}

TEST (DruvoAudioDeviceManager, KnownCardsGetTheirSettingsAndMissingChannelsAreAlreadyUsed)
{
    OfflineDeviceSpec card;
    card.name = "Known Card";
    card.blockSizes = { 256, 512 };
    OfflineDeviceSpec busy = card;
    busy.name = "Busy Card";
    busy.outputChannelNames.set (0, "Out 1 (not connected)");
    OfflineAudio audio ({ OfflineDeviceSpec(), card, busy });
    FakeValidator validator;
    audio.options.validators = { &validator };
    ConcreteAudioIO io (audio.options);
    auto& manager = io.getDeviceManager();

    AudioDeviceSettings setup;
    setup.deviceTypeName = "Offline";
    setup.outputDeviceName = setup.inputDeviceName = "Known Card";
    setup.sampleRate = 44100.0;
    setup.bufferSize = 512;
    EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    auto* device = io.getCurrentDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getActiveOutputChannels(), juce::BigInteger (15));
    EXPECT_EQ (validator.saves, 1);

    // The same card again keeps the caller's values.
    EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    EXPECT_EQ (io.getCurrentDevice()->getCurrentBufferSizeSamples(), 512);

    validator.cardName = "Busy Card";
    setup.outputDeviceName = setup.inputDeviceName = "Busy Card";
    EXPECT_EQ (manager.setAudioDeviceSetup (setup, true),
               "Your device is already used by some other processes. Quit them all and retry.");

    validator.refuse = true;
    const int before = validator.validations;
    setup.outputDeviceName = setup.inputDeviceName = "Offline Device";
    EXPECT_EQ (manager.setAudioDeviceSetup (setup, true), "Unable to find the Test soundcard.");
    EXPECT_EQ (validator.validations, before + 1);
}

TEST (DruvoAudioDeviceManager, ItemIdsCountFromOneAcrossTheTypes)
{
    OfflineDeviceSpec a, b, c;
    a.name = "A1";
    b.name = "A2";
    c.name = "B3";
    ConcreteAudioIO::Options options;
    tandro::test::OfflineAudioIODeviceType* second = nullptr;
    options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (new tandro::test::OfflineAudioIODeviceType ("First", { a, b }));
        types.add (new tandro::test::OfflineAudioIODeviceType ("Empty", {}));
        second = new tandro::test::OfflineAudioIODeviceType ("Second", { a, b, c });
        types.add (second);
    };
    options.showWarning = [] (const juce::String&, const juce::String&) {};
    ConcreteAudioIO io (options);
    auto& manager = io.getDeviceManager();

    const auto list = manager.getDeviceList();
    ASSERT_EQ (list.size(), 2u); // a type without devices has no entry
    EXPECT_EQ (manager.getDeviceItemId ("Second", "B3"), 5);
    EXPECT_EQ (manager.getDeviceItemId ("First", "A2"), 2);
    EXPECT_EQ (manager.getDeviceItemId ("First", "B3"), -1);
    EXPECT_EQ (manager.getDeviceTypeNameFor (0), "");
    EXPECT_EQ (manager.getDeviceTypeNameFor (3), "Second");
    EXPECT_EQ (manager.getDeviceTypeNameFor (6), "");
    EXPECT_EQ (manager.getDeviceTypeForItemId (5), second);
    EXPECT_EQ (manager.getAllDeviceNames(), juce::StringArray ({ "A1", "A2", "A1", "A2", "B3" }));
}

TEST (DruvoAudioDeviceManager, TheSavedStateHasNoAudioDeviceNameAndRestores)
{
    OfflineDeviceSpec other;
    other.name = "Second Device";
    OfflineAudio audio ({ OfflineDeviceSpec(), other });
    ConcreteAudioIO io (audio.options);
    auto& manager = io.getDeviceManager();
    ASSERT_TRUE (io.applyDeviceSettings ({ "Offline", "Second Device", 48000.0, 256 }, false));

    auto state = manager.createStateXml();
    ASSERT_NE (state, nullptr);
    EXPECT_FALSE (state->hasAttribute ("audioDeviceName"));
    EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Second Device");

    ASSERT_TRUE (io.openDefaultDevice());
    EXPECT_EQ (manager.initialiseDevice (6, 6, state.get(), true), "");
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Second Device");
    EXPECT_EQ (io.getCurrentDevice()->getCurrentSampleRate(), 48000.0);

    // A stored state naming a missing device falls back to the default.
    juce::XmlElement broken ("DEVICESETUP");
    broken.setAttribute ("deviceType", "Offline");
    broken.setAttribute ("audioOutputDeviceName", "Gone");
    EXPECT_NE (manager.initialiseDevice (6, 6, &broken, false), "");
    EXPECT_EQ (manager.initialiseDevice (6, 6, &broken, true), "");
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Offline Device");
}

TEST (DruvoAudioDeviceManager, ResumeAndRestartKeepTheDeviceRunning)
{
    OfflineAudio audio;
    ConcreteAudioIO io (audio.options);
    io.getDeviceManager().getPowerMonitor().simulateSuspend();
    io.getDeviceManager().getPowerMonitor().simulateResume();
    io.restartDevice();
    ASSERT_NE (io.getCurrentDevice(), nullptr);
    EXPECT_TRUE (openDevice (audio).render (512));
}

//==============================================================================
TEST (FakeControlMediaManager, AnswersAsAManagerWithoutControlMedia)
{
    FakeControlMediaManager manager (nullptr);
    ControlFrames frames;
    frames.framesPresent = true;
    frames.frames.push_back ({});
    manager.decodeFrames (frames, 0, juce::AudioBuffer<float> (2, 16));
    EXPECT_TRUE (frames.frames.empty());
    EXPECT_FALSE (frames.framesPresent);
    EXPECT_TRUE (manager.areChannelsSwapped());
    const auto status = manager.getChannelStatus (1);
    EXPECT_EQ (status.values[2], 1.0);
    EXPECT_EQ (status.values[0] + status.values[1] + status.values[3] + status.values[4], 0.0);
    EXPECT_EQ (manager.getLeftChannelFor (true), 0);
    EXPECT_EQ (manager.getRightChannelFor (false), 1);
    EXPECT_EQ (manager.getChannelState (0), 3);
    EXPECT_EQ (manager.getChannelIdleState (0), 0);
    EXPECT_FALSE (manager.isChannelInUse (0));
    EXPECT_EQ (manager.getStatusText(), "");
    EXPECT_FALSE (ExternalControlFactory::getFactory().isAvailable());
}

TEST (FakeControlMediaManager, KeepsTheDeckAssignmentSwitchesConsistent)
{
    druvo::test::EngineSettings settings;
    FakeControlMediaManager manager (&settings.manager);
    using namespace SettingIds;
    settings.setBool (leftDeckControlsA, true);
    settings.setBool (rightDeckControlsB, true);
    EXPECT_TRUE (settings.getBool (leftDeckControlsA));
    EXPECT_TRUE (settings.getBool (rightDeckControlsB));

    settings.setBool (rightDeckControlsA, true);
    EXPECT_TRUE (settings.getBool (rightDeckControlsA));
    EXPECT_TRUE (settings.getBool (leftDeckControlsB));
    EXPECT_FALSE (settings.getBool (leftDeckControlsA));
    EXPECT_FALSE (settings.getBool (rightDeckControlsB));
}

TEST (FakeControlMediaManager, OutlivesItsSettingsManagerWithoutTouchingIt)
{
    // The shared manager is deleted with the framework's shut-down objects,
    // after the settings manager it was made with.
    auto settings = std::make_unique<druvo::test::EngineSettings>();
    auto manager = std::make_unique<FakeControlMediaManager> (&settings->manager);
    ASSERT_TRUE (settings->manager.hasListener (manager.get()));
    settings.reset();
    manager.reset(); // would remove itself from the deleted settings manager
}

TEST (AudioSettingsGroup, StoresAndRestoresTheDeviceThroughTheProgramsOpenPath)
{
    OfflineDeviceSpec other;
    other.name = "Second Device";
    OfflineAudio audio ({ OfflineDeviceSpec(), other });
    ConcreteAudioIO io (audio.options);
    druvo::test::EngineSettings settings;
    druvo::AudioSettings group (io.getDeviceManager(), settings.manager);
    juce::StringArray notices;
    druvo::test::ScopedBehaviour behaviour;
    behaviour->showAudioNotice = [&] (const juce::String&, const juce::String& text) { notices.add (text); };
    ASSERT_TRUE (io.applyDeviceSettings ({ "Offline", "Second Device", 48000.0, 1024 }, false));

    juce::PropertySet stored;
    group.saveTo (stored);
    auto xml = stored.getXmlValue (settings::AudioSettings::stateKey);
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("audioDeviceName"));

    ASSERT_TRUE (io.openDefaultDevice());
    EXPECT_TRUE (group.loadFrom (stored).wasOk());
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Second Device");
    EXPECT_EQ (io.getCurrentDevice()->getCurrentBufferSizeSamples(), 1024);

    // A state naming a device that went away: an error, and the default device.
    xml->setAttribute ("audioOutputDeviceName", "Gone");
    xml->setAttribute ("audioInputDeviceName", "Gone");
    stored.setValue (settings::AudioSettings::stateKey, xml.get());
    const auto result = group.loadFrom (stored);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Gone")) << result.getErrorMessage();
    EXPECT_EQ (io.getCurrentDevice()->getName(), "Offline Device");
    EXPECT_EQ (notices, juce::StringArray (result.getErrorMessage()));
}

namespace
{
/** A sound server that is busy for its first scans: it lists no device (as a
    JACK server that refuses the scan's client on a loaded machine), then the
    offline device. */
class BusyServerType final : public juce::AudioIODeviceType
{
public:
    explicit BusyServerType (int busyScans) : juce::AudioIODeviceType ("Busy"), busy (busyScans) {}

    void scanForDevices() override
    {
        ++scans;
        inner.scanForDevices();
    }
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return scans > busy ? inner.getDeviceNames (wantInputNames) : juce::StringArray();
    }
    int getDefaultDeviceIndex (bool forInput) const override { return inner.getDefaultDeviceIndex (forInput); }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override { return inner.getIndexOfDevice (device, asInput); }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        return scans > busy ? inner.createDevice (output, input) : nullptr;
    }

    int scans = 0;

private:
    const int busy;
    tandro::test::OfflineAudioIODeviceType inner { "Busy", { OfflineDeviceSpec() } };
};
} // namespace

TEST (ConcreteAudioIO, AFirstOpenThatFailsIsTriedAgainBeforeItsWarningShows)
{
    struct Outcome
    {
        bool opened = false;
        juce::String error;
        int warnings = 0, scans = 0;
    };
    const auto start = [] (int busyScans, int retries) {
        BusyServerType* type = nullptr;
        ConcreteAudioIO::Options options;
        options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (type = new BusyServerType (busyScans)); };
        options.openRetries = retries;
        options.openRetryPauseMs = 1;
        Outcome outcome;
        options.showWarning = [&] (const juce::String&, const juce::String&) { ++outcome.warnings; };
        ConcreteAudioIO io (options);
        EXPECT_TRUE (tandro::test::runPendingMessages());
        outcome.opened = io.getDeviceManager().getCurrentAudioDevice() != nullptr;
        outcome.error = io.getInitialError();
        outcome.scans = type != nullptr ? type->scans : -1;
        return outcome;
    };
    // How often the first attempt scans the types (the framework scans too):
    // a server busy for that long fails it; each attempt after it scans once.
    const auto never = start (1000000, 0);
    EXPECT_FALSE (never.opened);
    EXPECT_EQ (never.warnings, 1);
    const int perAttempt = never.scans;
    ASSERT_GE (perAttempt, 1);

    struct Case
    {
        int busyScans, retries;
        bool opens;
    };
    const Case cases[] = {
        { 0, 0, true },                        // ready at once
        { perAttempt, 0, false },              // no retries: the first failure shows its warning
        { perAttempt, 1, true },               // ridden over by the next attempt
        { perAttempt + 2, 3, true },           // busy for three attempts, the fourth opens
        { 1000000, 3, false },                 // never ready: the warning once, after every attempt
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "busy for " << c.busyScans << " scans, " << c.retries << " retries");
        const auto outcome = start (c.busyScans, c.retries);
        EXPECT_EQ (outcome.opened, c.opens);
        EXPECT_EQ (outcome.error.isEmpty(), c.opens) << outcome.error;
        EXPECT_EQ (outcome.warnings, c.opens ? 0 : 1);
        if (! c.opens)
        {
            EXPECT_EQ (outcome.scans, perAttempt + c.retries) << "every attempt scans again";
        }
    }
}
