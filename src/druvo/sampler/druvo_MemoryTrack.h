#pragma once

// A sample that exists only in memory: a stretch of a deck's track captured
// into a sampler pad. It is a row of the collection's in-memory list over the
// collection track it was captured from: what it does not hold itself is that
// track's. It holds the sample memory, its own copy of the analysis cut to
// the captured range, and the file properties of the sample.

#include <druvo/media/druvo_TrackFileOpener.h>

#include <core/core_TimeRange.h>
#include <stuff/stuff_Uri.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks_db/tracks_db_AnalysisResult.h>

#include <array>
#include <functional>

namespace druvo
{
class ExtendedSampleMemoryReadWriter;

class MemoryTrack : public tracks::TrackListTrack
{
public:
    MemoryTrack (stuff::Rows* owner, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> entry);
    /** Gives the sample memory back to the media format manager. */
    ~MemoryTrack() override;

    /** The own file properties (name, file type, bit rate, path, dates, size,
        rate, duration, bit depth); the rest is the list track's. */
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id column, const lube::Value& value) override;
    /** Always empty: the sample is no file. */
    juce::String getFilePath() const override { return {}; }

    /** Keeps one use of the memory; the analysis of the captured range (start
        and length in ms) at the capturing deck's sample rate becomes the
        track's own, and "duration" the range's length in seconds. */
    void setSampleMemory (ExtendedSampleMemoryReadWriter* memory, const core::TimeRange& range, double sampleRate);
    /** The memory with one more use for the caller (null without one). */
    ExtendedSampleMemoryReadWriter* getSampleMemory() const;
    /** The own analysis result, else the process-wide empty one. */
    core::Ref<tracks_db::AnalysisResult> getAnalysisResult() const;
    bool isSaved() const { return getValue (lube::Id (20)).isDefined(); }
    bool hasSampleMemory() const noexcept { return memory != nullptr; }

    /** Hears the end of a save on the message thread: empty when the sample
        was written and joined the collection, else why not. */
    using SaveDone = std::function<void (const juce::String& error)>;

    /** Writes the sample into the folder (made when missing) as "<name>.wav"
        (the name made a legal file name; the next free name when taken),
        44100 Hz, 2 channels, 16 bits; then the file joins the collection as a
        sample, which this track shows from now on (with its analysis, cue
        point 0). The folder and the file are made, written and checked away
        from the message thread (a slow or failing disk holds nothing): the
        sound goes into a hidden file beside the sample's, which takes the
        sample's name only once the disk has all of it, so that the folder
        never holds half a sample. When the folder or the file cannot be
        written, done hears why (the disk's words), the hidden file is deleted
        and the track stays unsaved, its sound kept. When the disk answers at
        once, done may be told before this returns. False, done never
        called: without memory, once saved or while a save runs. The track
        stays alive until done is told. Message thread. */
    bool saveToDisk (const juce::File& folder, SaveDone done);
    bool isSaving() const noexcept { return saving != nullptr; }
    /** The file the last save wrote (or tried). */
    const juce::File& getOutputFile() const noexcept { return outputFile; }

    /** The process-wide empty result (made on first use). */
    static const core::Ref<tracks_db::AnalysisResult>& emptyResult();

private:
    static int slotOf (uint64_t key) noexcept;
    /** What a step of the save away from the message thread gave. */
    struct SaveStep
    {
        std::unique_ptr<juce::FileOutputStream> stream;
        juce::File file, hidden;
        juce::String error;
        juce::int64 size = 0;
    };
    struct Saving;
    void written (const juce::String& writeError);
    void saveEnded (const juce::String& error);
    void joinCollection (juce::int64 size);

    ExtendedSampleMemoryReadWriter* memory = nullptr;
    core::Ref<tracks_db::AnalysisResult> ownResult;
    std::array<lube::Value, 10> own;
    juce::File outputFile;
    std::unique_ptr<Saving> saving;
};

/** The in-memory list's row factory (registered at module start). */
tracks::TrackListTrack* makeMemoryTrack (stuff::Rows* owner, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> entry);

/** The Uri of the open collection's in-memory list (null without a collection). */
void getMemoryTracksUri (stuff::Uri& uri);

/** A new row of the in-memory list over the collection track with this id,
    made by the transfer command with the task pool suspended; none without a
    node-command provider, a collection or such a track. Message thread. */
core::Ref<MemoryTrack> createMemoryTrack (lube::Id collectionTrackId);
} // namespace druvo
