#include <tracks/tracks_TagFileWrite.h>

#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tracks
{
namespace
{
thread_local TagWriteOutcome lastOutcome = TagWriteOutcome::written;

/** Differing stretches longer than this in all are not put in place: a kill
    can cut a long write short between pages, and what it would leave is a
    mix of the old tags and the new. */
constexpr size_t longestWriteInPlace = 64 * 1024;

/** A memory stream that answers the file's name, by which TagLib's FileRef
    chooses the format. */
class NamedMemoryStream final : public TagLib::ByteVectorStream
{
public:
    NamedMemoryStream (const TagLib::ByteVector& bytes, std::string fileName)
        : TagLib::ByteVectorStream (bytes), path (std::move (fileName)) {}
    TagLib::FileName name() const override { return path.c_str(); }

private:
    std::string path;
};

/** Closes the descriptor when it goes. */
struct Descriptor
{
    int fd = -1;
    explicit Descriptor (int opened) : fd (opened) {}
    ~Descriptor() { if (fd >= 0) ::close (fd); }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;
    /** Closes now; the close's own error counts (a disk that reports the
        lack of room only then). */
    bool close()
    {
        const int was = fd;
        fd = -1;
        return ::close (was) == 0;
    }
};

TagWriteOutcome ofError (int error, TagWriteOutcome otherwise) noexcept
{
    switch (error)
    {
        case ENOSPC:
        case EDQUOT: return TagWriteOutcome::diskFull;
        case EROFS: return TagWriteOutcome::readOnly;
        default: return otherwise;
    }
}

bool readWhole (int fd, char* into, size_t size)
{
    for (size_t at = 0; at < size;)
    {
        const auto got = ::read (fd, into + at, size - at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += (size_t) got;
    }
    return true;
}

bool writeWhole (int fd, const char* from, size_t size, off_t offset)
{
    for (size_t at = 0; at < size;)
    {
        const auto put = ::pwrite (fd, from + at, size - at, offset + (off_t) at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
        {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        at += (size_t) put;
    }
    return true;
}

/** The file's name cut to leave room for the temporary name's other parts
    (a name has at most 255 bytes), at a character's edge. */
std::string shortenedName (const juce::String& name)
{
    auto kept = name;
    while (kept.getNumBytesAsUTF8() > 180)
        kept = kept.dropLastCharacters (1);
    return kept.toStdString();
}

void syncFolder (const std::string& folder)
{
    // The rename itself must reach the disk, or a power cut could bring the
    // old name back without the new file's entry.
    Descriptor dir (::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync (dir.fd);
}

/** A stretch of the file whose bytes the change makes different. */
struct Stretch
{
    size_t from, size;
};

/** The stretches where two results of one length differ (those less than a
    block apart joined); none when they are too many or too long to be put
    in place. */
std::vector<Stretch> differingStretches (const char* now, const char* was, size_t size)
{
    constexpr size_t joinedGap = 4096, mostStretches = 8;
    std::vector<Stretch> stretches;
    size_t total = 0;
    for (size_t at = 0; at < size;)
    {
        if (now[at] == was[at])
        {
            ++at;
            continue;
        }
        size_t end = at + 1;
        for (size_t same = 0; end < size && same < joinedGap; ++end)
            same = now[end] == was[end] ? same + 1 : 0;
        while (end > at && now[end - 1] == was[end - 1])
            --end;
        stretches.push_back ({ at, end - at });
        total += end - at;
        if (stretches.size() > mostStretches || total > longestWriteInPlace)
            return {};
        at = end;
    }
    return stretches;
}

/** The changed bytes over the old ones in the file itself. */
TagWriteOutcome writeInPlace (const std::string& target, const struct stat& before, const char* bytes, const std::vector<Stretch>& stretches)
{
    Descriptor out (::open (target.c_str(), O_WRONLY | O_CLOEXEC));
    if (out.fd < 0)
        return ofError (errno, errno == EACCES || errno == EPERM ? TagWriteOutcome::readOnly : TagWriteOutcome::failed);
    struct stat now {};
    // Another program that changed the file since it was read would be
    // overwritten with a part of the old one.
    if (::fstat (out.fd, &now) != 0 || now.st_ino != before.st_ino || now.st_size != before.st_size
        || now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
        return TagWriteOutcome::failed;
    for (const auto& stretch : stretches)
        if (! writeWhole (out.fd, bytes + stretch.from, stretch.size, (off_t) stretch.from))
            return ofError (errno, TagWriteOutcome::failed);
    if (::fsync (out.fd) != 0 || ! out.close())
        return ofError (errno, TagWriteOutcome::failed);
    return TagWriteOutcome::written;
}

/** Removes the new files of this target that an earlier write left when the
    program was stopped before their rename (older than a minute: a write
    under way now is not touched). */
void removeLeftCopies (const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir (folder.c_str());
    if (dir == nullptr)
        return;
    const auto now = ::time (nullptr);
    while (const auto* entry = ::readdir (dir))
    {
        const std::string name (entry->d_name);
        if (name.size() != prefix.size() + 6 || name.compare (0, prefix.size(), prefix) != 0)
            continue;
        const auto path = folder + "/" + name;
        struct stat left {};
        if (::lstat (path.c_str(), &left) == 0 && S_ISREG (left.st_mode) && now - left.st_mtime > 60)
            ::unlink (path.c_str());
    }
    ::closedir (dir);
}

/** The whole result as a new file beside the target, renamed over it once
    it is on the disk. */
TagWriteOutcome replaceWithCopy (const std::string& target, const struct stat& before, const TagLib::ByteVector& bytes)
{
    const juce::File targetFile (juce::String::fromUTF8 (target.c_str()));
    const auto folder = targetFile.getParentDirectory().getFullPathName().toStdString();
    const auto prefix = "." + shortenedName (targetFile.getFileName()) + ".tagwrite-";
    removeLeftCopies (folder, prefix);
    auto pattern = folder + "/" + prefix + "XXXXXX";
    std::vector<char> name (pattern.begin(), pattern.end());
    name.push_back ('\0');
    Descriptor out (::mkostemp (name.data(), O_CLOEXEC));
    if (out.fd < 0)
        return ofError (errno, errno == EACCES || errno == EPERM ? TagWriteOutcome::folderNotWritable : TagWriteOutcome::failed);
    const std::string temporary (name.data());
    const auto giveUp = [&] (TagWriteOutcome outcome)
    {
        ::unlink (temporary.c_str());
        return outcome;
    };

    if (! writeWhole (out.fd, bytes.data(), bytes.size(), 0) || ::fsync (out.fd) != 0)
        return giveUp (ofError (errno, TagWriteOutcome::failed));
    struct stat made {};
    if (::fstat (out.fd, &made) != 0)
        return giveUp (TagWriteOutcome::failed);
    // The file keeps its owner (a file the process may write but does not
    // own keeps it only where the system lets the owner be given; else the
    // tags are not written rather than the file given away) and its
    // permissions (after the owner: a change of owner clears some bits).
    if ((made.st_uid != before.st_uid || made.st_gid != before.st_gid) && ::fchown (out.fd, before.st_uid, before.st_gid) != 0)
        return giveUp (TagWriteOutcome::failed);
    if (::fchmod (out.fd, before.st_mode & 07777) != 0 || ! out.close())
        return giveUp (ofError (errno, TagWriteOutcome::failed));
    if (::rename (temporary.c_str(), target.c_str()) != 0)
        return giveUp (ofError (errno, errno == EACCES || errno == EPERM ? TagWriteOutcome::folderNotWritable : TagWriteOutcome::failed));
    syncFolder (folder);
    return TagWriteOutcome::written;
}

TagWriteOutcome write (const juce::File& file, const std::function<bool (TagLib::IOStream&)>& edit)
{
    // A link is written through to its target, which the new file replaces
    // in the target's own folder.
    const auto asked = file.getFullPathName().toStdString();
    char resolved[PATH_MAX];
    if (asked.empty() || ::realpath (asked.c_str(), resolved) == nullptr)
        return TagWriteOutcome::missing;
    const std::string target (resolved);

    // Only a regular file is opened: a FIFO would wait for ever, a device
    // could act on its opening.
    struct stat before {};
    if (::stat (target.c_str(), &before) != 0 || ! S_ISREG (before.st_mode))
        return TagWriteOutcome::missing;
    Descriptor in (::open (target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat opened {};
    if (in.fd < 0 || ::fstat (in.fd, &opened) != 0 || opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)
        return in.fd < 0 && errno == ENOENT ? TagWriteOutcome::missing : TagWriteOutcome::failed;
    // A file without any write permission was made read-only on purpose:
    // kept so even for a process that may write anything.
    if ((before.st_mode & 0222) == 0 || ::access (target.c_str(), W_OK) != 0)
        return TagWriteOutcome::readOnly;
    if ((juce::int64) before.st_size > maxTagWriteFileBytes)
        return TagWriteOutcome::failed;

    const auto size = (size_t) before.st_size;
    TagLib::ByteVector original ((unsigned int) size, '\0');
    if (! readWhole (in.fd, original.data(), size))
        return TagWriteOutcome::failed;
    in.close();

    NamedMemoryStream stream (original, target);
    if (! edit (stream))
        return TagWriteOutcome::refused;
    const auto& changed = *stream.data();
    if (changed == original)
        return TagWriteOutcome::written;

    if (changed.size() == original.size())
    {
        const char* now = changed.data();
        if (const auto stretches = differingStretches (now, std::as_const (original).data(), size); ! stretches.empty())
            return writeInPlace (target, before, now, stretches);
    }
    return replaceWithCopy (target, before, changed);
}
}

bool isTagWriteToRetry (TagWriteOutcome outcome) noexcept
{
    return outcome == TagWriteOutcome::diskFull || outcome == TagWriteOutcome::folderNotWritable;
}

juce::String describeTagWriteOutcome (TagWriteOutcome outcome)
{
    switch (outcome)
    {
        case TagWriteOutcome::written: return {};
        case TagWriteOutcome::refused: return TRANS ("The file holds no tags of its kind");
        case TagWriteOutcome::missing: return TRANS ("The file is missing");
        case TagWriteOutcome::readOnly: return TRANS ("The file is read-only");
        case TagWriteOutcome::diskFull: return TRANS ("The disk is full");
        case TagWriteOutcome::folderNotWritable: return TRANS ("The folder does not allow new files");
        case TagWriteOutcome::failed: return TRANS ("The file could not be written");
    }
    return {};
}

TagWriteOutcome writeTagsSafely (const juce::File& file, const std::function<bool (TagLib::IOStream&)>& edit)
{
    lastOutcome = write (file, edit);
    return lastOutcome;
}

TagWriteOutcome lastTagWriteOutcome() noexcept
{
    return lastOutcome;
}

void noteTagWriteOutcome (TagWriteOutcome outcome) noexcept
{
    lastOutcome = outcome;
}
}
