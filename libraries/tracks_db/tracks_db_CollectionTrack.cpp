#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TagWriteThread.h>

#include <atomic>
#include <tuple>

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_TagWriteWarnings.h>
#include <tracks_db/tracks_db_TracksDbSettingsProvider.h>

#include <core/core_MessageThread.h>
#include <lube/objects/lube_Columns.h>
#include <lube/types/lube_DateAndTimeType.h>
#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <lube/types/lube_ObjectType.h>
#include <program/program_Program.h>
#include <settings/settings_SettingsFile.h>
#include <task/task_AsyncThreadedTask.h>
#include <task/task_SequenceNumber.h>

#include <tracks/tracks_Albums.h>
#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_TrackValueTypes.h>
#include <tracks/tracks_XmlLibrary.h>

#include <array>
#include <unordered_set>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks_db
{
namespace p = tracks::property;

namespace
{
using CueLoopsRefType = lube::ObjectRefType<tracks::CueLoops>;

// The columns of the collection's rows, in order.
const std::vector<uint64_t>& columnProperties()
{
    static const std::vector<uint64_t> all = []
    {
        std::vector<uint64_t> ids;
        for (uint64_t id = 1; id <= 43; ++id)
            ids.push_back (id);
        for (uint64_t id : { p::lastPlayedDate, p::quality, p::analysisStatus, p::color, p::dateAdded, p::cueLoops })
            ids.push_back (id);
        return ids;
    }();
    return all;
}

lube::Value prototypeOf (uint64_t property)
{
    if (property == p::status || property == p::artwork || property == p::trackNo)
        return {};
    MusicValue empty;
    if (property == p::quality)
        empty.integer = 1;
    if (property == p::analysisStatus)
        empty.integer = AnalysisStatus::missing;
    return TrackRowValues::toValue (property, empty);
}

bool changedValue (const lube::Value& stored, const lube::Value& incoming)
{
    if (incoming.is<lube::LimitedInsensitiveStringType>() && stored.is<lube::LimitedInsensitiveStringType>())
        return stored.serialize() != incoming.serialize(); // letter case counts
    if (stored.isVoid() != incoming.isVoid())
        return true;
    return stored != incoming;
}

bool isEditableProperty (uint64_t id)
{
    if ((id >> 32) != 0)
        return false;
    return (id >= 2 && id <= 8) || (id >= 10 && id <= 17) || id == 27 || (id >= 29 && id <= 32) || id == 34 || id == 35
           || id == 47;
}
}

std::recursive_mutex& getAnalysisLock()
{
    static std::recursive_mutex lock;
    return lock;
}

//==============================================================================
AnalysisDocument::AnalysisDocument (const juce::File& f, const juce::String& audio) : file (f), audioPath (audio)
{
    if (file.existsAsFile())
        loadError = analysisDocument::load (file, result);
    else
        result.clear();
    // A new document's result has no listener yet: what loading marked is
    // dropped, also when an analysis thread makes the document.
    result.discardPendingChanges();
}

AnalysisDocument::~AnalysisDocument()
{
    if (unsaved && save().isNotEmpty())
        juce::Logger::writeToLog ("The analysis document " + file.getFullPathName() + " could not be written");
}

void AnalysisDocument::setResult (const AnalysisResult& newResult, bool merge)
{
    if (merge)
        result.mergeFrom (newResult);
    else
        result.copyFrom (newResult);
}

juce::String AnalysisDocument::save (bool synced)
{
    auto error = analysisDocument::save (file, result, audioPath, synced);
    if (error.isEmpty())
        unsaved = false;
    return error;
}

juce::String AnalysisDocument::readAudioPath (const juce::File& file)
{
    return analysisDocument::readAudioPath (file);
}

//==============================================================================
class CollectionTrack::Trasher : public juce::Timer
{
public:
    explicit Trasher (CollectionTrack& t) : track (t) {}
    void timerCallback() override { track.trashAnalysisResultIfUnused(); }

private:
    CollectionTrack& track;
};

namespace
{
/** The values every track starts from, sorted by id; made once. */
const std::vector<std::pair<uint64_t, lube::Value>>& prototypeValues()
{
    static const auto prototypes = []
    {
        std::vector<std::pair<uint64_t, lube::Value>> all;
        for (const auto id : columnProperties())
            if (id != p::status && id != p::artwork)
                all.emplace_back (id, prototypeOf (id));
        std::sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }();
    return prototypes;
}

/** The ids of the prototypes in their order: every track's values lie at
    these places, so a lookup searches this small array, not the values. */
const std::vector<uint64_t>& prototypeIds()
{
    static const auto ids = []
    {
        std::vector<uint64_t> all;
        for (const auto& entry : prototypeValues())
            all.push_back (entry.first);
        return all;
    }();
    return ids;
}

template <class Values>
auto findIn (Values& values, uint64_t id)
{
    const auto& ids = prototypeIds();
    const auto place = (size_t) (std::lower_bound (ids.begin(), ids.end(), id) - ids.begin());
    if (place < values.size() && values[place].first == id)
        return values.begin() + (std::ptrdiff_t) place;
    const auto it = std::lower_bound (values.begin(), values.end(), id, [] (const auto& e, uint64_t key) { return e.first < key; });
    return it != values.end() && it->first == id ? it : values.end();
}
}

CollectionTrack::CollectionTrack (CollectionTracks& rowsToUse) : Track (&rowsToUse), owner (rowsToUse)
{
    // Every track copies the prototypes.
    values = prototypeValues();
    findValue (p::cueLoops)->second
        = lube::Value (lube::TypeTag<CueLoopsRefType>(), core::Ref<tracks::CueLoops> (new tracks::CueLoops()));
}

namespace analysisTaskProperties
{
namespace
{
std::atomic<uint64_t> resultId { 0 }, fileMissingId { 0 };
}

void allocate()
{
    // Once: the first result, then the missing file.
    if (resultId.load() != 0)
        return;
    resultId = (uint64_t) task::nextSequenceNumber();
    fileMissingId = (uint64_t) task::nextSequenceNumber();
}

task::PropertyId result() noexcept { return task::PropertyId (resultId.load()); }
task::PropertyId fileMissing() noexcept { return task::PropertyId (fileMissingId.load()); }
}

CollectionTrack::~CollectionTrack()
{
    if (analysisTask != nullptr)
        analysisTask->removeListener (this);
    if (artworkTask != nullptr)
        artworkTask->removeListener (this);

    if (trasher != nullptr)
        trasher->stopTimer();
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    document.reset();
    cachedResult = nullptr;
}

CollectionTrack::Values::iterator CollectionTrack::findValue (uint64_t id)
{
    return findIn (values, id);
}

CollectionTrack::Values::const_iterator CollectionTrack::findValue (uint64_t id) const
{
    return findIn (values, id);
}

void CollectionTrack::prefetchValue (uint64_t property) const noexcept
{
    const auto& ids = prototypeIds();
    const auto place = (size_t) (std::lower_bound (ids.begin(), ids.end(), property) - ids.begin());
    if (place < values.size())
        __builtin_prefetch (values.data() + place);
}

CollectionTrack* CollectionTrack::fromRow (stuff::Row* row)
{
    if (auto* track = dynamic_cast<tracks::Track*> (row))
        return dynamic_cast<CollectionTrack*> (track->getSourceTrack());
    return nullptr;
}

uint32_t CollectionTrack::getFlags() const
{
    auto flags = Track::getFlags();
    // The decks that hold the track: the playing item's parameter is a mask.
    if (const auto playing = getStatusValue().get<tracks::TrackStatusType>().getItem (playingInDeckKind))
    {
        const auto mask = (int64_t) playing->getParameter();
        if ((mask & 1) != 0)
            flags |= 1;
        if ((mask & 2) != 0)
            flags |= 2;
    }
    if (getValue (lube::Id (p::isSample)).getLogic())
        flags |= 0x100;
    return flags;
}

juce::String CollectionTrack::getLabel() const
{
    return getValue (lube::Id (p::name)).serialize();
}

bool CollectionTrack::isColumnEditable (lube::Id column) const
{
    return isEditableProperty (column.get());
}

const lube::Value& CollectionTrack::getValue (lube::Id column) const
{
    if (column.get() == p::status)
        return getStatusValue();
    if (column.get() == p::artwork)
    {
        // The cache's entry: read at once, it lives until the cache drops it.
        if (auto* cache = TrackArtworkCacher::getInstance())
            if (const auto* cached = cache->get (rowId); cached != nullptr && getValue (lube::Id (p::artworkStatus)).getNumeric() != 0.0)
                return *cached;
        auto& retriever = TrackArtworkRetriever::getInstance();
        if (rowId != 0 && ! owner.isQuiet())
            retriever.fetch (const_cast<CollectionTrack&> (*this));
        return retriever.getPlaceholder();
    }
    const auto it = findValue (column.get());
    return it != values.end() ? it->second : getEmptyValue();
}

bool CollectionTrack::storeValue (lube::Id column, const lube::Value& value)
{
    if (column.get() == p::artwork)
    {
        if (auto* cache = TrackArtworkCacher::getInstance())
            cache->put (rowId, value);
        setValue (lube::Id (p::artworkStatus), lube::Value::of<lube::Int32Type> (1));
        owner.onTrackValueChanged (*this, column, value);
        return true;
    }
    const auto it = findValue (column.get());
    if (it == values.end())
        return true; // no such column: the values stay as they are
    // A yes/no value is kept in the type the table reads it back in, so that
    // a flag set here equals the same flag read from the file.
    MusicValue flag;
    const auto kept = getStoredForm (column.get()) == StoredForm::flag && TrackRowValues::fromValue (column.get(), value, flag)
                          ? TrackRowValues::toValue (column.get(), flag)
                          : value;
    if (changedValue (it->second, kept))
    {
        it->second = kept;
        owner.onTrackValueChanged (*this, column, kept);
    }
    return true;
}

bool CollectionTrack::getMusicValue (uint64_t property, MusicValue& value) const
{
    return TrackRowValues::fromValue (property, getValue (lube::Id (property)), value);
}

void CollectionTrack::setMusicValue (uint64_t property, MusicValue value)
{
    const auto it = findValue (property);
    if (it != values.end())
        it->second = TrackRowValues::toValue (property, value);
}

void CollectionTrack::setAndNotify (lube::Id column, const lube::Value& value)
{
    const auto it = findValue (column.get());
    if (it == values.end() || ! (it->second != value))
        return;
    it->second = value;
    notifyChanged (column, value);
}

//==============================================================================
void CollectionTrack::setCueLoops (const tracks::CueLoops& cueLoops)
{
    setValue (lube::Id (p::cueLoops),
              lube::Value (lube::TypeTag<CueLoopsRefType>(), core::Ref<tracks::CueLoops> (new tracks::CueLoops (cueLoops))));
}

tracks::CueLoops* CollectionTrack::getCueLoops() const
{
    return dynamic_cast<tracks::CueLoops*> (const_cast<lube::Object*> (getValue (lube::Id (p::cueLoops)).getObject()));
}

void CollectionTrack::cueSetChanged()
{
    // The set changed in place: its value equals itself, so it is handed to
    // the rows here to be written like any other edit.
    const auto& value = getValue (lube::Id (p::cueLoops));
    notifyChanged (lube::Id (p::cueLoops), value);
    owner.onTrackValueChanged (*this, lube::Id (p::cueLoops), value);
}

void CollectionTrack::setCuePointPosition (bool set, double positionMs)
{
    auto* cues = getCueLoops();
    if (cues == nullptr)
        return;
    const bool changed = set ? cues->setCuePoint (8, positionMs) : cues->remove (8);
    if (changed)
        cueSetChanged();
}

void CollectionTrack::editCue (int slot, bool set, double startMs, double endMs, const juce::String& name, bool announceName)
{
    auto* cues = getCueLoops();
    if (cues == nullptr)
        return;
    if (! set)
    {
        if (cues->remove (slot))
            cueSetChanged();
        return;
    }
    const bool moved = cues->setCueLoop (slot, startMs, endMs);
    const bool renamed = cues->setName (slot, name);
    if (moved || (renamed && announceName))
        cueSetChanged();
    else if (renamed)
        owner.onTrackValueChanged (*this, lube::Id (p::cueLoops), getValue (lube::Id (p::cueLoops))); // written, not announced
}

void CollectionTrack::editCueLoop (int slot, bool set, double startMs, double endMs, const juce::String& name)
{
    editCue (slot, set, startMs, endMs, name, false);
}

void CollectionTrack::editCueLoopAndNotify (int slot, bool set, double startMs, double endMs, const juce::String& name)
{
    editCue (slot, set, startMs, endMs, name, true);
}

//==============================================================================
juce::File CollectionTrack::getAnalysisFileFor (const juce::String& path) const
{
    // The name is cached under the analysis lock (the analysis task's thread asks too).
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    const auto folder = owner.getPeakFilesDirectory();
    if (analysisFileFor == path && analysisFile.getParentDirectory() == folder)
        return analysisFile;

    folder.createDirectory();
    const auto name = path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    auto file = folder.getChildFile (name + ".analysis");
    // Another audio file of the same name owns that document: this one gets
    // a name with a short hash of its own path.
    if (! file.existsAsFile())
        return file; // not known yet whose it will be: asked again next time
    const auto recorded = AnalysisDocument::readAudioPath (file);
    if (recorded.isNotEmpty() && recorded != path)
        file = folder.getChildFile (name + "." + juce::String::toHexString ((juce::uint32) path.hashCode()).paddedLeft ('0', 8)
                                    + ".analysis");
    analysisFile = file;
    analysisFileFor = path;
    return file;
}

AnalysisDocument& CollectionTrack::getAnalysisDocumentFor (const juce::String& audioPath)
{
    if (document == nullptr)
    {
        document = std::make_unique<AnalysisDocument> (getAnalysisFileFor (audioPath), audioPath);
        // Made with the first document: most tracks never load one.
        if (trasher == nullptr)
            trasher = std::make_unique<Trasher> (*this);
        trasher->startTimer (60000);
    }
    return *document;
}

bool CollectionTrack::hasAnalysisDocument() const
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    return document != nullptr;
}

