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

#include <algorithm>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

/** Why a file could not be made or renamed in the folder. */
TagWriteOutcome ofFolderError (int error) noexcept
{
    return ofError (error, error == EACCES || error == EPERM ? TagWriteOutcome::folderNotWritable : TagWriteOutcome::failed);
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

/** What the write read of the file: a change of any of these since means
    another program wrote it (or removed, replaced or protected it). */
bool sameAsRead (const struct stat& now, const struct stat& read) noexcept
{
    return now.st_dev == read.st_dev && now.st_ino == read.st_ino && now.st_size == read.st_size
        && now.st_mtim.tv_sec == read.st_mtim.tv_sec && now.st_mtim.tv_nsec == read.st_mtim.tv_nsec
        && now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec;
}

bool unchangedAt (const std::string& target, const struct stat& read)
{
    struct stat now {};
    return ::stat (target.c_str(), &now) == 0 && sameAsRead (now, read);
}

thread_local std::function<void (TagWriteStep)> stepHook;

void reached (TagWriteStep step)
{
    if (stepHook)
        stepHook (step);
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
    if (::fstat (out.fd, &now) != 0 || ! sameAsRead (now, before))
        return TagWriteOutcome::changedMeanwhile;
    for (const auto& stretch : stretches)
        if (! writeWhole (out.fd, bytes + stretch.from, stretch.size, (off_t) stretch.from))
            return ofError (errno, TagWriteOutcome::failed);
    if (::fsync (out.fd) != 0 || ! out.close())
        return ofError (errno, TagWriteOutcome::failed);
    return TagWriteOutcome::written;
}

//==============================================================================
// The copy of a write into the file: the new bytes, then this trailer, which
// says that the copy is whole and which file it is for.
struct CopyTrailer
{
    char magic[8];
    uint64_t size, device, inode, checksum;
};
constexpr char copyMagic[8] = { 'T', 'D', 'T', 'A', 'G', 'W', '1', '\n' };

uint64_t checksumOf (const char* bytes, size_t size) noexcept
{
    uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ (uint8_t) bytes[i]) * 0x100000001b3ull;
    return hash;
}

CopyTrailer trailerFor (const char* bytes, size_t size, const struct stat& target) noexcept
{
    CopyTrailer trailer {};
    std::memcpy (trailer.magic, copyMagic, sizeof (copyMagic));
    trailer.size = size;
    trailer.device = (uint64_t) target.st_dev;
    trailer.inode = (uint64_t) target.st_ino;
    trailer.checksum = checksumOf (bytes, size);
    return trailer;
}

struct Names
{
    std::string folder, prefix;
};

Names namesOf (const std::string& target)
{
    const juce::File targetFile (juce::String::fromUTF8 (target.c_str()));
    return { targetFile.getParentDirectory().getFullPathName().toStdString(),
             "." + shortenedName (targetFile.getFileName()) + ".tagwrite-" };
}

/** A new file beside the target under its left-file name; removed when it
    goes unless kept (renamed over the target, or a copy to finish from). */
struct BesideFile
{
    explicit BesideFile (const std::string& target) : names (namesOf (target))
    {
        auto pattern = names.folder + "/" + names.prefix + "XXXXXX";
        std::vector<char> name (pattern.begin(), pattern.end());
        name.push_back ('\0');
        file.fd = ::mkostemp (name.data(), O_CLOEXEC);
        error = errno;
        if (file.fd >= 0)
            path = name.data();
    }
    ~BesideFile()
    {
        if (kept || path.empty())
            return;
        ::unlink (path.c_str());
        syncFolder (names.folder);
    }
    BesideFile (const BesideFile&) = delete;
    BesideFile& operator= (const BesideFile&) = delete;

    const Names names;
    std::string path;
    Descriptor file { -1 };
    int error = 0;
    bool kept = false;
};

/** The file's bytes from the first differing one on become the result's, in
    parts (a stop may come between them); its length the result's. */
