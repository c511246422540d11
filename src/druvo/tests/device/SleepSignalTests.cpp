// The login manager's sleep signal reaching the power monitor: a bus played
// by the test (it answers the connection's greeting and subscription, and
// sends the signals), a bus that refuses, one that hangs up and none at all.

#include <druvo/device/druvo_PowerMonitor.h>
#include <druvo/device/druvo_SleepSignalWatcher.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#if TANDRO_HAVE_SD_BUS
 #include <systemd/sd-bus.h>

 #include <sys/socket.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

#include <cstring>
#include <functional>

using namespace druvo;

TEST (SleepSignalWatcher, OnlyALoneBooleanIsAWord)
{
    const struct { const char* signature; int value, word; } cases[] = {
        { "b", 1, 1 }, { "b", 0, 0 }, { "b", 7, 1 }, { "s", 1, -1 }, { "bb", 1, -1 }, { "", 1, -1 }, { nullptr, 1, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SleepSignalWatcher::sleepWordOf (c.signature, c.value), c.word) << (c.signature != nullptr ? c.signature : "null");
}

#if TANDRO_HAVE_SD_BUS
namespace
{
/** The system bus as the watcher meets it: a listening socket whose one
    connection is served on the test's thread while the test turns it. */
class FakeSystemBus
{
public:
    explicit FakeSystemBus (bool refuseSubscriptions = false) : refuse (refuseSubscriptions)
    {
        listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socketPath().toRawUTF8(), sizeof (address.sun_path) - 1);
        bound = listenFd >= 0 && ::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                && ::listen (listenFd, 1) == 0;
    }

    ~FakeSystemBus()
    {
        hangUp();
        if (listenFd >= 0)
            ::close (listenFd);
    }

    bool isBound() const noexcept { return bound; }
    juce::String address() const { return "unix:path=" + socketPath(); }

    /** Serves the bus and turns the message loop until the condition holds. */
    bool turnUntil (const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        return tandro::test::runMessageLoopUntil ([&] {
            serve();
            return condition();
        }, timeoutMs);
    }

    /** A signal of the login manager (as its unique name sends it). */
    void send (const char* member, const char* types, int value, const char* interface = "org.freedesktop.login1.Manager",
               const char* path = "/org/freedesktop/login1")
    {
        ASSERT_NE (bus, nullptr);
        sd_bus_message* message = nullptr;
        ASSERT_GE (sd_bus_message_new_signal (bus, &message, path, interface, member), 0);
        ASSERT_GE (sd_bus_message_set_sender (message, ":1.3"), 0);
        int appended = 0;
        if (std::strcmp (types, "b") == 0)
            appended = sd_bus_message_append (message, "b", value);
        else if (std::strcmp (types, "s") == 0)
            appended = sd_bus_message_append (message, "s", "true");
        ASSERT_GE (appended, 0);
        ASSERT_GE (sd_bus_send (bus, message, nullptr), 0);
        sd_bus_message_unref (message);
    }

    void hangUp()
    {
        if (bus != nullptr)
            bus = sd_bus_close_unref (bus);
    }

    juce::StringArray rules;

private:
    juce::String socketPath() const { return folder.getChildFile ("bus").getFullPathName(); }

    void serve()
    {
        if (bus == nullptr && ! served)
        {
            const int fd = ::accept4 (listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            served = true;
            sd_id128_t id;
            sd_id128_randomize (&id);
            if (sd_bus_new (&bus) < 0 || sd_bus_set_fd (bus, fd, fd) < 0 || sd_bus_set_server (bus, 1, id) < 0
                || sd_bus_add_filter (bus, nullptr, &FakeSystemBus::answer, this) < 0 || sd_bus_start (bus) < 0)
            {
                ADD_FAILURE() << "the fake bus did not start";
                hangUp();
            }
        }
        while (bus != nullptr && sd_bus_process (bus, nullptr) > 0)
        {
        }
    }

    static int answer (sd_bus_message* message, void* self, sd_bus_error*)
    {
        auto& fake = *static_cast<FakeSystemBus*> (self);
        if (sd_bus_message_is_method_call (message, "org.freedesktop.DBus", "Hello"))
            return sd_bus_reply_method_return (message, "s", ":1.42") < 0 ? -1 : 1;
        if (sd_bus_message_is_method_call (message, "org.freedesktop.DBus", "AddMatch"))
        {
            const char* rule = nullptr;
            if (sd_bus_message_read (message, "s", &rule) >= 0 && rule != nullptr)
                fake.rules.add (rule);
            if (fake.refuse)
                return sd_bus_reply_method_errorf (message, SD_BUS_ERROR_ACCESS_DENIED, "not for you") < 0 ? -1 : 1;
            return sd_bus_reply_method_return (message, "") < 0 ? -1 : 1;
        }
        return 0;
    }

    tandro::test::TempFolder folder;
    bool refuse = false, bound = false, served = false;
    int listenFd = -1;
    sd_bus* bus = nullptr;
};

struct Counts
{
    int suspends = 0, resumes = 0;
};
} // namespace

TEST (SleepSignalWatcher, TheLoginManagersSignalCallsThePowerHandlersAndRestsTheClocks)
{
    FakeSystemBus bus;
    ASSERT_TRUE (bus.isBound());
    // The log is caught before the watcher's thread starts: the framework's
    // logger is set without a lock.
    tandro::test::ScopedLogCapture log;
    Counts counts;
    PowerMonitor monitor ([&] { ++counts.suspends; }, [&] { ++counts.resumes; }, true, bus.address());
    EXPECT_TRUE (monitor.isWatchingTheClocks());
    ASSERT_TRUE (bus.turnUntil ([&] { return monitor.isListeningToTheBus(); }));
    EXPECT_FALSE (monitor.isWatchingTheClocks());
    ASSERT_EQ (bus.rules.size(), 1);
    for (const auto* part : { "type='signal'", "sender='org.freedesktop.login1'", "path='/org/freedesktop/login1'",
                              "interface='org.freedesktop.login1.Manager'", "member='PrepareForSleep'" })
        EXPECT_TRUE (bus.rules[0].contains (part)) << bus.rules[0];

    // Each signal is followed by a wake-up, which shows that everything sent
    // before it has arrived.
    const struct { const char* what; const char* member; const char* types; int value; const char* interface; int suspends, resumes; } cases[] = {
        { "about to sleep", "PrepareForSleep", "b", 1, "org.freedesktop.login1.Manager", 1, 0 },
        { "woken", "PrepareForSleep", "b", 0, "org.freedesktop.login1.Manager", 0, 1 },
        { "a text", "PrepareForSleep", "s", 1, "org.freedesktop.login1.Manager", 0, 0 },
        { "no argument", "PrepareForSleep", "", 1, "org.freedesktop.login1.Manager", 0, 0 },
        { "another signal", "PrepareForShutdown", "b", 1, "org.freedesktop.login1.Manager", 0, 0 },
        { "another interface", "PrepareForSleep", "b", 1, "org.example.Other", 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto before = counts;
        bus.send (c.member, c.types, c.value, c.interface);
        bus.send ("PrepareForSleep", "b", 0);
        ASSERT_TRUE (bus.turnUntil ([&] { return counts.resumes == before.resumes + c.resumes + 1; }));
        EXPECT_EQ (counts.suspends, before.suspends + c.suspends);
        if (juce::String (c.member) == "PrepareForSleep" && juce::String (c.types) != "b")
        {
            EXPECT_TRUE (log.contains ("A PrepareForSleep signal with the arguments \"" + juce::String (c.types) + "\" is ignored"))
                << log.getLines().joinIntoString ("\n");
        }
    }

    // The bus going away hands the watch back to the clocks.
    bus.hangUp();
    ASSERT_TRUE (bus.turnUntil ([&] { return ! monitor.isListeningToTheBus(); }));
    EXPECT_TRUE (monitor.isWatchingTheClocks());
    EXPECT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.contains ("The system bus went away"); }))
        << log.getLines().joinIntoString ("\n");
}

