#pragma once

// The one way a tag change reaches an audio file. TagLib edits the file's
// bytes in memory, never the file: a save that makes the file grow rewrites
// everything after the tag, and on a full disk TagLib's unchecked writes
// leave the file cut where the room ended. Here a result of the file's own
// length goes into place over the bytes that differ (no new block is
// needed); any other result is written whole to a new file beside it,
// flushed to the disk, given the old file's permissions and owner, and only
// then renamed over it. A track that is a symbolic link is written through:
// the new file is made in the target's folder and replaces the target, so
// the link stays a link.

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
    /** Any other fault (the old file is as it was). */
    failed
};

/** Whether the write may succeed later without the DJ's tracks changing:
    the disk had no room or the folder no new file. */
bool isTagWriteToRetry (TagWriteOutcome outcome) noexcept;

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
}
