#pragma once

// Writes the edits of a collection track into the tags of its media file:
// one tagger per file, each edited property queued and written a second
// after the file's last edit; a small process-wide cache keeps the taggers
// of the tracks edited last. The queue and its timer are the message
// thread's; the file is opened, read and written only on the tag write
// thread (TagWriteThread), so that a slow or failing disk holds up no
// window. A write the disk could not give (unreadable) is tried again on
// that thread every retryMs while the program runs, its mark kept.

#include <core/core_Cache.h>
#include <core/core_RefCounted.h>
#include <lube/types/lube_Value.h>
#include <tracks/tracks_TagFileWrite.h>
#include <tracks/tracks_TrackFileInfo.h>

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tracks_db
{
class CollectionTrackTagger : public juce::Timer, public core::RefCounted
{
public:
    /** Touches no file: a tagger whose file turns out missing at its first
        write refuses every later one. A path that is no absolute one makes
        a tagger that refuses every write at once. */
    explicit CollectionTrackTagger (const juce::String& filePath);
    /** Writes what is pending first. */
    ~CollectionTrackTagger() override;

    const juce::String& getFilePath() const noexcept { return path; }
    bool canTag() const noexcept;
    /** The collection knows the track as missing: a file not there is
        refused without telling the DJ (a disk that fails is told). */
    void setKnownMissing (bool missing) noexcept;

    /** Queues the property (a later value of it replaces the earlier one)
        with the number of its pending mark (CollectionDatabase); deferred,
        the file is written delayMs after the last queued edit, else at once
        (on the tag write thread). False, nothing queued, when the file
        cannot be tagged or tag writing is off. Message thread. */
    bool queueTagWrite (uint64_t property, const lube::Value& value, bool deferred, uint64_t markNumber = 0);
    /** Hands the pending properties to the tag write thread, which writes
        them the last queued first, then calls the written callback when
        there were any. Message thread. */
    void flush();
    /** The properties done with and their mark numbers: written, or with
        nothing to write, or refused for good (no media of its kind, the
        file gone). A write a later try may make (a full disk, a closed
        folder, a read-only file, another program's change) is not among
        them: its mark stays. Every write not made is told through
        TagWriteWarnings. */
    using Done = std::vector<std::pair<uint64_t, uint64_t>>;
    /** Told (on the tag write thread) once the queued properties were tried. */
    void setWrittenCallback (std::function<void (const Done&)> callback) { onWritten = std::move (callback); }
    int getNumPending() const noexcept { return (int) pending.size(); }

    /** One property into the file's tags, on the calling thread (the tag
        write thread, or a test); false when the file cannot be tagged, the
        property is not a tag, the file's format has no field for it (not
        tried, no failure), or the write failed. */
    bool writeProperty (uint64_t property, const lube::Value& value);
    /** How the last writeProperty ended: written; refused when there was
        nothing to write (no tag, no field of the format); else why the file
        did not take it. */
    tracks::TagWriteOutcome getLastOutcome() const noexcept;
    /** Whether the last writeProperty leaves its mark for a later try. */
    bool lastWriteWaits() const noexcept { return tracks::isTagWriteToRetry (getLastOutcome()); }
    /** Every tag property of the values (the tempo rounded), on the calling
        thread; false only when the file cannot be tagged. */
    bool writeAllTags (const std::map<uint64_t, lube::Value>& values);
    /** writeAllTags on the tag write thread; false only when the file
        cannot be tagged. */
    bool writeAllTagsLater (const std::map<uint64_t, lube::Value>& values);

    /** The writes a start finds marked for a file, on the calling thread
        (the tag write thread): first what a stopped write left beside the
        file is finished or kept (finishLeftTagWritesOf); where a copy stays
        or the disk gives nothing, no write is made, each is told and waits
        (done false). Else each is written when tag writing is on; done is
        called with true for a write the file took or will never take, false
        for one that waits. */
    static void writeMarked (const juce::String& path, const std::vector<std::pair<uint64_t, lube::Value>>& writes,
                             const std::function<void (uint64_t property, bool done)>& done);

    /** Properties whose last write failed since the tagger was made, with a
        reason (the file is left as it was). */
    juce::StringArray getFailures() const;

    void timerCallback() override { flush(); }

    /** The process-wide tag-writing switch (setting 0x5001); on until read. */
    static bool isWriteTagsEnabled() noexcept;
    static void setWriteTagsEnabled (bool enabled) noexcept;

    /** The properties written to tags, in writeAllTags's order. */
    static const std::vector<uint64_t>& tagProperties();

    static constexpr int delayMs = 1000;
    /** How often a write whose disk gave nothing is tried again. */
    static constexpr int retryMs = 5000;

    /** What writes the file (the tag write thread's). */
    struct Writer;

private:
    juce::String path;
    std::shared_ptr<Writer> writer;
    struct Pending
    {
        uint64_t property;
        lube::Value value;
        uint64_t markNumber;
    };
    std::vector<Pending> pending; // in order of first queuing
    std::function<void (const Done&)> onWritten;
};

/** The taggers of the tracks edited last, by track row id: ten, the oldest
    dropped first. Message thread. */
class CollectionTrackTaggerCache : public core::Cache<int64_t, core::Ref<CollectionTrackTagger>>
{
public:
    CollectionTrackTaggerCache() : Cache (10, 1) {}
    /** The instance, made on first use; null once shut-down began. */
    static CollectionTrackTaggerCache* getInstance();
    /** Drops the instance (at shut-down; taggers write what is pending). */
    static void shutdown();
};
}
