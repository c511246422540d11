#pragma once

// What the analysis of one track found (tempo, gain, length, waveform peaks,
// beat grid), its XML document form, and the document file beside the
// other analysis files. Written on worker threads, read anywhere; listeners
// hear of changes on the main thread, once per batch of changes.

#include <tracks/tracks_BeatGrid.h>

#include <lube/objects/lube_ClonableObject.h>
#include <lube/objects/lube_Comparable.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tracks_db
{
/** Two channels of 8-bit peak values, one per grain of audio. */
class AnalysisPeaks
{
public:
    /** The largest count a document may give (values per channel). */
    static constexpr int64_t maximumCount = int64_t (1) << 25;

    void set (const uint8_t* left, const uint8_t* right, int32_t count, double grainMs);
    void copyFrom (const AnalysisPeaks& other) { *this = other; }
    /** Count 0, grain 0. */
    void clear();

    int32_t getCount() const noexcept { return count; }
    double getGrainMs() const noexcept { return grain; }
    const std::vector<uint8_t>& getLeft() const noexcept { return left; }
    const std::vector<uint8_t>& getRight() const noexcept { return right; }

    std::unique_ptr<juce::XmlElement> toXml() const;
    /** False for another element, missing children, or a count below 0 or
        above maximumCount (refused before anything is sized). */
    bool fromXml (const juce::XmlElement& element);

    /** The values of {start, length} milliseconds, zeros outside these peaks. */
    AnalysisPeaks extractRange (double startMs, double lengthMs, double sampleRate) const;

private:
    std::vector<uint8_t> left, right;
    int32_t count = 0;
    double grain = 5.0;
};

class AnalysisResult;

class AnalysisResultListener
{
public:
    virtual ~AnalysisResultListener() = default;
    virtual void analysisResultChanged (AnalysisResult* result, uint32_t changedParts) = 0;
};

class AnalysisResult : public lube::ClonableObject, public lube::Comparable, private juce::AsyncUpdater
{
public:
    enum ChangedParts : uint32_t
    {
        beatGridPart = 1, peaksPart = 2, tempoPart = 4, gainPart = 8, lengthPart = 16,
        allParts = 31
    };

    AnalysisResult();
    /** Delivers a pending change first (message thread). */
    ~AnalysisResult() override;

    /** Same tempo, gain, length, grid and peaks; no changes, no listeners. */
    AnalysisResult* clone() const override;
    bool canCompare (const lube::Comparable&) const override { return false; }
    int32_t compare (const lube::Comparable&) const override { return -1; }
    const juce::String& getClassName() const override;

    double getTempo() const;
    bool hasTempo() const { return getTempo() > 0.0; }
    float getGainDb() const;
    bool hasGain() const;
    double getLengthSeconds() const;
    bool hasPeaks() const;
    void copyPeaks (AnalysisPeaks& target) const;
    bool hasBeatGrid() const;
    /** Replaces the caller's grid by a clone of this result's. */
    void cloneBeatGrid (std::unique_ptr<tracks::BeatGridBase>& grid) const;
    /** The grid itself, with the lock held until unlockBeatGrid. */
    tracks::BeatGridBase& lockBeatGrid();
    void unlockBeatGrid();
    bool isEmpty() const;

    void setPeaks (const uint8_t* left, const uint8_t* right, int32_t count, double grainMs);
    void setTempo (double bpm);
    void setGainDb (float db);
    void setLengthSeconds (double seconds);
    void setBeatGrid (const tracks::BeatGridBase& grid);
    void clear();

    /** Everything of the other. */
    void copyFrom (const AnalysisResult& other);
    /** Only what the other holds: peaks, a grid, a tempo, a gain; the length. */
    void mergeFrom (const AnalysisResult& other);

    std::unique_ptr<juce::XmlElement> toXml() const;
    bool fromXml (const juce::XmlElement& element);

    void addListener (AnalysisResultListener* l) { listeners.add (l); }
    void removeListener (AnalysisResultListener* l) { listeners.remove (l); }

    /** The bits waiting for delivery. */
    uint32_t getPendingChanges() const;
    /** Delivers at once what is pending (message thread; tests). */
    void deliverPendingChanges() { handleUpdateNowIfNeeded(); }
    /** Forgets what is pending without telling anyone: for a result that no
        one listens to yet, on any thread. */
    void discardPendingChanges();

private:
    void handleAsyncUpdate() override;
    void mark (uint32_t bits) { changed |= bits; }
    // Both locks, the lower address first, whatever the order of the call.
    std::pair<std::unique_lock<std::recursive_mutex>, std::unique_lock<std::recursive_mutex>> lockBoth (const AnalysisResult& other) const;
    void takeScalars (const AnalysisResult& other, bool onlyHeld);

    mutable std::recursive_mutex lock;
    AnalysisPeaks peaks;
    double tempo = 0.0;
    float gain;
    double length = 0.0;
    std::unique_ptr<tracks::BeatGridBase> beatGrid;
    uint32_t changed = 0;
    juce::ListenerList<AnalysisResultListener> listeners;
};

/** The number as core::formatNumber writes it ("%.9g" whatever the locale). */
juce::String formatAnalysisNumber (double value);

/** The analysis document of one audio file. load and save answer an empty
    text on success and "Error" otherwise; a refused document loses nothing
    on disk and leaves the result cleared. */
namespace analysisDocument
{
juce::String load (const juce::File& file, AnalysisResult& result);
/** The audio file's path, when given, is recorded in the root element. The
    document replaces the file in one step (a temporary file renamed over
    it) and is synced to the disk first, unless synced is false: then the
    caller syncs its folder's file system later (syncFileSystemsOf). */
juce::String save (const juce::File& file, const AnalysisResult& result, const juce::String& audioPath = {}, bool synced = true);
/** Writes to the disk what the file systems of the folders hold unsynced;
    false when one could not be synced. */
bool syncFileSystemsOf (const std::vector<juce::File>& folders);
/** The audio file's path recorded in the document; empty when it has none or
    the document is missing or refused. */
juce::String readAudioPath (const juce::File& file);
}
}
