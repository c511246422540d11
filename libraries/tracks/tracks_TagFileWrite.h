#pragma once

// The one way a tag change reaches an audio file. TagLib edits the file's
// bytes in memory, never the file: a save that makes the file grow rewrites
// everything after the tag, and on a full disk TagLib's unchecked writes
// leave the file cut where the room ended. Here a result of the file's own
// length goes into place over the bytes that differ (no new block is
// needed); any other result is written whole to a new file beside it,
// flushed to the disk, given the old file's owner, permissions and extended
// attributes (its ACL among them), and only then renamed over it.
//
// Where a new file cannot be the same file to the DJ (the file has more than
// one name, an attribute or its owner cannot be given to a new file), the
// result goes into the file itself: first whole into a copy beside it,
// flushed, with a trailer that names the file; then over the file's bytes;
// the copy goes once the file is whole. A stopped write leaves the old file
// whole or a whole copy, from which finishLeftTagWrites completes the file
// where it is still the file the write was cut in.
//
// Nothing is put in place over a change the write did not read: when the
// file's identity, length or times differ from those read, the write is made
// again from the file as it is then, once, or left (changedMeanwhile).
//
// A track that is a symbolic link is written through: the new file or copy
// is made in the target's folder and the target takes the result, so the
// link stays a link.

#include <juce_core/juce_core.h>

#include <functional>

namespace TagLib { class IOStream; }

namespace tracks
{
/** How a tag write ended. */
enum class TagWriteOutcome
{
    /** The file holds the change (or held it already). */
    written,
    /** The edit refused: no media of its kind, or nothing to change. */
    refused,
    /** No regular file at the path (removed meanwhile, never there). */
    missing,
    /** The file may not be written (no write permission, a read-only disk). */
    readOnly,
    /** The change makes the file grow and its disk has no room for the new
        file; the old one is as it was. */
    diskFull,
    /** The change makes the file grow and its folder allows no new file;
        the old one is as it was. */
    folderNotWritable,
    /** Another program changed the file while it was written, again after
        a second try; the file holds that program's change. */
    changedMeanwhile,
    /** A write cut short by a stop left its copy beside a file that is not
        the one it was cut in (another recording in its place, another
        program's edit since): the file and the copy are kept as they are. */
    changedWhileWaiting,
    /** The file's disk gives no bytes of it (an input/output error, a
        device gone): the write waits for the disk. */
    unreadable,
    /** The program quit first (stopTagWrites): nothing of the write was
        left but, where the file had taken a part, its whole copy. */
    stopped,
    /** Any other fault (the old file is as it was). */
    failed
};

/** Whether the write may succeed at a later try: every outcome but written,
    refused (nothing the file could take) and missing (no file to take it). */
bool isTagWriteToRetry (TagWriteOutcome outcome) noexcept;

/** Whether the DJ is told that the write was not made: every outcome but
    written and refused. */
bool isTagWriteToTell (TagWriteOutcome outcome) noexcept;

/** Whether the DJ is told of each such write, not once a run: a disk that
    gives no bytes (unreadable). */
bool isTagWriteToTellEveryTime (TagWriteOutcome outcome) noexcept;

/** Why the write did not happen, in the DJ's words; empty for written. */
juce::String describeTagWriteOutcome (TagWriteOutcome outcome);

/** Runs the edit over the file's bytes (a TagLib file made on the stream,
    changed and saved; false when it refuses) and puts the result into the
    file as said above. Files larger than maxTagWriteFileBytes are refused
    as failed. Any thread; the file's bytes are held in memory for the
    time of the write. */
TagWriteOutcome writeTagsSafely (const juce::File& file, const std::function<bool (TagLib::IOStream&)>& edit);

constexpr juce::int64 maxTagWriteFileBytes = (juce::int64) 1 << 30;

/** The outcome of the calling thread's last writeTagsSafely: what a tagger's
    true or false answer was made of. */
TagWriteOutcome lastTagWriteOutcome() noexcept;
/** Sets the calling thread's last outcome (refused before a write that may
    not reach writeTagsSafely at all). */
void noteTagWriteOutcome (TagWriteOutcome outcome) noexcept;

/** What finishLeftTagWritesOf met and did. */
struct LeftTagWrites
{
    /** Left files met. */
    int met = 0;
    /** Copies put in place (or whose bytes the file held already). */
    int finished = 0;
    /** Whole copies kept because the file is not the one they were cut in. */
    int keptChanged = 0;
    /** Whole copies kept because the file cannot take them now. */
    int keptUnfinished = 0;
    /** Why, for keptUnfinished (or a disk that gives not even the name). */
    TagWriteOutcome unfinishedBecause = TagWriteOutcome::written;

    /** Whether the track's pending writes wait: a copy stays beside it, or
        its disk cannot be read. */
    bool keepsWritesWaiting() const noexcept
    {
        return keptChanged + keptUnfinished > 0 || unfinishedBecause != TagWriteOutcome::written;
    }
};

/** What a stopped write left beside the track (a symbolic link: beside its
    target; beside the track's own name too when that now leads elsewhere).
    A whole copy of a write into the file is put in place only where the
    file is the one the write was cut in: matched by its place and inode
    (not the device's number: a disk mounted again has another one) and
    holding what the write read, or that with the first parts of the write
    in it, its length the old one or as far as the write went (the copy
    says what the write started from). The copy is then removed. Any other
    file (another recording in its place, another program's edit, a link, a
    folder or a FIFO now) is left as it is, and so is the copy
    (keptChanged); a copy the file cannot take now (a read-only disk, a
    full one, a failed one) stays for a later try (keptUnfinished). A left
    file that is not a whole copy goes beside a file that plays or that is
    untouched since. Copies of earlier builds, which do not say what their
    write started from, are put in place only where the file holds them
    already. Only files at least minAgeSeconds old are looked at (0 at a
    start, when no write of the program is under way). Any thread. */
LeftTagWrites finishLeftTagWritesOf (const juce::File& track, int minAgeSeconds = 0);

/** finishLeftTagWritesOf's count of left files met. */
int finishLeftTagWrites (const juce::File& track, int minAgeSeconds = 0);

/** Asks every write under way and to come to stop at its next step (the
    quit); false lets writes run again. A write stops before it touches the
    file (what it made beside it goes) or between the parts it puts into
    the file (its whole copy finishes the file at the next start). Any
    thread. */
void stopTagWrites (bool stop) noexcept;

/** The steps of a write, for tests that act between them (another program's
    change, a stop of the process). */
enum class TagWriteStep
{
    /** The file's bytes are read; nothing is written yet. */
    read,
    /** The new file is whole beside the file, not yet renamed over it. */
    newFileMade,
    /** Writing into the file: the copy is whole and flushed, the file untouched. */
    copyMade,
    /** Writing into the file: a first part of the result is in it. */
    filePartlyWritten,
    /** Writing into the file: the file is whole; the copy not yet removed. */
    fileWritten
};

/** Called at each step of the calling thread's writes (tests); empty: none. */
void setTagWriteStepHook (std::function<void (TagWriteStep)> hook);
}
