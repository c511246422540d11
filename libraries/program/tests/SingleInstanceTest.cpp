#include <program/program_SingleInstance.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using program::SingleInstance;

namespace
{
juce::File privateFolder (const tandro::test::TempFolder& temp)
{
    auto folder = temp.getChildFile ("run");
    folder.createDirectory();
    chmod (folder.getFullPathName().toRawUTF8(), 0700);
    return folder;
}

sockaddr_un addressOf (const juce::File& socketFile)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = socketFile.getFullPathName().toStdString();
    std::copy (path.begin(), path.end(), address.sun_path);
    return address;
}

int connectTo (const juce::File& socketFile)
{
    auto address = addressOf (socketFile);
    const int handle = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle >= 0 && connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
    {
        close (handle);
        return -1;
    }
    return handle;
}

/** True when the server closed the connection within the time. */
/** Whether the server ends the connection within the time: an orderly close,
    or a reset when it closes with bytes of ours still unread. */
::testing::AssertionResult closedByServerWithin (int handle, int timeoutMs)
{
    timeval tv { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    setsockopt (handle, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof (tv));
    char byte = 0;
    const auto received = recv (handle, &byte, 1, 0);
    if (received == 0 || (received < 0 && errno == ECONNRESET))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (received > 0 ? juce::String ("a byte arrived") : juce::String (std::strerror (errno)));
}
}

TEST (SingleInstance, SecondStartHandsItsCommandLineOver)
{
    tandro::test::TempFolder temp;
    const auto folder = privateFolder (temp);

    SingleInstance first ("Tandro DJ Kv", folder);
    ASSERT_TRUE (first.tryAcquire()) << first.getError();
    EXPECT_TRUE (first.getSocketFile().exists());
    EXPECT_EQ (first.getLockFile().getFileName(), "quorvelAppLock_Tandro_DJ_Kv.lock");

    juce::StringArray messages, received;
    first.onAnotherInstance = [&] (const juce::String& message, const juce::StringArray& arguments)
    {
        messages.add (message);
        received = arguments;
    };

    SingleInstance second ("Tandro DJ Kv", folder);
    EXPECT_FALSE (second.tryAcquire());
    EXPECT_TRUE (second.isHeldByAnotherInstance());
    EXPECT_FALSE (first.isHeldByAnotherInstance());
    const juce::StringArray arguments { "my collection.tdb", "", "line\nbreak", juce::String::fromUTF8 ("\xc3\xa9") };
    EXPECT_TRUE (second.handOver (arguments));

    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! messages.isEmpty(); }));
    EXPECT_EQ (received, arguments);
    EXPECT_EQ (messages[0], "Tandro DJ Kv/" + arguments.joinIntoString (" "));
}

TEST (SingleInstance, LockIsFreeAgainAfterTheFirstEnds)
{
    tandro::test::TempFolder temp;
    const auto folder = privateFolder (temp);
    {
        SingleInstance first ("Deck", folder);
        ASSERT_TRUE (first.tryAcquire());
    }
    SingleInstance again ("Deck", folder);
    EXPECT_TRUE (again.tryAcquire());

    // Another program's name is another lock.
    SingleInstance other ("Other", folder);
    EXPECT_TRUE (other.tryAcquire());
}

TEST (SingleInstance, HandOverWithoutARunningInstanceFails)
{
    tandro::test::TempFolder temp;
    SingleInstance lonely ("Deck", privateFolder (temp));
    EXPECT_FALSE (lonely.handOver ({ "x" }, 200));
}

TEST (SingleInstance, FolderOpenToOthersIsRefused)
{
    tandro::test::TempFolder temp;
    auto folder = temp.getChildFile ("open");
    folder.createDirectory();
    chmod (folder.getFullPathName().toRawUTF8(), 0777);
    SingleInstance instance ("Deck", folder);
    EXPECT_FALSE (instance.tryAcquire());
    EXPECT_TRUE (instance.getError().contains ("not a private folder"));
}

TEST (SingleInstance, RuntimeFolder)
{
    const auto folder = SingleInstance::getRuntimeFolder();
    EXPECT_TRUE (folder.isAbsolutePath (folder.getFullPathName()));
}

