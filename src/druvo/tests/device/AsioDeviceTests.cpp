// The program's ASIO host against the stand-in driver: the driver list, the
// type, the device's probe and open, the driver-thread callback, resets and
// rate changes. Each test copies the stand-in into a folder of its own (one
// card per copy) with a control file; the card's clock is off ("thread = 0")
// unless a test wants it, so blocks run when the test steps them.

#include <druvo/device/druvo_AudioIO.h>
#include <druvo/device/pace_AsioAudioIODevice.h>

#include <RealtimeCheck.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>

namespace tandro::test
{
const char* asioStandinLibraryPath() noexcept;
const char* asioIncompleteLibraryPath() noexcept;
}

namespace
{
using pace::AsioAudioIODevice;

struct StandinFolder
{
    explicit StandinFolder (const juce::String& controlText, const juce::String& fileName = "standin")
    {
        folder = juce::File::createTempFile ("asio");
        folder.createDirectory();
        library = folder.getChildFile (fileName + ".so");
        juce::File (tandro::test::asioStandinLibraryPath()).copyFileTo (library);
        setControl (controlText);
        handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        step = reinterpret_cast<void (*) (int)> (dlsym (handle, "ASIOStandinStep"));
        request = reinterpret_cast<void (*) (const char*)> (dlsym (handle, "ASIOStandinRequest"));
    }
    ~StandinFolder() { folder.deleteRecursively(); }  // the library stays mapped: drivers are never unloaded

    void setControl (const juce::String& text) const
    {
        library.withFileExtension ("control").replaceWithText ("name = Test Stand-in\nthread = 0\nwav = " + wavStem() + "\n" + text);
    }
    juce::String wavStem() const { return folder.getChildFile ("out").getFullPathName(); }
    juce::File wav (int rate) const { return folder.getChildFile ("out-" + juce::String (rate) + ".wav"); }

    juce::File folder, library;
    void* handle = nullptr;
    void (*step) (int) = nullptr;
    void (*request) (const char*) = nullptr;
};

/** The 32-bit samples of one channel of a WAV file the stand-in wrote. */
std::vector<std::int32_t> wavChannel (const juce::File& file, int channel, int channels)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    std::vector<std::int32_t> samples;
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    for (std::size_t at = 44 + static_cast<std::size_t> (channel) * 4; at + 4 <= data.getSize(); at += static_cast<std::size_t> (channels) * 4)
    {
        std::int32_t v = 0;
        std::memcpy (&v, bytes + at, 4);
        samples.push_back (v);
    }
    return samples;
}

/** Writes a constant on every output and counts what the device tells it. */
struct ConstantCallback : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] = level;
        blocks.fetch_add (1);
    }
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override
    {
        starts.fetch_add (1);
        rateAtStart = device->getCurrentSampleRate();
    }
    void audioDeviceStopped() override { stops.fetch_add (1); }

    float level = 0.5f;
    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 };
    std::atomic<double> rateAtStart { 0.0 };
};

juce::BigInteger channelsUpTo (int count)
{
    juce::BigInteger bits;
    bits.setRange (0, count, true);
    return bits;
}

struct Opened
{
    explicit Opened (const juce::String& control) : standin (control), list (standin.folder) {}
    std::unique_ptr<AsioAudioIODevice> make() { return std::make_unique<AsioAudioIODevice> ("Test Stand-in", list); }
    StandinFolder standin;
    pace::AsioDriverList list;
};

bool waitFor (AsioAudioIODevice& device, std::function<bool()> condition, int timeoutMs, StandinFolder* stepping = nullptr)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < until)
    {
        if (stepping != nullptr)
            stepping->step (1);
        device.serveTimers();
        if (condition())
            return true;
        juce::Thread::sleep (2);
    }
    return false;
}
} // namespace

//==============================================================================
TEST (AsioDriverList, ListsDriversThatExportEveryHostFunction)
{
    StandinFolder standin ("", "good");
    juce::File (tandro::test::asioIncompleteLibraryPath()).copyFileTo (standin.folder.getChildFile ("incomplete.so"));
    standin.folder.getChildFile ("broken.so").replaceWithText ("not a library");
    standin.folder.getChildFile ("notes.txt").replaceWithText ("not a driver");

    pace::AsioDriverList list (standin.folder);
    EXPECT_EQ (list.getDriverNames(), juce::StringArray ("Test Stand-in"));
    EXPECT_TRUE (list.loadDriver ("Test Stand-in"));
    EXPECT_NE (pace::AsioDriverList::current(), nullptr);
    EXPECT_FALSE (list.loadDriver ("incomplete"));
    list.removeCurrentDriver();
    EXPECT_EQ (pace::AsioDriverList::current(), nullptr);
    // Without a driver every host function says the hardware is not there.
    EXPECT_EQ (pace::host::ASIOStart(), kAsioNotPresent);
}

