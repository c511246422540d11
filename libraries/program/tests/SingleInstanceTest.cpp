#include <program/program_SingleInstance.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
    const juce::StringArray arguments { "my collection.tdb", "", "line\nbreak", "\xc3\xa9" };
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
