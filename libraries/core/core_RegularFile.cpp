#include <core/core_RegularFile.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core
{
namespace
{
/** The kernel's own file systems show their entries as regular files
    (/proc/self/mem, /sys/...): none of them is a file of the DJ's. */
bool isKernelFileSystem (const struct statfs& where)
{
    switch ((unsigned long) where.f_type)
    {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
        case 0x62656570: // configfs
        case EFIVARFS_MAGIC:
        case BPF_FS_MAGIC:
            return true;
        default:
            return false;
    }
}

bool onKernelFileSystem (int fd)
{
    struct statfs where {};
    return ::fstatfs (fd, &where) == 0 && isKernelFileSystem (where);
}
} // namespace

RegularFile::RegularFile (const juce::String& path)
{
    if (path.isEmpty())
        return;
    // What is seen to be no regular file is not opened at all: opening some
    // devices does something (a watchdog starts, a tape rewinds). The open
    // below still checks its own descriptor, for a path swapped meanwhile.
    struct stat seen {};
    if (::stat (path.toRawUTF8(), &seen) == 0 && ! S_ISREG (seen.st_mode))
    {
        opening = FileOpening::notAFile;
        return;
    }
    int fd = -1;
    do
        fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        opening = (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG) ? FileOpening::missing
                  : (errno == ENXIO || errno == ENODEV || errno == EISDIR)                         ? FileOpening::notAFile
                                                                                                   : FileOpening::unreadable;
        return;
    }
    struct stat info {};
    const bool stated = ::fstat (fd, &info) == 0;
    if (! stated || ! S_ISREG (info.st_mode) || onKernelFileSystem (fd))
    {
        opening = stated ? FileOpening::notAFile : FileOpening::unreadable;
        ::close (fd);
        return;
    }
    const int flags = ::fcntl (fd, F_GETFL);
    if (flags == -1 || ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
    {
        ::close (fd);
        opening = FileOpening::unreadable;
        return;
    }
    descriptor = fd;
    size = (int64_t) info.st_size;
    opening = FileOpening::opened;
}

RegularFile::RegularFile (RegularFile&& other) noexcept
    : descriptor (std::exchange (other.descriptor, -1)), size (other.size), opening (other.opening)
{
}

RegularFile& RegularFile::operator= (RegularFile&& other) noexcept
{
    if (this != &other)
    {
        if (descriptor >= 0)
            ::close (descriptor);
        descriptor = std::exchange (other.descriptor, -1);
        size = other.size;
        opening = other.opening;
    }
    return *this;
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

int RegularFile::release() noexcept { return std::exchange (descriptor, -1); }

FileOpening checkRegularFile (const juce::String& path) { return RegularFile (path).getOpening(); }

//==============================================================================
namespace
{
class RegularFileInputStream final : public juce::InputStream
{
public:
    RegularFileInputStream (RegularFile&& opened, std::shared_ptr<StreamHealth> healthRecord)
        : file (std::move (opened)), health (std::move (healthRecord))
    {
        if (health != nullptr)
            health->noteOpenedSize (file.getSize());
    }

    juce::int64 getTotalLength() override
    {
        struct stat info {};
        return ::fstat (file.getDescriptor(), &info) == 0 ? (juce::int64) info.st_size : (juce::int64) file.getSize();
    }

    // A refused read ends the stream until a read succeeds again: fstat may
    // fail too, and the size known at opening would keep a decoder asking.
    // An end before the file's size when opened is the file cut short: a
    // decoder that asks before it reads (FLAC) meets it here.
    bool isExhausted() override
    {
        if (refused)
            return true;
        if (position < getTotalLength())
            return false;
        if (position < openedSize())
            fail (StreamHealth::endedEarly);
        return true;
    }

    int read (void* destination, int maxBytesToRead) override
    {
        if (maxBytesToRead <= 0)
            return 0;
        auto* out = static_cast<char*> (destination);
        int done = 0;
        while (done < maxBytesToRead)
        {
            const auto n = ::pread (file.getDescriptor(), out + done, (size_t) (maxBytesToRead - done), (off_t) position);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                fail (errno);
                return done;
            }
            if (n == 0)
            {
                // No bytes where the file held some when it was opened: it was cut short.
                if (position < openedSize())
                    fail (StreamHealth::endedEarly);
                return done;
            }
            done += (int) n;
            position += n;
        }
        refused = false;
        if (health != nullptr)
            health->noteSuccess();
        return done;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        position = juce::jmax ((juce::int64) 0, newPosition);
        return true;
    }

private:
    /** The file's size when opened, or when the record's first stream was. */
    juce::int64 openedSize() const noexcept
    {
        return juce::jmax ((juce::int64) file.getSize(), health != nullptr ? health->getOpenedSize() : (juce::int64) 0);
    }

    void fail (int error) noexcept
    {
        refused = true;
        if (health != nullptr)
            health->noteFailure (error);
    }

    RegularFile file;
    std::shared_ptr<StreamHealth> health;
    juce::int64 position = 0;
    bool refused = false;
};
} // namespace

void StreamHealth::noteFailure (int errorCode) noexcept
{
    if (errorCode == 0)
        errorCode = EIO;
    int none = 0;
    firstError.compare_exchange_strong (none, errorCode, std::memory_order_acq_rel);
    error.store (errorCode, std::memory_order_release);
    failures.fetch_add (1, std::memory_order_acq_rel);
}

void StreamHealth::noteOpenedSize (juce::int64 bytes) noexcept
{
    auto known = openedSize.load (std::memory_order_acquire);
    while (bytes > known && ! openedSize.compare_exchange_weak (known, bytes, std::memory_order_acq_rel))
    {
    }
}

juce::String StreamHealth::describe (int errorCode)
{
    switch (errorCode)
    {
        case 0: return {};
        case endedEarly: return TRANS ("the file ended early");
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
        case ESTALE:
        case ENOTCONN: return TRANS ("the disk cannot be read");
        default: return TRANS ("the file cannot be read") + " (" + juce::String (std::strerror (errorCode)) + ")";
    }
}

std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& path, FileOpening* opening, std::shared_ptr<StreamHealth> health)
{
    RegularFile file (path);
    if (opening != nullptr)
        *opening = file.getOpening();
    if (! file.isOpen())
        return {};
    return std::make_unique<RegularFileInputStream> (std::move (file), std::move (health));
}

