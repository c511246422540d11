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
// whole or a whole copy, from which finishLeftTagWrites completes the file.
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
    /** Any other fault (the old file is as it was). */
    failed
};

/** Whether the write may succeed at a later try: every outcome but written,
    refused (nothing the file could take) and missing (no file to take it). */
bool isTagWriteToRetry (TagWriteOutcome outcome) noexcept;

/** Whether the DJ is told that the write was not made: every outcome but
    written and refused. */
bool isTagWriteToTell (TagWriteOutcome outcome) noexcept;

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

/** What a stopped write left beside the track (a symbolic link: beside its
    target): a copy of a write into the file, whole and naming this file, is
    put in place (the file may have taken a part of it) and removed; any
    other left file is removed. Only files at least minAgeSeconds old are
    looked at (0 at a start, when no write of the program is under way).
    Returns how many left files were met; a copy that cannot be put in place
    now (a full disk, a read-only file) stays for a later try. Any thread. */
int finishLeftTagWrites (const juce::File& track, int minAgeSeconds = 0);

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