core::Ref<AnalysisResult> CollectionTrack::getAnalysisResult()
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    if (cachedResult == nullptr)
        cachedResult = getAnalysisDocument().getResult().clone();
    return cachedResult;
}

void CollectionTrack::setAnalysisResult (const AnalysisResult& result, bool merge, const juce::String& audioPath, bool save)
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    auto& doc = getAnalysisDocumentFor (audioPath.isNotEmpty() ? audioPath : getFilePath());
    doc.setResult (result, merge);
    if (save)
        doc.save();
    else
        doc.markUnsaved();
    if (cachedResult != nullptr)
        cachedResult->copyFrom (doc.getResult());
    else
        cachedResult = doc.getResult().clone();
}

void CollectionTrack::setBeatGrid (const tracks::BeatGridBase& grid)
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    auto& doc = getAnalysisDocument();
    doc.getResult().setBeatGrid (grid);
    // The stored tempo follows the edited grid; an empty grid keeps it. A
    // next load takes a grid without a tempo for one still to analyse.
    if (! grid.isEmpty() && grid.getTempo() > 0.0)
        doc.getResult().setTempo (grid.getTempo());
    // Saved at once: the edit survives a crash (an import's grids with the
    // import's transaction). A save the disk refuses keeps the grid in the
    // document, which waits with the track edits (and is said with them).
    const bool saved = owner.saveAnalysisDocument (doc).isEmpty();
    if (! saved)
    {
        doc.markUnsaved();
        owner.getRecordUpdateThread().queueDocument (*this);
    }
    // An import sets the grids of its tracks by the hundred thousand: the
    // saved document is dropped, to be read again when the track is loaded,
    // instead of being kept with a copy of its result for every track.
    if (saved && cachedResult == nullptr && resultListeners == 0 && owner.isInUpdateOnThisThread())
    {
        document.reset();
        if (trasher != nullptr)
            trasher->stopTimer();
        return;
    }
    if (cachedResult != nullptr)
        cachedResult->copyFrom (doc.getResult());
    else
        cachedResult = doc.getResult().clone();
}

