#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SmartPlaylists.h>
#include <tracks_db/tracks_db_MissingTrackSteps.h>

#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_FileExplorer.h>
#include <tracks/tracks_ImportTracks.h>
#include <tracks_db/tracks_db_ArtworkRetrieval.h>
#include <tracks_db/tracks_db_OptimizationProgressWindow.h>

#include <sqlite3.h>

#include <core/core_RegularFile.h>
#include <settings/settings_FileWriter.h>
#include <tracks_db/tracks_db_CollectionRepair.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_PropertyNames.h>
#include <tracks_db/tracks_db_TrackQuality.h>
#include <tracks_db/tracks_db_TrackStatusIcons.h>

#include <itracks/itracks_Repository.h>
#include <itracks/itracks_SettingsProvider.h>

#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>

namespace tracks_db
{
namespace
{
std::mutex itunesPathLock;
juce::String currentITunesLibraryPath;

std::mutex admittedLock;
std::multiset<juce::String> admitted;

stuff::Path homePath() { return stuff::Path (stuff::Path::home); }

//==============================================================================
class Scheme : public stuff::RepositoryScheme
{
public:
    Scheme (const char* nameToUse, const char* displayNameToUse, bool translatedToUse, bool treeToUse, bool rootItemToUse,
            std::function<core::Ref<stuff::Repository>()> makeToUse)
        : name (nameToUse), displayName (displayNameToUse), translated (translatedToUse), tree (treeToUse), rootItem (rootItemToUse),
          make (std::move (makeToUse))
    {
    }