TEST (SleepSignalWatcher, WithoutABusOrASubscriptionTheClocksWatch)
{
    {
        FakeSystemBus bus (true);
        ASSERT_TRUE (bus.isBound());
        tandro::test::ScopedLogCapture log;
        Counts counts;
        PowerMonitor monitor ([&] { ++counts.suspends; }, [&] { ++counts.resumes; }, true, bus.address());
        ASSERT_TRUE (bus.turnUntil ([&] { return log.contains ("The system bus refused to pass on the login manager's sleep signal"); }))
            << log.getLines().joinIntoString ("\n");
        EXPECT_TRUE (log.contains ("org.freedesktop.DBus.Error.AccessDenied")) << log.getLines().joinIntoString ("\n");
        EXPECT_FALSE (monitor.isListeningToTheBus());
        EXPECT_TRUE (monitor.isWatchingTheClocks());
    }

    tandro::test::TempFolder folder;
    tandro::test::ScopedLogCapture log;
    Counts counts;
    PowerMonitor monitor ([&] { ++counts.suspends; }, [&] { ++counts.resumes; }, true,
                          "unix:path=" + folder.getChildFile ("no-bus").getFullPathName());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return log.contains ("The system bus cannot be reached"); }))
        << log.getLines().joinIntoString ("\n");
    EXPECT_FALSE (monitor.isListeningToTheBus());
    EXPECT_TRUE (monitor.isWatchingTheClocks());
    EXPECT_EQ (counts.suspends + counts.resumes, 0);
}

// The watcher ends promptly whatever it is doing: waiting for a bus that
// never answers the greeting included.
TEST (SleepSignalWatcher, ItEndsWhileTheBusStaysSilent)
{
    tandro::test::TempFolder folder;
    const auto path = folder.getChildFile ("silent").getFullPathName();
    const int listenFd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path.toRawUTF8(), sizeof (address.sun_path) - 1);
    ASSERT_EQ (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listenFd, 1), 0);
    const auto started = juce::Time::getMillisecondCounter();
    {
        SleepSignalWatcher watcher ({}, "unix:path=" + path);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_FALSE (watcher.isListening());
    }
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    ::close (listenFd);
}
#else
TEST (SleepSignalWatcher, BuiltWithoutTheBusLibraryItSaysItDoesNotListen)
{
    EXPECT_FALSE (SleepSignalWatcher::isAvailable());
    bool said = false, listening = true;
    SleepSignalWatcher watcher ({ {}, [&] (bool l) { said = true; listening = l; } });
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return said; }));
    EXPECT_FALSE (listening);
}
#endif