bool CollectionTrack::saveWaitingAnalysis()
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    if (document == nullptr || ! document->isUnsaved())
        return true;
    return document->save().isEmpty();
}

void CollectionTrack::addAnalysisResultListener (AnalysisResultListener* listener)
{
    getAnalysisResult()->addListener (listener);
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    ++resultListeners;
}

void CollectionTrack::removeAnalysisResultListener (AnalysisResultListener* listener)
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    if (cachedResult != nullptr)
    {
        cachedResult->removeListener (listener);
        resultListeners = juce::jmax (0, resultListeners - 1);
    }
}

void CollectionTrack::trashAnalysisResultIfUnused()
{
    const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
    if (cachedResult != nullptr && resultListeners > 0)
        return;
    // A document whose save the disk refused stays until the record thread
    // has written it.
    if (document != nullptr && document->isUnsaved() && owner.getRecordUpdateThread().isDocumentWaiting (rowId))
        return;
    document.reset();
    if (cachedResult != nullptr)
        cachedResult->deliverPendingChanges();
    cachedResult = nullptr;
    if (trasher != nullptr)
        trasher->stopTimer();
}

int CollectionTrack::getAnalysisStatusKind() const
{
    const auto& value = getValue (lube::Id (p::analysisStatus));
    return value.is<AnalysisStatusType>() ? value.get<AnalysisStatusType>().getKind() : AnalysisStatus::missing;
}

void CollectionTrack::setAnalysisStatusKind (int kind)
{
    setValue (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (kind)));
}

bool CollectionTrack::checkFileExists()
{
    const auto path = getFilePath();
    const bool exists = path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    const bool marked = isSourceMissing();
    if (exists && marked)
        removeStatusItem (missingFileKind);
    else if (! exists && ! marked)
        addStatusItem (missingFileKind);
    return exists;
}

bool CollectionTrack::isSourceMissing() const
{
    return getStatus().contains (missingFileKind);
}

void CollectionTrack::setTask (task::Task* handle)
{
    holdAndListen (analysisTask, handle, *this);
}

void CollectionTrack::clearTask() { setTask (nullptr); }

void CollectionTrack::setArtwork (const lube::Value& artwork, int artworkStatus)
{
    if (auto* cache = TrackArtworkCacher::getInstance())
        cache->put (rowId, artwork);
    // The status first: a listener that reads the artwork when it hears of
    // it must get the cached picture, not the placeholder of a new search.
    if (const auto it = findValue (p::artworkStatus); it != values.end())
        it->second = lube::Value::of<lube::Int32Type> (artworkStatus);
    notifyChanged (lube::Id (p::artwork), artwork);
}

void CollectionTrack::setArtworkTask (task::Task* handle)
{
    holdAndListen (artworkTask, handle, *this);
}

void CollectionTrack::clearArtworkTask() { setArtworkTask (nullptr); }

void CollectionTrack::addTaskListener (task::TaskListener* listener)
{
    if (taskListeners == nullptr)
        taskListeners = std::make_unique<task::TaskNotifier>();
    taskListeners->addListener (listener);
}

void CollectionTrack::removeTaskListener (task::TaskListener* listener)
{
    if (taskListeners != nullptr)
        taskListeners->removeListener (listener);
}

int CollectionTrack::getNumTaskListeners() const noexcept
{
    return taskListeners != nullptr ? taskListeners->getNumListeners() : 0;
}

namespace
{
using Listener = task::TaskListener;
template <auto Method>
using TaskEvent = core::NullaryNotification<task::Task, Listener, Method>;
}

void CollectionTrack::taskStarted (task::Task* t)
{
    if (t == nullptr || t != analysisTask.get())
        return;
    // The task writes the database itself; the track only shows it.
    setAndNotify (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (AnalysisStatus::started)));
    if (taskListeners != nullptr)
        taskListeners->notify (t, TaskEvent<&Listener::taskStarted>());
}

void CollectionTrack::taskProgressChanged (task::Task* t, float percent)
{
    if (t == nullptr || t != analysisTask.get())
        return;
    if (! getStatusValue().get<tracks::TrackStatusType>().contains (taskRunningKind))
        addStatusItem (taskRunningKind, percent);
    setStatusItemParameter (taskRunningKind, percent);
    if (taskListeners != nullptr)
        taskListeners->notify (t, core::UnaryNotification<task::Task, Listener, &Listener::taskProgressChanged, float> (percent));
}

void CollectionTrack::taskCancelled (task::Task* t)
{
    // A cancelled picture search is let go, so that the picture is asked for again.
    if (t != nullptr && t == artworkTask.get())
    {
        core::Ref<task::Task> held (artworkTask);
        clearArtworkTask();
        return;
    }
    if (t == nullptr || t != analysisTask.get())
        return;
    core::Ref<task::Task> held (analysisTask);
    removeStatusItem (taskRunningKind);
    const auto kind = getAnalysisFile().existsAsFile() ? AnalysisStatus::existing : AnalysisStatus::missing;
    setAndNotify (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (kind)));
    if (taskListeners != nullptr)
        taskListeners->notify (t, TaskEvent<&Listener::taskCancelled>());

    // Let go of the task once its notification is over; a task set since
    // then is kept.
    core::Ref<CollectionTrack> self (this);
    juce::MessageManager::callAsync ([self, held]
    {
        if (self->analysisTask == held)
            self->clearTask();
    });
}

void CollectionTrack::taskFinished (task::Task* t)
{
    if (t != nullptr && t == artworkTask.get())
    {
        core::Ref<task::Task> held (artworkTask);
        juce::Image picture;
        if (ArtworkRetrievalTask::takePublishedPicture (t, ArtworkRetrievalTask::artworkKey(), picture))
        {
            // The artwork object is made here, on the message thread.
            core::Ref<tracks::ArtworkObject> artwork (new tracks::ArtworkObject (picture));
            setArtwork (lube::Value (lube::TypeTag<tracks::ArtworkType>(), artwork), 1);
        }
        if (const auto albumId = t->getProperty (ArtworkRetrievalTask::albumIdKey()); albumId.isDefined() && albumId.getNumeric() > 0.0)
            updateAlbumArtwork ((int64_t) albumId.getNumeric());
        clearArtworkTask();
        return;
    }
    if (t == nullptr || t != analysisTask.get())
        return;

    core::Ref<task::Task> held (analysisTask);
    removeStatusItem (taskRunningKind);
    const auto published = t->getProperty (analysisTaskProperties::result());
    if (analysisTaskProperties::fileMissing() != task::PropertyId()
        && t->getProperty (analysisTaskProperties::fileMissing()).isDefined())
    {
        setAndNotify (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (AnalysisStatus::missing)));
    }
    else if (analysisTaskProperties::result() != task::PropertyId() && published.is<analysisTaskProperties::ResultType>()
             && published.get<analysisTaskProperties::ResultType>() != nullptr)
    {
        // The task wrote the result's columns; the track shows them and
        // passes them on to the file's tags.
        const auto& result = *published.get<analysisTaskProperties::ResultType>();
        setAndNotify (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (AnalysisStatus::existing)));
        if (result.hasTempo())
        {
            const auto bpm = lube::Value::of<tracks::TempoType> (result.getTempo());
            writeTag (lube::Id (p::bpm), bpm);
            setAndNotify (lube::Id (p::bpm), bpm);
        }
        if (result.hasGain())
        {
            const auto gain = lube::Value::of<tracks::GainType> (result.getGainDb());
            writeTag (lube::Id (p::gainDb), gain);
            setAndNotify (lube::Id (p::gainDb), gain);
        }
    }
    else
    {
        // Neither a result nor a missing file: the analysis broke off.
        setAnalysisStatusKind (AnalysisStatus::crashing);
    }
    if (taskListeners != nullptr)
        taskListeners->notify (t, TaskEvent<&Listener::taskFinished>());
    if (analysisTask == held)
        clearTask();
}

