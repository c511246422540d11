#include <settings/settings_FileWriter.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings
{
namespace
{
constexpr const char* partMark = ".part-";

juce::Result describeFailure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

bool writeAll (int descriptor, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

} // namespace

void FileWriter::syncFolder (const juce::File& folder)
{
    // The rename itself reaches the disk with the folder's entry.
    const int descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0)
    {
        ::fsync (descriptor);
        ::close (descriptor);
    }
}

juce::Result FileWriter::writeWhole (const juce::File& target, const void* data, size_t size, int* errorOut)
{
    int ignored = 0;
    int& error = errorOut != nullptr ? *errorOut : ignored;
    error = 0;
    const auto failure = [&error] (const juce::String& what, const juce::File& file, int number) {
        error = number;
        return describeFailure (what, file, number);
    };

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        error = errno;
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " could not be made");
    }
    if (target.isDirectory())
    {
        error = EISDIR;
        return juce::Result::fail (target.getFullPathName() + " is a folder");
    }

    // The file keeps its permissions; a new one is private to its owner.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat existing {};
    if (::stat (target.getFullPathName().toRawUTF8(), &existing) == 0)
        mode = existing.st_mode & 07777;

    juce::File part;
    int descriptor = -1;
    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt)
    {
        part = target.getSiblingFile (target.getFileName() + partMark + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        descriptor = ::open (part.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST)
            return failure ("Cannot create", part, errno);
    }
    if (descriptor < 0)
    {
        error = EEXIST;
        return juce::Result::fail ("No free name beside " + target.getFullPathName());
    }

    const auto drop = [&] (const juce::String& what, int number) {
        ::close (descriptor);
        part.deleteFile();
        return failure (what, part, number);
    };
    if (! writeAll (descriptor, static_cast<const char*> (data), size))
        return drop ("Cannot write", errno != 0 ? errno : ENOSPC);
    ::fchmod (descriptor, mode); // the umask narrowed what open was given
    if (::fsync (descriptor) != 0)
        return drop ("Cannot flush", errno);
    if (::close (descriptor) != 0)
    {
        const int number = errno;
        part.deleteFile();
        return failure ("Cannot close", part, number);
    }
    if (::rename (part.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const int number = errno;
        part.deleteFile();
        return failure ("Cannot rename over", target, number);
    }
    syncFolder (folder);
    return juce::Result::ok();
}

int FileWriter::removeLeftovers (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return 0;
    int removed = 0;
    const auto ours = target.getFileName() + partMark + "*";
    const auto framework = target.getFileNameWithoutExtension() + "_temp*" + target.getFileExtension();
    for (const auto& pattern : { ours, framework })
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
            if (file != target && file.deleteFile())
                ++removed;
    return removed;
}

FileWriter::FileWriter (juce::File file) : target (std::move (file))
{
    thread = std::thread ([this] { run(); });
}

FileWriter::~FileWriter()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

juce::Result FileWriter::writeAndCount (const std::string& bytes)
{
    int error = 0;
    auto result = writeWhole (target, bytes.data(), bytes.size(), &error);
    bool report = false;
    FailureListener listener;
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (result.wasOk())
            ++numWrites;
        // A disk that stays full is said once, not at every write.
        report = result.failed() && ! lastFailed;
        lastFailed = result.failed();
        if (report)
            listener = failureListener;
    }
    if (report)
    {
        juce::Logger::writeToLog ("The file " + target.getFullPathName() + " could not be written (" + result.getErrorMessage()
                                  + "); it stays as it was");
        if (listener)
            listener (result, error);
    }
    return result;
}

void FileWriter::setFailureListener (FailureListener listener)
{
    const std::lock_guard<std::mutex> guard (lock);
    failureListener = std::move (listener);
}

void FileWriter::post (std::string bytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending = std::move (bytes);
        hasPending = true;
    }
    wake.notify_all();
}

juce::Result FileWriter::write (const std::string& bytes)
{
    const std::lock_guard<std::mutex> ordered (writeLock);
    {
        const std::lock_guard<std::mutex> guard (lock);
        hasPending = false;
        pending.clear();
    }
    wake.notify_all();
    return writeAndCount (bytes);
}

void FileWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> guard (lock);
    wake.wait (guard, [this] { return ! hasPending && ! writing; });
}

int FileWriter::getNumWrites() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return numWrites;
}

void FileWriter::run()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            wake.wait (guard, [this] { return hasPending || stopping; });
            if (! hasPending)
                return;
        }

        // The bytes are taken only under the write lock: a write() that came
        // in between has written newer bytes and dropped these.
        const std::lock_guard<std::mutex> ordered (writeLock);
        std::string bytes;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (! hasPending)
                continue;
            bytes.swap (pending);
            hasPending = false;
            writing = true;
        }
        writeAndCount (bytes);
        {
            const std::lock_guard<std::mutex> guard (lock);
            writing = false;
        }
        wake.notify_all();
    }
}
} // namespace settings