TEST (AsioDriverList, NamesAreCutTo31CharactersAndTheCountToTheCaller)
{
    StandinFolder standin ("");
    standin.library.withFileExtension ("control").replaceWithText ("name = A driver name well over thirty-one characters\n");
    pace::AsioDriverList list (standin.folder);
    ASSERT_EQ (list.getDriverNames().size(), 1);
    EXPECT_EQ (list.getDriverNames()[0], "A driver name well over thirty-");
    char buffer[32] = {};
    char* names[1] = { buffer };
    EXPECT_EQ (list.getDriverNames (names, 0), 0);
    EXPECT_EQ (list.getDriverNames (names, 1), 1);
    EXPECT_STREQ (buffer, "A driver name well over thirty-");
}

TEST (AsioDeviceType, ListsTheDriversByNameAndMakesDevicesByOutputName)
{
    StandinFolder standin ("");
    pace::AsioDriverList list (standin.folder);
    pace::AsioAudioIODeviceType type (list);
    EXPECT_EQ (type.getTypeName(), "ASIO");
    EXPECT_TRUE (type.getDeviceNames().isEmpty());  // until scanned
    type.scanForDevices();
    EXPECT_EQ (type.getDeviceNames (false), juce::StringArray ("Test Stand-in"));
    EXPECT_EQ (type.getDeviceNames (true), juce::StringArray ("Test Stand-in"));
    EXPECT_EQ (type.getDefaultDeviceIndex (false), 0);
    EXPECT_FALSE (type.hasSeparateInputsAndOutputs());
    EXPECT_EQ (type.createDevice ("No such driver", "Test Stand-in"), nullptr);
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("Test Stand-in", "ignored"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "ASIO");
    EXPECT_EQ (type.getIndexOfDevice (device.get(), false), 0);
    EXPECT_EQ (type.getIndexOfDevice (nullptr, false), -1);
}

TEST (AsioDevice, ErrorTexts)
{
    const std::pair<ASIOError, const char*> cases[] = {
        { -1000, "ASIO hardware unavailable." }, { -999, "ASIO hardware malfunction." }, { -998, "Invalid input parameter." },
        { -997, "Invalid hardware mode." },      { -996, "Sample position not advancing." }, { -995, "No ASIO clock." },
        { -994, "Out of memory." },              { 0, "" }, { -993, "" }, { -1001, "" }, { 5, "" },
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ (AsioAudioIODevice::getErrorText (code), juce::String (text)) << code;
}

TEST (AsioDevice, TheProbeSaysWhyADriverCannotBeLoaded)
{
    struct Case
    {
        const char* control;
        const char* error;
    };
    const Case cases[] = {
        { "init_error = The card is switched off\n", "Can't load ASIO driver.\n\nThe card is switched off" },
        { "init_error = Karte aus \xc3\xa4\n", "Can't load ASIO driver." },  // a message beyond ASCII is left out
        { "rates = 12345\n", "Can't load ASIO driver." },
        { "", "" },
        // A broken control file: the lines the driver cannot use keep their defaults.
        { "inputs = many\nno equals sign\nrate = -5\nrates = 44100 fast\nunknown = 1\n", "" },
    };
    for (const auto& c : cases)
    {
        Opened opened (juce::String::fromUTF8 (c.control));
        auto device = opened.make();
        EXPECT_EQ (device->getLastError(), juce::String (c.error)) << c.control;
        EXPECT_EQ (device->stateFlags.load(), juce::String (c.error).isEmpty() ? 16u : 1u) << c.control;
        EXPECT_FALSE (device->isOpen());
    }
}

TEST (AsioDevice, BlockSizesFollowTheGranularity)
{
    struct Case
    {
        const char* control;
        std::vector<int> sizes;
    };
    std::vector<int> by96;
    for (int s = 96; s <= 2016; s += 96)
        by96.push_back (s);
    by96.push_back (512);
    std::sort (by96.begin(), by96.end());
    const Case cases[] = {
        { "minimum = 64\nmaximum = 2048\npreferred = 512\ngranularity = -1\n", { 64, 128, 256, 512, 1024, 2048 } },
        { "minimum = 64\nmaximum = 2048\npreferred = 512\ngranularity = 96\n", by96 },
        { "minimum = 100\nmaximum = 20000\npreferred = 300\ngranularity = -1\n", { 128, 256, 300, 512, 1024, 2048, 4096, 8192 } },
        { "minimum = 5\nmaximum = 9\npreferred = 7\ngranularity = 0\n", { 5, 6, 7, 8, 9 } },
    };
    for (const auto& c : cases)
    {
        Opened opened (c.control);
        auto device = opened.make();
        std::vector<int> sizes;
        for (int i = 0; i < device->getNumBufferSizesAvailable(); ++i)
            sizes.push_back (device->getBufferSizeSamples (i));
        EXPECT_EQ (sizes, c.sizes) << c.control;
        EXPECT_EQ (device->getDefaultBufferSize(), c.sizes.empty() ? 0 : device->getDefaultBufferSize());
    }
}

TEST (AsioDevice, OpenKeepsTheDriversRateAndSizeWhenAskedForOthers)
{
    Opened opened ("rates = 44100 48000\nrate = 48000\npreferred = 256\ninputs = 2\noutputs = 4\n");
    auto device = opened.make();
    EXPECT_EQ (device->getAvailableSampleRates(), juce::Array<double> (44100.0, 48000.0));
    EXPECT_EQ (device->getOutputChannelNames(), juce::StringArray ("Out 1", "Out 2", "Out 3", "Out 4"));

    // 96 kHz is not accepted: the driver's own rate stays and nothing is wrong.
    EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (10), 96000.0, 333), "");
    EXPECT_TRUE (device->isOpen());
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    // Channels beyond the driver's four are left out.
    EXPECT_EQ (device->getActiveOutputChannels(), channelsUpTo (4));
    EXPECT_EQ (device->getActiveInputChannels(), channelsUpTo (2));
    EXPECT_EQ (device->getCurrentBitDepth(), 32);
    EXPECT_EQ (device->getOutputLatencyInSamples(), 512);

    EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 1024), "");
    EXPECT_EQ (device->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 1024);
    device->close();
    EXPECT_FALSE (device->isOpen());
}