//==============================================================================
juce::String lexicallyNormalPath (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return path;
    juce::StringArray kept;
    juce::StringArray parts;
    parts.addTokens (path, "/", {});
    for (const auto& part : parts)
    {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
        {
            // Above the root is the root.
            if (! kept.isEmpty())
                kept.remove (kept.size() - 1);
            continue;
        }
        kept.add (part);
    }
    // Two slashes, and only two, may name another root (a network share): kept.
    const bool otherRoot = path.startsWith ("//") && ! path.startsWith ("///") && ! kept.isEmpty();
    return (otherRoot ? "//" : "/") + kept.joinIntoString ("/");
}

juce::String realPathOf (const juce::String& path)
{
    if (path.isEmpty())
        return {};
    std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);
    return resolved != nullptr ? juce::String::fromUTF8 (resolved.get()) : juce::String();
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat one {}, other {};
    const bool hasOne = ::stat (a.getFullPathName().toRawUTF8(), &one) == 0;
    const bool hasOther = ::stat (b.getFullPathName().toRawUTF8(), &other) == 0;
    if (hasOne && hasOther)
        return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
    if (hasOne != hasOther)
        return false;
    // Neither is there: the same place once their folders' links are taken out.
    const auto placeOf = [] (const juce::File& file)
    {
        const auto folder = realPathOf (file.getParentDirectory().getFullPathName());
        return folder.isNotEmpty() ? juce::File (folder).getChildFile (file.getFileName()).getFullPathName()
                                   : lexicallyNormalPath (file.getFullPathName());
    };
    return placeOf (followLinks (a)) == placeOf (followLinks (b));
}

juce::File followLinks (const juce::File& file)
{
    auto at = file;
    // A loop of links ends somewhere: the kernel's own bound.
    for (int hops = 0; hops < 40 && at.isSymbolicLink(); ++hops)
        at = at.getLinkedTarget();
    return at;
}

juce::String describeWriteError (int error)
{
    switch (error)
    {
        case 0: return {};
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return TRANS ("The disk is full");
        case EROFS:
        case EACCES:
        case EPERM: return TRANS ("The folder cannot be written to");
        case ENOENT:
        case ENOTDIR: return TRANS ("The folder is missing");
        case EISDIR: return TRANS ("The name is taken by a folder");
        default: return TRANS ("The disk could not be written") + " (" + juce::String (std::strerror (error)) + ")";
    }
}

bool liesInSystemTree (const juce::String& path)
{
    if (! path.startsWithChar ('/'))
        return false;
    // "//proc" is "/proc" here: the share form means nothing to this system.
    auto normal = lexicallyNormalPath (path);
    while (normal.startsWith ("//"))
        normal = normal.substring (1);
    for (const char* tree : { "/proc", "/sys", "/dev" })
        if (normal == tree || normal.startsWith (juce::String (tree) + "/"))
            return true;
    return false;
}

bool holdsLineBreak (const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '\n' || *p == '\r')
            return true;
    return false;
}

TrackLocation judgeTrackLocation (const juce::String& path, TrackTypeTest isTrackType, juce::String* realPath)
{
    // "new\nline.wav" would be stored as "new line.wav", a file that is not there.
    if (holdsLineBreak (path))
        return TrackLocation::lineBreak;
    const auto normal = lexicallyNormalPath (path);
    const auto ofTrackType = [isTrackType] (const juce::String& p) { return isTrackType != nullptr && isTrackType (p); };
    if (! normal.startsWithChar ('/'))
        return ofTrackType (normal) ? TrackLocation::missing : TrackLocation::notTrackFile;
    if (liesInSystemTree (normal))
        return TrackLocation::notAFile;
    struct stat seen {};
    if (::stat (normal.toRawUTF8(), &seen) != 0)
        // Not there, or not to be reached now (a volume away, no permission
        // on a folder): what the DJ relocates later.
        return ofTrackType (normal) ? TrackLocation::missing : TrackLocation::notTrackFile;
    if (! S_ISREG (seen.st_mode))
        return TrackLocation::notAFile;
    // A link is judged where it leads: "Music/a.wav" may name /proc/self/mem
    // or a private file.
    const auto real = realPathOf (normal);
    if (real.isEmpty())
        return ofTrackType (normal) ? TrackLocation::missing : TrackLocation::notTrackFile;
    if (liesInSystemTree (real))
        return TrackLocation::notAFile;
    struct statfs where {};
    if (::statfs (real.toRawUTF8(), &where) == 0 && isKernelFileSystem (where))
        return TrackLocation::notAFile;
    if (! ofTrackType (normal) || ! ofTrackType (real))
        return TrackLocation::notTrackFile;
    if (realPath != nullptr)
        *realPath = real;
    return TrackLocation::track;
}
} // namespace core
