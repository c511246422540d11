#pragma once

// The one door through which media files, libraries and playlists are opened:
// only a regular file is ever opened. A FIFO, a device (/dev/zero, /dev/stdin),
// a /proc or /sys entry, a socket or a folder is refused at once, without
// blocking, as "not a file". Libraries that open by path (TagLib) are handed a
// path only after it passed the same check.

#include <juce_core/juce_core.h>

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

/** A juce::InputStream over a regular file (in place of juce::FileInputStream
    and juce::File::createInputStream); null when the path is no regular file
    or does not open. */
std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::File& file, FileOpening* opening = nullptr);

/** The path with "." and ".." components and repeated or trailing slashes
    taken out, by its text alone (no link is followed, the file need not
    exist): "/home/dj/Music/../../../etc/shadow" is "/etc/shadow". Texts that
    are not full paths of this system ("C:\...", relative ones) are kept, and
    so are the two slashes that begin a share's path ("//nas/..."). */
juce::String lexicallyNormalPath (const juce::String& path);
} // namespace core
