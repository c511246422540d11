#pragma once

// The analysis of one collection track on a pool thread (or on the thread
// that runs it synchronously): its length, waveform peaks, tempo with beat
// grid and gain, stored in the track's analysis document and in the
// collection's Music table. The heavy state lives in slots that tasks borrow
// from one process-wide queue and give back.

#include <druvo/analysis/druvo_BpmAnalyser.h>
#include <druvo/analysis/druvo_GainAnalyser.h>
#include <druvo/analysis/druvo_PeakAnalyser.h>

#include <task/task_Task.h>
#include <tracks_db/tracks_db_AnalysisResult.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace sqlite_wrapper { class Database; }

namespace druvo
{
/** What an analysis computes. */
enum AnalysisParts : uint32_t
{
    AnalyseLength = 1,
    AnalysePeaks = 2,
    AnalyseTempo = 4,
    AnalyseGain = 8,
    AnalysePlugin = 32,
    AnalyseAll = AnalyseLength | AnalysePeaks | AnalyseTempo | AnalyseGain
};

class AnalysisTask;

/** The reader, the analysers, a sample buffer and the result being built
    for one analysis; reused by later analyses. */
class AnalysisSlot
{
public:
    static constexpr int bufferSize = 32768;

    AnalysisSlot();
    ~AnalysisSlot();

    /** Opens the task's file for its parts; on success the slot is cleared
        and owned by the task. The slot is taken under the queue lock; the file
        is opened outside it, so that a slow disk holds no other analysis. */
    bool prepare (AnalysisTask& task);
    /** A reader for the path and the analysers the parts ask for; false
        (and nothing changed) when no reader opens the file. With cutShort,
        each read of the file asks it first (see MediaFormatManager). */
    bool open (const juce::String& path, uint32_t parts, const std::function<bool()>& cutShort = {});
    /** Lets go of the reader and of the owner. */
    void release();

    /** From another thread: under the queue lock. */
    juce::AudioFormatReader* getReader() const noexcept { return reader; }
    AnalysisTask* getOwner() const noexcept { return owner; }

    std::unique_ptr<BpmAnalyser> bpmAnalyser;
    std::unique_ptr<PeakAnalyser> peakAnalyser;
    std::unique_ptr<GainAnalyser> gainAnalyser;
    juce::AudioBuffer<float> sampleBuffer;
    core::Ref<tracks_db::AnalysisResult> result;
    int32_t position = 0;
    int32_t length = 0;
    std::unique_ptr<juce::AudioFormatReaderSource> source;
    juce::AudioFormatReader* reader = nullptr;
    juce::File file;
    uint32_t gainKind = 1;
    /** The task that uses the slot; set under the queue lock. */
    std::atomic<AnalysisTask*> owner { nullptr };
    /** Kept for its task by destroyAnalysisQueue (under the queue lock). */
    bool leftToItsTask = false;
};

/** The process-wide queue of slots and its lock. */
std::deque<AnalysisSlot*>& getAnalysisQueue();
juce::CriticalSection& getAnalysisQueueLock();
/** The first free slot, moved to the back; a new one when all are owned.
    Call with the queue lock held. */
AnalysisSlot* acquireAnalysisSlot();
/** Module shutdown: every free slot released and deleted. A slot a task
    still uses (an analysis left to a read that never returns) is not touched:
    it is kept, never deleted, for that task to the process's end. */
void destroyAnalysisQueue();
/** How many slots destroyAnalysisQueue left to their tasks. */
int getNumSlotsLeftToTheirTasks();
/** Deletes the slots left to tasks that have let go of them since, readers
    and all; returns how many are still kept. Only while the media formats
    their readers came from are there (tests, a module started again). */
int releaseSlotsLeftToTheirTasks();

/** The video plug-in's share of an analysis: whether it is loaded, and
    handing it a file (path, task, progress start, progress end). None is
    installed while there is no plug-in. */
struct AnalysisPluginHooks
{
    std::function<bool()> isLoaded;
    std::function<void (const juce::String&, task::Task&, double, double)> forwardAnalysis;
};
void setAnalysisPluginHooks (AnalysisPluginHooks hooks);
/** The hooks set now (tests put them back). */
AnalysisPluginHooks getAnalysisPluginHooks();

class AnalysisTask : public task::Task
{
public:
    /** Copies the track's file path (the given path without a track); the
        status text names the file. Without a track nothing is stored into a
        document, without a database nothing is written. */
    AnalysisTask (sqlite_wrapper::Database* database, tracks_db::CollectionTrack* track, uint32_t parts,
                  const juce::String& pathWithoutTrack = {});
    ~AnalysisTask() override;

    bool run() override;

    /** True once the analysis was called off for good (not only paused): its
        reads of the file then give up at once. Any thread. */
    bool isCalledOff() const noexcept { return calledOff.load(); }

    const juce::String& getFilePath() const noexcept { return filePath; }
    uint32_t getParts() const noexcept { return parts; }
    int64_t getTrackId() const noexcept { return trackId; }
    AnalysisSlot* getSlot() const noexcept { return slot; }

    /** A gain limited to the track gain's editor range, -12 to +12 dB. */
    static float limitGain (float db) noexcept { return juce::jlimit (-12.0f, 12.0f, db); }

    /** "Analysis '<file name without extension>'". */
    static juce::String statusTextFor (const juce::String& path);

protected:
    void stopRequestedHook (bool paused) override;

private:
    friend class AnalysisSlot;

    std::atomic<bool> calledOff { false };

    void findTrackId();
    /** Drops the track's edits of these columns that wait for the record
        thread; the caller holds the connection and writes them itself. */
    void forgetWaitingEdits (std::initializer_list<uint64_t> columns);
    void writeStatus (const juce::String& code);
    void writeResult();
    void storeLength();
    void storePeaks();
    void storeGain();
    void publishResult();
    void releaseSlot();

    sqlite_wrapper::Database* database;
    core::Ref<tracks_db::CollectionTrack> track;
    juce::String filePath;
    AnalysisSlot* slot = nullptr;
    uint32_t parts;
    int64_t trackId = -1;
};
} // namespace druvo