    bool showsNodeTree() const override { return tree; }
    bool showsRootInTree() const override { return rootItem; }
    juce::String getDisplayName() const override { return translated ? juce::translate (displayName) : juce::String (displayName); }
    juce::String getName() const override { return name; }
    core::Ref<stuff::Repository> createRepository() override { return make(); }

private:
    const char* name;
    const char* displayName;
    bool translated, tree, rootItem;
    std::function<core::Ref<stuff::Repository>()> make;
};

// The list repositories of a collection open only for an admitted file.
template <class Base>
class AdmittedRepository : public Base
{
public:
    AdmittedRepository* clone() const override { return new AdmittedRepository (*this); }

protected:
    bool doOpen (const juce::String& authority) override
    {
        return admittedFiles::isAdmitted (authority) && Base::doOpen (authority);
    }
};

void registerScheme (stuff::RepositorySchemeRegistry& registry, Scheme* scheme)
{
    core::Ref<stuff::RepositoryScheme> held (scheme);
    if (registry.find (scheme->getName()) == nullptr)
        registry.registerScheme (scheme->getName(), held.get());
}
}

//==============================================================================
stuff::RepositoryRoot databaseTracksKey (const juce::String& path) { return { databaseTracksScheme, path }; }
stuff::RepositoryRoot prepareTracksKey (const juce::String& path) { return { prepareTracksScheme, path }; }
stuff::RepositoryRoot memoryTracksKey (const juce::String& path) { return { memoryTracksScheme, path }; }
stuff::RepositoryRoot autoTracksKey (const juce::String& path) { return { autoTracksScheme, path }; }
stuff::RepositoryRoot fileTracksKey (const juce::String&) { return { fileTracksScheme, {} }; }
stuff::RepositoryRoot itunesTracksKey (const juce::String&) { return { itunesTracksScheme, getCurrentITunesLibraryPath() }; }

juce::String getCurrentITunesLibraryPath()
{
    const std::lock_guard<std::mutex> lock (itunesPathLock);
    return currentITunesLibraryPath;
}

void initialise()
{
    druvo::TrackStatusIcons::getInstance();
    // The collection reads and writes its tracks' tags through these.
    tracks::registerFormatTaggers();
    registerSampleTrackPropertyNames();
    registerHistoryTrackPropertyNames();
    registerCollectionTrackPropertyNames();
    registerTrackQualities();

    auto* registry = stuff::RepositorySchemeRegistry::getInstance();
    if (registry == nullptr)
        return;
    registerScheme (*registry, new Scheme (databaseTracksScheme, "Database", true, true, false,
                                           [] { return core::Ref<stuff::Repository> (new CollectionRepository()); }));
    registerScheme (*registry, new Scheme (autoTracksScheme, "Auto Play", true, false, true,
                                           [] { return core::Ref<stuff::Repository> (new AdmittedRepository<AutoPlayRepository>()); }));
    registerScheme (*registry, new Scheme (prepareTracksScheme, "Prepare", true, false, true,
                                           [] { return core::Ref<stuff::Repository> (new AdmittedRepository<PrepareRepository>()); }));
    registerScheme (*registry, new Scheme (memoryTracksScheme, "Memory", true, false, true,
                                           [] { return core::Ref<stuff::Repository> (new AdmittedRepository<MemoryRepository>()); }));
    registerScheme (*registry, new Scheme (itunesTracksScheme, "iTunes", false, true, false,
                                           [] { return core::Ref<stuff::Repository> (new itracks::ITunesRepository ("iTunes")); }));
    // The staging area of file imports and the computer's files, when the
    // track module has not registered them.
    tracks::registerImportsScheme();
    tracks::registerExplorerScheme();
}

void shutdown()
{
    druvo::TrackStatusIcons::deleteInstance();
    CollectionTrackTaggerCache::shutdown();
    TrackArtworkCacher::shutdown();
    AlbumArtworkCacher::shutdown();
    deleteSmartPlaylistSortInfo();
}

namespace admittedFiles
{
void admit (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (admittedLock);
    admitted.insert (path);
}

void withdraw (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (admittedLock);
    if (const auto it = admitted.find (path); it != admitted.end())
        admitted.erase (it);
}

bool isAdmitted (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (admittedLock);
    return path.isNotEmpty() && admitted.count (path) != 0;
}
}

//==============================================================================
namespace
{
std::atomic<int> busyTimeoutForNew { 5000 }, retryLimitForNew { 5000 };
}

void CollectionRepository::setWaitsForTests (int busyTimeoutMs, int retryLimitMs)
{
    busyTimeoutForNew = busyTimeoutMs;
    retryLimitForNew = retryLimitMs;
}

CollectionRepository::CollectionRepository() : database (std::make_shared<CollectionDatabase>())
{
    database->setBusyTimeoutMs (busyTimeoutForNew);
    database->setRetryLimitMs (retryLimitForNew);
}

CollectionRepository::CollectionRepository (const CollectionRepository& other)
    : Repository (other), database (other.database), newDatabase (other.newDatabase)
{
}

CollectionRepository::~CollectionRepository() = default;

bool CollectionRepository::doOpen (const juce::String& authority)
{
    if (! admittedFiles::isAdmitted (authority))
        return false;

    bool isNew = false;
    if (! openCollectionDatabase (*database, juce::File (authority), isNew))
        return false;
    newDatabase = isNew;

    // A read-only collection is shown as it is.
    if (! database->isReadOnly())
        repairAnalysisStatesOnOpen();

    auto* root = new CollectionNode (this, database);
    setRootNode (root);
    root->ensureChildrenLoaded();
    return true;
}

void CollectionRepository::doClose()
{
    stopRecordUpdates();
    resetPendingAnalysesOnClose();
    setRootNode (nullptr);
    database->close();
}

void CollectionRepository::stopRecordUpdates()
{
    if (auto* root = getRootNodePointer(); root != nullptr && root->areChildrenLoaded())
        if (auto music = root->findChild ("Music"))
            if (auto* node = dynamic_cast<MusicNode*> (music.get()); node != nullptr && node->getMadeRows() != nullptr)
                node->getMadeRows()->stopRecordUpdates();
}

juce::String CollectionRepository::wordsBeforeQuit (int timeoutMs)
{
    if (auto* root = getRootNodePointer(); root != nullptr && root->areChildrenLoaded())
        if (auto music = root->findChild ("Music"))
            if (auto* node = dynamic_cast<MusicNode*> (music.get()); node != nullptr && node->getMadeRows() != nullptr)
                return node->getMadeRows()->getRecordUpdateThread().wordsBeforeQuit (timeoutMs);
    return {};
}

void CollectionRepository::writePendingRecords()
{
    if (auto* root = getRootNodePointer(); root != nullptr && root->areChildrenLoaded())
        if (auto music = root->findChild ("Music"))
            if (auto* node = dynamic_cast<MusicNode*> (music.get()); node != nullptr && node->getMadeRows() != nullptr)
                node->getMadeRows()->getRecordUpdateThread().runPass();
}

bool CollectionRepository::repairAnalysisStatesOnOpen()
{
    const auto column = juce::String ("analysisStatus");
    const auto update = [&] (int from, int to)
    {
        return database->execute ("UPDATE " + juce::String (musicTableName) + " SET " + column + " = '"
                                  + AnalysisStatus::codeOf (to) + "' WHERE " + column + " IS '" + AnalysisStatus::codeOf (from) + "';");
    };
    if (! database->beginTransaction (true))
        return false;
    const bool crashed = update (AnalysisStatus::started, AnalysisStatus::crashing);
    const bool dropped = update (AnalysisStatus::queued, AnalysisStatus::missing);
    return database->commit() && crashed && dropped;
}

bool CollectionRepository::resetPendingAnalysesOnClose()
{
    if (! database->isOpen() || database->isReadOnly())
        return false;
    const auto column = juce::String ("analysisStatus");
    return database->execute ("UPDATE " + juce::String (musicTableName) + " SET " + column + " = '"
                              + AnalysisStatus::codeOf (AnalysisStatus::missing) + "' WHERE " + column + " IN ('"
                              + AnalysisStatus::codeOf (AnalysisStatus::started) + "', '"
                              + AnalysisStatus::codeOf (AnalysisStatus::queued) + "');");
}

//==============================================================================
core::Ref<Collection> Collection::create (const juce::File& file, settings::SettingsManager* settings)
{
    core::Ref<Collection> collection (new Collection (settings));
    if (! collection->open (file))
        return {};
    return collection;
}

Collection::Collection (settings::SettingsManager* settings) : settingsManager (settings)
{
    if (settingsManager != nullptr)
    {
        settingsManager->addListener (this);
        // A library file chosen in an earlier session is the one the browser
        // reads from the start, not only after the next change.
        if (settingsManager->findSetting (itunesLibraryPathSettingId) != nullptr)
            itracks_settings::setCurrentLibraryFile (settingsManager->getValue (itunesLibraryPathSettingId).toString());
    }
}

Collection::~Collection()
{
    if (settingsManager != nullptr)
        settingsManager->removeListener (this);
    if (file != juce::File())
        close();
    repositories.clear();
    repositoryOrder.clear();
    if (admittedPath.isNotEmpty())
        admittedFiles::withdraw (admittedPath);
}

bool Collection::open (const juce::File& newFile)
{
    const auto path = newFile.getFullPathName();
    if (admittedPath != path)
    {
        if (admittedPath.isNotEmpty())
            admittedFiles::withdraw (admittedPath);
        admittedPath = path;
        admittedFiles::admit (path);
    }

    const std::pair<int, stuff::RepositoryRoot> keys[] = {
        { databaseId, databaseTracksKey (path) }, { filesId, fileTracksKey() }, { itunesId, itunesTracksKey() },
        { prepareId, prepareTracksKey (path) }, { memoryId, memoryTracksKey (path) }, { autoPlayId, autoTracksKey (path) },
    };
    for (const auto& [id, key] : keys)
    {
        auto repository = stuff::RepositoryRegistry::getRepository (key, true);
        if (repository == nullptr)
            return false;
        addRepository (id, repository);
    }
    file = newFile;
    return true;
}

void Collection::close()
{
    listeners.call ([] (CollectionListener& l) { l.collectionWillBeClosed(); });
    if (auto* repository = getCollectionRepository())
        repository->stopRecordUpdates();
    repositories.clear();
    repositoryOrder.clear();
    file = juce::File();
    if (admittedPath.isNotEmpty())
    {
        admittedFiles::withdraw (admittedPath);
        admittedPath.clear();
    }
    listeners.call ([] (CollectionListener& l) { l.collectionClosed(); });
}

void Collection::addRepository (int id, const core::Ref<stuff::Repository>& repository)
{
    if (repositories.count (id) == 0)
        repositoryOrder.push_back (id);
    repositories[id] = repository;
}

core::Ref<stuff::Repository> Collection::getRepository (int id) const
{
    const auto it = repositories.find (id);
    return it != repositories.end() ? it->second : core::Ref<stuff::Repository>();
}

namespace
{
// A copy is built under "<target's name><mark><hex>" beside the target.
constexpr const char* copyingMark = ".copying-";

// The errno behind a refusal SQLite reports for the copy.
int systemErrorOf (int code, sqlite3* connection)
{
    const int system = connection != nullptr ? sqlite3_system_errno (connection) : 0;
    switch (code & 0xff)
    {
        case SQLITE_FULL: return ENOSPC;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: return system != 0 ? system : EACCES;
        default: return system != 0 ? system : EIO;
    }
}

// True when the copy reads back whole.
bool readsBackWhole (sqlite3* connection)
{
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2 (connection, "PRAGMA quick_check(1);", -1, &check, nullptr) != SQLITE_OK)
        return false;
    const bool sound = sqlite3_step (check) == SQLITE_ROW
                       && juce::String::fromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (check, 0))) == "ok";
    sqlite3_finalize (check);
    return sound;
}
} // namespace

