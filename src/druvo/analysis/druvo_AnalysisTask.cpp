#include <druvo/analysis/druvo_AnalysisTask.h>

#include <tracks/tracks_DecodableLength.h>

#include <druvo/media/druvo_MediaFormatManager.h>

#include <core/core_AtShutdown.h>
#include <core/core_MessageThread.h>

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrackTagger.h>
#include <tracks_db/tracks_db_SqliteDatabase.h>

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <cmath>
#include <mutex>

namespace druvo
{
namespace
{
std::deque<AnalysisSlot*>* analysisQueue = nullptr;

AnalysisPluginHooks& pluginHooks()
{
    static AnalysisPluginHooks hooks;
    return hooks;
}

constexpr double pluginShare = 20.0;
constexpr double peakGrainMs = 5.0;
constexpr int bpmBlockSize = 8192;
} // namespace

juce::CriticalSection& getAnalysisQueueLock()
{
    static juce::CriticalSection lock;
    return lock;
}

std::deque<AnalysisSlot*>& getAnalysisQueue()
{
    const juce::ScopedLock held (getAnalysisQueueLock());
    if (analysisQueue == nullptr)
    {
        analysisQueue = new std::deque<AnalysisSlot*>();
        core::callAtShutdown (&destroyAnalysisQueue); // when the module's shut-down did not
    }
    return *analysisQueue;
}

AnalysisSlot* acquireAnalysisSlot()
{
    auto& queue = getAnalysisQueue();
    for (auto it = queue.begin(); it != queue.end(); ++it)
    {
        if ((*it)->owner == nullptr)
        {
            auto* slot = *it;
            queue.erase (it);
            queue.push_back (slot);
            return slot;
        }
    }
    queue.push_back (new AnalysisSlot());
    return queue.back();
}

namespace
{
/** The slots in use when the queue went: their tasks' reads have not
    returned. Never destroyed, so that such a task, whenever its read
    returns, finds its reader, its analysers and its buffer. */
std::vector<AnalysisSlot*>& slotsLeftToTheirTasks()
{
    static auto* left = new std::vector<AnalysisSlot*>();
    return *left;
}
} // namespace

void destroyAnalysisQueue()
{
    const juce::ScopedLock held (getAnalysisQueueLock());
    if (analysisQueue == nullptr)
        return;
    for (auto* slot : *analysisQueue)
    {
        if (slot->owner.load() != nullptr)
        {
            slot->leftToItsTask = true;
            slotsLeftToTheirTasks().push_back (slot);
            continue;
        }
        slot->release();
        delete slot;
    }
    delete analysisQueue;
    analysisQueue = nullptr;
}

int getNumSlotsLeftToTheirTasks()
{
    const juce::ScopedLock held (getAnalysisQueueLock());
    return (int) slotsLeftToTheirTasks().size();
}

int releaseSlotsLeftToTheirTasks()
{
    std::vector<std::unique_ptr<AnalysisSlot>> letGo;
    int kept = 0;
    {
        const juce::ScopedLock held (getAnalysisQueueLock());
        auto& left = slotsLeftToTheirTasks();
        for (auto it = left.begin(); it != left.end();)
        {
            if ((*it)->owner.load() == nullptr)
            {
                (*it)->leftToItsTask = false;
                letGo.emplace_back (*it);
                it = left.erase (it);
            }
            else
                ++it;
        }
        kept = (int) left.size();
    }
    // Deleted outside the lock (each lets go of its reader).
    letGo.clear();
    return kept;
}

void setAnalysisPluginHooks (AnalysisPluginHooks hooks) { pluginHooks() = std::move (hooks); }
AnalysisPluginHooks getAnalysisPluginHooks() { return pluginHooks(); }

//==============================================================================
namespace
{
// The reader's length, unless a damaged header claims more than the file's
// bytes can hold: then only what they can (the analysis and its peaks follow).
juce::int64 lengthOf (const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto longest = tracks::longestPlausibleSeconds (file);
    return longest >= 0.0 ? juce::jmin (reader.lengthInSamples, (juce::int64) (longest * reader.sampleRate)) : reader.lengthInSamples;
}
} // namespace

AnalysisSlot::AnalysisSlot() : sampleBuffer (2, bufferSize), result (new tracks_db::AnalysisResult()) {}

AnalysisSlot::~AnalysisSlot() { release(); }

bool AnalysisSlot::open (const juce::String& path, uint32_t parts, const std::function<bool()>& cutShort)
{
    file = juce::File (path);
    auto* manager = MediaFormatManager::getInstance();
    std::unique_ptr<juce::AudioFormatReader> newReader (manager != nullptr && file.existsAsFile()
                                                            ? manager->createReaderFor (file, cutShort)
                                                            : nullptr);
    if (newReader == nullptr || newReader->sampleRate <= 0.0 || newReader->numChannels <= 0)
        return false;

    {
        // Changed under the queue lock, as release() changes them.
        const juce::ScopedLock held (getAnalysisQueueLock());
        if (source != nullptr)
            source->releaseResources();
        reader = newReader.get();
        source = std::make_unique<juce::AudioFormatReaderSource> (newReader.release(), true);
    }
    // The analysis counts in 32 bits: a longer file is analysed up to 2^31 - 1 samples.
    length = (int32_t) juce::jlimit ((juce::int64) 0, (juce::int64) INT32_MAX, lengthOf (file, *reader));

    peakAnalyser.reset();
    if ((parts & AnalysePeaks) != 0)
        peakAnalyser = std::make_unique<PeakAnalyser> (length, reader->sampleRate, peakGrainMs);

    bpmAnalyser.reset();
    if ((parts & AnalyseTempo) != 0)
        bpmAnalyser = std::make_unique<BpmAnalyser> ((juce::int64) length, (int) reader->numChannels, reader->sampleRate,
                                                     bpmBlockSize);

    gainAnalyser.reset();
    if ((parts & AnalyseGain) != 0)
    {
        gainKind = juce::jmin (gainKind, 4u);
        gainAnalyser = std::make_unique<GainAnalyser> ((int) gainKind, reader->sampleRate, (int) reader->numChannels);
    }
    return true;
}

bool AnalysisSlot::prepare (AnalysisTask& task)
{
    // The reader lives in this slot, which the task lets go of before it
    // goes: a read asks the task itself whether it was called off.
    auto* asking = &task;
    if (! open (task.getFilePath(), task.getParts(), [asking] { return asking->isCalledOff(); }))
        return false;
    position = 0;
    result->clear();
    {
        const juce::ScopedLock held (getAnalysisQueueLock());
        owner = &task;
        task.slot = this;
    }
    return true;
}

void AnalysisSlot::release()
{
    // Let go of under the queue lock: destroyAnalysisQueue tells a slot in
    // use from a free one by its owner.
    const juce::ScopedLock held (getAnalysisQueueLock());
    // A slot left to its task at the module's end keeps its reader: the
    // formats it came from may be gone by the time the read returns.
    if (source != nullptr && ! leftToItsTask)
    {
        source->releaseResources();
        source.reset();
        reader = nullptr;
    }
    if (auto* task = owner.exchange (nullptr))
        task->slot = nullptr;
}

//==============================================================================
juce::String AnalysisTask::statusTextFor (const juce::String& path)
{
    // The name between the last separator and the last dot.
    auto name = path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    if (name.containsChar ('.'))
        name = name.upToLastOccurrenceOf (".", false, false);
    return "Analysis '" + name + "'";
}

AnalysisTask::AnalysisTask (sqlite_wrapper::Database* db, tracks_db::CollectionTrack* collectionTrack, uint32_t analysisParts,
                            const juce::String& pathWithoutTrack)
    : task::Task ("Analysis"), database (db), track (collectionTrack),
      filePath (collectionTrack != nullptr ? collectionTrack->getFilePath() : pathWithoutTrack), parts (analysisParts)
{
    setStatus (statusTextFor (filePath), true);
}

AnalysisTask::~AnalysisTask() { releaseSlot(); }

void AnalysisTask::stopRequestedHook (bool paused)
{
    // A pause keeps the reader where it is, for the run that goes on later;
    // a stop for good cuts its reads (it is never undone: a task called off
    // does not run again).
    if (! paused)
        calledOff.store (true);
}

void AnalysisTask::releaseSlot()
{
    if (slot != nullptr)
        slot->release();
}

void AnalysisTask::findTrackId()
{
    trackId = -1;
    if (database == nullptr)
        return;
    // Between other threads' transactions, never inside one.
    auto held = database->lockConnection();
    sqlite_wrapper::Statement select (*database, "SELECT id FROM Music WHERE fullpath=? LIMIT 1");
    if (! database->prepare (select))
        return;
    select.bindText (filePath);
    if (select.step() && select.hasRow())
        trackId = select.firstColumnInt64();
    select.finalize();
}

void AnalysisTask::forgetWaitingEdits (std::initializer_list<uint64_t> columns)
{
    // Called holding the connection: no pass of the record thread runs until
    // the direct write is done, and an older edit of these columns still
    // waiting there would otherwise land after it and win.
    if (track == nullptr || trackId < 0)
        return;
    auto& waiting = track->getCollectionTracks().getRecordUpdateThread();
    for (const auto property : columns)
        waiting.forget ({ trackId }, property);
}

void AnalysisTask::writeStatus (const juce::String& code)
{
    if (database == nullptr)
        return;
    auto held = database->lockConnection();
    forgetWaitingEdits ({ tracks::property::analysisStatus });
    sqlite_wrapper::Statement update (*database, "UPDATE Music SET analysisStatus=? WHERE id IS ?;");
    if (! database->prepare (update))
        return;
    update.bindText (code);
    update.bindInt64 (trackId);
    update.step();
    update.finalize();
}

void AnalysisTask::writeResult()
{
    if (database == nullptr)
        return;
    auto& result = *slot->result;
    const bool withTempo = result.hasTempo(), withGain = result.hasGain();
    juce::String sql ("UPDATE Music SET ");
    if (withTempo)
        sql << "bpm=?, ";
    if (withGain)
        sql << "gainDb=?, ";
    sql << "analysisStatus=? WHERE id IS ?;";

    auto held = database->lockConnection();
    forgetWaitingEdits ({ tracks::property::analysisStatus });
    if (withTempo)
        forgetWaitingEdits ({ tracks::property::bpm });
    if (withGain)
        forgetWaitingEdits ({ tracks::property::gainDb });
    // The tempo and gain go to the file's tags once the track hears of the
    // result; their writes are marked here, in one transaction with the
    // values, so that a program stopped in between still finds them waiting.
    auto* collection = dynamic_cast<tracks_db::CollectionDatabase*> (database);
    const bool marking = collection != nullptr && trackId >= 0 && (withTempo || withGain)
                         && tracks_db::CollectionTrackTagger::isWriteTagsEnabled();
    const bool bracket = marking && database->beginTransaction (false);
    if (bracket)
    {
        if (withTempo)
            collection->markTagWritePending (trackId, tracks::property::bpm);
        if (withGain)
            collection->markTagWritePending (trackId, tracks::property::gainDb);
    }
    sqlite_wrapper::Statement update (*database, sql);
    const bool prepared = database->prepare (update);
    if (prepared)
    {
        if (withTempo)
            update.bindDouble (result.getTempo());
        if (withGain)
            update.bindDouble ((double) result.getGainDb());
        update.bindText (tracks_db::AnalysisStatus::codeOf (tracks_db::AnalysisStatus::existing));
        update.bindInt64 (trackId);
        update.step();
        update.finalize();
    }
    if (bracket)
        database->commit();
}

void AnalysisTask::storeLength()
{
    if (auto* reader = slot->getReader())
        slot->result->setLengthSeconds ((double) lengthOf (slot->file, *reader) / reader->sampleRate);
}

void AnalysisTask::storePeaks()
{
    auto& peaks = *slot->peakAnalyser;
    auto& buffer = peaks.getPeakBuffer();
    slot->result->setPeaks (buffer.getRow (0), buffer.getRow (1), peaks.getPeakCount(), peaks.getGrainMs());
}

void AnalysisTask::storeGain()
{
    auto& result = *slot->result;
    if (slot->gainAnalyser->isReady())
        result.setGainDb (slot->gainAnalyser->getGainDb());
    if (result.hasGain())
        result.setGainDb (limitGain (result.getGainDb()));
}

void AnalysisTask::publishResult()
{
    // The value stores a clone of the slot's result, private to it.
    setProperty (tracks_db::analysisTaskProperties::result(),
                 lube::Value (lube::TypeTag<tracks_db::analysisTaskProperties::ResultType>(), slot->result.get()), true);
}

bool AnalysisTask::run()
{
    using Status = tracks_db::AnalysisStatus;

    // Called off for good before it began: it touches nothing.
    if (isCalledOff())
        return false;

    // The row of the path, and (on the message thread) the track's missing mark.
    findTrackId();
    if (track != nullptr && core::isMessageThread())
        track->checkFileExists();

    double base = 0.0;
    double share = pluginShare;

    // A missing file (or a folder named like a track) is not analysed.
    const juce::File audio (filePath);
    const bool found = filePath.isNotEmpty() && juce::File::isAbsolutePath (filePath) && audio.exists();
    // Called off while its disk took its time to answer (the quit may have
    // given up on it and closed the collection meanwhile): nothing more is
    // touched, here and after each call on the file below.
    if (isCalledOff())
        return false;
    if (! found)
    {
        writeStatus (Status::codeOf (Status::missing));
        setProperty (tracks_db::analysisTaskProperties::fileMissing(), lube::Value (true), true);
        return true;
    }

    writeStatus (Status::codeOf (Status::started));
    announceStarted();

    if (slot == nullptr)
    {
        AnalysisSlot* taken = nullptr;
        {
            // Only the taking of a slot is under the lock: the file is opened
            // outside it, so that a track on a slow disk holds up no other
            // analysis (a deck's load of a local track among them).
            const juce::ScopedLock held (getAnalysisQueueLock());
            taken = acquireAnalysisSlot();
            taken->owner = this;
            taken->gainKind = 1;
        }
        if (! taken->prepare (*this))
        {
            {
                const juce::ScopedLock held (getAnalysisQueueLock());
                taken->owner = nullptr;
            }
            slot = nullptr;
            // Called off while the file opened: cut short, "ST" stays.
            if (isCalledOff() || ! shouldContinue())
                return false;
            // No reader opens the file: marked crashing, not left "started".
            writeStatus (Status::codeOf (Status::crashing));
            return true;
        }
        if (! shouldContinue())
        {
            slot->release();
            return false;
        }
    }

    const bool local = (parts & (AnalyseTempo | AnalyseGain | AnalysePeaks | AnalyseLength)) != 0;
    if (! local)
        share = 100.0;

    auto& hooks = pluginHooks();
    if ((parts & AnalysePlugin) != 0 && hooks.isLoaded && hooks.isLoaded())
    {
        base = share;
        if (hooks.forwardAnalysis)
            hooks.forwardAnalysis (filePath, *this, 0.0, share);
        if (shouldContinue() && getProgress() < share)
        {
            slot->release();
            return false;
        }
    }

    if (! local)
    {
        if (track != nullptr)
            track->setAnalysisResult (*slot->result, true, filePath);
        publishResult();
        return true;
    }

    if ((parts & AnalyseLength) != 0)
        storeLength();

    while (slot->position < slot->length)
    {
        if (! shouldContinue())
        {
            // Cut short: "ST" stays in the database, the slot goes back now.
            slot->release();
            return false;
        }

        const int n = (int) juce::jmin ((int64_t) slot->length - slot->position, (int64_t) AnalysisSlot::bufferSize);
        const juce::AudioSourceChannelInfo block (&slot->sampleBuffer, 0, n);
        slot->source->getNextAudioBlock (block);
        // A read that returned after the analysis was called off (the quit
        // may have gone on meanwhile, and the libraries the analysers and the
        // published result use with it): nothing more is done.
        if (isCalledOff())
        {
            slot->release();
            return false;
        }

        if (slot->bpmAnalyser != nullptr)
            slot->bpmAnalyser->process (block);
        if (slot->gainAnalyser != nullptr)
            slot->gainAnalyser->process (block);
        if (slot->peakAnalyser != nullptr)
            slot->peakAnalyser->process (block);

        const double percent = base + (double) slot->position * (100.0 - base) / (double) slot->length;
        if (std::lround (percent) != std::lround (getProgress()))
        {
            // The slot's result is seen only through the published copies:
            // the peaks so far go into it just before each one, rather than
            // after every block.
            if (slot->peakAnalyser != nullptr)
                storePeaks();
            setProgress ((float) percent, true);
            publishResult();
        }
        slot->position += n;
    }

    // The last block's read returned after the analysis was called off.
    if (isCalledOff())
    {
        slot->release();
        return false;
    }

    if (slot->bpmAnalyser != nullptr)
    {
        auto& bpm = *slot->bpmAnalyser;
        bpm.computeTempo();
        if (bpm.canEstimate())
            slot->result->setTempo (bpm.getTempo());
        if (bpm.hasBeatGrid())
            slot->result->setBeatGrid (bpm.getBeatGrid());
    }

    if (slot->peakAnalyser != nullptr)
    {
        slot->peakAnalyser->normalisePeaks();
        storePeaks();
    }

    if (slot->gainAnalyser != nullptr)
        storeGain();

    setProgress (100.0f, true);
    publishResult();
    // Merged: the document takes only what this analysis found. A load asks
    // for the peaks alone and leaves the track's grid (an imported one, say)
    // and its tempo as they are; an analysis that finds no tempo or no grid
    // never replaces a stored grid with an empty one. A grid it found
    // replaces the stored one.
    if (track != nullptr)
        track->setAnalysisResult (*slot->result, true, filePath);
    writeResult();
    slot->release();
    return true;
}
} // namespace druvo
