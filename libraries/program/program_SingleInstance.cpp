#include "program_SingleInstance.h"

#include <cerrno>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace program
{
namespace
{
bool isPrivateFolderOfUser (const char* path)
{
    struct stat info {};
    if (lstat (path, &info) != 0)
        return false;
    return S_ISDIR (info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

bool makeAddress (const juce::File& file, sockaddr_un& address)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.size() + 1 > sizeof (address.sun_path))
        return false;
    address = {};
    address.sun_family = AF_UNIX;
    std::copy (path.begin(), path.end(), address.sun_path);
    return true;
}

bool waitFor (int handle, short events, int timeoutMs)
{
    pollfd p { handle, events, 0 };
    for (;;)
    {
        const int r = poll (&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0 && (p.revents & events) != 0;
    }
}

int remainingMs (juce::uint32 deadline) noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    return now >= deadline ? 0 : (int) (deadline - now);
}

/** Moves all the bytes by repeated calls of transfer (send or recv), waiting
    for the socket to be ready before each; false when the deadline (of the
    whole transfer, not of each wait) passes, on error or a peer that closed. */
template <class Byte, class Transfer>
bool transferAll (int handle, Byte* bytes, size_t size, short events, juce::uint32 deadline, Transfer&& transfer)
{
    while (size > 0)
    {
        const int left = remainingMs (deadline);
        if (left <= 0 || ! waitFor (handle, events, left))
            return false;
        const auto n = transfer (handle, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= (size_t) n;
    }
    return true;
}

bool writeAll (int handle, const void* data, size_t size, juce::uint32 deadline)
{
    return transferAll (handle, static_cast<const char*> (data), size, POLLOUT, deadline,
                        [] (int h, const char* b, size_t n) { return send (h, b, n, MSG_NOSIGNAL); });
}

bool readAll (int handle, void* data, size_t size, juce::uint32 deadline)
{
    return transferAll (handle, static_cast<char*> (data), size, POLLIN, deadline,
                        [] (int h, char* b, size_t n) { return recv (h, b, n, 0); });
}

// Message: a 4-byte big-endian length, then the application name and "/",
// then each argument as UTF-8 ended by a zero byte.
juce::MemoryBlock encodeMessage (const juce::String& applicationName, const juce::StringArray& arguments)
{
    juce::MemoryOutputStream body;
    body.write ((applicationName + "/").toRawUTF8(), (applicationName + "/").getNumBytesAsUTF8());
    body.writeByte (0);
    for (auto& argument : arguments)
    {
        body.write (argument.toRawUTF8(), argument.getNumBytesAsUTF8());
        body.writeByte (0);
    }
    juce::MemoryOutputStream message;
    message.writeIntBigEndian ((int) body.getDataSize());
    message << body.getMemoryBlock();
    return message.getMemoryBlock();
}
}

SingleInstance::SingleInstance (const juce::String& name, const juce::File& runtimeFolder)
    : Thread ("SingleInstance"), applicationName (name), folder (runtimeFolder)
{
    fileStem = "quorvelAppLock_";
    for (auto c : name)
        fileStem << (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128 ? juce::String::charToString (c) : juce::String ("_"));
}

SingleInstance::~SingleInstance()
{
    signalThreadShouldExit();
    if (stopThread (5000))
        runEnd.waitAfterStop (started, 5000);
    cancelPendingUpdate();
    if (listenHandle >= 0)
    {
        close (listenHandle);
        unlink (getSocketFile().getFullPathName().toRawUTF8());
    }
    if (lockHandle >= 0)
        close (lockHandle);   // releases the lock
}

juce::File SingleInstance::getRuntimeFolder()
{
    if (const char* runtime = getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    {
        struct stat info {};
        if (lstat (runtime, &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == getuid())
            return juce::File (juce::String::fromUTF8 (runtime));
    }
    return juce::File ("/tmp/quorvel-" + juce::String ((int) getuid()));
}

juce::File SingleInstance::getLockFile() const   { return folder.getChildFile (fileStem + ".lock"); }
juce::File SingleInstance::getSocketFile() const { return folder.getChildFile (fileStem + ".sock"); }

bool SingleInstance::prepareFolder()
{
    const auto path = folder.getFullPathName();
    if (mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
    {
        error = "cannot create " + path;
        return false;
    }
    if (! isPrivateFolderOfUser (path.toRawUTF8()))
    {
        error = path + " is not a private folder of this user";
        return false;
    }
    return true;
}

bool SingleInstance::tryAcquire()
{
    if (lockHandle >= 0)
        return true;
    if (! prepareFolder())
        return false;

    const int handle = open (getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0)
    {
        error = "cannot open " + getLockFile().getFullPathName();
        return false;
    }
    if (flock (handle, LOCK_EX | LOCK_NB) != 0)
    {
        close (handle);
        heldByAnother = true;
        error = "another instance is running";
        return false;
    }
    lockHandle = handle;

    // Holding the lock, any socket file left behind is stale.
    sockaddr_un address;
    const auto socketPath = getSocketFile().getFullPathName();
    if (! makeAddress (getSocketFile(), address))
    {
        error = "socket path too long: " + socketPath;
        return true;
    }
    unlink (socketPath.toRawUTF8());
    listenHandle = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenHandle < 0
        || bind (listenHandle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
        || listen (listenHandle, 8) != 0)
    {
        error = "cannot listen on " + socketPath;
        if (listenHandle >= 0)
            close (listenHandle);
        listenHandle = -1;
        return true;   // still the only instance, just not reachable
    }
    chmod (socketPath.toRawUTF8(), 0600);
    started = startThread();
    return true;
}

bool SingleInstance::handOver (const juce::StringArray& arguments, int timeoutMs)
{
    sockaddr_un address;
    if (! makeAddress (getSocketFile(), address))
        return false;

    const auto message = encodeMessage (applicationName, arguments);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    // The running instance may have taken the lock a moment ago and not be
    // listening yet: try again until the time runs out.
    while (true)
    {
        const int handle = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (handle < 0)
            return false;
        if (connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
        {
            char reply = 0;
            const bool ok = writeAll (handle, message.getData(), message.getSize(), deadline)
                         && readAll (handle, &reply, 1, deadline) && reply == 'k';
            close (handle);
            return ok;
        }
        close (handle);
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
}

// One message per connection, read as it arrives from every client at once:
// a slow or silent client holds only its own slot, and only until the
// deadline of its whole message.
struct SingleInstance::Client
{
    int handle = -1;
    juce::uint32 deadline = 0;
    unsigned char header[4] {};
    size_t headerRead = 0;
    juce::uint32 length = 0;
    std::vector<char> body;

    ~Client()
    {
        if (handle >= 0)
            close (handle);
    }

    /** Reads what is there; false when the connection is to be dropped. */
    bool readAvailable()
    {
        for (;;)
        {
            ssize_t n = 0;
            if (headerRead < sizeof (header))
            {
                n = recv (handle, header + headerRead, sizeof (header) - headerRead, MSG_DONTWAIT);
                if (n > 0)
                {
                    headerRead += (size_t) n;
                    if (headerRead == sizeof (header))
                    {
                        length = (juce::uint32) header[0] << 24 | (juce::uint32) header[1] << 16
                               | (juce::uint32) header[2] << 8 | (juce::uint32) header[3];
                        if (length == 0 || length > (juce::uint32) maximumMessageSize)
                            return false;
                    }
                    continue;
                }
            }
            else if (body.size() < length)
            {
                // The body grows with what arrives, not with what the header claims.
                char chunk[16384];
                const auto wanted = juce::jmin (sizeof (chunk), (size_t) length - body.size());
                n = recv (handle, chunk, wanted, MSG_DONTWAIT);
                if (n > 0)
                {
                    body.insert (body.end(), chunk, chunk + n);
                    continue;
                }
            }
            else
            {
                return true;
            }

            if (n == 0)
                return false; // closed before the message was whole
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }

    bool isComplete() const noexcept { return headerRead == sizeof (header) && body.size() == length; }
};

void SingleInstance::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<pollfd> handles;

    while (! threadShouldExit())
    {
        handles.clear();
        handles.push_back ({ listenHandle, POLLIN, 0 });
        for (auto& c : clients)
            handles.push_back ({ c->handle, POLLIN, 0 });

        int wait = 100;
        for (auto& c : clients)
            wait = juce::jmin (wait, juce::jmax (1, remainingMs (c->deadline)));

        const int ready = poll (handles.data(), (nfds_t) handles.size(), wait);
        if (ready < 0 && errno != EINTR)
            juce::Thread::sleep (10);

        // Clients first (their indices match the handles taken above).
        for (size_t i = clients.size(); i-- > 0;)
        {
            auto& client = *clients[i];
            bool drop = false;
            if (ready > 0 && (handles[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            {
                drop = ! client.readAvailable();
                if (! drop && client.isComplete())
                {
                    answer (client);
                    drop = true;
                }
            }
            if (! drop && remainingMs (client.deadline) <= 0)
                drop = true;
            if (drop)
                clients.erase (clients.begin() + (std::ptrdiff_t) i);
        }

        if (ready > 0 && (handles[0].revents & POLLIN) != 0)
        {
            const int connection = accept4 (listenHandle, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (connection < 0)
                continue;

            auto client = std::make_unique<Client>();
            client->handle = connection;
            client->deadline = juce::Time::getMillisecondCounter() + (juce::uint32) messageDeadlineMs;

            ucred peer {};
            socklen_t size = sizeof (peer);
            const bool sameUser = getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
                               && peer.uid == getuid();
            // Beyond the slots, a new client is turned away at once; it may try again.
            if (sameUser && clients.size() < (size_t) maximumClients)
                clients.push_back (std::move (client));
        }
    }
}

bool SingleInstance::decodeMessage (const void* data, size_t size, const juce::String& applicationName,
                                    juce::StringArray& arguments)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (size < 4)
        return false;
    const auto length = (juce::uint32) bytes[0] << 24 | (juce::uint32) bytes[1] << 16
                      | (juce::uint32) bytes[2] << 8 | (juce::uint32) bytes[3];
    if (length == 0 || length > (juce::uint32) maximumMessageSize || (size_t) length != size - 4)
        return false;

    const char* body = reinterpret_cast<const char*> (bytes + 4);
    juce::StringArray parts;
    for (juce::uint32 start = 0, i = 0; i < length; ++i)
    {
        if (body[i] == 0)
        {
            // Text that is not UTF-8 is not a command line of ours.
            if (! juce::CharPointer_UTF8::isValidString (body + start, (int) (i - start)))
                return false;
            parts.add (juce::String::fromUTF8 (body + start, (int) (i - start)));
            start = i + 1;
        }
    }
    if (parts.isEmpty() || parts[0] != applicationName + "/")
        return false;
    parts.remove (0);
    arguments = parts;
    return true;
}

void SingleInstance::answer (Client& client)
{
    std::vector<char> message (client.header, client.header + sizeof (client.header));
    message.insert (message.end(), client.body.begin(), client.body.end());
    juce::StringArray parts;
    if (! decodeMessage (message.data(), message.size(), applicationName, parts))
        return;

    const char reply = 'k';
    writeAll (client.handle, &reply, 1, juce::Time::getMillisecondCounter() + 1000);

    {
        const juce::ScopedLock sl (queueLock);
        receivedCommandLines.add (parts);
    }
    triggerAsyncUpdate();
}

void SingleInstance::handleAsyncUpdate()
{
    juce::Array<juce::StringArray> taken;
    {
        const juce::ScopedLock sl (queueLock);
        taken.swapWith (receivedCommandLines);
    }
    for (auto& arguments : taken)
        if (onAnotherInstance)
            onAnotherInstance (applicationName + "/" + arguments.joinIntoString (" "), arguments);
}
}
