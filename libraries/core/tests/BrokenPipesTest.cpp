// SIGPIPE caught: a write to a pipe or socket whose other end has gone fails
// with EPIPE and the process goes on; a program started from here gets the
// signal's default back. Every test program catches it in its main().

#include <core/core_BrokenPipes.h>

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace
{
/** The write's result and errno, to a pipe or stream socket whose reading end was closed first. */
struct Written
{
    ssize_t result;
    int error;
};

Written writeWithoutReader (bool socket)
{
    int ends[2] = { -1, -1 };
    const int made = socket ? ::socketpair (AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe (ends);
    if (made != 0)
        return { -2, errno };
    ::close (ends[0]);
    errno = 0;
    const Written w { ::write (ends[1], "x", 1), errno };
    ::close (ends[1]);
    return w;
}
} // namespace

TEST (BrokenPipes, TheTestMainCatchesSigpipeWithAHandler)
{
    struct sigaction now {};
    ASSERT_EQ (sigaction (SIGPIPE, nullptr, &now), 0);
    EXPECT_EQ (now.sa_handler, &core::onBrokenPipe);
}

TEST (BrokenPipes, AWriteWithoutReaderFailsWithEpipeAndTheProcessGoesOn)
{
    core::catchBrokenPipes();
    for (const bool socket : { false, true })
    {
        SCOPED_TRACE (socket ? "socket" : "pipe");
        const auto w = writeWithoutReader (socket);
        EXPECT_EQ (w.result, -1);
        EXPECT_EQ (w.error, EPIPE);
    }
}

TEST (BrokenPipes, AProgramStartedFromHereHasTheSignalAtItsDefault)
{
    core::catchBrokenPipes();
    // SigIgn is the mask of the ignored signals, bit 12 is SIGPIPE's (13).
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "grep", "^SigIgn:", "/proc/self/status" }));
    const auto line = child.readAllProcessOutput().trim();
    ASSERT_TRUE (line.startsWith ("SigIgn:")) << line;
    const auto ignored = line.fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
    EXPECT_EQ (ignored & (1LL << (SIGPIPE - 1)), 0) << line;
}