void CollectionTrack::taskPropertyChanged (task::Task* t, task::PropertyId id)
{
    if (t == nullptr || t != analysisTask.get())
        return;
    if (id == analysisTaskProperties::result() && id != task::PropertyId())
    {
        const auto value = t->getProperty (id);
        if (value.is<analysisTaskProperties::ResultType>())
            if (auto* published = value.get<analysisTaskProperties::ResultType>())
            {
                // The copies the task publishes as it goes hold only what it
                // has found so far: no grid until its end, and none at all
                // from an analysis of the peaks alone. Merged, so that the
                // grid the decks and views use stays until a new one comes
                // (and a copy delivered after the end result is harmless).
                const std::lock_guard<std::recursive_mutex> held (getAnalysisLock());
                if (cachedResult != nullptr)
                    cachedResult->mergeFrom (*published);
            }
    }
    else if (id == analysisTaskProperties::fileMissing() && id != task::PropertyId())
    {
        if (! isSourceMissing())
            addStatusItem (missingFileKind);
        setAndNotify (lube::Id (p::analysisStatus), makeAnalysisStatusValue (AnalysisStatus::ofKind (AnalysisStatus::missing)));
    }
    if (taskListeners != nullptr)
        taskListeners->notify (t, core::UnaryNotification<task::Task, Listener, &Listener::taskPropertyChanged, task::PropertyId> (id));
}

void CollectionTrack::updateAlbumArtwork (int64_t albumId)
{
    // The task stored the cover in the Albums table; the album row shows it.
    auto* node = owner.getNode();
    auto root = node != nullptr ? node->getRootNode() : core::Ref<stuff::Node>();
    auto albums = root != nullptr ? root->findChild ("Albums") : core::Ref<stuff::Node>();
    auto albumRows = albums != nullptr ? albums->getRows() : core::Ref<stuff::Rows>();
    auto row = albumRows != nullptr ? albumRows->findRow (lube::Id ((uint64_t) albumId)) : core::Ref<stuff::Row>();
    auto* album = dynamic_cast<tracks::AlbumRow*> (row.get());
    if (album == nullptr)
        return;
    album->getModel().setArtwork (getValue (lube::Id (p::artwork)));
    album->getModel().artworkStatus = lube::Value (1);
    albumRows->rowChanged (album, lube::Id (p::artwork));
}

void CollectionTrack::refreshAnalysisStatus()
{
    if (getAnalysisStatusKind() == AnalysisStatus::crashing)
        return;
    setAnalysisStatusKind (getAnalysisFile().existsAsFile() ? AnalysisStatus::existing : AnalysisStatus::missing);
}

//==============================================================================
core::Ref<CollectionTrackTagger> CollectionTrack::getTagger()
{
    auto* cache = CollectionTrackTaggerCache::getInstance();
    if (cache == nullptr)
        return nullptr;
    const auto path = getFilePath();
    if (const auto* cached = cache->get (rowId); cached != nullptr && *cached != nullptr && (*cached)->getFilePath() == path)
        return *cached;
    core::Ref<CollectionTrackTagger> tagger (new CollectionTrackTagger (path));
    // The file has what was queued (or will never take it): the collection
    // no longer waits for it. A write that waits for room keeps its mark.
    tagger->setWrittenCallback ([weak = std::weak_ptr<CollectionDatabase> (owner.getDatabasePointer()), id = rowId]
                                (const CollectionTrackTagger::Done& done)
    {
        // Told on the tag write thread: the collection may close meanwhile.
        if (auto database = weak.lock(); database != nullptr)
        {
            const auto held = database->lockConnection();
            if (database->isOpen())
                for (const auto& [property, markNumber] : done)
                    database->clearTagWritePending (id, property, markNumber);
        }
    });
    cache->put (rowId, tagger);
    return tagger;
}

void CollectionTrack::writeTag (lube::Id column, const lube::Value& value)
{
    owner.followWriteTagsSetting();
    if (! tagWritingEnabled || ! CollectionTrackTagger::isWriteTagsEnabled())
        return;
    const auto& tagged = CollectionTrackTagger::tagProperties();
    if (std::find (tagged.begin(), tagged.end(), column.get()) == tagged.end())
        return; // no tag of it: no tagger opened for nothing
    if (auto tagger = getTagger(); tagger != nullptr && tagger->canTag())
    {
        tagger->setKnownMissing (isSourceMissing());
        // Marked before the value is stored: a program stopped before the
        // file was written finds the write at its next start.
        uint64_t markNumber = 0;
        owner.getDatabase().markTagWritePending (rowId, column.get(), &markNumber);
        tagger->queueTagWrite (column.get(), value, true, markNumber);
    }
}

bool CollectionTrack::writeAllTags()
{
    auto tagger = getTagger();
    if (tagger == nullptr)
        return false;
    std::map<uint64_t, lube::Value> all (values.begin(), values.end());
    return tagger->writeAllTagsLater (all);
}

void CollectionTrack::onBpmEdited (lube::Id column, const lube::Value& value)
{
    if (column.get() != p::bpm || value.isVoid() || getAnalysisStatusKind() == AnalysisStatus::missing)
        return;
    const double bpm = value.getNumeric();
    if (! (bpm > 0.0))
        return;
    std::unique_ptr<tracks::BeatGridBase> grid;
    {
        const auto result = getAnalysisResult();
        if (result == nullptr || ! result->hasBeatGrid())
            return;
        result->cloneBeatGrid (grid);
    }
    if (grid == nullptr)
        return;
    if (grid->isStraight() && grid->getTempoAt (grid->getMasterDownBeatPosition()) == bpm)
        return;
    if (! tracks::askToMakeBeatGridConstant (grid, false, "Beatgrid edition",
                                             "Do you wish to make the track's beatgrid straight and use the new BPM?"))
        return;
    grid->setTempo (grid->getMasterDownBeatPosition(), bpm);
    setBeatGrid (*grid);
}

void CollectionTrack::updateQuality()
{
    const auto* registry = tracks::TrackQualityRegistry::getInstance();
    const int level = registry != nullptr ? registry->findLevel (*this) : 0;
    setValue (lube::Id (p::quality), lube::Value::of<tracks::TrackQualityType> (level));
}

//==============================================================================
namespace
{
std::mutex tellerLock;
RecordUpdateThread::Teller& editTeller()
{
    static RecordUpdateThread::Teller teller;
    return teller;
}

void tellEdits (const juce::String& title, const juce::String& message)
{
    juce::Logger::writeToLog (title + ": " + message);
    RecordUpdateThread::Teller teller;
    {
        const std::lock_guard<std::mutex> held (tellerLock);
        teller = editTeller();
    }
    if (teller)
        teller (title, message);
    else
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
}

constexpr int tracksNamed = 10;
} // namespace

void RecordUpdateThread::setTeller (Teller teller)
{
    const std::lock_guard<std::mutex> held (tellerLock);
    editTeller() = std::move (teller);
}

RecordUpdateThread::RecordUpdateThread (CollectionDatabase& db) : juce::Thread ("RecordUpdateThread"), database (db) {}

RecordUpdateThread::~RecordUpdateThread()
{
    stopAndFlush();
}

void RecordUpdateThread::queue (CollectionTrack& track, uint64_t property, const MusicValue& value)
{
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        auto& entry = pending[track.getRowId()];
        if (entry.record == nullptr)
        {
            entry.track = &track;
            entry.record = std::make_unique<TrackUpdateSeveralColumnsRecord> (track.getRowId(), property, value);
        }
        else
            entry.record->add (property, value);
    }
    notify();
}

void RecordUpdateThread::queueDocument (CollectionTrack& track)
{
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        waitingDocuments[track.getRowId()] = &track;
        documentRefused = true;
    }
    notify();
}

bool RecordUpdateThread::isDocumentWaiting (int64_t rowId) const
{
    const std::lock_guard<std::mutex> held (pendingLock);
    return waitingDocuments.count (rowId) != 0;
}

void RecordUpdateThread::forget (const std::vector<int64_t>& rowIds, uint64_t property)
{
    const std::lock_guard<std::mutex> held (pendingLock);
    for (const auto id : rowIds)
        if (auto found = pending.find (id); found != pending.end())
        {
            found->second.record->remove (property);
            if (found->second.record->isEmpty())
                pending.erase (found);
        }
}