TEST (SingleInstance, ASlowClientHoldsNeitherTheServerNorItsConnectionBeyondTheDeadline)
{
    tandro::test::TempFolder temp;
    const auto folder = privateFolder (temp);
    SingleInstance first ("Deck", folder);
    ASSERT_TRUE (first.tryAcquire());
    juce::StringArray received;
    first.onAnotherInstance = [&] (const juce::String&, const juce::StringArray& arguments) { received.addArray (arguments); };

    // One client sends a byte now and then, another connects and says nothing,
    // a third announces a whole megabyte and sends none of it.
    const int slow = connectTo (first.getSocketFile());
    const int silent = connectTo (first.getSocketFile());
    const int claiming = connectTo (first.getSocketFile());
    ASSERT_GE (slow, 0);
    ASSERT_GE (silent, 0);
    ASSERT_GE (claiming, 0);
    const unsigned char megabyte[4] = { 0, 0x10, 0, 0 };
    ASSERT_EQ (send (claiming, megabyte, 4, MSG_NOSIGNAL), 4);

    // A byte every 300 ms (the pace is the input here), until told to stop.
    juce::WaitableEvent stop (true);
    std::thread dripper ([&]
    {
        const unsigned char header[4] = { 0, 0, 0, 100 };
        for (int i = 0; i < 4; ++i)
            if (send (slow, header + i, 1, MSG_NOSIGNAL) != 1 || stop.wait (300))
                return;
        char filler = 'x';
        while (send (slow, &filler, 1, MSG_NOSIGNAL) == 1 && ! stop.wait (300))
        {
        }
    });

    // A real second start is served at once meanwhile.
    SingleInstance second ("Deck", folder);
    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (second.handOver ({ "served" }, 1500));
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 1500u);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return received.contains ("served"); }));

    // Each of the three is let go once its message is overdue.
    const auto connected = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (closedByServerWithin (silent, 10000));
    EXPECT_TRUE (closedByServerWithin (claiming, 10000));
    stop.signal();
    dripper.join();
    EXPECT_TRUE (closedByServerWithin (slow, 10000));
    EXPECT_LT (juce::Time::getMillisecondCounter() - connected, 6000u);
    close (slow);
    close (silent);
    close (claiming);
    EXPECT_EQ (received, juce::StringArray ("served"));
}

TEST (SingleInstance, ServesSeveralClientsAtOnce)
{
    tandro::test::TempFolder temp;
    const auto folder = privateFolder (temp);
    SingleInstance first ("Deck", folder);
    ASSERT_TRUE (first.tryAcquire());
    juce::StringArray received;
    first.onAnotherInstance = [&] (const juce::String&, const juce::StringArray& arguments) { received.addArray (arguments); };

    // Half the slots are held by clients that send nothing.
    std::vector<int> idle;
    for (int i = 0; i < SingleInstance::maximumClients / 2; ++i)
        idle.push_back (connectTo (first.getSocketFile()));

    constexpr int starts = 6;
    std::atomic<int> delivered { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i)
        threads.emplace_back ([&, i]
        {
            SingleInstance another ("Deck", folder);
            if (another.handOver ({ "start " + juce::String (i) }, 5000))
                ++delivered;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (delivered.load(), starts);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return received.size() == starts; }));
    for (int i = 0; i < starts; ++i)
        EXPECT_TRUE (received.contains ("start " + juce::String (i)));
    for (auto h : idle)
        close (h);
}

TEST (SingleInstance, AnInstanceThatNeverAnswersFailsTheHandOverInTime)
{
    // A listener that never accepts stands for a first instance that is stopped.
    tandro::test::TempFolder temp;
    const auto folder = privateFolder (temp);
    SingleInstance probe ("Deck", folder);
    auto address = addressOf (probe.getSocketFile());
    const int listener = socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ (bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (listen (listener, 4), 0);

    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (probe.handOver ({ "lost" }, 700));
    const auto took = juce::Time::getMillisecondCounter() - started;
    EXPECT_GE (took, 600u);
    EXPECT_LT (took, 3000u); // one deadline for the whole exchange, not one per step
    close (listener);
}