TEST (AsioDevice, MoreThan64DriverChannelsAreNeverUsed)
{
    Opened opened ("inputs = 70\noutputs = 80\n");
    auto device = opened.make();
    EXPECT_EQ (device->getOutputChannelNames().size(), 64);
    EXPECT_EQ (device->open (channelsUpTo (100), channelsUpTo (100), 44100.0, 512), "");
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 64);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 64);
}

TEST (AsioDevice, FailedOpensSayWhyAndReleaseWhatTheyTook)
{
    struct Case
    {
        const char* control;
        const char* error;
    };
    const Case cases[] = {
        { "inputs = 0\noutputs = 0\n", "Invalid input parameter." },
        { "fail_create_buffers = 1\n", "Out of memory." },
        { "fail_channel_info = 1\n", "Invalid input parameter." },
    };
    for (const auto& c : cases)
    {
        Opened opened (c.control);
        auto device = opened.make();
        EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), juce::String (c.error)) << c.control;
        EXPECT_FALSE (device->isOpen()) << c.control;
        // What the failed open took is free again: a good open follows.
        opened.standin.setControl ("");
        EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "") << c.control;
        EXPECT_TRUE (device->isOpen());
    }
    Opened noRates ("");
    auto device = noRates.make();
    noRates.standin.setControl ("rates = 1000\n");
    EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "Can't setup ASIO driver.");
    noRates.standin.setControl ("init_error = gone\n");
    EXPECT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "Can't load ASIO driver.");
}

TEST (AsioDevice, PlaysTheCallbacksOutputInTheDriversFormat)
{
    Opened opened ("outputs = 2\n");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    EXPECT_TRUE (device->isPlaying());
    EXPECT_EQ (callback.starts.load(), 1);
    opened.standin.step (4);
    EXPECT_EQ (callback.blocks.load(), 4);
    const auto left = wavChannel (opened.standin.wav (44100), 0, 2);
    ASSERT_EQ (left.size(), 4u * 512u);
    for (auto v : left)
        ASSERT_EQ (v, 1 << 30);
    device->stop();
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (callback.stops.load(), 1);
}

TEST (AsioDevice, TheBufferCallbackIsRealtimeSafe)
{
    Opened opened ("inputs = 8\noutputs = 8\n");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (8), channelsUpTo (8), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    ASIOTime time {};
    device->bufferSwitchTimeInfo (&time, 0, true);
    {
        tandro::test::ScopedRealtimeCheck check;
        for (int block = 0; block < 8; ++block)
            device->bufferSwitchTimeInfo (&time, block % 2, true);
        device->bufferSwitch (1, true);
        EXPECT_TRUE (check.realtimeSafe());
    }
    EXPECT_EQ (callback.blocks.load(), 10);
}

