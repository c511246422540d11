#include <druvo/sampler/druvo_MemoryTrack.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/media/druvo_MediaFormatManager.h>
#include <druvo/media/druvo_SampleMemory.h>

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

namespace druvo
{
namespace
{
namespace p = tracks::property;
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

bool MemoryTrack::saveToDisk (const juce::File& folder, juce::String& error)
{
    error.clear();
    if (memory == nullptr || isSaved())
        return false;
    const auto cannotWrite = TRANS ("The sample could not be written into the folder \"<folder>\".")
                                 .replace ("<folder>", folder.getFullPathName());
    if (! folder.createDirectory())
    {
        error = cannotWrite;
        return false;
    }
    const auto name = juce::File::createLegalFileName (getValue (lube::Id (p::name)).serialize());
    outputFile = skarn::getNonexistentFile (folder.getChildFile ((name.isNotEmpty() ? name : juce::String ("Sample")) + ".wav"));
    auto stream = std::make_unique<juce::FileOutputStream> (outputFile, 16384);
    if (stream->failedToOpen())
    {
        error = cannotWrite;
        return false;
    }
    // The writer signals the end of the file from its own thread; the
    // memory's own completion (its new cache key) follows on this thread.
    auto& sample = memory->getMemory();
    if (! memory->saveToStream (std::move (stream), outputFile, 44100.0, 2, 16, {}))
    {
        outputFile.deleteFile();
        error = cannotWrite;
        return false;
    }
    sample.waitForWrite (-1);
    if (sample.getWriteError().isNotEmpty())
    {
        // Nothing broken joins the collection.
        outputFile.deleteFile();
        error = sample.getWriteError() + "\n" + cannotWrite;
        return false;
    }

    own[(size_t) slotOf (p::name)] = lube::Value::of<lube::LimitedInsensitiveStringType> (outputFile.getFileNameWithoutExtension());
    own[(size_t) slotOf (p::fileName)] = lube::Value::of<lube::StringType> (outputFile.getFileName());
    own[(size_t) slotOf (p::fullpath)] = lube::Value::of<lube::StringType> (outputFile.getFullPathName());
    own[(size_t) slotOf (p::size)] = lube::Value::of<lube::BytesType> ((int64_t) outputFile.getSize());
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
    return true;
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
