#include "program_SingleInstance.h"

#include <cerrno>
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

/** Moves all the bytes by repeated calls of transfer (send or recv), waiting
    for the socket to be ready before each; false on time-out, error or a peer
    that closed. */
template <class Byte, class Transfer>
bool transferAll (int handle, Byte* bytes, size_t size, short events, int timeoutMs, Transfer&& transfer)
{
    while (size > 0)
    {
        if (! waitFor (handle, events, timeoutMs))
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

bool writeAll (int handle, const void* data, size_t size, int timeoutMs)
{
    return transferAll (handle, static_cast<const char*> (data), size, POLLOUT, timeoutMs,
                        [] (int h, const char* b, size_t n) { return send (h, b, n, MSG_NOSIGNAL); });
}

bool readAll (int handle, void* data, size_t size, int timeoutMs)
{
    return transferAll (handle, static_cast<char*> (data), size, POLLIN, timeoutMs,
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
    stopThread (5000);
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
    startThread();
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
            const bool ok = writeAll (handle, message.getData(), message.getSize(), timeoutMs)
                         && readAll (handle, &reply, 1, timeoutMs) && reply == 'k';
            close (handle);
            return ok;
        }
        close (handle);
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        juce::Thread::sleep (50);
    }
}

void SingleInstance::run()
{
    while (! threadShouldExit())
    {
        if (! waitFor (listenHandle, POLLIN, 100))
            continue;
        const int connection = accept4 (listenHandle, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve (connection);
        close (connection);
    }
}

void SingleInstance::serve (int connection)
{
    ucred peer {};
    socklen_t size = sizeof (peer);
    if (getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != getuid())
        return;

    unsigned char header[4];
    if (! readAll (connection, header, 4, 2000))
        return;
    const auto length = (juce::uint32) header[0] << 24 | (juce::uint32) header[1] << 16
                      | (juce::uint32) header[2] << 8 | (juce::uint32) header[3];
    if (length == 0 || length > (juce::uint32) maximumMessageSize)
        return;

    juce::HeapBlock<char> body ((size_t) length + 1, true);
    if (! readAll (connection, body.get(), length, 2000))
        return;

    juce::StringArray parts;
    for (juce::uint32 start = 0, i = 0; i < length; ++i)
    {
        if (body[i] == 0)
        {
            parts.add (juce::String::fromUTF8 (body.get() + start, (int) (i - start)));
            start = i + 1;
        }
    }
    if (parts.isEmpty() || parts[0] != applicationName + "/")
        return;
    parts.remove (0);

    const char reply = 'k';
    writeAll (connection, &reply, 1, 2000);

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