TEST (AsioDevice, MessagesAnswerByTheSelectorTable)
{
    Opened opened ("");
    auto device = opened.make();
    for (long value = 0; value <= 10; ++value)
        EXPECT_EQ (device->asioMessage (kAsioSelectorSupported, value), value >= 2 && value <= 8 ? 1 : 0) << value;
    EXPECT_EQ (device->asioMessage (kAsioEngineVersion, 0), 2);
    EXPECT_EQ (device->asioMessage (kAsioSupportsTimeInfo, 0), 1);
    EXPECT_EQ (device->asioMessage (kAsioSupportsTimeCode, 0), 1);
    EXPECT_EQ (device->asioMessage (99, 0), 0);
    EXPECT_EQ (device->asioMessage (kAsioResyncRequest, 0), 0);
    EXPECT_EQ (device->silenceFlags.load(), 256u);
    for (long selector : { kAsioResetRequest, kAsioBufferSizeChange, kAsioLatenciesChanged })
    {
        device->resetFlags.store (1);
        EXPECT_EQ (device->asioMessage (selector, 0), 0);
        EXPECT_EQ (device->resetFlags.load(), 1u | 2u) << selector;
        EXPECT_TRUE (device->isTimerArmed (1));
    }
}

TEST (AsioDevice, AResyncGivesOneSilentBlock)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    opened.standin.step (1);
    opened.standin.request ("resync");
    opened.standin.step (2);
    const auto left = wavChannel (opened.standin.wav (44100), 0, 2);
    ASSERT_EQ (left.size(), 3u * 512u);
    EXPECT_EQ (left[0], 1 << 30);
    EXPECT_EQ (left[512], 0);
    EXPECT_EQ (left[1023], 0);
    EXPECT_EQ (left[1024], 1 << 30);
    EXPECT_EQ (callback.blocks.load(), 2);
}

TEST (AsioDevice, AResetWhileTheDriverCallsBackReopensAfterTheResetTimer)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 256), "");
    ConstantCallback callback;
    device->start (&callback);
    opened.standin.step (1);
    const auto asked = juce::Time::getMillisecondCounterHiRes();
    opened.standin.request ("reset");
    opened.standin.step (1);
    EXPECT_TRUE (device->isTimerArmed (0));
    EXPECT_TRUE (device->isTimerArmed (1));
    const int blocksBefore = callback.blocks.load();
    // The driver keeps calling: every block restarts timer 0, so timer 1 reopens.
    ASSERT_TRUE (waitFor (*device, [&] { return callback.starts.load() == 2; }, 5000, &opened.standin));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - asked, 995.0);
    EXPECT_EQ (blocksBefore, 1);
    EXPECT_EQ (device->resetFlags.load(), 1u);
    EXPECT_FALSE (device->isTimerArmed (0));
    EXPECT_FALSE (device->isTimerArmed (1));
    // Reopened at the preferred size with the first two channels, the same callback playing.
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ (device->getActiveOutputChannels(), channelsUpTo (2));
    EXPECT_TRUE (device->isPlaying());
    opened.standin.step (2);
    EXPECT_GE (callback.blocks.load(), 2);
}

TEST (AsioDevice, AResetOfADriverThatStoppedCallingReopensAfterEightBlocks)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    const auto asked = juce::Time::getMillisecondCounterHiRes();
    device->requestReset();
    opened.standin.step (1);  // the last block that sees the request: timer 0 runs from here
    ASSERT_TRUE (waitFor (*device, [&] { return callback.starts.load() == 2; }, 5000));
    // Timer 0 fires after eight blocks (93 ms); the reopening then stops the
    // silent driver, which waits its 1000 ms. Timer 1 would have taken 2000 ms.
    const auto took = juce::Time::getMillisecondCounterHiRes() - asked;
    EXPECT_GE (took, 1000.0 + 512 * 8000.0 / 44100.0 - 1.0);
    EXPECT_LT (took, 1800.0);
    EXPECT_FALSE (device->isTimerArmed (0));
    EXPECT_FALSE (device->isTimerArmed (1));
}

TEST (AsioDevice, AStormOfResetsReopensOnce)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    std::thread storm ([&] {
        for (int i = 0; i < 50; ++i)
            opened.standin.request ("reset");
    });
    storm.join();
    ASSERT_TRUE (waitFor (*device, [&] { return callback.starts.load() >= 2; }, 5000));
    EXPECT_FALSE (waitFor (*device, [&] { return callback.starts.load() > 2; }, 300));
    EXPECT_EQ (device->resetFlags.load(), 1u);
}

