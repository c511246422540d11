#include <druvo/sampler/druvo_MemoryTrack.h>

#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>

#include <core/core_RegularFile.h>

#include <lube/types/lube_BytesType.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_StringType.h>
#include <lube/types/lube_RelativeTimeType.h>
#include <lube/types/lube_SampleRateType.h>
#include <services/services_Services.h>
#include <skarn/skarn_FileHelpers.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace druvo
{
namespace
{
namespace p = tracks::property;

/** Why the disk refused (errno), in the DJ's words. */
juce::String refusal (int error)
{
    const auto words = core::describeWriteError (error);
    return words.isNotEmpty() ? words : core::StreamHealth::describe (error);
}

/** Runs the work on a thread of its own (here when none is to be had). */
void runElsewhere (std::function<void()> work)
{
    try
    {
        std::thread (work).detach();
    }
    catch (const std::system_error&)
    {
        work();
    }
}

/** The hidden file is whole on the disk: flushed, at least the sound's size
    (its size in size). */
juce::String checkWhole (const juce::File& hidden, juce::int64 soundBytes, juce::int64& size)
{
    const int descriptor = ::open (hidden.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return refusal (errno);
    struct stat info {};
    int error = 0;
    if (::fsync (descriptor) != 0)
        error = errno;
    else if (::fstat (descriptor, &info) != 0)
        error = errno;
    ::close (descriptor);
    if (error != 0)
        return refusal (error);
    size = (juce::int64) info.st_size;
    if (size < soundBytes)
        return TRANS ("The disk did not take the whole sample");
    return {};
}
constexpr uint64_t ownKeys[] { p::name, p::fileType, p::bitrate, p::fullpath, p::dateCreated,
                               p::fileName, p::size, p::sampleRate, p::duration, p::bitdepth };
} // namespace

MemoryTrack::MemoryTrack (stuff::Rows* ownerRows, tracks::Track* sourceTrack, std::unique_ptr<tracks::TrackListTrackModel> model)
    : TrackListTrack (ownerRows, sourceTrack, std::move (model))
{
    const auto sourceName = sourceTrack != nullptr ? sourceTrack->getValue (lube::Id (p::name)).serialize() : juce::String();
    own[(size_t) slotOf (p::name)] = lube::Value::of<lube::LimitedInsensitiveStringType> ("Hot_" + sourceName);
    own[(size_t) slotOf (p::fileType)] = lube::Value::of<tracks::FileFormatType> (1);
    own[(size_t) slotOf (p::bitrate)] = lube::Value::of<tracks::BitRateType> (1411);
    own[(size_t) slotOf (p::sampleRate)] = lube::Value::of<lube::SampleRateType> (44100.0);
    own[(size_t) slotOf (p::bitdepth)] = lube::Value::of<tracks::BitDepthType> (16u);
}

MemoryTrack::~MemoryTrack()
{
    ownResult = nullptr;
    if (memory != nullptr)
    {
        if (auto* formats = MediaFormatManager::getInstance())
            formats->releaseReader (memory);
        else if (memory->releaseReference())
            delete memory;
    }
}

int MemoryTrack::slotOf (uint64_t key) noexcept
{
    for (size_t i = 0; i < std::size (ownKeys); ++i)
        if (ownKeys[i] == key)
            return (int) i;
    return -1;
}

const lube::Value& MemoryTrack::getValue (lube::Id column) const
{
    const auto key = column.get();
    if ((key >> 32) == 0)
        if (const int slot = slotOf (key); slot >= 0)
            return own[(size_t) slot];
    return TrackListTrack::getValue (column);
}

bool MemoryTrack::storeValue (lube::Id column, const lube::Value& value)
{
    const auto key = column.get();
    if ((key >> 32) == 0)
        if (const int slot = slotOf (key); slot >= 0)
        {
            own[(size_t) slot] = value;
            return true;
        }
    return TrackListTrack::storeValue (column, value);
}

const core::Ref<tracks_db::AnalysisResult>& MemoryTrack::emptyResult()
{
    static const core::Ref<tracks_db::AnalysisResult> empty (new tracks_db::AnalysisResult());
    return empty;
}

void MemoryTrack::setSampleMemory (ExtendedSampleMemoryReadWriter* newMemory, const core::TimeRange& range, double sampleRate)
{
    if (newMemory != nullptr)
        newMemory->retain();
    if (memory != nullptr)
    {
        if (auto* formats = MediaFormatManager::getInstance())
            formats->releaseReader (memory);
    }
    memory = newMemory;

    // A copy of the captured track's result, cut to the range: the track's own
    // result stays as it is for the deck that plays it.
    ownResult = nullptr;
    auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (getSourceTrack());
    if (auto captured = collectionTrack != nullptr ? collectionTrack->getAnalysisResult() : core::Ref<tracks_db::AnalysisResult>())
    {
        auto& sourceResult = *captured;
        core::Ref<tracks_db::AnalysisResult> cut (new tracks_db::AnalysisResult());
        cut->copyFrom (sourceResult);
        std::unique_ptr<tracks::BeatGridBase> sub;
        if (sourceResult.hasBeatGrid())
        {
            auto& grid = sourceResult.lockBeatGrid();
            sub = grid.createSubGrid (tracks::BeatGridRange { range.start, range.length });
            sourceResult.unlockBeatGrid();
        }
        if (sub != nullptr)
            cut->setBeatGrid (*sub);
        if (sourceResult.hasPeaks())
        {
            tracks_db::AnalysisPeaks peaks;
            sourceResult.copyPeaks (peaks);
            const auto part = peaks.extractRange (range.start, range.length, sampleRate);
            cut->setPeaks (part.getLeft().data(), part.getRight().data(), part.getCount(), part.getGrainMs());
        }
        cut->setLengthSeconds (range.length / 1000.0);
        cut->discardPendingChanges();
        ownResult = cut;
    }
    own[(size_t) slotOf (p::duration)] = lube::Value::of<lube::RelativeTimeType> (range.length / 1000.0);
}

ExtendedSampleMemoryReadWriter* MemoryTrack::getSampleMemory() const
{
    if (memory != nullptr)
        memory->retain();
    return memory;
}

core::Ref<tracks_db::AnalysisResult> MemoryTrack::getAnalysisResult() const
{
    return ownResult != nullptr ? ownResult : emptyResult();
}

// A save in progress: the track kept alive, what the DJ hears at the end, and
// the steps away from the message thread.
struct MemoryTrack::Saving
{
    core::Ref<MemoryTrack> keep;
    SaveDone done;
    juce::String cannotWrite;
    juce::File hidden;
    juce::int64 soundBytes = 0;
    BackgroundOpener<SaveStep> steps { [] { SaveStep none; none.error = TRANS ("No thread could write it"); return none; } };
};

bool MemoryTrack::saveToDisk (const juce::File& folder, SaveDone done)
{
    if (memory == nullptr || isSaved() || saving != nullptr)
        return false;
    saving = std::make_unique<Saving>();
    saving->keep = core::Ref<MemoryTrack> (this);
    saving->done = std::move (done);
    saving->cannotWrite = TRANS ("The sample could not be written into the folder \"<folder>\".")
                              .replace ("<folder>", folder.getFullPathName());
    saving->soundBytes = memory->getMemory().lengthInSamples * 2 * 2;
    const auto name = juce::File::createLegalFileName (getValue (lube::Id (p::name)).serialize());
    const auto fileName = (name.isNotEmpty() ? name : juce::String ("Sample")) + ".wav";

    // The folder, the names and the hidden file are made where a slow disk holds nothing.
    auto opening = [folder, fileName]
    {
        SaveStep step;
        if (! folder.createDirectory())
        {
            const int why = errno;
            step.error = folder.existsAsFile() ? TRANS ("A file has the folder's name") : refusal (why);
            return step;
        }
        step.file = skarn::getNonexistentFile (folder.getChildFile (fileName));
        step.hidden = skarn::getNonexistentFile (folder.getChildFile ("." + step.file.getFileName() + ".part"));
        errno = 0;
        step.stream = std::make_unique<juce::FileOutputStream> (step.hidden, 16384);
        if (step.stream->failedToOpen())
        {
            const int why = errno;
            step.error = why != 0 ? refusal (why) : step.stream->getStatus().getErrorMessage();
            step.stream.reset();
            step.hidden.deleteFile();
        }
        return step;
    };
    auto opened = [this] (SaveStep step)
    {
        outputFile = step.file;
        if (step.stream == nullptr)
            return saveEnded (step.error.isNotEmpty() ? step.error : TRANS ("The file could not be made"));
        auto hidden = step.hidden;
        // The writing thread writes it; written hears the end here.
        saving->hidden = hidden;
        if (! memory->saveToStream (std::move (step.stream), step.file, 44100.0, 2, 16,
                                    [this] (const juce::String& writeError) { written (writeError); }))
        {
            runElsewhere ([hidden] { hidden.deleteFile(); });
            saveEnded (TRANS ("No thread could write it"));
        }
    };
    if (UiBehaviour::current().capturesSaveHere)
        opened (opening());
    else if (auto now = saving->steps.open (opening, opened))
        opened (std::move (*now));
    return true;
}

void MemoryTrack::written (const juce::String& writeError)
{
    if (saving == nullptr)
        return;
    const auto hidden = saving->hidden;
    const auto file = outputFile;
    const auto bytes = saving->soundBytes;
    // Only a whole file takes the sample's name; a broken one goes.
    auto finishing = [hidden, file, bytes, writeError]
    {
        SaveStep step;
        juce::int64 size = 0;
        step.error = writeError.isNotEmpty() ? writeError : checkWhole (hidden, bytes, size);
        if (step.error.isEmpty() && ::rename (hidden.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
            step.error = refusal (errno);
        if (step.error.isNotEmpty())
            hidden.deleteFile();
        step.file = file;
        step.size = size;
        return step;
    };
    auto finished = [this] (SaveStep step)
    {
        if (step.error.isNotEmpty())
            return saveEnded (step.error);
        joinCollection (step.size);
        saveEnded ({});
    };
    if (UiBehaviour::current().capturesSaveHere)
        finished (finishing());
    else if (auto now = saving->steps.open (finishing, finished))
        finished (std::move (*now));
}

void MemoryTrack::saveEnded (const juce::String& error)
{
    if (saving == nullptr)
        return;
    auto ending = std::move (saving);
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("A capture was not saved: " + error + ". " + ending->cannotWrite);
    if (ending->done)
        ending->done (error.isEmpty() ? juce::String() : error + (error.endsWithChar ('.') ? "\n" : ".\n") + ending->cannotWrite);
    // The opener's last delivery runs still: the save goes after it.
    juce::MessageManager::callAsync ([ending = std::shared_ptr<Saving> (std::move (ending))] {});
}

void MemoryTrack::joinCollection (juce::int64 size)
{
    own[(size_t) slotOf (p::name)] = lube::Value::of<lube::LimitedInsensitiveStringType> (outputFile.getFileNameWithoutExtension());
    own[(size_t) slotOf (p::fileName)] = lube::Value::of<lube::StringType> (outputFile.getFileName());
    own[(size_t) slotOf (p::fullpath)] = lube::Value::of<lube::StringType> (outputFile.getFullPathName());
    own[(size_t) slotOf (p::size)] = lube::Value::of<lube::BytesType> ((int64_t) size);
    own[(size_t) slotOf (p::dateCreated)] = lube::Value::of<lube::DateAndTimeType> (juce::Time::getCurrentTime().toMilliseconds());
    notifyChanged (lube::Id (p::fileName), own[(size_t) slotOf (p::fileName)]);

    // The file joins the collection; its row becomes this track's source.
    auto* collection = getCollectionPort().getPointer();
    if (collection != nullptr)
    {
        stuff::Uri list;
        getMemoryTracksUri (list);
        stuff::ExportRowsCommand transfer (stuff::makeIdSelectionUri (list, lube::IdSelection ({ getId() })), collection->getMusicUri());
        transfer.execute();
        const auto added = transfer.getAddedIds();
        auto music = added.getNumIds() > 0 ? stuff::RepositoryRegistry::getRows (collection->getMusicUri()) : nullptr;
        auto row = music != nullptr ? music->getRowById (added.getId (0)) : nullptr;
        if (auto* track = dynamic_cast<tracks::Track*> (row.get()))
        {
            setSourceTrack (track);
            if (auto* collectionTrack = dynamic_cast<tracks_db::CollectionTrack*> (track->getSourceTrack()))
            {
                collectionTrack->setAnalysisResultUnsaved (*getAnalysisResult());
                collectionTrack->setCuePointPosition (true, 0.0);
                collectionTrack->setValue (lube::Id (p::isSample), lube::Value (true));
                ownResult = nullptr;
            }
        }
    }
    notifyChanged (lube::Id (p::name), own[(size_t) slotOf (p::name)]);
}

//==============================================================================
tracks::TrackListTrack* makeMemoryTrack (stuff::Rows* owner, tracks::Track* source, std::unique_ptr<tracks::TrackListTrackModel> entry)
{
    return new (std::nothrow) MemoryTrack (owner, source, std::move (entry));
}

void getMemoryTracksUri (stuff::Uri& uri)
{
    auto* collection = getCollectionPort().getPointer();
    uri = collection != nullptr ? collection->getMemoryListUri() : stuff::Uri();
}

core::Ref<MemoryTrack> createMemoryTrack (lube::Id collectionTrackId)
{
    auto* collection = getCollectionPort().getPointer();
    if (collection == nullptr || stuff::NodeCommandProvider::getInstance() == nullptr)
        return {};
    const auto source = stuff::makeIdSelectionUri (collection->getMusicUri(), lube::IdSelection ({ collectionTrackId }));
    stuff::Uri destination;
    getMemoryTracksUri (destination);

    lube::IdSelection added;
    {
        auto* tasks = program::getTaskManager();
        if (tasks != nullptr)
            tasks->suspend (-1);
        stuff::ExportRowsCommand transfer (source, destination);
        transfer.execute();
        added = transfer.getAddedIds();
        if (tasks != nullptr)
            tasks->resume();
    }
    if (added.getNumIds() == 0)
        return {};
    auto rows = stuff::RepositoryRegistry::getRows (destination);
    if (rows == nullptr)
        return {};
    return core::Ref<MemoryTrack> (dynamic_cast<MemoryTrack*> (rows->getRowById (added.getId (0)).get()));
}
} // namespace druvo