int RecordUpdateThread::runPass()
{
    int64_t number = 0;
    {
        const std::lock_guard<std::mutex> held (passLock);
        number = ++passesBegun;
    }
    bool refused = false;
    int written = runRecordPass (refused);
    // Off the connection: a document save takes the analysis lock, which
    // other threads hold while they wait for the connection.
    written += saveWaitingDocuments (refused);
    noteOutcome (refused);
    {
        const std::lock_guard<std::mutex> held (passLock);
        passesEndedUpTo = std::max (passesEndedUpTo, number);
    }
    passEnded.notify_all();
    return written;
}

int RecordUpdateThread::runRecordPass (bool& refused)
{
    // The connection's lock first: no pass lands inside another thread's
    // transaction, and none runs while VACUUM does.
    const auto connection = database.lockConnection();
    std::map<int64_t, Pending> batch;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        batch.swap (pending);
        inFlight = (int) batch.size();
        inFlightEdits = 0;
        for (const auto& [id, entry] : batch)
            inFlightEdits += entry.record->getNumColumns();
    }
    if (batch.empty() || ! database.isOpen())
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        for (auto& [id, entry] : batch)
            pending.emplace (id, std::move (entry));
        inFlight = inFlightEdits = 0;
        return 0;
    }

    // One transaction per pass: one journal sync for the whole batch.
    int written = 0;
    std::map<int64_t, Pending> failed;
    const int failuresBefore = database.getNumWriteFailures();
    const bool bracket = database.beginTransaction (false);
    std::vector<int64_t> done;
    for (auto& [id, entry] : batch)
    {
        ++statements;
        if (database.getTracksTable().updateSeveralColumns (*entry.record))
            done.push_back (id);
        else
            failed.emplace (id, std::move (entry));
    }
    if (bracket && ! database.commit())
    {
        // Nothing of the pass was kept: all of it stays pending.
        for (const auto id : done)
            failed.emplace (id, std::move (batch[id]));
        done.clear();
    }
    written = (int) done.size();
    refused = refused || ! failed.empty();
    {
        // A failed UPDATE stays pending; newer values queued meanwhile win.
        const std::lock_guard<std::mutex> held (pendingLock);
        inFlight = inFlightEdits = 0;
        if (! failed.empty())
        {
            lastWriteFailure = database.getNumWriteFailures() != failuresBefore ? database.getLastWriteFailure() : 0;
            documentRefused = false;
        }
        for (auto& [id, entry] : failed)
        {
            auto newer = pending.find (id);
            if (newer == pending.end())
                pending.emplace (id, std::move (entry));
            else
            {
                entry.record->mergeFrom (*newer->second.record);
                newer->second.record = std::move (entry.record);
            }
        }
    }
    // Off the pending lock, and on the message thread: one of these may be a
    // track's last reference, and a track (its timer, its listeners) goes
    // there. A pass run on the message thread (the final flush) lets go at once.
    std::vector<core::Ref<CollectionTrack>> released;
    released.reserve (batch.size());
    for (auto& [id, entry] : batch)
        if (entry.track != nullptr)
            released.push_back (std::move (entry.track));
    batch.clear();
    if (! released.empty() && ! core::isMessageThread())
        juce::MessageManager::callAsync ([tracks = std::move (released)]() mutable { tracks.clear(); });
    return written;
}

int RecordUpdateThread::saveWaitingDocuments (bool& refused)
{
    std::map<int64_t, core::Ref<CollectionTrack>> batch;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        if (waitingDocuments.empty())
            return 0;
        batch = waitingDocuments;
    }
    int written = 0;
    std::vector<int64_t> saved;
    for (auto& [id, track] : batch)
        if (track->saveWaitingAnalysis())
        {
            saved.push_back (id);
            ++written;
        }
    if (saved.size() != batch.size())
        refused = true;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        for (const auto id : saved)
            waitingDocuments.erase (id);
        if (saved.size() != batch.size())
            documentRefused = true;
    }
    std::vector<core::Ref<CollectionTrack>> released;
    for (auto& [id, track] : batch)
        released.push_back (std::move (track));
    batch.clear();
    if (! core::isMessageThread())
        juce::MessageManager::callAsync ([tracks = std::move (released)]() mutable { tracks.clear(); });
    return written;
}

void RecordUpdateThread::noteOutcome (bool refused)
{
    if (getNumWaitingEdits() == 0)
    {
        // All written: a later refusal is told again.
        if (told.exchange (false))
            juce::Logger::writeToLog ("The waiting track edits were written");
        return;
    }
    // The close's last pass is said by the close itself, in one word. A
    // collection opened read-only said at its opening that nothing of it is
    // written: its edits are not told again.
    if (! refused || quitSaid || closing || database.isReadOnly() || told.exchange (true))
        return;
    // Told on the message thread, which reads the tracks' labels; the
    // thread object may be gone by then, so the words are made here from
    // copies, the labels there.
    juce::String cause;
    int edits = 0;
    std::vector<core::Ref<CollectionTrack>> tracks;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        cause = causeWords();
        tracks = waitingTracks();
        for (const auto& [id, entry] : pending)
            edits += entry.record->getNumColumns();
        edits += (int) waitingDocuments.size();
    }
    auto tell = [cause, edits, tracks = std::move (tracks)]() mutable
    {
        const auto count = edits == 1 ? TRANS ("1 track edit waits to be written.")
                                      : TRANS ("<n> track edits wait to be written.").replace ("<n>", juce::String (edits));
        tellEdits (TRANS ("Track edits not written"), cause + count + "\n" + listTracks (tracks));
        tracks.clear();
    };
    if (core::isMessageThread())
        tell();
    else
        juce::MessageManager::callAsync (std::move (tell));
}

juce::String RecordUpdateThread::causeWords() const
{
    auto cause = documentRefused ? juce::String() : sqlite_wrapper::Database::describeWriteFailure (lastWriteFailure);
    if (cause.isEmpty() && documentRefused)
    {
        // A refused analysis file: its disk full, or it refused the write.
        const auto folder = database.getPath().isNotEmpty() ? juce::File (database.getPath()).getParentDirectory() : juce::File();
        cause = folder != juce::File() && folder.getBytesFreeOnVolume() < 64 * 1024 ? TRANS ("The disk is full") : TRANS ("The disk could not be written");
    }
    if (cause.isEmpty())
        cause = TRANS ("The collection could not be written");
    return cause + ": ";
}

std::vector<core::Ref<CollectionTrack>> RecordUpdateThread::waitingTracks() const
{
    std::vector<core::Ref<CollectionTrack>> tracks;
    for (const auto& [id, entry] : pending)
        tracks.push_back (entry.track);
    for (const auto& [id, track] : waitingDocuments)
        if (pending.count (id) == 0)
            tracks.push_back (track);
    return tracks;
}

juce::String RecordUpdateThread::listTracks (const std::vector<core::Ref<CollectionTrack>>& tracks)
{
    juce::StringArray names;
    for (const auto& track : tracks)
        if (track != nullptr && names.size() < tracksNamed)
        {
            auto label = track->getLabel();
            names.add (label.isNotEmpty() ? label : track->getFilePath());
        }
    if ((int) tracks.size() > tracksNamed)
        names.add (TRANS ("and <n> more").replace ("<n>", juce::String ((int) tracks.size() - tracksNamed)));
    return names.joinIntoString ("\n");
}

juce::String RecordUpdateThread::describeWaiting() const
{
    juce::String cause;
    std::vector<core::Ref<CollectionTrack>> tracks;
    const int edits = getNumWaitingEdits();
    if (edits == 0)
        return {};
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        cause = causeWords();
        tracks = waitingTracks();
    }
    const auto count = edits == 1 ? TRANS ("1 track edit waits to be written.")
                                  : TRANS ("<n> track edits wait to be written.").replace ("<n>", juce::String (edits));
    return cause + count + "\n" + listTracks (tracks);
}

void RecordUpdateThread::run()
{
    const core::ThreadRunEnd::Scope ending (runEnd);
    while (! threadShouldExit())
    {
        runPass();
        wait (idleWaitMs);
    }
}