int Collection::removeCopyLeftovers (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return 0;
    int removed = 0;
    // The copy's own journal ("...-journal") goes with it.
    for (const auto& left : folder.findChildFiles (juce::File::findFiles, false, target.getFileName() + copyingMark + "*"))
        if (left.deleteFile())
            ++removed;
    return removed;
}

namespace
{
Collection::CopyOutcome refusal (Collection::CopyOutcome::Kind kind, int error, const juce::String& cause)
{
    Collection::CopyOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    outcome.cause = cause.isNotEmpty() ? cause : core::describeWriteError (error);
    return outcome;
}
} // namespace

Collection::CopyOutcome Collection::saveCopyTo (const juce::File& target)
{
    CopyJob job;
    const auto prepared = prepareCopyTo (target, job);
    return prepared.kind == CopyOutcome::ready ? job.run() : prepared;
}

Collection::CopyOutcome Collection::prepareCopyTo (const juce::File& target, CopyJob& job)
{
    auto* repository = getCollectionRepository();
    if (repository == nullptr)
        return refusal (CopyOutcome::notOpen, 0, TRANS ("No collection is open"));

    // A link is followed: the file it names is replaced and the link stays.
    const auto destination = core::followLinks (target);
    if (core::isSameFile (destination, file))
        return refusal (CopyOutcome::sameFile, 0, TRANS ("The file is the open collection itself"));
    struct stat existing {};
    const bool exists = ::stat (destination.getFullPathName().toRawUTF8(), &existing) == 0;
    if (exists && S_ISDIR (existing.st_mode))
        return refusal (CopyOutcome::notAFile, EISDIR, TRANS ("The name is taken by a folder"));
    if (exists && ! S_ISREG (existing.st_mode))
        return refusal (CopyOutcome::notAFile, 0, TRANS ("The name is taken by something that is not a file (a FIFO or a device)"));
    if (! destination.getParentDirectory().isDirectory())
        return refusal (CopyOutcome::failed, ENOENT, {});
    if (exists && isCollectionFileLocked (destination))
        return refusal (CopyOutcome::failed, 0, TRANS ("The file is a collection another program has open"));

    repository->writePendingRecords();
    if (! repository->getDatabase().isOpen())
        return refusal (CopyOutcome::notOpen, 0, TRANS ("No collection is open"));
    job.repository = repository;
    job.destination = destination;
    job.exists = exists;
    // The file replaced keeps its permissions; a new one gets the usual ones.
    job.mode = exists ? (int) (existing.st_mode & 07777) : 0666;
    CopyOutcome ready;
    ready.kind = CopyOutcome::ready;
    return ready;
}

