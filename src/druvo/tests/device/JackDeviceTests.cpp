// The first test runs only where the test command started a JACK dummy
// server (44100 Hz, 512 frames); the others name a server that does not run,
// or start one of their own and stop it (SIGSTOP) to make it hang.

#include "EngineTestSupport.h"

#include <druvo/device/druvo_JackDeviceType.h>
#include <druvo/device/druvo_VirtualAudioIO.h>

#include <FinishWithin.h>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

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

namespace
{
/** A JACK dummy server of the test's own, named by JACK_DEFAULT_SERVER for
    the scope, that hangs (stopped by SIGSTOP) until it is let go. */
struct HungJackServer
{
    /** Under a new name, or the one given (a killed server's). */
    explicit HungJackServer (const juce::String& name = {})
    {
        if (const char* previousName = std::getenv ("JACK_DEFAULT_SERVER"))
            previous = previousName;
        named = name.isNotEmpty() ? name : "tandro-hung-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
        const std::string server = serverName();
        std::vector<std::string> args { "jackd", "-n", server, "--no-realtime", "-t", "10000", "-d", "dummy", "-r", "44100", "-p", "512" };
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back (a.data());
        argv.push_back (nullptr);
        setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
        setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
        posix_spawn_file_actions_t quietOutput;
        posix_spawn_file_actions_init (&quietOutput);
        posix_spawn_file_actions_addopen (&quietOutput, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quietOutput, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp (&pid, "jackd", &quietOutput, nullptr, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&quietOutput);
        if (pid <= 0)
            return;
        // Answers within 30 s (a busy machine), or the test is skipped.
        JackDeviceType asker (0, 5000);
        for (int i = 0; i < 60 && ! answered; ++i)
        {
            answered = asker.askServer() == JackDeviceType::Server::running;
            if (! answered)
                juce::Thread::sleep (500);
        }
        if (answered)
            kill (pid, SIGSTOP);
    }

    ~HungJackServer()
    {
        if (pid > 0)
        {
            kill (pid, SIGCONT);
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
        if (previous.isNotEmpty())
            setenv ("JACK_DEFAULT_SERVER", previous.toRawUTF8(), 1);
        else
            unsetenv ("JACK_DEFAULT_SERVER");
    }

    void letGo() const { kill (pid, SIGCONT); }

    std::string serverName() const { return named.toStdString(); }

    juce::String named, previous;
    pid_t pid = -1;
    bool answered = false;
};
} // namespace

namespace
{
/** Asks every 100 ms until the server answers (30 s at most). */
bool answersWithin30s (const std::shared_ptr<JackDeviceType>& type)
{
    auto answered = tandro::test::finishWithin (
        [type] {
            for (int i = 0; i < 300; ++i, juce::Thread::sleep (100))
                if (type->askServer() == JackDeviceType::Server::running)
                    return true;
            return false;
        },
        std::chrono::seconds (40));
    return answered.value_or (false);
}
} // namespace

TEST (JackDevice, AHungServerIsTakenAsSilentAfterItsWaitAndItsOneQuestionGoesOnUntilItAnswers)
{
    HungJackServer server;
    if (! server.answered)
        GTEST_SKIP() << "no JACK server of the test's own could be started";

    // libjack alone would wait for the stopped server for good.
    auto type = std::make_shared<JackDeviceType> (60000, 300);
    auto firstAnswers = tandro::test::finishWithin ([type] {
        std::vector<JackDeviceType::Server> answers;
        for (int i = 0; i < 3; ++i)
            answers.push_back (type->askServer());
        type->scanForDevices();
        return answers;
    });
    ASSERT_TRUE (firstAnswers.has_value()) << "an ask waited for the hung server";
    for (auto answer : *firstAnswers)
        EXPECT_EQ (answer, JackDeviceType::Server::silent);
    EXPECT_EQ (type->getQuestionCount(), 1) << "a second client queued up behind the hung server";
    EXPECT_TRUE (type->isAsking());
    EXPECT_TRUE (type->getDeviceNames (false).isEmpty());
    EXPECT_EQ (type->createDevice ("system", "system"), nullptr);

    // Let go, the open question is answered: the next ask takes its answer.
    server.letGo();
    EXPECT_TRUE (answersWithin30s (type)) << "the server that was let go never answered";
    EXPECT_FALSE (type->isAsking());
    type->scanForDevices();
    EXPECT_TRUE (type->getDeviceNames (false).contains ("system"));
}

namespace
{
int linesWith (const tandro::test::ScopedLogCapture& log, const juce::String& text)
{
    int count = 0;
    for (const auto& line : log.getLines())
        count += line.contains (text) ? 1 : 0;
    return count;
}
} // namespace

TEST (JackDevice, AStartOnAHungServerWaitsForItsQuestionOnceTriesNoMoreAndSaysThatNoDeviceOpened)
{
    HungJackServer server;
    if (! server.answered)
        GTEST_SKIP() << "no JACK server of the test's own could be started";

    JackDeviceType* jack = nullptr;
    ConcreteAudioIO::Options options;
    options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) { types.add (jack = new JackDeviceType (2000, 300)); };
    // The program's retries, each after a pause far longer than the wait:
    // one more try would find the same unanswered question.
    options.openRetries = 3;
    options.openRetryPauseMs = 5000;
    juce::StringArray warnings;
    options.showWarning = [&] (const juce::String&, const juce::String& text) { warnings.add (text); };
    tandro::test::ScopedLogCapture log;
    {
        // The start goes on once the one question has had its time.
        ConcreteAudioIO io (options);
        ASSERT_NE (jack, nullptr);
        EXPECT_EQ (jack->getQuestionCount(), 1);
        EXPECT_EQ (jack->getLastAnswer(), JackDeviceType::Server::silent);
        EXPECT_EQ (io.getCurrentDevice(), nullptr);
        EXPECT_EQ (linesWith (log, "The audio device did not open at the start (try "), 1)
            << "the start was tried again on the question it had waited for:\n" << log.getLines().joinIntoString ("\n");
        EXPECT_EQ (linesWith (log, "does not answer within 0.3 s"), 1) << log.getLines().joinIntoString ("\n");
        ASSERT_TRUE (tandro::test::runPendingMessages());
        ASSERT_EQ (warnings.size(), 1);
        EXPECT_TRUE (warnings[0].startsWith ("Couldn't open an output device!")) << warnings[0];
    }
    // The question the start left open ends with the server.
    server.letGo();
}

TEST (JackDevice, AServerThatAnswersAndHangsAgainDuringTheStartIsWaitedForOnceAndPickedUpLater)
{
    HungJackServer server;
    if (! server.answered)
        GTEST_SKIP() << "no JACK server of the test's own could be started";

    // Stopped, let go for a moment while the start's first question waits
    // (which it answers), stopped again: the start's next question ends
    // with the first one's time, not a whole wait of its own later.
    constexpr int wait = 4000;
    auto type = std::make_shared<JackDeviceType> (0, wait);
    const auto began = std::chrono::steady_clock::now();
    std::thread moment ([&server] {
        juce::Thread::sleep (1500);
        server.letGo();
    });
    const auto first = type->askServer();
    moment.join();
    kill (server.pid, SIGSTOP);
    EXPECT_EQ (first, JackDeviceType::Server::running) << "the server let go did not answer";
    const auto second = tandro::test::finishWithin ([type] { return type->askServer(); }, std::chrono::seconds (30));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - began).count();
    ASSERT_TRUE (second.has_value());
    EXPECT_EQ (*second, JackDeviceType::Server::silent);
    EXPECT_EQ (type->getQuestionCount(), 2);
    EXPECT_LT (tookMs, wait + 1000) << "the start waited for the server twice";