juce::String RecordUpdateThread::wordsBeforeQuit (int timeoutMs)
{
    if (isThreadRunning())
    {
        std::unique_lock<std::mutex> held (passLock);
        const auto target = passesBegun + 1;
        held.unlock();
        notify();
        held.lock();
        passEnded.wait_for (held, std::chrono::milliseconds (timeoutMs), [&] { return passesEndedUpTo >= target; });
    }
    else
        runPass();
    juce::String cause;
    std::vector<core::Ref<CollectionTrack>> tracks;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        if ((pending.empty() && waitingDocuments.empty() && inFlight == 0) || database.isReadOnly())
            return {};
        cause = causeWords();
        tracks = waitingTracks();
    }
    quitSaid = true;
    if (tracks.empty())
        return cause + TRANS ("the last track edits were still being written.");
    return cause + TRANS ("the edits of these tracks were not saved:") + "\n" + listTracks (tracks);
}

void RecordUpdateThread::stopAndFlush()
{
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        notify();
        stopThread (-1);
        runEnd.waitAfterStop (true);
    }
    closing = true;
    runPass();
    closing = false;
    std::map<int64_t, Pending> lost;
    std::map<int64_t, core::Ref<CollectionTrack>> lostDocuments;
    juce::String cause;
    std::vector<core::Ref<CollectionTrack>> tracks;
    {
        const std::lock_guard<std::mutex> held (pendingLock);
        if (! pending.empty() || ! waitingDocuments.empty())
        {
            cause = causeWords();
            tracks = waitingTracks();
        }
        lost.swap (pending);
        lostDocuments.swap (waitingDocuments);
    }
    if (tracks.empty() || database.isReadOnly())
        return;
    // The collection closes: what it refused to the end is not dropped
    // without a word.
    const auto words = cause + TRANS ("the edits of these tracks were not saved:") + "\n" + listTracks (tracks);
    if (quitSaid || ! core::isMessageThread())
        juce::Logger::writeToLog (TRANS ("Track edits not saved") + ": " + words);
    else
        tellEdits (TRANS ("Track edits not saved"), words);
}

int RecordUpdateThread::getNumPending() const
{
    const std::lock_guard<std::mutex> held (pendingLock);
    std::unordered_set<int64_t> ids;
    for (const auto& [id, entry] : pending)
        ids.insert (id);
    for (const auto& [id, track] : waitingDocuments)
        ids.insert (id);
    return (int) ids.size() + inFlight;
}

int RecordUpdateThread::getNumWaitingEdits() const
{
    const std::lock_guard<std::mutex> held (pendingLock);
    int edits = inFlightEdits + (int) waitingDocuments.size();
    for (const auto& [id, entry] : pending)
        edits += entry.record->getNumColumns();
    return edits;
}

//==============================================================================
namespace
{
std::atomic<settings::SettingsManager*> defaultSettings { nullptr };
}

void CollectionTracks::setSettingsManager (settings::SettingsManager* manager)
{
    defaultSettings = manager;
}

CollectionTracks::CollectionTracks (stuff::Node* nodeToUse, std::shared_ptr<CollectionDatabase> db, settings::SettingsManager* settings)
    : NodeRows (nodeToUse), database (std::move (db)), settingsManager (settings != nullptr ? settings : defaultSettings.load()),
      recordThread (*database)
{
    if (settingsManager != nullptr)
    {
        peakFolder = juce::File (settingsManager->getValue (TracksDbSettingsProvider::peakFilesDirectory).toString());
        // The taggers' process-wide switch follows "Write in files tags".
        if (const auto& write = settingsManager->getValue (TracksDbSettingsProvider::writeTagsInFiles); write.isBool())
            CollectionTrackTagger::setWriteTagsEnabled (write.getBool());
        settingsManager->addListener (this);
    }
    else
        peakFolder = juce::File (database->getPath()).getParentDirectory().getChildFile ("Peak");
}

CollectionTracks::~CollectionTracks()
{
    stopRecordUpdates();
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
}

void CollectionTracks::getTypeNames (juce::String& plural, juce::String& singular) const
{
    plural = juce::translate ("Tracks");
    singular = juce::translate ("Track");
}

void fillMusicColumns (lube::Columns& columnsToUse)
{
    for (const auto id : columnProperties())
        columnsToUse.add (lube::Id (id), prototypeOf (id));
    columnsToUse.setColumnFlag (lube::Id (p::cueLoops), true);
}

void CollectionTracks::fillColumns (lube::Columns& columnsToUse) const
{
    fillMusicColumns (columnsToUse);
}

void CollectionTracks::attach()
{
    quiet = true;
    auto& table = database->getTracksTable();
    // Equal texts of the tracks share one storage.
    sqlite_wrapper::SharedTexts texts;
    std::vector<core::Ref<CollectionTrack>> withoutLocation;
    if (table.select())
    {
        for (;;)
        {
            core::Ref<CollectionTrack> track (new CollectionTrack (*this));
            TracksRecord record (*track, &table);
            if (! table.next (record))
                break;
            indexRow (track.get());
            if (track->getFilePath().trim().isEmpty())
                withoutLocation.push_back (track);
        }
    }
    // A row an earlier import made without a location (fullpath NULL or
    // empty) is a track whose file is missing, shown so for the DJ to remove
    // or relocate as any other; nothing goes by itself, and no disk is asked.
    for (const auto& track : withoutLocation)
        track->addStatusItem (tracks::Track::missingFileKind);
    if (! withoutLocation.empty())
        juce::Logger::writeToLog ("The collection " + database->getPath() + " holds " + juce::String ((int) withoutLocation.size())
                                  + (withoutLocation.size() == 1 ? " track without a location" : " tracks without a location")
                                  + ", shown as missing");
    quiet = false;
    attached = true;
    writePendingTags();
    recordThread.startThread (juce::Thread::Priority::low);
}

int CollectionTracks::writePendingTags()
{
    const auto marks = database->getPendingTagWrites();
    if (marks.empty())
        return 0;
    followWriteTagsSetting();
    if (! CollectionTrackTagger::isWriteTagsEnabled())
        juce::Logger::writeToLog ("Tag writes left pending by the last run: " + juce::String ((int) marks.size())
                                  + ", kept while tag writing is off");
    // Each track's on the tag write thread: what a stopped write left beside
    // it first, then its marked writes, with the values the collection holds.
    struct Tally
    {
        std::atomic<int> tracks { 0 }, written { 0 }, waiting { 0 };
    };
    auto tally = std::make_shared<Tally>();
    std::vector<std::tuple<int64_t, juce::String, std::vector<std::pair<uint64_t, lube::Value>>>> jobs;
    int queued = 0;
    for (size_t i = 0; i < marks.size();)
    {
        const auto id = marks[i].first;
        std::vector<std::pair<uint64_t, lube::Value>> writes;
        auto* track = dynamic_cast<CollectionTrack*> (getRowById (lube::Id ((uint64_t) id)).get());
        for (; i < marks.size() && marks[i].first == id; ++i)
            if (track != nullptr)
                writes.emplace_back (marks[i].second, track->getValue (lube::Id (marks[i].second)));
        if (track == nullptr)
        {
            database->clearTagWritesPending (id); // the track is gone
            continue;
        }
        queued += (int) writes.size();
        jobs.emplace_back (id, track->getFilePath(), std::move (writes));
    }
    tally->tracks = (int) jobs.size();
    for (auto& [id, path, writes] : jobs)
        TagWriteThread::run ([weak = std::weak_ptr<CollectionDatabase> (database), id = id, path = path, writes = writes, tally]
        {
            CollectionTrackTagger::writeMarked (path, writes, [&] (uint64_t property, bool done)
            {
                ++(done ? tally->written : tally->waiting);
                if (auto db = weak.lock(); done && db != nullptr)
                {
                    const auto held = db->lockConnection();
                    if (db->isOpen())
                        db->clearTagWritePending (id, property, 0);
                }
            });
            if (--tally->tracks == 0)
                juce::Logger::writeToLog ("Tag writes left pending by the last run: " + juce::String (tally->written.load()) + " written"
                                          + (tally->waiting > 0 ? ", " + juce::String (tally->waiting.load()) + " still waiting" : juce::String()));
        });
    return queued;
}