Collection::CopyOutcome Collection::CopyJob::run (const std::function<void (double)>& progress)
{
    if (repository == nullptr)
        return refusal (CopyOutcome::notOpen, 0, TRANS ("No collection is open"));
    const auto folder = destination.getParentDirectory();
    removeCopyLeftovers (destination);

    juce::File part;
    int descriptor = -1;
    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt)
    {
        part = destination.getSiblingFile (destination.getFileName() + copyingMark
                                           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
        descriptor = ::open (part.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (mode_t) mode);
        if (descriptor < 0 && errno != EEXIST)
            return refusal (CopyOutcome::failed, errno, {});
    }
    if (descriptor < 0)
        return refusal (CopyOutcome::failed, EEXIST, {});
    if (exists)
        ::fchmod (descriptor, (mode_t) mode); // past the umask, as the file replaced had it
    ::close (descriptor);

    auto& database = repository->getDatabase();
    sqlite3* copy = nullptr;
    sqlite3_backup* backup = nullptr;
    const auto drop = [&] (int error, const juce::String& cause)
    {
        if (backup != nullptr)
        {
            const auto connection = database.lockConnection();
            sqlite3_backup_finish (backup);
        }
        backup = nullptr;
        if (copy != nullptr)
            sqlite3_close (copy);
        copy = nullptr;
        removeCopyLeftovers (destination);
        part.deleteFile();
        return refusal (CopyOutcome::failed, error, cause);
    };
    int code = sqlite3_open_v2 (part.getFullPathName().toRawUTF8(), &copy, SQLITE_OPEN_READWRITE, nullptr);
    if (code != SQLITE_OK)
        return drop (systemErrorOf (code, copy), {});
    // The copy is thrown away whole on a failure: its journal needs no file.
    sqlite3_exec (copy, "PRAGMA journal_mode = MEMORY;", nullptr, nullptr, nullptr);
    {
        const auto connection = database.lockConnection();
        if (! database.isOpen())
            return drop (0, TRANS ("No collection is open"));
        backup = sqlite3_backup_init (copy, "main", database.getConnection(), "main");
    }
    if (backup == nullptr)
        return drop (systemErrorOf (sqlite3_errcode (copy), copy), {});
    // A step of a few megabytes holds the connection only briefly. What the
    // program writes through it between two steps goes into the copy too.
    constexpr int pagesPerStep = 512;
    for (;;)
    {
        int stepped = SQLITE_OK, remaining = 0, total = 0;
        {
            const auto connection = database.lockConnection();
            if (! database.isOpen())
                return drop (0, TRANS ("The collection was closed during the copy"));
            stepped = sqlite3_backup_step (backup, pagesPerStep);
            remaining = sqlite3_backup_remaining (backup);
            total = sqlite3_backup_pagecount (backup);
        }
        if (stepped == SQLITE_DONE)
            break;
        if (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED)
        {
            juce::Thread::sleep (5);
            continue;
        }
        if (stepped != SQLITE_OK)
            return drop (systemErrorOf (stepped, copy), {});
        if (progress && total > 0)
            progress (juce::jlimit (0.0, 1.0, 1.0 - (double) remaining / (double) total));
    }
    {
        const auto connection = database.lockConnection();
        code = sqlite3_backup_finish (backup);
        backup = nullptr;
    }
    if (code != SQLITE_OK)
        return drop (systemErrorOf (code, copy), {});
    if (! readsBackWhole (copy))
        return drop (EIO, TRANS ("The copy did not read back whole"));
    code = sqlite3_close (copy);
    copy = nullptr;
    if (code != SQLITE_OK)
        return drop (EIO, {});

    descriptor = ::open (part.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return drop (errno, {});
    const int synced = ::fsync (descriptor) == 0 ? 0 : errno;
    ::close (descriptor);
    if (synced != 0)
        return drop (synced, {});
    if (::rename (part.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) != 0)
        return drop (errno, {});
    settings::FileWriter::syncFolder (folder);
    CopyOutcome made;
    made.kind = CopyOutcome::made;
    return made;
}

CollectionRepository* Collection::getCollectionRepository() const
{
    return dynamic_cast<CollectionRepository*> (getRepository (databaseId).get());
}

stuff::Uri Collection::getRootUri() const { return stuff::Uri (getDatabaseKey(), stuff::Path (stuff::Path::absolute)); }
stuff::Uri Collection::getITunesUri() const { return stuff::Uri (getITunesKey(), stuff::Path (stuff::Path::absolute)); }
stuff::Uri Collection::getMusicUri() const { return stuff::Uri (getDatabaseKey(), homePath()); }
stuff::Uri Collection::getPlaylistsUri() const { return stuff::Uri (getDatabaseKey(), stuff::Path (playlistsFolderPath)); }
stuff::Uri Collection::getSampleBanksUri() const { return stuff::Uri (getDatabaseKey(), stuff::Path (sampleBanksFolderPath)); }
stuff::Uri Collection::getPrepareListUri() const { return stuff::Uri (getPrepareKey(), homePath()); }
stuff::Uri Collection::getMemoryListUri() const { return stuff::Uri (getMemoryKey(), homePath()); }
stuff::Uri Collection::getAutoPlayListUri() const { return stuff::Uri (getAutoPlayKey(), homePath()); }

std::unique_ptr<lube::CommandResult> Collection::runMusicNodeCommand (std::unique_ptr<MissingTracksResolver> resolver)
{
    return createResolveMissingLibraryTracksCommand (getMusicUri(), std::move (resolver))->execute();
}

core::Ref<stuff::Node> Collection::getRootNode() const
{
    return stuff::RepositoryRegistry::getRootNode (getDatabaseKey());
}

core::Ref<stuff::Node> Collection::getHistoryNode() const
{
    auto root = getRootNode();
    return root != nullptr ? root->findChild ("History") : core::Ref<stuff::Node>();
}

core::Ref<stuff::Rows> Collection::getMusicRows() const
{
    auto root = getRootNode();
    auto music = root != nullptr ? root->findChild ("Music") : core::Ref<stuff::Node>();
    return music != nullptr ? music->getRows() : core::Ref<stuff::Rows>();
}

core::Ref<stuff::Rows> Collection::getAlbumsRows() const
{
    auto root = getRootNode();
    auto albums = root != nullptr ? root->findChild ("Albums") : core::Ref<stuff::Node>();
    return albums != nullptr ? albums->getRows() : core::Ref<stuff::Rows>();
}

core::Ref<stuff::Node> Collection::getPrepareNode() const
{
    return stuff::RepositoryRegistry::getNodeAt (getPrepareKey(), juce::String ("Prepare"));
}

core::Ref<stuff::Rows> Collection::getAutoPlayRows() const
{
    return stuff::RepositoryRegistry::getRows (getAutoPlayListUri());
}

core::Ref<stuff::Node> Collection::getAutoPlayNode() const
{
    return stuff::RepositoryRegistry::getNode (getAutoPlayListUri());
}

//==============================================================================
void Collection::addDefaultDocks (stuff::NodeLinkList& list) const
{
    const stuff::Uri defaults[] = {
        stuff::Uri (getDatabaseKey(), stuff::Path (stuff::Path::absolute)),
        stuff::Uri (fileTracksKey(), stuff::Path (stuff::Path::absolute)),
        getITunesUri(),
        stuff::Uri (getPrepareKey(), homePath()),
        stuff::Uri (getAutoPlayKey(), homePath()),
    };
    for (const auto& uri : defaults)
        list.add (uri, 3);
}

void Collection::loadDocks (stuff::NodeLinkList& list) const
{
    list.clear();
    if (auto* repository = getCollectionRepository(); repository != nullptr && repository->getDatabase().isOpen())
    {
        auto& table = repository->getDatabase().getDocksTable();
        if (table.select())
        {
            for (;;)
            {
                stuff::NodeLink link;
                DocksRecord record (link);
                if (! table.next (record))
                    break;
                if ((link.flags & 4) != 0)
                    link.uri = link.uri.withAuthority (getPath());
                list.add (link);
            }
        }
    }
    if (list.isEmpty())
        addDefaultDocks (list);
}

bool Collection::saveDocks (const stuff::NodeLinkList& list)
{
    auto* repository = getCollectionRepository();
    if (repository == nullptr)
        return false;
    auto& database = repository->getDatabase();
    auto& table = database.getDocksTable();
    if (! database.beginTransaction (true))
        return false;
    bool ok = table.clear();
    for (const auto& entry : list)
    {
        stuff::NodeLink stored = entry;
        if (entry.uri.getAuthority() == getPath())
        {
            stored.uri = entry.uri.withoutAuthority();
            stored.flags |= 4;
        }
        DocksRecord record (stored);
        ok = table.insert (record) && ok;
    }
    if (! ok)
    {
        database.rollback();
        return false;
    }
    return database.commit();
}

bool Collection::optimize()
{
    auto repository = stuff::RepositoryRegistry::getRepository (getRootUri().getRoot(), true);
    core::Ref<CollectionRepository> collection (dynamic_cast<CollectionRepository*> (repository.get()));
    if (collection == nullptr)
        return false;
    // The window stays modal while the worker runs VACUUM; it is released,
    // with its hold on the repository, only once the worker has ended.
    auto window = std::make_unique<OptimizationProgressWindow> (collection);
    window->runThread (juce::Thread::Priority::normal);
    const bool done = window->succeeded();
    window.reset(); // waits for the worker without a time limit
    return done;
}

//==============================================================================
void Collection::settingChanged (settings::SettingsManager& manager, int32_t id)
{
    if (id != itunesLibraryPathSettingId)
        return;
    onITunesLibraryPathChanged (manager.getValue (id).toString());
}

void Collection::onITunesLibraryPathChanged (const juce::String& path)
{
    {
        const std::lock_guard<std::mutex> lock (itunesPathLock);
        currentITunesLibraryPath = path;
    }
    itracks_settings::setCurrentLibraryFile (path);
    auto old = getRepository (itunesId);
    if (old == nullptr || old->getAuthority() == path)
        return;
    const stuff::RepositoryRoot key (itunesTracksScheme, path);
    auto replacement = stuff::RepositoryRegistry::getRepository (key, true);
    if (replacement == nullptr)
        return; // the old library stays reachable
    addRepository (itunesId, replacement);
    const stuff::Uri uri (key, homePath());
    listeners.call ([&uri] (CollectionListener& l) { l.iTunesLibraryChanged (uri); });
}

//==============================================================================
CollectionRepository* getCollectionRepository (const stuff::Node* node)
{
    auto* repository = node != nullptr ? node->getRepository() : nullptr;
    if (repository == nullptr || repository->getAuthority().isEmpty())
        return nullptr;
    // The collection schemes open only a file a collection admitted.
    auto collection = stuff::RepositoryRegistry::getRepository ({ databaseTracksScheme, repository->getAuthority() }, true);
    return collection != nullptr && collection->isOpen() ? dynamic_cast<CollectionRepository*> (collection.get()) : nullptr;
}

core::Ref<stuff::Rows> getCollectionTracks (const stuff::Node* node)
{
    auto* collection = getCollectionRepository (node);
    auto music = collection != nullptr ? collection->getDefaultNode() : core::Ref<stuff::Node>();
    return music != nullptr ? music->getRows() : core::Ref<stuff::Rows>();
}

CollectionDatabase* getCollectionDatabase (const stuff::Node* node)
{
    auto* collection = getCollectionRepository (node);
    return collection != nullptr ? &collection->getDatabase() : nullptr;
}

bool createTemporaryIdTable (CollectionDatabase& database, const juce::String& name, const std::vector<int64_t>& ids)
{
    if (! database.execute ("CREATE TEMPORARY TABLE " + name + " (id INTEGER PRIMARY KEY);"))
        return false;
    // The table is a set: the ids go in ascending, each once, many a
    // statement, so every row lands at the end of the table.
    auto sorted = ids;
    std::sort (sorted.begin(), sorted.end());
    sorted.erase (std::unique (sorted.begin(), sorted.end()), sorted.end());
    constexpr size_t perStatement = 500;
    const auto statementFor = [&name] (size_t count)
    {
        juce::String sql ("INSERT OR IGNORE INTO " + name + " VALUES (?)");
        for (size_t i = 1; i < count; ++i)
            sql << ",(?)";
        return sql + ";";
    };
    sqlite_wrapper::Statement full (database, statementFor (perStatement));
    for (size_t start = 0; start < sorted.size(); start += perStatement)
    {
        const auto count = std::min (perStatement, sorted.size() - start);
        std::unique_ptr<sqlite_wrapper::Statement> rest;
        auto* insert = &full;
        if (count < perStatement)
            insert = (rest = std::make_unique<sqlite_wrapper::Statement> (database, statementFor (count))).get();
        if (! insert->isPrepared() && ! database.prepare (*insert))
            return false;
        insert->reset();
        for (size_t i = 0; i < count; ++i)
            insert->bindInt64 (sorted[start + i]);
        insert->step();
    }
    full.finalize();
    return true;
}
}