TEST (AsioDevice, ARateChangeRestartsTheCallbackAtTheNewRate)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);

    // The same rate again causes nothing.
    device->sampleRateDidChange (44100.0);
    EXPECT_FALSE (device->isTimerArmed (2));
    EXPECT_EQ (device->runFlags.load(), 16u);

    opened.standin.request ("rate 48000");
    EXPECT_TRUE (device->isTimerArmed (2));
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    // Pending, the callback is not called and the outputs go as they are.
    const int before = callback.blocks.load();
    opened.standin.step (1);
    EXPECT_EQ (callback.blocks.load(), before);
    ASSERT_TRUE (waitFor (*device, [&] { return callback.starts.load() == 2; }, 5000, &opened.standin));
    EXPECT_EQ (callback.rateAtStart.load(), 48000.0);
    EXPECT_EQ (device->runFlags.load(), 16u);
    EXPECT_FALSE (device->isTimerArmed (2));
    opened.standin.step (1);
    EXPECT_GT (callback.blocks.load(), before);
    EXPECT_TRUE (opened.standin.wav (48000).existsAsFile());
}

TEST (AsioDevice, StoppingADriverThatNoLongerCallsGoesOnAfterOneSecond)
{
    Opened opened ("");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 512), "");
    ConstantCallback callback;
    device->start (&callback);
    const auto before = juce::Time::getMillisecondCounterHiRes();
    device->stop();  // nobody steps the card
    const auto took = juce::Time::getMillisecondCounterHiRes() - before;
    EXPECT_GE (took, 995.0);
    EXPECT_LT (took, 3000.0);
    EXPECT_FALSE (device->isPlaying());
    EXPECT_EQ (device->silenceFlags.load(), 0u);
    EXPECT_EQ (device->runFlags.load(), 1u);
}

TEST (AsioDevice, StoppingARunningDriverEndsAfterOneSilentBlock)
{
    Opened opened ("thread = 1\npreferred = 64\n");
    auto device = opened.make();
    ASSERT_EQ (device->open (channelsUpTo (2), channelsUpTo (2), 44100.0, 64), "");
    ConstantCallback callback;
    device->start (&callback);
    ASSERT_TRUE (waitFor (*device, [&] { return callback.blocks.load() > 10; }, 5000));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    device->stop();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 900.0);
    const int blocks = callback.blocks.load();
    juce::Thread::sleep (20);
    EXPECT_EQ (callback.blocks.load(), blocks);
    device->close();
}

//==============================================================================
// A known card's ASIO row reaches its driver through the audio interface, and
// the interface's restart request reaches the ASIO device.
TEST (AsioDevice, AKnownCardsAsioRowOpensItsDriverAndTakesTheRestartRequest)
{
    // The card's driver name comes from the known cards' table.
    StandinFolder standin ("");
    standin.library.withFileExtension ("control").replaceWithText ("name = Quorvel ASIO Tirvo\nthread = 1\noutputs = 6\ninputs = 4\n");
    pace::AsioDriverList list (standin.folder);
    druvo::ConcreteAudioIO::Options options;
    options.deviceTypes = [&list] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
        types.add (new pace::AsioAudioIODeviceType (list));
    };
    options.showWarning = [] (const juce::String&, const juce::String&) {};
    druvo::ConcreteAudioIO io (options);

    druvo::KnownAudioDevice card;
    card.typeName = "ASIO";
    card.deviceName = "Quorvel ASIO Tirvo";
    card.sampleRate = 44100.0;
    card.blockSize = 256;
    card.inputChannels = channelsUpTo (4);
    card.outputChannels = channelsUpTo (6);
    card.hasInputChannels = card.hasOutputChannels = true;
    ASSERT_TRUE (io.hasDevice ("ASIO", "Quorvel ASIO Tirvo"));
    ASSERT_TRUE (io.applyDeviceSettings (card, false));
    io.refreshCurrentDevice();
    auto* device = dynamic_cast<AsioAudioIODevice*> (io.getCurrentDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ (device->getActiveOutputChannels(), channelsUpTo (6));
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return io.getElapsedMilliseconds() > 50.0; }, 10000));

    io.restartDevice();
    io.refreshCurrentDevice();
    device = dynamic_cast<AsioAudioIODevice*> (io.getCurrentDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_NE (device->resetFlags.load(), 1u);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return device->resetFlags.load() == 1u; }, 10000));
    EXPECT_TRUE (device->isPlaying());
    const double before = io.getElapsedMilliseconds();
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return io.getElapsedMilliseconds() > before + 50.0; }, 10000));
}
