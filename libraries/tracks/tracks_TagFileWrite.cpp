#include <tracks/tracks_TagFileWrite.h>

#include <taglib/tbytevector.h>
#include <taglib/fileref.h>
#include <taglib/tbytevectorstream.h>

#include <atomic>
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
std::atomic<bool> stopRequested { false };

bool isDiskFault (int error) noexcept
{
    return error == EIO || error == ENXIO || error == ENODEV;
}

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
        case ECANCELED: return TagWriteOutcome::stopped;
        case EIO:
        case ENXIO:
        case ENODEV: return TagWriteOutcome::unreadable;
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

/** Writes the bytes at the offset; a stoppable write (of a file beside the
    track, which goes when the write stops) goes in parts and gives up,
    ECANCELED, once a stop is asked for. */
bool writeWhole (int fd, const char* from, size_t size, off_t offset, bool stoppable = false)
{
    constexpr size_t stoppablePart = 256 * 1024;
    for (size_t at = 0; at < size;)
    {
        if (stoppable && stopRequested.load())
        {
            errno = ECANCELED;
            return false;
        }
        const auto put = ::pwrite (fd, from + at, stoppable ? std::min (stoppablePart, size - at) : size - at, offset + (off_t) at);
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
// The copy of a write into the file: the new bytes, then what the write
// started from, then this trailer, which says that the copy is whole and
// which file it is for. What the write started from is the file as read
// (its size and times) and the checksums of the old bytes from each place a
// part of the write begins to the old end: a file as the cut write left it
// is the new bytes up to one of those places and the old ones after it.
struct CopyTrailer
{
    char magic[8];
    uint64_t size, device, inode, checksum;
    uint64_t oldSize, oldChecksum, oldModifiedSeconds, oldModifiedNanos, oldChangedSeconds, oldChangedNanos;
    /** The first byte the write changes, the length of its parts, how many
        old checksums come before the trailer. */
    uint64_t from, part, suffixes;
};
/** The trailer of earlier builds: the copy and the file's identity only. */
struct FirstCopyTrailer
{
    char magic[8];
    uint64_t size, device, inode, checksum;
};
constexpr char copyMagic[8] = { 'T', 'D', 'T', 'A', 'G', 'W', '2', '\n' };
constexpr char firstCopyMagic[8] = { 'T', 'D', 'T', 'A', 'G', 'W', '1', '\n' };

/** The length of the parts the file takes a write in (a stop may come between them). */
constexpr size_t writePart = 256 * 1024;

uint64_t checksumOf (const char* bytes, size_t size, uint64_t hash = 0xcbf29ce484222325ull) noexcept
{
    for (size_t i = 0; i < size; ++i) // FNV-1a
        hash = (hash ^ (uint8_t) bytes[i]) * 0x100000001b3ull;
    return hash;
}

/** Where a write into the file from `from` may stand between its parts:
    the start of each part, and the new end (all parts in, the length not
    yet the new one). */
std::vector<size_t> partStarts (size_t from, size_t newSize)
{
    std::vector<size_t> starts;
    for (size_t at = from; at < newSize; at += writePart)
        starts.push_back (at);
    starts.push_back (newSize);
    return starts;
}

/** The checksums of old[start..] for each start, the last first computed. */
std::vector<uint64_t> suffixChecksums (const char* old, size_t oldSize, const std::vector<size_t>& starts)
{
    std::vector<uint64_t> sums (starts.size());
    // Each from its start to the old end: FNV runs forward only, so each is
    // its own pass (copies are made for files a new one cannot replace, a
    // few a session).
    for (size_t i = 0; i < starts.size(); ++i)
        sums[i] = checksumOf (old + std::min (starts[i], oldSize), oldSize - std::min (starts[i], oldSize));
    return sums;
}

CopyTrailer trailerFor (const char* bytes, size_t size, const char* old, size_t oldSize, size_t from, const struct stat& target,
                        size_t suffixes) noexcept
{
    CopyTrailer trailer {};
    std::memcpy (trailer.magic, copyMagic, sizeof (copyMagic));
    trailer.size = size;
    trailer.device = (uint64_t) target.st_dev;
    trailer.inode = (uint64_t) target.st_ino;
    trailer.checksum = checksumOf (bytes, size);
    trailer.oldSize = oldSize;
    trailer.oldChecksum = checksumOf (old, oldSize);
    trailer.oldModifiedSeconds = (uint64_t) target.st_mtim.tv_sec;
    trailer.oldModifiedNanos = (uint64_t) target.st_mtim.tv_nsec;
    trailer.oldChangedSeconds = (uint64_t) target.st_ctim.tv_sec;
    trailer.oldChangedNanos = (uint64_t) target.st_ctim.tv_nsec;
    trailer.from = from;
    trailer.part = writePart;
    trailer.suffixes = suffixes;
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
    constexpr size_t part = writePart;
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
        {
            reached (TagWriteStep::filePartlyWritten);
            // Stopped between parts: the whole copy beside the file finishes it at the next start.
            if (stopRequested.load())
            {
                errno = ECANCELED;
                return false;
            }
        }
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
    const auto from = firstDifference (bytes, original);
    const auto starts = partStarts (from, bytes.size());
    const auto sums = suffixChecksums (original.data(), original.size(), starts);
    const auto trailer = trailerFor (bytes.data(), bytes.size(), original.data(), original.size(), from, before, sums.size());
    const auto sumsBytes = sums.size() * sizeof (uint64_t);
    if (! writeWhole (copy.file.fd, bytes.data(), bytes.size(), 0, true)
        || ! writeWhole (copy.file.fd, reinterpret_cast<const char*> (sums.data()), sumsBytes, (off_t) bytes.size())
        || ! writeWhole (copy.file.fd, reinterpret_cast<const char*> (&trailer), sizeof (trailer), (off_t) (bytes.size() + sumsBytes))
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
    bool touched = false;
    if (stopRequested.load())
        return TagWriteOutcome::stopped; // the file untouched; the copy goes
    if (! putOver (out.fd, bytes.data(), bytes.size(), from, (juce::int64) original.size(), touched))
    {
        const auto error = errno;
        if (error == ECANCELED)
        {
            copy.kept = true;
            return TagWriteOutcome::stopped;
        }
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

/** A left file beside the target, as read. */
struct LeftFile
{
    std::string path;
    struct stat made {};
    /** A whole copy of a write into a file (either trailer), its bytes read. */
    bool whole = false;
    /** Of an earlier build: without what the write started from. */
    bool first = false;
    /** The left file could not be read (its disk failed): kept. */
    bool unreadable = false;
    CopyTrailer trailer {};
    std::vector<uint64_t> sums;
    std::vector<char> bytes;
};

/** Reads the left file: whole when a trailer of either kind ends it and
    the bytes are those it names. */
LeftFile readLeft (const std::string& path, const struct stat& made)
{
    LeftFile left;
    left.path = path;
    left.made = made;
    Descriptor in (::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat s {};
    if (in.fd < 0 || ::fstat (in.fd, &s) != 0)
    {
        left.unreadable = isDiskFault (errno);
        return left;
    }
    if (! S_ISREG (s.st_mode) || s.st_size < (off_t) sizeof (FirstCopyTrailer)
        || (juce::int64) s.st_size > 2 * maxTagWriteFileBytes)
        return left;
    const auto total = (size_t) s.st_size;
    size_t size = 0;
    CopyTrailer trailer {};
    FirstCopyTrailer first {};
    if (total >= sizeof (CopyTrailer) && ::pread (in.fd, &trailer, sizeof (trailer), (off_t) (total - sizeof (trailer))) == (ssize_t) sizeof (trailer)
        && std::memcmp (trailer.magic, copyMagic, sizeof (copyMagic)) == 0 && trailer.size <= (uint64_t) maxTagWriteFileBytes
        && trailer.suffixes <= total / sizeof (uint64_t) && trailer.size + trailer.suffixes * sizeof (uint64_t) + sizeof (trailer) == total
        && trailer.oldSize <= (uint64_t) maxTagWriteFileBytes && trailer.from <= std::min (trailer.size, trailer.oldSize))
    {
        size = (size_t) trailer.size;
        left.sums.resize ((size_t) trailer.suffixes);
        if (::pread (in.fd, left.sums.data(), left.sums.size() * sizeof (uint64_t), (off_t) size)
            != (ssize_t) (left.sums.size() * sizeof (uint64_t)))
            return left;
    }
    else if (::pread (in.fd, &first, sizeof (first), (off_t) (total - sizeof (first))) == (ssize_t) sizeof (first)
             && std::memcmp (first.magic, firstCopyMagic, sizeof (firstCopyMagic)) == 0 && first.size + sizeof (first) == total)
    {
        size = (size_t) first.size;
        std::memcpy (&trailer, &first, sizeof (first));
        left.first = true;
    }
    else
        return left;
    left.bytes.resize (size);
    if (::pread (in.fd, left.bytes.data(), size, 0) != (ssize_t) size)
    {
        left.unreadable = isDiskFault (errno);
        left.bytes.clear();
        return left;
    }
    left.trailer = trailer;
    left.whole = trailer.checksum == checksumOf (left.bytes.data(), size);
    return left;
}

/** How a whole copy stands to the file that holds its place now. */
enum class Match
{
    /** The file holds the copy's bytes already. */
    holdsIt,
    /** The file as the write read it, untouched. */
    untouched,
    /** The file as the write left it, cut between its parts. */
    cut,
    /** Any other file: another recording, another program's edit, a file
        an earlier build's copy cannot vouch for. */
    other
};

bool notEarlier (const struct stat& now, uint64_t seconds, uint64_t nanos, bool changeTime) noexcept
{
    const auto& t = changeTime ? now.st_ctim : now.st_mtim;
    return (uint64_t) t.tv_sec > seconds || ((uint64_t) t.tv_sec == seconds && (uint64_t) t.tv_nsec >= nanos);
}

Match matchOf (const LeftFile& copy, const struct stat& now, const std::vector<char>& file)
{
    // The place and the inode, not the device: a disk mounted again through
    // another device has another number.
    if ((uint64_t) now.st_ino != copy.trailer.inode)
        return Match::other;
    if (file == copy.bytes)
        return Match::holdsIt;
    if (copy.first)
        return Match::other;
    const auto& t = copy.trailer;
    // A file with times before those read was put there since (a copy that
    // kept another file's times).
    if (! notEarlier (now, t.oldModifiedSeconds, t.oldModifiedNanos, false) || ! notEarlier (now, t.oldChangedSeconds, t.oldChangedNanos, true))
        return Match::other;
    const bool sameTimes = (uint64_t) now.st_mtim.tv_sec == t.oldModifiedSeconds && (uint64_t) now.st_mtim.tv_nsec == t.oldModifiedNanos
                           && (uint64_t) now.st_ctim.tv_sec == t.oldChangedSeconds && (uint64_t) now.st_ctim.tv_nsec == t.oldChangedNanos;
    if (sameTimes)
        return file.size() == t.oldSize && checksumOf (file.data(), file.size()) == t.oldChecksum ? Match::untouched : Match::other;
    // Touched since: only by the write itself when it is the new bytes up
    // to a place between two parts and the old ones after it, the length
    // the old one or as far as the new bytes went.
    const auto starts = partStarts ((size_t) t.from, (size_t) t.size);
    if (starts.size() != copy.sums.size())
        return Match::other;
    size_t common = 0;
    while (common < file.size() && common < copy.bytes.size() && file[common] == copy.bytes[common])
        ++common;
    for (size_t k = starts.size(); k-- > 0;)
    {
        const auto at = starts[k];
        if (at > common || file.size() != std::max ((size_t) t.oldSize, at))
            continue;
        if (checksumOf (file.data() + at, file.size() - at) == copy.sums[k])
            return at == (size_t) t.from ? Match::untouched : Match::cut;
    }
    return Match::other;
}

/** Whether the file plays as its kind: a left file that is not a whole
    copy is removed only beside a file of sound or one untouched since. */
bool decodes (const std::string& target)
{
    TagLib::FileRef ref (target.c_str(), true, TagLib::AudioProperties::Average);
    return ! ref.isNull() && ref.audioProperties() != nullptr && ref.audioProperties()->lengthInMilliseconds() > 0;
}

bool changedAfter (const struct stat& file, const struct stat& left) noexcept
{
    return file.st_ctim.tv_sec > left.st_mtim.tv_sec
        || (file.st_ctim.tv_sec == left.st_mtim.tv_sec && file.st_ctim.tv_nsec > left.st_mtim.tv_nsec);
}

/** A whole copy's bytes into its file, still as it was matched; the
    outcome of the file's refusal else. */
TagWriteOutcome finishFrom (const std::string& target, const struct stat& matched, const std::vector<char>& bytes)
{
    Descriptor out (::open (target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (out.fd < 0)
        return isDiskFault (errno) ? TagWriteOutcome::unreadable
                                   : ofError (errno, errno == EACCES || errno == EPERM ? TagWriteOutcome::readOnly : TagWriteOutcome::failed);
    struct stat s {};
    if (::fstat (out.fd, &s) != 0)
        return TagWriteOutcome::unreadable;
    if (! sameAsRead (s, matched))
        return TagWriteOutcome::changedWhileWaiting;
    bool touched = false;
    if (! putOver (out.fd, bytes.data(), bytes.size(), 0, (juce::int64) s.st_size, touched) || ! out.close())
        return isDiskFault (errno) ? TagWriteOutcome::unreadable : ofError (errno, TagWriteOutcome::failed);
    return TagWriteOutcome::written;
}

void removeLeft (const std::string& path)
{
    ::unlink (path.c_str());
}

/** The left files of one place (a folder and the name they were made for). */
void findLeft (const std::string& target, int minAge, std::vector<std::pair<std::string, struct stat>>& left)
{
    const auto names = namesOf (target);
    DIR* dir = ::opendir (names.folder.c_str());
    if (dir == nullptr)
        return;
    const auto now = ::time (nullptr);
    while (const auto* entry = ::readdir (dir))
    {
        const std::string name (entry->d_name);
        if (name.size() != names.prefix.size() + 6 || name.compare (0, names.prefix.size(), names.prefix) != 0)
            continue;
        const auto path = names.folder + "/" + name;
        struct stat s {};
        // Without an age every left file is looked at: a file's time may
        // stand a tick ahead of the clock's seconds (the two are read from
        // clocks of their own), and a copy made this second would be kept.
        if (::lstat (path.c_str(), &s) == 0 && S_ISREG (s.st_mode) && (minAge <= 0 || now - s.st_mtime >= minAge))
            left.emplace_back (path, s);
    }
    ::closedir (dir);
}

/** Finishes or removes the left files beside the track's place (asked, as
    the track names it) and beside the file it leads to (target), those at
    least minAge seconds old. */
LeftTagWrites finishLeft (const std::string& asked, const std::string& target, int minAge)
{
    LeftTagWrites result;
    std::vector<std::pair<std::string, struct stat>> found;
    if (! target.empty())
        findLeft (target, minAge, found);
    const auto besideTarget = found.size();
    // Beside the track's own name when that is no longer the file (a link
    // now, or gone): what was cut there is the old file's.
    const bool placeMoved = target.empty() || asked != target;
    if (placeMoved)
        findLeft (asked, minAge, found);
    result.met = (int) found.size();
    if (found.empty())
        return result;

    const auto tellLog = [&] (const juce::String& what) { juce::Logger::writeToLog (what + ": " + juce::String::fromUTF8 (asked.c_str())); };
    // The file as it stands now: a regular file is read whole (never a FIFO
    // or a device: stat first, and opened without waiting).
    struct stat now {};
    bool regular = false, readable = false;
    std::vector<char> file;
    int readError = 0;
    if (! target.empty() && ::stat (target.c_str(), &now) == 0 && S_ISREG (now.st_mode) && (juce::int64) now.st_size <= maxTagWriteFileBytes)
    {
        regular = true;
        Descriptor in (::open (target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat opened {};
        if (in.fd >= 0 && ::fstat (in.fd, &opened) == 0 && sameAsRead (opened, now))
        {
            file.resize ((size_t) now.st_size);
            readable = readWhole (in.fd, file.data(), file.size());
        }
        readError = errno;
    }
    else if (! target.empty() && errno != ENOENT && errno != ENOTDIR && isDiskFault (errno))
        readError = errno;

    std::vector<LeftFile> copies;
    for (size_t i = 0; i < found.size(); ++i)
    {
        const auto& [path, made] = found[i];
        auto left = readLeft (path, made);
        const bool beside = i < besideTarget;
        if (left.whole || left.unreadable)
        {
            // Only a copy beside the file it leads to can be that file's.
            if (! beside || ! regular)
            {
                ++result.keptChanged;
                tellLog ("A tag write cut short was kept: the file is not the one it was cut in");
                continue;
            }
            copies.push_back (std::move (left));
            continue;
        }
        // Not a whole copy: the write never touched the file with it (a
        // copy is whole before the file takes a byte), unless the disk
        // lost the copy's end; kept beside a file that does not play.
        if (regular && beside && (! changedAfter (now, made) || decodes (target)))
            removeLeft (path);
        else
            tellLog ("A part of a tag write was left beside a file that does not play, kept");
    }

    if (! copies.empty() && ! readable)
    {
        // The disk gives the file's bytes no more: nothing is finished or
        // removed until it does.
        result.keptUnfinished += (int) copies.size();
        result.unfinishedBecause = isDiskFault (readError) ? TagWriteOutcome::unreadable : TagWriteOutcome::failed;
        tellLog ("A tag write cut short could not be finished yet (the file cannot be read)");
        copies.clear();
    }

    std::vector<Match> matches;
    for (const auto& copy : copies)
        matches.push_back (copy.unreadable ? Match::other : matchOf (copy, now, file));
    // The one copy the file was cut by: two that fit it and differ leave
    // nothing to choose by.
    const LeftFile* chosen = nullptr;
    bool ambiguous = false;
    for (size_t i = 0; i < copies.size(); ++i)
        if (matches[i] == Match::untouched || matches[i] == Match::cut)
        {
            if (chosen != nullptr && chosen->bytes != copies[i].bytes)
                ambiguous = true;
            if (chosen == nullptr || matches[i] == Match::cut)
                chosen = &copies[i];
        }
    if (ambiguous)
        chosen = nullptr;
    bool finished = false;
    if (chosen != nullptr)
    {
        const auto outcome = finishFrom (target, now, chosen->bytes);
        if (outcome == TagWriteOutcome::written)
        {
            finished = true;
            ++result.finished;
            tellLog ("A tag write cut short was finished");
        }
        else if (outcome == TagWriteOutcome::changedWhileWaiting)
            chosen = nullptr; // changed as it was looked at: kept with the others
        else
        {
            result.keptUnfinished += (int) copies.size();
            result.unfinishedBecause = outcome;
            tellLog ("A tag write cut short could not be finished yet (" + describeTagWriteOutcome (outcome) + ")");
            return result;
        }
    }
    for (size_t i = 0; i < copies.size(); ++i)
    {
        const bool done = matches[i] == Match::holdsIt || (finished && copies[i].bytes == chosen->bytes);
        if (done)
        {
            if (! finished)
                ++result.finished;
            removeLeft (copies[i].path);
        }
        else
        {
            ++result.keptChanged;
            tellLog ("A tag write cut short was kept: the file was changed while it waited");
        }
    }
    syncFolder (namesOf (target.empty() ? asked : target).folder);
    if (placeMoved && ! target.empty())
        syncFolder (namesOf (asked).folder);
    return result;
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
    if (! writeWhole (out, bytes.data(), bytes.size(), 0, true) || ::fsync (out) != 0 || ! made.file.close())
        return ofError (errno, TagWriteOutcome::failed);
    reached (TagWriteStep::newFileMade);
    if (stopRequested.load())
        return TagWriteOutcome::stopped;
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
    if (stopRequested.load())
        return TagWriteOutcome::stopped;
    struct stat first {};
    if (::stat (target.c_str(), &first) != 0)
        return isDiskFault (errno) ? TagWriteOutcome::unreadable : TagWriteOutcome::missing;
    if (! S_ISREG (first.st_mode))
        return TagWriteOutcome::missing;
    Descriptor in (::open (target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat before {};
    if (in.fd < 0 || ::fstat (in.fd, &before) != 0 || before.st_ino != first.st_ino || before.st_dev != first.st_dev)
    {
        if (isDiskFault (errno))
            return TagWriteOutcome::unreadable;
        return in.fd < 0 && errno == ENOENT ? TagWriteOutcome::missing : TagWriteOutcome::failed;
    }
    // A file without any write permission was made read-only on purpose:
    // kept so even for a process that may write anything.
    if ((before.st_mode & 0222) == 0 || ::access (target.c_str(), W_OK) != 0)
        return TagWriteOutcome::readOnly;
    if ((juce::int64) before.st_size > maxTagWriteFileBytes)
        return TagWriteOutcome::failed;

    const auto size = (size_t) before.st_size;
    TagLib::ByteVector original ((unsigned int) size, '\0');
    if (! readWhole (in.fd, original.data(), size))
        return isDiskFault (errno) ? TagWriteOutcome::unreadable : TagWriteOutcome::failed;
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
    // A copy kept because the file could not take it now leaves the file
    // as the cut write left it: nothing more goes over that.
    if (const auto left = finishLeft (target, target, 60); left.met > 0)
    {
        if (left.keptUnfinished > 0)
            return left.unfinishedBecause;
        if (! unchangedAt (target, before))
            return TagWriteOutcome::changedMeanwhile;
    }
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
    if (asked.empty())
        return TagWriteOutcome::missing;
    if (::realpath (asked.c_str(), resolved) == nullptr)
        return isDiskFault (errno) ? TagWriteOutcome::unreadable : TagWriteOutcome::missing;
    const std::string target (resolved);
    // Another program's change met on the way: made again from the file as
    // it is now, once.
    auto outcome = writeOnce (target, edit);
    if (outcome == TagWriteOutcome::changedMeanwhile)
        outcome = writeOnce (target, edit);
    return outcome;
}
}

bool isTagWriteToTellEveryTime (TagWriteOutcome outcome) noexcept
{
    return outcome == TagWriteOutcome::unreadable;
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
        case TagWriteOutcome::changedWhileWaiting: return TRANS ("The file was changed while a tag write waited");
        case TagWriteOutcome::unreadable: return TRANS ("The disk of the file fails: it cannot be read or written");
        case TagWriteOutcome::stopped: return TRANS ("The program quit before the file was written");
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

LeftTagWrites finishLeftTagWritesOf (const juce::File& track, int minAgeSeconds)
{
    const auto asked = track.getFullPathName().toStdString();
    if (asked.empty())
        return {};
    char resolved[PATH_MAX];
    if (::realpath (asked.c_str(), resolved) == nullptr)
    {
        if (isDiskFault (errno))
        {
            // The disk gives not even the file's name: whatever was left
            // beside it waits for the disk.
            LeftTagWrites waiting;
            waiting.unfinishedBecause = TagWriteOutcome::unreadable;
            return waiting;
        }
        return finishLeft (asked, {}, minAgeSeconds);
    }
    return finishLeft (asked, resolved, minAgeSeconds);
}

int finishLeftTagWrites (const juce::File& track, int minAgeSeconds)
{
    return finishLeftTagWritesOf (track, minAgeSeconds).met;
}

void stopTagWrites (bool stop) noexcept
{
    stopRequested = stop;
}

void setTagWriteStepHook (std::function<void (TagWriteStep)> hook)
{
    stepHook = std::move (hook);
}
}