    // After the start each question has its own time; the one still open
    // is answered when the server is let go, and the device is listed.
    type->endStart();
    server.letGo();
    EXPECT_TRUE (answersWithin30s (type)) << "the server that was let go never answered";
    // On a busy machine the server let go can take longer than a scan's
    // wait: the next scan after the one that hung lists it.
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] {
        type->scanForDevices();
        return type->getDeviceNames (false).contains ("system");
    }, 60000));
}

namespace
{
/** The framework's JACK device asserts that a server's shutdown came with
    no error code and that the deactivation of its client succeeded: neither
    holds for a server that quits or is killed, which these tests do. */
struct ServerGoneAssertionsAllowed
{
    tandro::test::ScopedFrameworkAssertionAllowance shutdownCode { "juce_linux_JackAudio.cpp:549" };
    tandro::test::ScopedFrameworkAssertionAllowance deactivation { "juce_linux_JackAudio.cpp:350" };
};
} // namespace

// A server that stops (or is killed) at any step of the device's start or
// end: every call of the framework that waits for the server would wait for
// good (the scan's client, the device's client, its activation, its
// deactivation, its client's close). The start and the quit each end within
// their bound, and a device that did not open is said as such.
TEST (JackDevice, AStartAndAQuitEndWithinTheirBoundWhenTheServerStopsOrIsKilledAtAnyStep)
{
    const ServerGoneAssertionsAllowed serverGoes;
    const struct
    {
        const char* step;
        int signal;
    } cases[] = {
        { "scan", SIGSTOP }, { "device", SIGSTOP }, { "open", SIGSTOP }, { "end", SIGSTOP },
        { "scan", SIGKILL }, { "end", SIGKILL },
    };
    constexpr int wait = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.step) + (c.signal == SIGKILL ? " (killed)" : " (stopped)"));
        HungJackServer server;
        if (! server.answered)
            GTEST_SKIP() << "no JACK server of the test's own could be started";
        server.letGo();

        JackDeviceType* jack = nullptr;
        juce::StringArray steps;
        bool signalled = false;
        ConcreteAudioIO::Options options;
        options.deviceTypes = [&] (juce::OwnedArray<juce::AudioIODeviceType>& types) {
            types.add (jack = new JackDeviceType (2000, wait));
            jack->setBeforeServerCall ([&] (const char* step) {
                steps.add (step);
                if (! signalled && juce::String (step) == c.step)
                {
                    signalled = true;
                    kill (server.pid, c.signal);
                }
            });
        };
        options.openRetries = 3;
        options.openRetryPauseMs = 500;
        juce::StringArray warnings;
        options.showWarning = [&] (const juce::String&, const juce::String& text) { warnings.add (text); };
        tandro::test::ScopedLogCapture log;

        const auto began = std::chrono::steady_clock::now();
        auto io = std::make_unique<ConcreteAudioIO> (options);
        const auto startMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - began).count();
        const bool opened = io->getCurrentDevice() != nullptr;
        ASSERT_TRUE (tandro::test::runPendingMessages());
        // The quit: the device's end, and the framework's device's deletion
        // that its message starts.
        const auto quitBegan = std::chrono::steady_clock::now();
        io.reset();
        ASSERT_TRUE (tandro::test::runPendingMessages());
        const auto quitMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - quitBegan).count();

        // The question's wait and one call's at most, with room for a busy machine.
        EXPECT_LT (startMs, 2 * wait + 3000) << steps.joinIntoString (" ") << "\n" << log.getLines().joinIntoString ("\n");
        EXPECT_LT (quitMs, wait + 3000) << steps.joinIntoString (" ") << "\n" << log.getLines().joinIntoString ("\n");
        ASSERT_TRUE (signalled) << "no step " << c.step << " in " << steps.joinIntoString (" ");
        if (juce::String ("scan device open").contains (c.step))
        {
            EXPECT_FALSE (opened) << "a device opened on a stopped server";
        }
        if (! opened)
        {
            ASSERT_EQ (warnings.size(), 1) << steps.joinIntoString (" ");
            EXPECT_TRUE (warnings[0].startsWith ("Couldn't open an output device!")) << warnings[0];
        }
        // The calls left on the stopped server end once it is let go (a
        // server that quits under a call the framework makes is not this
        // test's subject).
        server.letGo();
        EXPECT_TRUE (tandro::test::runMessageLoopUntil ([] { return jackServerCallsUnderWay() == 0; }, 30000));
        if (c.signal == SIGKILL)
        {
            // A killed server keeps its place in JACK's registry of eight,
            // which every program on the machine shares: one started under
            // its name and stopped cleanly gives it back.
            waitpid (server.pid, nullptr, 0);
            server.pid = -1;
            HungJackServer again (server.named);
            again.letGo();
        }
    }
}

