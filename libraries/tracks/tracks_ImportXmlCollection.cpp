#include <tracks/tracks_ImportXmlCollection.h>

#include <core/core_MessageThread.h>
#include <core/core_ReleaseInBackground.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks/tracks_TrackProperties.h>

#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>

#include <lube/objects/lube_Command.h>

#include <utility>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tracks
{
namespace p = property;

namespace
{
ImportXmlCollectionDialogs& dialogHooks()
{
    static ImportXmlCollectionDialogs hooks;
    return hooks;
}

const juce::String importTitle() { return TRANS ("Import Third Party Database"); }

void warn (const juce::String& message)
{
    if (dialogHooks().warn)
        dialogHooks().warn (importTitle(), message);
    else
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, importTitle(), message, TRANS ("OK"));
}

core::Ref<stuff::Node> childWithId (stuff::Node& node, uint64_t id)
{
    node.ensureChildrenLoaded();
    return node.findChildAt (lube::Id (id));
}

bool isBlank (const lube::Value& value) { return value.isVoid() || value.serialize().trim().isEmpty(); }
} // namespace

void setImportXmlCollectionDialogs (ImportXmlCollectionDialogs dialogs) { dialogHooks() = std::move (dialogs); }

int askToLoadImportedTags (const juce::String& questionTitle)
{
    if (dialogHooks().askLoadTags)
        return dialogHooks().askLoadTags (questionTitle);
    juce::AlertWindow window (questionTitle,
                              TRANS ("This track already exists in current collection.\n Do you want to load tags from the imported Library?"),
                              juce::MessageBoxIconType::QuestionIcon);
    juce::ToggleButton dontAsk (TRANS ("Don't ask me again."));
    dontAsk.setName ({}); // the window would write a component's name above it
    dontAsk.setSize (260, 24);
    window.addCustomComponent (&dontAsk);
    window.addButton (TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const int answer = window.runModalLoop();
    return (answer == 1 ? 2 : 0) + (dontAsk.getToggleState() ? 0 : 1);
}

void copyImportedTags (Track& imported, Track& collectionTrack)
{
    static constexpr uint64_t properties[] = { p::name,      p::artist,    p::album,       p::genre,       p::comments,     p::year,
                                               p::rating,    p::bpm,       p::track,       p::remixedBy,   p::producer,     p::label,
                                               p::key,       p::grouping,  p::dateCreated, p::dateModified, p::albumArtist, p::disc,
                                               p::mixName,   p::originalArtist, p::dateReleased };
    const auto* entry = dynamic_cast<const XmlEntry*> (&imported);
    for (const auto property : properties)
    {
        // What the file did not say, or left blank, keeps the collection's value.
        if (entry != nullptr && ! entry->getModel().hasValue (property))
            continue;
        const auto& value = imported.getValue (lube::Id (property));
        if (isBlank (value))
            continue;
        if (value != collectionTrack.getValue (lube::Id (property)))
            collectionTrack.setValue (lube::Id (property), value);
    }
}

//==============================================================================
namespace
{
/** The entries of a phase's first slice, behind which a test can hold it. */
constexpr int firstSliceSize = 16;
} // namespace

XmlImportProgressWindow::XmlImportProgressWindow (const stuff::Uri& tracksTarget, const stuff::Uri& playlistsTarget,
                                                  stuff::Node& sourceRoot, bool replace)
    : skarn::SkarnThreadWithProgressWindow (TRANS ("Importing Library"), true, 10000), tracksUri (tracksTarget),
      playlistsUri (playlistsTarget), root (sourceRoot), replaceExisting (replace)
{
    // After a Cancel the worker only waits for its turn to end.
    goAtCancel();
}

XmlImportProgressWindow::~XmlImportProgressWindow()
{
    // The worker ends first (the base would wait for it as long): its run
    // reads these members.
    stopWorker (-1);
    core::releaseInBackground ([judgedPaths = std::move (judged)] {});
}

void XmlImportProgressWindow::run()
{
    // The entries are counted before the phase shows: a Cancel that comes
    // as soon as it shows is told with the number of the file's tracks.
    auto all = childWithId (root, 2);
    if (all != nullptr)
        if (auto sourceRows = all->getRows())
            entries = (int) sourceRows->getSize().get();
    setStatusMessage (TRANS ("Importing tracks..."));
    questionFlags = askAboutKnown ? 1 : 0;
    if (threadShouldExit())
        return;
    if (all != nullptr)
        importTracks (*all, tracksUri);
    setProgress (1.0);
}

void XmlImportProgressWindow::importTracks (stuff::Node& source, const stuff::Uri& target)
{
    auto targetRows = stuff::RepositoryRegistry::getRows (target);
    auto* rows = dynamic_cast<stuff::NodeRows*> (targetRows.get());
    auto sourceRows = source.getRows();
    if (rows == nullptr || sourceRows == nullptr)
        return;
    // The collection's rows and tracks are the message thread's (its views
    // read them as they paint): the worker drives the import and shows its
    // progress, each batch of rows going in on the message thread, the
    // update's transaction begun and ended there too.
    if (! skarn::handToMessageThread ([&]
                                      {
                                          rows->beginUpdate();
                                          updatedRows = rows;
                                          heldRows = targetRows;
                                      }))
        return;
    const auto count = sourceRows->getSize().get();
    bool firstSlice = true;
    // Slices of about 50 ms on the message thread, its loop turning between
    // two of them (the window's Cancel answers within a slice).
    int64_t next = 0;
    while (next < count)
    {
        if (threadShouldExit())
            break;
        setProgress ((double) next / (double) count);
        bool quitting = false;
        const bool handed = skarn::handToMessageThread ([&]
                                                        {
                                                            const auto until = juce::Time::getMillisecondCounterHiRes() + 50.0;
                                                            // The first is short: a test's hold comes behind it.
                                                            const auto most = firstSlice ? next + firstSliceSize : count;
                                                            while (next < count && next < most && ! quitting && juce::Time::getMillisecondCounterHiRes() < until)
                                                            {
                                                                if (auto row = sourceRows->getRow (lube::Index (next)))
                                                                    importTrackRow (*row, *rows, true);
                                                                ++next;
                                                                quitting = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                                                                           && juce::MessageManager::getInstance()->hasStopMessageBeenSent();
                                                                // The rest would be refused as well.
                                                                if (writeFailure = rows->getWriteFailure(); writeFailure.isNotEmpty())
                                                                    quitting = true;
                                                            }
                                                        });
        if (! handed || quitting || ! skarn::letMessageThreadTurn())
            break;
        if (std::exchange (firstSlice, false))
            holdForTest ("import tracks");
    }
    // The disks' sync of what the slices saved is made here, where it holds
    // nothing up: on a busy disk it takes seconds, and the message thread
    // would answer no click meanwhile.
    rows->settleUpdate();
    skarn::handToMessageThread ([this] { closeUpdate(); });
}

void XmlImportProgressWindow::closeUpdate()
{
    if (updatedRows == nullptr)
        return;
    auto* rows = updatedRows;
    updatedRows = nullptr;
    rows->endUpdate();
    if (writeFailure.isEmpty())
        writeFailure = rows->getWriteFailure();
    heldRows = nullptr;
}

int XmlImportProgressWindow::getNumPresent() const
{
    auto targetRows = stuff::RepositoryRegistry::getRows (tracksUri);
    if (targetRows == nullptr)
        return 0;
    int present = 0;
    for (const auto& id : presentIds.getIds())
        if (targetRows->getRowById (id) != nullptr)
            ++present;
    return present;
}

bool XmlImportProgressWindow::importTrackRow (stuff::Row& row, stuff::NodeRows& target, bool gridsAndCues)
{
    auto* source = dynamic_cast<Track*> (&row);
    const auto stored = TRANS ("that the collection could not store");
    if (source == nullptr || ! target.canInsert (&row))
    {
        refuse (stored, row.getLabel());
        return false;
    }
    // An entry that names no file of any system has nothing to play.
    const auto path = source->getSourceTrack()->getFilePath();
    if (path.isEmpty())
    {
        const auto* entry = dynamic_cast<const XmlEntry*> (source);
        const auto fault = entry != nullptr ? entry->getModel().getLocationFault() : XmlTrackModel::LocationFault::noLocation;
        refuse (fault == XmlTrackModel::LocationFault::noFile      ? TRANS ("whose location names no file")
                : fault == XmlTrackModel::LocationFault::lineBreak ? TRANS ("whose location holds a line break")
                                                                   : TRANS ("without a location"),
                row.getLabel());
        return false;
    }
    // What is there but no file (a device, a FIFO, a folder, a kernel entry)
    // or no track is not stored: the collection would hand it to the decks,
    // the analysis and the remote link. A file that is not there comes in,
    // missing, for the DJ to relocate.
    switch (judge (path))
    {
        case core::TrackLocation::notAFile:
            refuse (TRANS ("entry is not a file"), row.getLabel(), TRANS ("entries are not files"));
            return false;
        case core::TrackLocation::notTrackFile:
            refuse (TRANS ("entry is not a track file"), row.getLabel(), TRANS ("entries are not track files"));
            return false;
        case core::TrackLocation::lineBreak:
            refuse (TRANS ("whose location holds a line break"), row.getLabel());
            return false;
        case core::TrackLocation::track:
        case core::TrackLocation::missing: break;
    }
    const auto result = target.insertRow (&row, false);
    if (! result.accepted)
    {
        refuse (stored, row.getLabel());
        return false;
    }
    if (result.added)
    {
        addedIds.add (result.rowId);
        ++added;
    }
    presentIds.add (result.rowId);
    auto* track = dynamic_cast<Track*> (target.getRowById (result.rowId).get());
    if (track == nullptr)
        return true;
    if (! result.added)
    {
        if ((questionFlags & 1) != 0)
        {
            const auto fileName = juce::File::createFileWithoutCheckingPath (path).getFileName();
            // The update of the tracks holds the collection file while it is
            // open: it is closed while the DJ is asked, since the message
            // thread may need the file meanwhile, and opened again after.
            const bool pauseUpdate = &target == updatedRows;
            if (pauseUpdate)
                target.endUpdate();
            int answer = 0;
            if (core::isMessageThread())
                answer = askToLoadImportedTags (fileName);
            else
            {
                std::pair<juce::String, int*> question (fileName, &answer);
                juce::MessageManager::getInstance()->callFunctionOnMessageThread (
                    [] (void* context) -> void*
                    {
                        auto* args = static_cast<std::pair<juce::String, int*>*> (context);
                        *args->second = askToLoadImportedTags (args->first);
                        return nullptr;
                    },
                    &question);
            }
            questionFlags = answer;
            if (pauseUpdate)
                target.beginUpdate();
        }
        if ((questionFlags & 2) == 0)
            return true;
        copyImportedTags (*source, *track);
    }
    if (auto* imported = dynamic_cast<XmlTrack*> (source); imported != nullptr && gridsAndCues)
    {
        track->setBeatGrid (imported->getBeatGrid());
        track->setCueLoops (imported->getCueLoops());
    }
    return true;
}

core::TrackLocation XmlImportProgressWindow::judge (const juce::String& path)
{
    if (const auto known = judged.find (path); known != judged.end())
        return known->second;
    const auto verdict = judgeTrackLocation (path);
    judged.emplace (path, verdict);
    return verdict;
}

void XmlImportProgressWindow::refuse (const juce::String& reason, const juce::String& name, const juce::String& plural)
{
    ++refused;
    auto& refusal = refusals[reason];
    refusal.plural = plural;
    ++refusal.count;
    if (refusal.names.size() < 3)
        refusal.names.add (name.isNotEmpty() ? name : TRANS ("(no title)"));
}

void XmlImportProgressWindow::tellRefusals (const juce::File& collectionFile, int unmatchedPlaylistEntries) const
{
    if (refusals.empty() && unmatchedPlaylistEntries <= 0 && listEntriesLeftOut <= 0)
        return;
    const auto logLine = [&collectionFile] (const juce::String& what)
    { juce::Logger::writeToLog ("Import of " + collectionFile.getFullPathName() + ": " + what); };
    juce::StringArray lines;
    if (! refusals.empty())
        lines.add (juce::String (refused) + " "
                   + (refused == 1 ? TRANS ("entry of the collection was not imported:") : TRANS ("entries of the collection were not imported:")));
    for (const auto& [reason, refusal] : refusals)
    {
        const bool clause = refusal.plural.isNotEmpty();
        const auto line = juce::String (refusal.count) + " "
                          + (clause ? (refusal.count == 1 ? reason : refusal.plural)
                                    : (refusal.count == 1 ? TRANS ("entry") : TRANS ("entries")) + " " + reason);
        lines.add (line);
        auto named = refusal.names.joinIntoString ("\", \"");
        named << (refusal.count > refusal.names.size() ? "\", ..." : "\"");
        logLine (line + (clause ? ": not imported (\"" : " not imported (\"") + named + ")");
    }
    // "1 playlist entry ..." or "N playlist entries ...", in the box and the log.
    const auto countLine = [&] (int count, const juce::String& one, const juce::String& many, const juce::String& logged)
    {
        if (count <= 0)
            return;
        const auto line = juce::String (count) + " " + (count == 1 ? one : many);
        lines.add (line);
        logLine (line + logged);
    };
    countLine (listEntriesLeftOut, TRANS ("playlist entry names a track that was not imported"),
               TRANS ("playlist entries name a track that was not imported"), ": left out of their playlists");
    if (! emptiedLists.isEmpty())
    {
        juce::StringArray named;
        for (int i = 0; i < emptiedLists.size() && i < 3; ++i)
            named.add (emptiedLists[i]);
        const auto listed = " \"" + named.joinIntoString ("\", \"") + (emptiedLists.size() > 3 ? "\", ..." : "\"");
        countLine (emptiedLists.size(), TRANS ("playlist was made empty, since each of its entries names a track that was not imported:") + listed,
                   TRANS ("playlists were made empty, since each of their entries names a track that was not imported:") + listed, {});
    }
    countLine (unmatchedPlaylistEntries, TRANS ("playlist entry names no track of the collection"),
               TRANS ("playlist entries name no track of the collection"), ": not imported");
    warn (lines.joinIntoString ("\n"));
}

void XmlImportProgressWindow::announceTracks()
{
    auto targetRows = stuff::RepositoryRegistry::getRows (tracksUri);
    if (auto* rows = dynamic_cast<stuff::NodeRows*> (targetRows.get()))
    {
        // Rows a refused write took back are not announced.
        lube::IdSelection present;
        for (const auto& id : addedIds.getIds())
            if (rows->getRowById (id) != nullptr)
                present.add (id);
        addedIds = present;
        rows->notifyChanged();
        if (! addedIds.isEmpty())
            rows->notifyRowsAdded (addedIds);
    }
}

bool XmlImportProgressWindow::deleteNodeRecursively (stuff::Node& node)
{
    node.ensureChildrenLoaded();
    for (int i = node.getNumChildren(); --i >= 0;)
        if (auto child = node.getChild (i))
            deleteNodeRecursively (*child);
    if (auto* lists = dynamic_cast<TrackListTracks*> (node.getRows().get()))
        lists->clearIndex();
    stuff::DeleteNodeCommand command (node.getUri(), false, {});
    return lube::succeeded (command.execute().get());
}

bool XmlImportProgressWindow::importNode (stuff::Node& source, const stuff::Uri& targetParent, const juce::String& name)
{
    std::vector<PlaylistStep> pending { { core::Ref<stuff::Node> (&source), targetParent, name } };
    while (! pending.empty())
        if (! importNextNode (pending))
            return false;
    return true;
}

bool XmlImportProgressWindow::importNextNode (std::vector<PlaylistStep>& pending)
{
    if (pending.empty())
        return true;
    const auto step = pending.back();
    pending.pop_back();
    auto& source = *step.source;
    const auto& targetParent = step.parent;
    const auto& name = step.name;
    core::Ref<stuff::Node> parent;
    if (! lube::succeeded (stuff::Command::resolveTarget (targetParent, parent).get()) || parent == nullptr)
        return false;
    const auto wanted = name.isNotEmpty() ? name : source.getName();
    parent->ensureChildrenLoaded();
    if (replaceExisting)
        if (auto old = parent->findChild (wanted))
            deleteNodeRecursively (*old);

    core::Ref<stuff::Node> placeholder (new stuff::EmptyReferenceNode());
    placeholder->setFolder (source.isFolder());
    placeholder->setRenamable (true);
    placeholder->rename (parent->makeUniqueChildName (wanted));
    stuff::CreateNodeCommand create (placeholder, targetParent);
    if (! lube::succeeded (create.execute().get()) || create.getCreatedNode() == nullptr)
        return false;
    auto made = create.getCreatedNode();

    if (! source.isFolder())
    {
        auto madeRows = made->getRows();
        auto* rows = dynamic_cast<stuff::NodeRows*> (madeRows.get());
        auto sourceRows = source.getRows();
        auto tracksRows = stuff::RepositoryRegistry::getRows (tracksUri);
        auto* music = dynamic_cast<stuff::NodeRows*> (tracksRows.get());
        if (rows != nullptr && sourceRows != nullptr && music != nullptr && rows->canInsertRows())
        {
            auto count = sourceRows->getSize().get();
            if (const auto limit = made->getRowLimit().get(); limit >= 0 && limit < count)
                count = limit;
            rows->beginUpdate();
            const int leftOutBefore = listEntriesLeftOut;
            int64_t kept = 0;
            for (int64_t i = 0; i < count && ! wasCancelled(); ++i)
            {
                auto row = sourceRows->getRow (lube::Index (i));
                if (row == nullptr)
                    continue;
                // An entry naming a track the import refused (no location,
                // one that names no file of any system, or one the door
                // refused) is left out of its list and counted: through the
                // list it would come in as a track after all.
                auto* entry = dynamic_cast<Track*> (row.get());
                const auto at = entry != nullptr && entry->getSourceTrack() != nullptr ? entry->getSourceTrack()->getFilePath() : juce::String();
                if (at.trim().isEmpty() || ! core::isStored (judge (at)))
                {
                    ++listEntriesLeftOut;
                    continue;
                }
                const auto inMusic = music->insertRow (row.get(), false);
                if (music->getWriteFailure().isNotEmpty())
                {
                    rows->endUpdate();
                    return false;
                }
                if (! inMusic.accepted)
                {
                    ++listEntriesLeftOut;
                    continue;
                }
                ++kept;
                auto track = music->getRowById (inMusic.rowId);
                if (inMusic.added)
                    addedIds.add (inMusic.rowId);
                if (track == nullptr || ! rows->canInsert (track.get()) || ! rows->insertRow (track.get(), false).accepted)
                {
                    rows->endUpdate();
                    return false;
                }
            }
            rows->endUpdate();
            rows->notifyChanged();
            // A list whose every entry was left out is made all the same, and said.
            if (kept == 0 && listEntriesLeftOut > leftOutBefore)
            {
                // Named by its place below the playlists, as the tree shows it.
                auto shown = made->getUri().getPath().toString();
                if (const auto under = playlistsUri.getPath().toString(); shown.startsWith (under))
                    shown = shown.substring (under.length());
                emptiedLists.add (shown.trimCharactersAtStart ("/").trimCharactersAtEnd ("/"));
            }
        }
    }
    if (! wasCancelled() && source.isFolder())
    {
        source.ensureChildrenLoaded();
        for (int i = source.getNumChildren(); --i >= 0;)
            if (auto child = source.getChild (i))
                pending.push_back ({ child, made->getUri(), {} });
    }
    return true;
}

//==============================================================================
namespace
{
int countNodes (stuff::Node& node)
{
    int n = 1;
    if (node.isFolder())
    {
        node.ensureChildrenLoaded();
        for (int i = 0; i < node.getNumChildren(); ++i)
            if (auto child = node.getChild (i))
                n += countNodes (*child);
    }
    return n;
}
} // namespace

XmlPlaylistsProgressWindow::XmlPlaylistsProgressWindow (XmlImportProgressWindow& importPhase, stuff::Node& source,
                                                        const stuff::Uri& targetParent, const juce::String& name)
    : skarn::SkarnThreadWithProgressWindow (TRANS ("Importing Library"), true, 10000), phase (importPhase),
      pending { { core::Ref<stuff::Node> (&source), targetParent, name } }, total (countNodes (source))
{
    goAtCancel();
}

void XmlPlaylistsProgressWindow::run()
{
    setStatusMessage (TRANS ("Importing playlists..."));
    bool firstSlice = true;
    while (! threadShouldExit())
    {
        // The nodes and the collection are the message thread's: each slice
        // is made there, and the window's loop runs between two slices.
        const bool handed = skarn::handToMessageThread ([this, firstSlice]
        {
            const auto until = juce::Time::getMillisecondCounterHiRes() + 50.0;
            // The first is short: a test's hold comes behind it.
            for (int n = 0; ! pending.empty() && (! firstSlice || n < firstSliceSize) && juce::Time::getMillisecondCounterHiRes() < until; ++n)
            {
                if (! phase.importNextNode (pending))
                {
                    failed = true;
                    return;
                }
                ++done;
            }
            finished = pending.empty();
        });
        setProgress (total > 0 ? (double) done / (double) total : 1.0);
        if (! handed || finished || failed || ! skarn::letMessageThreadTurn())
            break;
        if (std::exchange (firstSlice, false))
            holdForTest ("import playlists");
    }
}

//==============================================================================
ImportXmlCollectionCommand::ImportXmlCollectionCommand (const stuff::Uri& tracksTarget, const stuff::Uri& playlistsTarget)
    : tracksUri (tracksTarget), playlistsUri (playlistsTarget)
{
}

int ImportXmlCollectionCommand::askReplaceOrAdd (stuff::Node& target, juce::String& name)
{
    target.ensureChildrenLoaded();
    if (target.findChild (name) == nullptr)
        return 3;
    int answer = 0;
    if (replaceAnswer != 0)
        answer = replaceAnswer;
    else if (dialogHooks().askReplaceOrAdd)
        answer = dialogHooks().askReplaceOrAdd (name);
    else
    {
        juce::AlertWindow window (name, TRANS ("Do you want to replace this folder or to add a new one?"),
                                  juce::MessageBoxIconType::QuestionIcon);
        window.addButton (TRANS ("Replace"), 1, juce::KeyPress ('r'));
        window.addButton (TRANS ("Add"), 2, juce::KeyPress ('a'));
        window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        answer = window.runModalLoop();
    }
    if (answer == 2)
        name = target.makeUniqueChildName (name);
    return answer;
}

std::unique_ptr<lube::CommandResult> ImportXmlCollectionCommand::execute()
{
    juce::File file;
    if (dialogHooks().chooseFile)
        file = dialogHooks().chooseFile();
    else
    {
        juce::FileChooser chooser (importTitle(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.xml;*.nml", true);
        if (chooser.browseForFileToOpen())
            file = chooser.getResult();
    }
    if (file == juce::File() || ! file.existsAsFile())
        return lube::Status::ok();
    return importFile (file);
}

std::unique_ptr<lube::CommandResult> ImportXmlCollectionCommand::importFile (const juce::File& file)
{
    const auto scheme = identifyXmlCollection (file);
    if (scheme.isEmpty())
    {
        warn (TRANS ("The collection file could not be identified"));
        return lube::Status::failure (3, "The collection file could not be identified: " + file.getFullPathName());
    }
    const stuff::RepositoryRoot key (scheme, file.getFullPathName());
    auto repository = stuff::RepositoryRegistry::getRepository (key, true);
    if (repository == nullptr || repository->getRootNode() == nullptr)
        return lube::Status::failure (10, "The collection file could not be opened: " + file.getFullPathName());
    struct Closer
    {
        stuff::Repository& r;
        ~Closer() { r.close(); }
    } closer { *repository };
    // Refreshing makes a second import of the same file read it again.
    auto sourceRoot = core::Ref<stuff::Node> (repository->getRootNode());
    if (auto* collectionRoot = dynamic_cast<XmlCollectionRootNode*> (sourceRoot.get()); collectionRoot != nullptr)
    {
        if (collectionRoot->getLoadError().isNotEmpty())
        {
            warn (TRANS ("The collection file could not be read:") + "\n" + collectionRoot->getLoadError());
            return lube::Status::failure (4, collectionRoot->getLoadError());
        }
    }

    core::Ref<stuff::Node> playlistsTarget;
    if (! lube::succeeded (resolveTarget (playlistsUri, playlistsTarget).get()) || playlistsTarget == nullptr)
        return lube::Status::failure (2, "The collection has no playlists node");

    auto sourcePlaylists = childWithId (*sourceRoot, 3);
    bool replace = false;
    juce::String folderName;
    if (sourcePlaylists != nullptr)
    {
        folderName = sourcePlaylists->getName();
        const int answer = askReplaceOrAdd (*playlistsTarget, folderName);
        if (answer == 0)
            return lube::Status::ok();
        replace = answer == 1;
    }

    if (onStarting)
        onStarting (file);
    XmlImportProgressWindow window (tracksUri, playlistsUri, *sourceRoot, replace);
    if (replaceAnswer != 0)
        window.keepKnownTracksTags();
    const bool shown = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                       && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr && ! dialogHooks().chooseFile;
    if (shown)
        window.runThread (juce::Thread::Priority::low);
    else
        window.run();
    window.closeUpdate();
    window.announceTracks();

    const auto stopped = [&] (const juce::String& failure, bool listsMade)
    {
        const int missing = std::max (0, window.getNumEntries() - window.getNumPresent());
        auto message = failure + ": " + juce::String (missing) + " " + TRANS ("of") + " " + juce::String (window.getNumEntries()) + " "
                       + TRANS ("tracks of") + " " + file.getFileName() + " " + TRANS ("were not imported");
        if (sourcePlaylists != nullptr && ! listsMade)
            message << ", " << TRANS ("nor its playlists");
        message << ".";
        juce::Logger::writeToLog ("Library import stopped: " + message);
        warn (message);
        return lube::Status::failure (writeFailedCode, message);
    };
    if (window.getWriteFailure().isNotEmpty())
        return stopped (window.getWriteFailure(), false);
    // Cancelled: what came in stays, and one box says how much; the
    // playlists do not come (with the tracks cut short they would name
    // tracks that are not there), nor are the refused entries told.
    const auto cancelledImport = [&]
    {
        auto message = TRANS ("The import was cancelled") + ": " + juce::String (window.getNumPresent()) + " " + TRANS ("of") + " "
                       + juce::String (window.getNumEntries()) + " " + TRANS ("tracks of") + " " + file.getFileName() + " "
                       + TRANS ("were imported");
        if (sourcePlaylists != nullptr)
            message << ", " << TRANS ("no playlist");
        message << ".";
        juce::Logger::writeToLog ("Library import cancelled: " + message);
        warn (message);
        return lube::Status::failure (5, "The import was cancelled");
    };
    if (window.wasCancelled())
        return cancelledImport();

    // The lists with their entries, and any track they add, in one
    // transaction: all of them or none.
    auto musicRows = stuff::RepositoryRegistry::getRows (tracksUri);
    auto* music = dynamic_cast<stuff::NodeRows*> (musicRows.get());
    if (sourcePlaylists != nullptr)
    {
        const bool atomic = music != nullptr && music->beginAtomicChange();
        bool made = true;
        if (shown)
        {
            XmlPlaylistsProgressWindow lists (window, *sourcePlaylists, playlistsUri, folderName);
            lists.runThread (juce::Thread::Priority::low);
            made = ! lists.hasFailed();
            if (lists.wasCancelled() || (! lists.hasFinished() && ! lists.hasFailed()))
            {
                // Cancelled (even as its last list was made: the DJ asked
                // for none), or the program quits: the lists go with what
                // the file takes back, all of them.
                if (atomic)
                    music->endAtomicChange (false);
                playlistsTarget->refresh();
                window.announceTracks();
                juce::Logger::writeToLog ("Library import stopped in its playlist phase: " + file.getFullPathName());
                if (lists.wasCancelled())
                    return cancelledImport();
                return lube::Status::failure (5, "The import was cancelled");
            }
        }
        else
            made = window.importNode (*sourcePlaylists, playlistsUri, folderName);
        const auto failure = music != nullptr ? music->getWriteFailure() : juce::String();
        if (atomic && ! music->endAtomicChange (made || failure.isEmpty()))
        {
            // The nodes made in memory go with what the file took back.
            playlistsTarget->refresh();
            window.announceTracks();
            return stopped (failure.isNotEmpty() ? failure : TRANS ("The collection could not be written"), false);
        }
    }

    if (scheme == XmlCollectionKind::virtualDj.scheme)
    {
        const auto folder = file.getParentDirectory().getChildFile ("Playlists");
        playlistsTarget->ensureChildrenLoaded();
        if (auto imported = playlistsTarget->findChild (folderName))
        {
            ImportPlaylistDirectoryCommand directory (imported->getUri(), folder.getFullPathName());
            const auto listed = directory.execute();
            // The lists beside the database that did not come in are named.
            if (auto* status = dynamic_cast<lube::Status*> (listed.get()); status != nullptr && ! status->isOk() && folder.isDirectory())
                warn (status->getMessage());
        }
    }
    const auto* source = dynamic_cast<const XmlCollectionRepository*> (repository.get());
    window.tellRefusals (file, source != nullptr && source->getLibrary() != nullptr ? source->getLibrary()->unmatchedPlaylistEntries : 0);
    if (window.wasCancelled())
        return lube::Status::failure (5, "The import was cancelled");
    return lube::Status::ok();
}
} // namespace tracks