void CollectionTracks::noteBracketStart()
{
    if (database->getBracketDepth() == 0)
    {
        failuresAtStart = database->getNumWriteFailures();
        refuseInserts = false;
        const std::lock_guard<std::mutex> held (uncommittedLock);
        uncommitted.clear();
    }
}

void CollectionTracks::takeBackUncommitted()
{
    std::vector<core::Ref<CollectionTrack>> gone;
    {
        const std::lock_guard<std::mutex> held (uncommittedLock);
        gone.swap (uncommitted);
    }
    for (auto& track : gone)
    {
        unindexRow (track.get());
        const std::lock_guard<std::mutex> held (missingLock);
        missingIds.erase (track->getId().get());
    }
    if (! gone.empty())
        juce::Logger::writeToLog ("A write to the collection failed (" + getWriteFailure() + "): " + juce::String ((int) gone.size())
                                  + " tracks not committed were taken back");
}

void CollectionTracks::bracketEnded (bool kept)
{
    if (! kept)
    {
        refuseInserts = true;
        takeBackUncommitted();
    }
    else if (database->getBracketDepth() == 0)
    {
        const std::lock_guard<std::mutex> held (uncommittedLock);
        uncommitted.clear();
    }
}

void CollectionTracks::failBracket()
{
    // The file refused a write: SQLite may have rolled the transaction back
    // already; what is left of it goes too, and so do its tracks.
    if (inInsertBracket)
    {
        inInsertBracket = false;
        database->rollback();
    }
    bool update = false;
    {
        const std::lock_guard<std::mutex> held (updateLock);
        update = inUpdateBracket && updatingThread == std::this_thread::get_id();
        if (update)
            inUpdateBracket = false;
    }
    if (update)
        database->rollback();
    bracketEnded (false);
}

juce::String CollectionTracks::getWriteFailure() const
{
    if (database->getNumWriteFailures() == failuresAtStart.load())
        return {};
    return sqlite_wrapper::Database::describeWriteFailure (database->getLastWriteFailure());
}

bool CollectionTracks::beginAtomicChange()
{
    noteBracketStart();
    return database->beginTransaction (true);
}

bool CollectionTracks::endAtomicChange (bool keep)
{
    const bool failed = getWriteFailure().isNotEmpty() || ! database->isTransactionAlive();
    bool kept = false;
    if (keep && ! failed)
        kept = database->commit();
    else
        database->rollback();
    bracketEnded (kept);
    return kept;
}

void CollectionTracks::beginInsert()
{
    noteBracketStart();
    insertedInBatch = 0;
    insertOpen = true;
    inInsertBracket = database->beginTransaction (true);
}

void CollectionTracks::endInsert()
{
    insertOpen = false;
    if (! inInsertBracket)
        return;
    inInsertBracket = false;
    bracketEnded (database->commit());
}
void CollectionTracks::beginUpdate()
{
    const std::lock_guard<std::mutex> held (updateLock);
    if (updateDepth > 0 && updatingThread != std::this_thread::get_id())
        return;
    if (updateDepth == 0)
        noteBracketStart();
    updatingThread = std::this_thread::get_id();
    ++updateDepth;
}

void CollectionTracks::endUpdate()
{
    bool commit = false;
    std::vector<juce::File> folders;
    {
        const std::lock_guard<std::mutex> held (updateLock);
        if (updateDepth == 0 || updatingThread != std::this_thread::get_id() || --updateDepth > 0)
            return;
        updatingThread = {};
        commit = inUpdateBracket;
        inUpdateBracket = false;
        folders.swap (unsyncedFolders);
    }
    // The documents first: a committed row never names a grid still unwritten.
    syncDocumentFolders (folders);
    if (commit)
        bracketEnded (database->commit());
}

void CollectionTracks::settleUpdate()
{
    std::vector<juce::File> folders;
    {
        const std::lock_guard<std::mutex> held (updateLock);
        if (updateDepth == 0)
            return;
        folders.swap (unsyncedFolders);
    }
    syncDocumentFolders (folders);
}

void CollectionTracks::syncDocumentFolders (const std::vector<juce::File>& folders)
{
    if (! folders.empty() && ! analysisDocument::syncFileSystemsOf (folders))
        juce::Logger::writeToLog ("The analysis documents of an import could not all be synced to the disk");
}

bool CollectionTracks::isInUpdateOnThisThread()
{
    const std::lock_guard<std::mutex> held (updateLock);
    return inUpdateBracket && updatingThread == std::this_thread::get_id();
}

juce::String CollectionTracks::saveAnalysisDocument (AnalysisDocument& document)
{
    {
        const std::lock_guard<std::mutex> held (updateLock);
        if (inUpdateBracket && updatingThread == std::this_thread::get_id())
        {
            const auto folder = document.getFile().getParentDirectory();
            if (std::find (unsyncedFolders.begin(), unsyncedFolders.end(), folder) == unsyncedFolders.end())
                unsyncedFolders.push_back (folder);
            return document.save (false);
        }
    }
    return document.save();
}

void CollectionTracks::beginRemove() { database->beginTransaction (true); }
void CollectionTracks::endRemove() { database->commit(); }

stuff::RowsInsertResult CollectionTracks::insertAnyRow (const stuff::RowsNotification& notification)
{
    auto* source = dynamic_cast<tracks::Track*> (notification.row);
    if (! attached || source == nullptr)
        return stuff::RowsInsertResult::refused();
    // A track is its file: a row that names none would be a track nothing
    // plays, relocates or tells apart from the next one without a file. A
    // track of memory (a pad's saved capture) names its file by its values
    // only, which the row takes.
    const auto& namedPath = source->getValue (lube::Id (p::fullpath));
    const auto location = source->getFilePath().isNotEmpty() ? source->getFilePath()
                          : namedPath.is<lube::StringType>() ? namedPath.serialize()
                                                             : juce::String();
    if (location.trim().isEmpty())
        return stuff::RowsInsertResult::refused();
    // After a refused write, nothing more of the bracket goes in (a later
    // row would be committed on its own, out of its bracket).
    if (refuseInserts)
    {
        bool inBracket = insertOpen || database->getBracketDepth() > 0;
        {
            const std::lock_guard<std::mutex> held (updateLock);
            inBracket = inBracket || (updateDepth > 0 && updatingThread == std::this_thread::get_id());
        }
        if (inBracket)
            return stuff::RowsInsertResult::refused();
    }

    {
        // One commit (and its syncs) for a whole import instead of one a row;
        // a drop's own batches are left as they are. The transaction is begun
        // outside the update's lock: a thread inside a transaction of its own
        // takes that lock too, so holding it while waiting for the connection
        // could leave each thread waiting for the other. Only the updating
        // thread opens or ends its update's transaction, so nothing changes
        // between the look and the begin.
        bool begin = false;
        {
            const std::lock_guard<std::mutex> held (updateLock);
            begin = updateDepth > 0 && ! inUpdateBracket && ! inInsertBracket && updatingThread == std::this_thread::get_id();
        }
        if (begin)
        {
            const bool begun = database->beginTransaction (true);
            const std::lock_guard<std::mutex> held (updateLock);
            inUpdateBracket = begun;
        }
    }

    // A file the collection has answers its row at once: an import's
    // playlists name their tracks again by the hundred thousand, and a whole
    // track made (its analysis document looked at) only to be refused by
    // the table cost more than the import's tracks themselves.
    if (int32_t existing = 0; source->getFilePath().isNotEmpty() && database->getTracksTable().findIdByPath (source->getFilePath(), existing))
        return stuff::RowsInsertResult::alreadyPresent (lube::Id ((uint64_t) existing));

    quiet = true;
    core::Ref<CollectionTrack> track (new CollectionTrack (*this));
    const auto& shownColumns = getColumns();
    for (int i = 0; i < shownColumns.getNumColumns(); ++i)
    {
        const auto id = shownColumns.getColumnId (i);
        if (id.get() == p::status || id.get() == p::artwork)
            continue;
        const auto& value = source->getValue (id);
        if (! value.isDefined())
            continue;
        // Another program may name the format in words ("MP3 File"): the
        // stored code then comes from the file's extension.
        if (id.get() == p::fileType && ! value.is<tracks::FileFormatType>())
            track->setValue (id, lube::Value::of<tracks::FileFormatType> (tracks::fileFormatOfFileKind (source->getFilePath())));
        else
            track->setValue (id, value);
    }
    track->setValue (lube::Id (p::dateAdded), lube::Value::of<lube::DateAndTimeType> (notification.time.toMilliseconds()));
    if (track->getValue (lube::Id (p::albumArtist)).serialize().isEmpty())
        track->setValue (lube::Id (p::albumArtist), track->getValue (lube::Id (p::artist)));
    track->refreshAnalysisStatus();
    track->updateQuality();
    quiet = false;

    TracksRecord record (*track);
    const int failuresBefore = database->getNumWriteFailures();
    if (database->getTracksTable().insert (record))
    {
        indexRow (track.get());
        if (database->getBracketDepth() > 0)
        {
            const std::lock_guard<std::mutex> held (uncommittedLock);
            uncommitted.push_back (track);
        }
        if (inInsertBracket && ++insertedInBatch == insertBatchSize)
        {
            insertedInBatch = 0;
            inInsertBracket = false;
            const bool committed = database->commit();
            bracketEnded (committed);
            if (! committed)
                return stuff::RowsInsertResult::refused();
            inInsertBracket = database->beginTransaction (true);
        }
        return stuff::RowsInsertResult::wasAdded (track->getId());
    }
    if (database->getNumWriteFailures() != failuresBefore)
    {
        failBracket();
        return stuff::RowsInsertResult::refused();
    }
    int32_t existing = 0;
    if (database->getTracksTable().findIdByPath (source->getFilePath(), existing))
        return stuff::RowsInsertResult::alreadyPresent (lube::Id ((uint64_t) existing));
    return stuff::RowsInsertResult::refused();
}