namespace
{
/** Counts what a device tells its callback, on whichever thread. */
struct CountingCallback final : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                           const juce::AudioIODeviceCallbackContext&) override
    {
        ++blocks;
    }
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { ++starts; }
    void audioDeviceStopped() override { ++stops; }

    std::atomic<int> blocks { 0 }, starts { 0 }, stops { 0 };
};
} // namespace

// A server that quits while its device plays: the device says it stopped
// (the program's watch hears of it and says so) and plays no more, and it
// ends within its bound after.
TEST (JackDevice, ADeviceWhoseServerQuitsWhileItPlaysSaysItStoppedAndEndsInTime)
{
    const ServerGoneAssertionsAllowed serverGoes;
    HungJackServer server;
    if (! server.answered)
        GTEST_SKIP() << "no JACK server of the test's own could be started";
    server.letGo();

    JackDeviceType type (0, 3000);
    type.scanForDevices();
    ASSERT_TRUE (type.getDeviceNames (false).contains ("system"));
    std::unique_ptr<juce::AudioIODevice> device (type.createDevice ("system", "system"));
    ASSERT_NE (device, nullptr);
    juce::BigInteger two;
    two.setRange (0, 2, true);
    ASSERT_EQ (device->open (two, two, 44100.0, 512), "");
    CountingCallback callback;
    device->start (&callback);
    EXPECT_EQ (callback.starts.load(), 1);
    EXPECT_TRUE (device->isPlaying());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return callback.blocks.load() >= 4; }, 30000));

    kill (server.pid, SIGTERM);
    waitpid (server.pid, nullptr, 0);
    server.pid = -1;
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! device->isPlaying(); }, 30000))
        << "a device whose server quit still says it plays";
    EXPECT_EQ (callback.stops.load(), 1);
    const int blocksAfter = callback.blocks.load();

    const auto began = std::chrono::steady_clock::now();
    device->stop();
    device.reset();
    ASSERT_TRUE (tandro::test::runPendingMessages());
    const auto endMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - began).count();
    EXPECT_LT (endMs, 3000 + 3000);
    EXPECT_EQ (callback.blocks.load(), blocksAfter);
    EXPECT_LE (callback.stops.load(), 2);
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([] { return jackServerCallsUnderWay() == 0; }, 30000));
}
