#pragma once

// Keeps a program to one running instance per user. The first instance holds
// a lock file in the user's runtime folder ($XDG_RUNTIME_DIR, else a private
// folder /tmp/quorvel-<uid>) and listens on a local socket beside it; a second
// start finds the lock taken, sends its command line over the socket and
// ends, and the first instance hears of it on the message thread.
//
// Only processes of the same user may connect: the folder is private to the
// user and every connection's peer is checked.

#include <core/core_ThreadRunEnd.h>

#include <juce_events/juce_events.h>

#include <functional>

namespace program
{
class SingleInstance : private juce::Thread,
                       private juce::AsyncUpdater
{
public:
    /** The lock is named "quorvelAppLock_" followed by the application name. */
    explicit SingleInstance (const juce::String& applicationName, const juce::File& runtimeFolder = getRuntimeFolder());
    ~SingleInstance() override;

    /** Takes the lock and starts listening; false when another instance holds
        it (or the runtime folder is not private, see getError). */
    bool tryAcquire();
    bool isAcquired() const noexcept { return lockHandle >= 0; }
    /** After a failed tryAcquire: the lock is held by a running instance. */
    bool isHeldByAnotherInstance() const noexcept { return heldByAnother; }

    /** Hands the command line to the running instance and waits for its
        acknowledgement, all within the time-out. False when none came. */
    bool handOver (const juce::StringArray& arguments, int timeoutMs = 5000);

    /** Called on the message thread with the message text (the application
        name, "/" and the arguments joined by blanks) and the arguments of each
        later start. */
    std::function<void (const juce::String& message, const juce::StringArray& arguments)> onAnotherInstance;

    const juce::String& getError() const noexcept { return error; }
    juce::File getLockFile() const;
    juce::File getSocketFile() const;

    /** $XDG_RUNTIME_DIR when it is a folder of this user, else /tmp/quorvel-<uid>. */
    static juce::File getRuntimeFolder();

    static constexpr int maximumMessageSize = 1 << 20;

    /** Reads one whole message (the 4-byte length, then the application name
        and "/" and each argument, each ended by a zero byte) of the named
        application into its arguments; false when it is not one. */
    static bool decodeMessage (const void* data, size_t size, const juce::String& applicationName,
                               juce::StringArray& arguments);
    /** A client has this long, from its connection, to send its whole message. */
    static constexpr int messageDeadlineMs = 2000;
    /** Clients served at one time; more are turned away. */
    static constexpr int maximumClients = 16;

private:
    struct Client;
    void run() override;
    void handleAsyncUpdate() override;
    void answer (Client& client);
    bool prepareFolder();

    juce::String applicationName;
    juce::String fileStem;
    juce::File folder;
    int lockHandle = -1;
    int listenHandle = -1;
    bool heldByAnother = false;
    bool started = false;
    core::ThreadRunEnd runEnd;
    juce::String error;

    juce::CriticalSection queueLock;
    juce::Array<juce::StringArray> receivedCommandLines;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
}