bool CollectionTracks::removeAnyRow (stuff::Row* row)
{
    auto* track = dynamic_cast<CollectionTrack*> (row);
    if (! attached || track == nullptr || ! database->getTracksTable().remove (track->getRowId()))
        return false;
    unindexRow (track);
    {
        const std::lock_guard<std::mutex> held (missingLock);
        missingIds.erase (track->getId().get());
    }
    return true;
}

void CollectionTracks::rowChanged (stuff::Row* row, lube::Id column)
{
    if (column.get() == p::status)
        if (auto* track = dynamic_cast<CollectionTrack*> (row))
        {
            const auto id = track->getId().get();
            // A track that is no longer (or not yet) in the list is not counted.
            const bool listed = getRowById (lube::Id (id)).get() == row;
            const std::lock_guard<std::mutex> held (missingLock);
            if (listed && track->isSourceMissing())
                missingIds.insert (id);
            else
                missingIds.erase (id);
        }
    NodeRows::rowChanged (row, column);
}

std::vector<int64_t> CollectionTracks::getMissingTrackPositions() const
{
    std::vector<uint64_t> ids;
    {
        const std::lock_guard<std::mutex> held (missingLock);
        ids.assign (missingIds.begin(), missingIds.end());
    }
    std::vector<int64_t> positions;
    positions.reserve (ids.size());
    for (const auto id : ids)
        if (const auto index = indexOfId (lube::Id (id)).get(); index >= 0)
            positions.push_back (index);
    std::sort (positions.begin(), positions.end());
    return positions;
}

void CollectionTracks::forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const
{
    // The tracks come fetched some rows ahead; their values lie apart from
    // them and are fetched here, a few visits before they are read.
    constexpr size_t depth = 8;
    std::array<std::pair<int64_t, const stuff::Row*>, depth> waiting {};
    size_t seen = 0;
    const auto read = [&] (const std::pair<int64_t, const stuff::Row*>& entry)
    { visit (entry.first, entry.second != nullptr ? entry.second->getValue (column) : stuff::Row::getEmptyValue()); };
    forEachRow ([&] (int64_t i, const stuff::Row* row)
    {
        // Only collection tracks are indexed here.
        if (row != nullptr)
            static_cast<const CollectionTrack*> (row)->prefetchValue (column.get());
        auto& slot = waiting[seen % depth];
        if (seen >= depth)
            read (slot);
        slot = { i, row };
        ++seen;
    });
    for (size_t k = seen > depth ? seen - depth : 0; k < seen; ++k)
        read (waiting[k % depth]);
}

bool CollectionTracks::containsFile (const juce::String& path)
{
    int32_t id = 0;
    return attached && database->getTracksTable().findIdByPath (path, id);
}

void CollectionTracks::onTrackValueChanged (CollectionTrack& track, lube::Id column, const lube::Value& value)
{
    if (quiet)
        return;
    // The tag write is marked first, so that no stored value waits for a
    // write that nothing remembers.
    track.writeTag (column, value);
    if (database->getTracksTable().hasColumn (column.get()))
    {
        // The stored form is made here, on the main thread: the writer gets
        // texts, numbers and its own copy of a cue set, nothing shared.
        MusicValue stored;
        if (TrackRowValues::fromValue (column.get(), value, stored))
            recordThread.queue (track, column.get(), stored);
    }
    track.onBpmEdited (column, value);
}

bool CollectionTracks::setAnalysisStatus (const std::vector<stuff::Row*>& rows, int kind)
{
    const auto code = AnalysisStatus::codeOf (kind);
    if (code.isEmpty())
        return false;
    std::vector<CollectionTrack*> tracks;
    std::vector<int64_t> ids;
    for (auto* row : rows)
        if (auto* track = CollectionTrack::fromRow (row))
        {
            tracks.push_back (track);
            ids.push_back (track->getRowId());
        }

    if (! database->beginTransaction (true))
        return false;
    const juce::String table ("AnalysisTrackIdsTable");
    bool ok = createTemporaryIdTable (*database, table, ids)
              && database->execute ("UPDATE " + juce::String (musicTableName) + " SET analysisStatus = '" + code
                                   + "' WHERE id IN (SELECT id FROM " + table + ");");
    // An older status edit still waiting for the record thread would land
    // after this and win; the transaction holds the connection, so no pass
    // runs in between.
    if (ok)
        recordThread.forget (ids, p::analysisStatus);
    database->execute ("DROP TABLE IF EXISTS " + table + ";");
    ok = database->commit() && ok;

    quiet = true;
    for (auto* track : tracks)
        track->setAnalysisStatusKind (kind);
    quiet = false;
    return ok;
}

juce::File CollectionTracks::getPeakFilesDirectory() const
{
    const std::lock_guard<std::mutex> held (folderLock);
    return peakFolder;
}

void CollectionTracks::setPeakFilesDirectory (const juce::File& folder)
{
    const std::lock_guard<std::mutex> held (folderLock);
    peakFolder = folder;
}

void CollectionTracks::followWriteTagsSetting() const
{
    // Rows made without a settings manager (the program's collection nodes
    // make them so) ask the program's settings, which the settings file may
    // have filled after the rows were made without telling any listener.
    auto* manager = settingsManager;
    if (manager == nullptr)
        if (auto* program = program::Program::getInstance())
            manager = program->getSettings();
    if (manager != nullptr)
        if (const auto& write = manager->getValue (TracksDbSettingsProvider::writeTagsInFiles); write.isBool())
            CollectionTrackTagger::setWriteTagsEnabled (write.getBool());
}

void CollectionTracks::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id == TracksDbSettingsProvider::peakFilesDirectory)
        setPeakFilesDirectory (juce::File (manager.getValue (id).toString()));
    else if (id == TracksDbSettingsProvider::writeTagsInFiles && manager.getValue (id).isBool())
        CollectionTrackTagger::setWriteTagsEnabled (manager.getValue (id).getBool());
}

void CollectionTracks::stopRecordUpdates()
{
    recordThread.stopAndFlush();
}

bool dropTable (sqlite_wrapper::Database& database, const juce::String& name)
{
    return database.execute ("DROP TABLE IF EXISTS " + name + ";");
}

bool deleteAllRows (sqlite_wrapper::Database& database, const juce::String& name)
{
    return database.execute ("DELETE FROM " + name + ";");
}
}