bool putOver (int fd, const char* bytes, size_t size, size_t from, juce::int64 oldSize, bool& touched)
{
    touched = false;
    constexpr size_t part = 256 * 1024;
    if ((juce::int64) size > oldSize)
    {
        // The room first: a disk that has none refuses here, before a byte
        // of the file changed (where the system cannot say, the writes meet it).
        const int reserved = ::fallocate (fd, FALLOC_FL_KEEP_SIZE, 0, (off_t) size);
        if (reserved != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
            return false;
    }
    for (size_t at = from; at < size;)
    {
        const auto length = std::min (part, size - at);
        touched = true;
        if (! writeWhole (fd, bytes + at, length, (off_t) at))
            return false;
        at += length;
        if (at < size)
            reached (TagWriteStep::filePartlyWritten);
    }
    if ((juce::int64) size != oldSize)
    {
        touched = true;
        if (::ftruncate (fd, (off_t) size) != 0)
            return false;
    }
    return ::fsync (fd) == 0;
}

size_t firstDifference (const TagLib::ByteVector& now, const TagLib::ByteVector& was) noexcept
{
    const auto common = std::min (now.size(), was.size());
    const char* a = now.data();
    const char* b = was.data();
    size_t at = 0;
    while (at < common && a[at] == b[at])
        ++at;
    return at;
}

/** The result into the file itself, as safely as through a new file: whole
    into a flushed copy beside it first, then over the file, the copy removed
    once the file is whole. */
TagWriteOutcome writeIntoFile (const std::string& target, const struct stat& before, const TagLib::ByteVector& original,
                               const TagLib::ByteVector& bytes)
{
    BesideFile copy (target);
    if (copy.file.fd < 0)
        return ofFolderError (copy.error);
    const auto trailer = trailerFor (bytes.data(), bytes.size(), before);
    if (! writeWhole (copy.file.fd, bytes.data(), bytes.size(), 0)
        || ! writeWhole (copy.file.fd, reinterpret_cast<const char*> (&trailer), sizeof (trailer), (off_t) bytes.size())
        || ::fsync (copy.file.fd) != 0 || ! copy.file.close())
        return ofError (errno, TagWriteOutcome::failed);
    syncFolder (copy.names.folder);
    reached (TagWriteStep::copyMade);

    Descriptor out (::open (target.c_str(), O_WRONLY | O_CLOEXEC));
    if (out.fd < 0)
    {
        if (errno == ENOENT || errno == EISDIR)
            return TagWriteOutcome::changedMeanwhile; // removed, or a folder now
        return ofError (errno, errno == EACCES || errno == EPERM ? TagWriteOutcome::readOnly : TagWriteOutcome::failed);
    }
    struct stat now {};
    if (::fstat (out.fd, &now) != 0 || ! sameAsRead (now, before))
        return TagWriteOutcome::changedMeanwhile;
    const auto from = firstDifference (bytes, original);
    bool touched = false;
    if (! putOver (out.fd, bytes.data(), bytes.size(), from, (juce::int64) original.size(), touched))
    {
        const auto error = errno;
        // The old bytes back (their blocks are the file's): the file whole
        // as it was, and the copy is not needed. Where even that fails, the
        // copy stays for finishLeftTagWrites.
        copy.kept = touched && ! (writeWhole (out.fd, original.data(), original.size(), 0)
                       && ::ftruncate (out.fd, (off_t) original.size()) == 0 && ::fsync (out.fd) == 0);
        return ofError (error, TagWriteOutcome::failed);
    }
    if (! out.close())
    {
        copy.kept = true;
        return ofError (errno, TagWriteOutcome::failed);
    }
    reached (TagWriteStep::fileWritten);
    return TagWriteOutcome::written;
}

/** The copy's bytes when it is a whole copy of a write into this file. */
bool readCopy (const std::string& path, const struct stat& target, std::vector<char>& bytes)
{
    Descriptor in (::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat s {};
    if (in.fd < 0 || ::fstat (in.fd, &s) != 0 || ! S_ISREG (s.st_mode) || s.st_size < (off_t) sizeof (CopyTrailer)
        || (juce::int64) s.st_size > maxTagWriteFileBytes + (juce::int64) sizeof (CopyTrailer))
        return false;
    const auto size = (size_t) s.st_size - sizeof (CopyTrailer);
    CopyTrailer trailer {};
    if (::pread (in.fd, &trailer, sizeof (trailer), (off_t) size) != (ssize_t) sizeof (trailer)
        || std::memcmp (trailer.magic, copyMagic, sizeof (copyMagic)) != 0 || trailer.size != size
        || trailer.device != (uint64_t) target.st_dev || trailer.inode != (uint64_t) target.st_ino)
        return false;
    bytes.resize (size);
    return readWhole (in.fd, bytes.data(), size) && trailer.checksum == checksumOf (bytes.data(), size);
}

/** A whole copy's bytes into its file; false when the file refuses them now. */
bool finishFrom (const std::string& target, const std::vector<char>& bytes)
{
    Descriptor out (::open (target.c_str(), O_RDWR | O_CLOEXEC));
    struct stat s {};
    if (out.fd < 0 || ::fstat (out.fd, &s) != 0)
        return false;
    // Where the file already holds them, nothing is written.
    if ((size_t) s.st_size == bytes.size())
    {
        std::vector<char> now (bytes.size());
        if (readWhole (out.fd, now.data(), now.size()) && now == bytes)
            return true;
    }
    bool touched = false;
    return putOver (out.fd, bytes.data(), bytes.size(), 0, (juce::int64) s.st_size, touched) && out.close();
}

/** Finishes or removes the target's left files at least minAge seconds old. */
int finishLeft (const std::string& target, int minAge)
{
    const auto names = namesOf (target);
    DIR* dir = ::opendir (names.folder.c_str());
    if (dir == nullptr)
        return 0;
    std::vector<std::string> left;
    const auto now = ::time (nullptr);
    while (const auto* entry = ::readdir (dir))
    {
        const std::string name (entry->d_name);
        if (name.size() != names.prefix.size() + 6 || name.compare (0, names.prefix.size(), names.prefix) != 0)
            continue;
        const auto path = names.folder + "/" + name;
        struct stat s {};
        // Without an age every left file goes: a file's time may stand a
        // tick ahead of the clock's seconds (the two are read from clocks
        // of their own), and a copy made this second would be kept.
        if (::lstat (path.c_str(), &s) == 0 && S_ISREG (s.st_mode) && (minAge <= 0 || now - s.st_mtime >= minAge))
            left.push_back (path);
    }
    ::closedir (dir);

    struct stat targetStat {};
    const bool targetThere = ::stat (target.c_str(), &targetStat) == 0 && S_ISREG (targetStat.st_mode);
    for (const auto& path : left)
    {
        std::vector<char> bytes;
        if (targetThere && readCopy (path, targetStat, bytes))
        {
            if (! finishFrom (target, bytes))
            {
                juce::Logger::writeToLog ("A tag write cut short could not be finished yet: " + juce::String::fromUTF8 (target.c_str()));
                continue;
            }
            juce::Logger::writeToLog ("A tag write cut short was finished: " + juce::String::fromUTF8 (target.c_str()));
        }
        ::unlink (path.c_str());
    }
    if (! left.empty())
        syncFolder (names.folder);
    return (int) left.size();
}

/** Copies the extended attributes (the ACL among them) of the target to the
    new file, and takes from it any it was given that the target lacks (a
    folder's default ACL); false where one cannot be given or taken. */
bool copyAttributes (const std::string& target, int to)
{
    const auto namesIn = [] (std::vector<char>& list, ssize_t size)
    {
        std::vector<std::string> names;
        for (ssize_t at = 0; at < size;)
        {
            names.emplace_back (list.data() + at);
            at += (ssize_t) names.back().size() + 1;
        }
        return names;
    };
    std::vector<char> list;
    auto size = ::listxattr (target.c_str(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP;
    list.resize ((size_t) size + 1);
    size = ::listxattr (target.c_str(), list.data(), list.size());
    if (size < 0)
        return false;
    const auto names = namesIn (list, size);
    for (const auto& name : names)
    {
        std::vector<char> value;
        auto length = ::getxattr (target.c_str(), name.c_str(), nullptr, 0);
        if (length < 0)
            return false;
        value.resize ((size_t) length + 1);
        length = ::getxattr (target.c_str(), name.c_str(), value.data(), value.size());
        if (length < 0 || ::fsetxattr (to, name.c_str(), value.data(), (size_t) length, 0) != 0)
            return false;
    }
    std::vector<char> given;
    auto givenSize = ::flistxattr (to, nullptr, 0);
    if (givenSize <= 0)
        return givenSize == 0 || errno == ENOTSUP;
    given.resize ((size_t) givenSize + 1);
    givenSize = ::flistxattr (to, given.data(), given.size());
    if (givenSize < 0)
        return false;
    for (const auto& name : namesIn (given, givenSize))
        if (std::find (names.begin(), names.end(), name) == names.end() && ::fremovexattr (to, name.c_str()) != 0)
            return false;
    return true;
}

/** The whole result as a new file beside the target, renamed over it once
    it is on the disk; cannotKeep when the new file could not be given what
    makes it the same file to the DJ (nothing is changed then). */
TagWriteOutcome replaceWithCopy (const std::string& target, const struct stat& before, const TagLib::ByteVector& bytes, bool& cannotKeep)
{
    BesideFile made (target);
    if (made.file.fd < 0)
        return ofFolderError (made.error);
    const int out = made.file.fd;
    struct stat given {};
    if (::fstat (out, &given) != 0)
        return TagWriteOutcome::failed;
    // The file keeps its owner, then its permissions (a change of owner
    // clears some bits), then its attributes and ACL (which agree with the
    // permissions). Where one cannot be given, the file takes the write
    // itself instead.
    const bool owned = (given.st_uid == before.st_uid && given.st_gid == before.st_gid)
                       || ::fchown (out, before.st_uid, before.st_gid) == 0;
    if (! owned || ::fchmod (out, before.st_mode & 07777) != 0 || ! copyAttributes (target, out))
    {
        cannotKeep = true;
        return TagWriteOutcome::failed;
    }
    if (! writeWhole (out, bytes.data(), bytes.size(), 0) || ::fsync (out) != 0 || ! made.file.close())
        return ofError (errno, TagWriteOutcome::failed);
    reached (TagWriteStep::newFileMade);
    if (! unchangedAt (target, before))
        return TagWriteOutcome::changedMeanwhile;
    if (::rename (made.path.c_str(), target.c_str()) != 0)
        return ofFolderError (errno);
    made.kept = true;
    syncFolder (made.names.folder);
    return TagWriteOutcome::written;
}

TagWriteOutcome writeOnce (const std::string& target, const std::function<bool (TagLib::IOStream&)>& edit)
{
    // Only a regular file is opened: a FIFO would wait for ever, a device
    // could act on its opening.
    struct stat first {};
    if (::stat (target.c_str(), &first) != 0 || ! S_ISREG (first.st_mode))
        return TagWriteOutcome::missing;
    Descriptor in (::open (target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat before {};
    if (in.fd < 0 || ::fstat (in.fd, &before) != 0 || before.st_ino != first.st_ino || before.st_dev != first.st_dev)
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
    reached (TagWriteStep::read);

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
    // What a stopped write left more than a minute ago (a write under way
    // now is not touched) is finished or removed before a file is made
    // beside the target; a copy finished into it is a change not read.
    if (finishLeft (target, 60) > 0 && ! unchangedAt (target, before))
        return TagWriteOutcome::changedMeanwhile;
    // A file of more than one name stays one file only when it takes the
    // write itself.
    bool cannotKeep = before.st_nlink > 1;
    if (! cannotKeep)
        if (const auto outcome = replaceWithCopy (target, before, changed, cannotKeep); ! cannotKeep)
            return outcome;
    return writeIntoFile (target, before, original, changed);
}

TagWriteOutcome write (const juce::File& file, const std::function<bool (TagLib::IOStream&)>& edit)
{
    // A link is written through to its target, whose folder holds the new file.
    const auto asked = file.getFullPathName().toStdString();
    char resolved[PATH_MAX];
    if (asked.empty() || ::realpath (asked.c_str(), resolved) == nullptr)
        return TagWriteOutcome::missing;
    const std::string target (resolved);
    // Another program's change met on the way: made again from the file as
    // it is now, once.
    auto outcome = writeOnce (target, edit);
    if (outcome == TagWriteOutcome::changedMeanwhile)
        outcome = writeOnce (target, edit);
    return outcome;
}
}

bool isTagWriteToRetry (TagWriteOutcome outcome) noexcept
{
    return outcome != TagWriteOutcome::written && outcome != TagWriteOutcome::refused && outcome != TagWriteOutcome::missing;
}

bool isTagWriteToTell (TagWriteOutcome outcome) noexcept
{
    return outcome != TagWriteOutcome::written && outcome != TagWriteOutcome::refused;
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
        case TagWriteOutcome::changedMeanwhile: return TRANS ("Another program changed the file meanwhile");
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

int finishLeftTagWrites (const juce::File& track, int minAgeSeconds)
{
    const auto asked = track.getFullPathName().toStdString();
    char resolved[PATH_MAX];
    if (asked.empty() || ::realpath (asked.c_str(), resolved) == nullptr)
        return 0;
    return finishLeft (resolved, minAgeSeconds);
}

void setTagWriteStepHook (std::function<void (TagWriteStep)> hook)
{
    stepHook = std::move (hook);
}
}
