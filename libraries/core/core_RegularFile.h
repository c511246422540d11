#pragma once

// The one door through which media files, libraries and playlists are opened:
// only a regular file is ever opened. A FIFO, a device (/dev/zero, /dev/stdin),
// a /proc or /sys entry, a socket or a folder is refused at once, without
// blocking, as "not a file". Libraries that open by path (TagLib) are handed a
// path only after it passed the same check.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace core
{
/** What opening a path as a regular file found. */
enum class FileOpening
{
    opened,    ///< a regular file, open for reading
    missing,   ///< nothing there (or a dangling link)
    notAFile,  ///< something there, but no regular file: a FIFO, a device, a folder...
    unreadable ///< a regular file that cannot be opened (permissions, I/O)
};

/** An open descriptor of a regular file, closed with the object. */
class RegularFile
{
public:
    RegularFile() = default;
    /** Opens the path for reading: a path that stat shows to be no regular
        file is not opened; else O_NONBLOCK on open (a FIFO put there since
        does not hold the caller), then fstat on the opened descriptor; only a
        regular file stays open, in blocking mode. */
    explicit RegularFile (const juce::String& path);
    explicit RegularFile (const juce::File& file) : RegularFile (file.getFullPathName()) {}
    RegularFile (RegularFile&& other) noexcept;
    RegularFile& operator= (RegularFile&& other) noexcept;
    ~RegularFile();

    bool isOpen() const noexcept { return descriptor >= 0; }
    FileOpening getOpening() const noexcept { return opening; }
    int getDescriptor() const noexcept { return descriptor; }
    /** The file's size when opened (0 when not open). */
    int64_t getSize() const noexcept { return size; }
    /** Hands the descriptor over (the caller closes it). */
    int release() noexcept;

private:
    int descriptor = -1;
    int64_t size = 0;
    FileOpening opening = FileOpening::missing;

    JUCE_DECLARE_NON_COPYABLE (RegularFile)
};

/** Opens and closes the path: what a later opener by path will meet. */
FileOpening checkRegularFile (const juce::String& path);
inline FileOpening checkRegularFile (const juce::File& file) { return checkRegularFile (file.getFullPathName()); }
/** True when the path opens as a regular file. */
inline bool isRegularFile (const juce::File& file) { return checkRegularFile (file) == FileOpening::opened; }
inline bool isRegularFile (const juce::String& path) { return checkRegularFile (path) == FileOpening::opened; }

/** What the reads of one open file met, shared by its stream and by whoever
    reads through the readers over it (any thread, lock-free). A disk that
    fails (EIO, ENXIO, ENODEV: a stick pulled out, a share gone) refuses
    reads on the open descriptor; a file cut short gives no bytes where it
    held some when opened. */
class StreamHealth
{
public:
    /** The error of a file that holds less than when it was opened. */
    static constexpr int endedEarly = -1;

    /** The errno of the last refused read, or endedEarly; 0 while reads succeed. */
    int getError() const noexcept { return error.load (std::memory_order_acquire); }
    /** The error of the first failure since the file was opened (0: none yet). */
    int getFirstError() const noexcept { return firstError.load (std::memory_order_acquire); }
    /** Refused or short reads so far: a reader compares it before and after a read. */
    std::uint32_t getFailures() const noexcept { return failures.load (std::memory_order_acquire); }

    void noteFailure (int errorCode) noexcept;
    void noteSuccess() noexcept { error.store (0, std::memory_order_release); }

    /** The file's size when a stream over it was opened: the largest of
        them, so that a stream opened anew over a file cut short meanwhile
        still finds its end early. 0 before the first. */
    juce::int64 getOpenedSize() const noexcept { return openedSize.load (std::memory_order_acquire); }
    void noteOpenedSize (juce::int64 bytes) noexcept;

    /** The DJ's words for an error ("the disk cannot be read", "the file ended early"). */
    static juce::String describe (int errorCode);

private:
    std::atomic<int> error { 0 }, firstError { 0 };
    std::atomic<std::uint32_t> failures { 0 };
    std::atomic<juce::int64> openedSize { 0 };
};

/** A juce::InputStream over a regular file (in place of juce::FileInputStream
    and juce::File::createInputStream); null when the path is no regular file
    or does not open. A read the disk refuses gives what came before it and
    leaves the stream exhausted (the next read tries the disk again), so a
    decoder that asks for more meets an end, never an endless row of empty
    reads; what it met goes into the health record when one is given. With a
    record, a stream opened anew over the file finds its end early where an
    earlier stream of the record found bytes (a read there, or a question
    whether the stream is exhausted, is noted as ended early). */
std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file, FileOpening* opening = nullptr,
                                                          std::shared_ptr<StreamHealth> health = {});

/** The path with "." and ".." components and repeated or trailing slashes
    taken out, by its text alone (no link is followed, the file need not
    exist): "/home/dj/Music/../../../etc/shadow" is "/etc/shadow". Texts that
    are not full paths of this system ("C:\...", relative ones) are kept, and
    so are the two slashes that begin a share's path ("//nas/..."). */
juce::String lexicallyNormalPath (const juce::String& path);

/** The path with every link, "." and ".." resolved (realpath): empty when
    something on the way is missing. */
juce::String realPathOf (const juce::String& path);

/** True when the two paths name one file, however they are spelt (links,
    "..", a bind mount): the same device and inode. Where either is missing,
    the paths with their links resolved as far as they exist are compared. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** Where a new file written at the path lands: a symbolic link is followed
    to its final target (a dangling one to where it points), anything else
    is the path itself. */
juce::File followLinks (const juce::File& file);

/** The DJ's words for a write the system refused with this errno: "The disk
    is full", "The folder cannot be written to", "The disk could not be
    written"; empty for 0. */
juce::String describeWriteError (int error);

/** True when the full path lies in the kernel's trees (/proc, /sys, /dev),
    after its "." and ".." are taken out. */
bool liesInSystemTree (const juce::String& path);

/** What a location that another program's library (or a client) names is,
    for the collection: the one judgement of every library import and of the
    remote server. */
enum class TrackLocation
{
    track,       ///< a regular file of a type the media formats read
    missing,     ///< nothing there (another system's path, a volume not mounted): a missing track, for relocation
    notAFile,    ///< a FIFO, device, socket or folder, or a place in /proc, /sys or /dev (also through a link)
    notTrackFile, ///< a file of a type the media formats do not read (its extension, or its real path's)
    lineBreak     ///< a location holding a line break, which the collection's one-line texts would keep as another name
};

/** True when the text holds a line feed or a carriage return. */
bool holdsLineBreak (const juce::String& text) noexcept;

/** What the collection keeps: a track, or a missing one. */
constexpr bool isStored (TrackLocation location) noexcept
{
    return location == TrackLocation::track || location == TrackLocation::missing;
}

/** Whether a path's type is one the caller's media formats read (by its extension). */
using TrackTypeTest = bool (*) (const juce::String& path);

/** Judges the location without opening it: a location holding a line break
    is refused first; then its "." and ".." are taken out,
    then it is looked at with stat, and a place that exists is judged at its
    real path (links followed). A path of another system ("C:\...") is
    missing when of a track type. The real path is given when asked for and
    the location is a track. */
TrackLocation judgeTrackLocation (const juce::String& path, TrackTypeTest isTrackType, juce::String* realPath = nullptr);
} // namespace core
