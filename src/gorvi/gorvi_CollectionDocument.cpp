#include "gorvi_CollectionDocument.h"
#include "gorvi_ChoiceWindows.h"
#include "gorvi_Migration.h"
#include "gorvi_MigrationRecord.h"
#include "gorvi_MissingTracksEditor.h"

#include <core/core_MessageThread.h>
#include <core/core_RegularFile.h>
#include <druvo/base/druvo_UiBehaviour.h>
#include <druvo/deck/druvo_CollectionPort.h>
#include <druvo/deck/druvo_GorviPlayer.h>
#include <program/program_Application.h>
#include <program/program_Program.h>
#include <settings/settings_RecentlyOpenedSessionsSettings.h>
#include <settings/settings_SettingsFile.h>
#include <settings/settings_SettingsManager.h>
#include <skarn/skarn_SkarnThreadWithProgressWindow.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <services/services_Services.h>
#include <task/task_TaskManager.h>
#include <tracks/tracks_ImportXmlCollection.h>
#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_TrackCommands.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_CollectionRepair.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <optional>

namespace gorvi
{
namespace
{
settings::SettingsManager* documentSettings = nullptr;
DeckEmptyingCheck* installedDeckCheck = nullptr;

// The start's opening: a collection the DJ could not have because another
// program holds it stays first in the recent list, whatever is opened in its
// place meanwhile, and a DJ who chose to quit there gets no new collection.
struct StartingUp
{
    bool active = false;
    juce::File keptFirst;
    bool quitChosen = false;
};
StartingUp startingUp;

// The modal windows of the program.
class WindowDialogs final : public DocumentDialogs
{
public:
    bool askOkCancel (const juce::String& title, const juce::String& message) override
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon, title, message,
                                                   {}, {}, nullptr, nullptr);
    }
    void showWarning (const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, title, message, TRANS ("OK"));
    }
    int askMigrationChoice() override { return runModal (std::make_unique<MigrationChoiceWindow>()); }
    int askInterruptedMigration (const juce::String& message) override
    {
        return runModal (std::make_unique<InterruptedMigrationWindow> (message));
    }
    int askOverwriteChoice() override { return runModal (std::make_unique<OverwriteChoiceWindow>()); }
    int askDamagedChoice (const juce::String& message) override { return runModal (std::make_unique<DamagedCollectionWindow> (message)); }
    int askLockedChoice (const juce::String& message, bool atStart) override
    {
        return runModal (std::make_unique<LockedCollectionWindow> (message, atStart));
    }
    int askName (const juce::String& title, const juce::String& prompt, juce::String& text) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::AlertWindow window (title, prompt, juce::MessageBoxIconType::NoIcon);
        window.addTextEditor ("NameEditor", text);
        window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));
        const int result = window.runModalLoop();
        text = window.getTextEditorContents ("NameEditor");
        return result;
#else
        juce::ignoreUnused (title, prompt, text);
        return 0;
#endif
    }
    juce::File chooseFileToSave (const juce::String& title, const juce::File& start, const juce::String& filter, bool warn) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, start, filter, true);
        return chooser.browseForFileToSave (warn) ? chooser.getResult() : juce::File();
#else
        juce::ignoreUnused (title, start, filter, warn);
        return {};
#endif
    }
    juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& filter) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, start, filter, true);
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
#else
        juce::ignoreUnused (title, start, filter);
        return {};
#endif
    }
    juce::Array<juce::File> chooseItemsToImport (const juce::String& title, const juce::File& start,
                                                 const juce::String& filter, bool folders) override
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::FileChooser chooser (title, start, filter, true);
        const bool chosen = folders ? chooser.browseForMultipleFilesOrDirectories() : chooser.browseForMultipleFilesToOpen();
        return chosen ? chooser.getResults() : juce::Array<juce::File>();
#else
        juce::ignoreUnused (title, start, filter, folders);
        return {};
#endif
    }

private:
    static int runModal (std::unique_ptr<juce::AlertWindow> window)
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        window->centreAroundComponent (nullptr, window->getWidth(), window->getHeight());
        return window->runModalLoop();
#else
        return 0;
#endif
    }
};

DocumentDialogs& dialogs()
{
    static WindowDialogs windows;
    auto* installed = druvo::UiBehaviour::current().documentDialogs;
    return installed != nullptr ? *installed : windows;
}

tracks_db::Collection* openCollection() { return druvo::getCollectionPort().getPointer(); }

settings::RecentlyOpenedSessionsSettings* recentList()
{
    return documentSettings != nullptr ? documentSettings->getRecentSessions() : nullptr;
}

juce::File mostRecentCollection()
{
    auto* recent = recentList();
    return recent != nullptr && recent->getNumItems() > 0 ? recent->getItem (0) : juce::File();
}

bool hasExtension (const juce::File& file, const char* wildcard)
{
    return file.getFileName().matchesWildcard (wildcard, true);
}

juce::File withCollectionExtension (const juce::File& file)
{
    return file.hasFileExtension (CollectionDocument::extension)
               ? file
               : juce::File (file.getFullPathName() + CollectionDocument::extension);
}

void showOpeningFailure (const juce::File& file, const juce::String& why)
{
    dialogs().showWarning (TRANS ("Collection opening failed"), TRANS ("Could not open") + ": " + file.getFullPathName() + "\n" + why);
}

void showOpeningFailure (const juce::File& file)
{
    showOpeningFailure (file, TRANS ("The file is not a valid collection file, or it may be locked by another process."));
}

// Asked only while a collection is open: may both decks be emptied?
// The session's decks, as the deck registry holds them.
class RegistryDeckCheck final : public DeckEmptyingCheck
{
public:
    bool canEmptyDeck (int deckIndex) override
    {
        auto* registry = PlayerRegistry::getInstance();
        auto deck = registry != nullptr ? registry->getPlayer (deckIndex) : core::Ref<Player>();
        return deck == nullptr || deck->canUnload();
    }
};

DeckEmptyingCheck& deckCheck()
{
    static RegistryDeckCheck registryCheck;
    return installedDeckCheck != nullptr ? *installedDeckCheck : registryCheck;
}

bool decksMayBeEmptied (const juce::File& file)
{
    if (openCollection() == nullptr)
        return true;
    if (deckCheck().canEmptyDeck (0) && deckCheck().canEmptyDeck (1))
        return true;
    return dialogs().askOkCancel (TRANS ("Open collection") + " : " + file.getFileNameWithoutExtension(),
                                  "\n" + TRANS ("Audio playback will be stopped and players will be emptied. Are you sure you want to continue?"));
}

bool openDatabase (const juce::File& file);

// Another program holds the collection: it is said at once (a lock is not
// waited out behind the splash) and the program waits for the DJ, who may try
// again as often as it takes. True once the lock has gone.
bool lockedCollectionCleared (const juce::File& file)
{
    for (bool again = false;; again = true)
    {
        juce::Logger::writeToLog ("The collection " + file.getFullPathName() + " is locked by another process");
        auto message = TRANS ("Could not open") + ": " + file.getFullPathName() + "\n" + TRANS ("The file is locked by another process.");
        if (again)
            message << " " << TRANS ("It is still locked.");
        message << "\n\n" << TRANS ("The collection waits for it: close the program that has it open, then choose \"Try Again\".");
        const int answer = dialogs().askLockedChoice (message, startingUp.active);
        if (answer == 1)
        {
            if (! tracks_db::isCollectionFileLocked (file))
                return true;
            continue;
        }
        if (startingUp.active)
        {
            startingUp.keptFirst = file;
            startingUp.quitChosen = answer == 3;
        }
        return false;
    }
}

// The program's own opening of the file (a collection open meanwhile, a
// migration's target) holds its lock: that is no other program's.
bool heldByThisProgram (const juce::File& file)
{
    auto held = stuff::RepositoryRegistry::getRepository (tracks_db::databaseTracksKey (file.getFullPathName()), false);
    return held != nullptr && held->isOpen();
}

void showReadOnlyWarning (const juce::File& file)
{
    dialogs().showWarning (TRANS ("Collection opened read-only"),
                           file.getFullPathName() + "\n"
                               + TRANS ("The collection file or its folder cannot be written: the collection is open for browsing, "
                                        "loading and playing, and no change to it is saved."));
}

// A write refused on a read-only collection is told once each time such a
// collection is opened (it reaches here from any thread).
std::mutex readOnlyLock;
juce::StringArray readOnlyWarned;

void writeRefused (const juce::String& path)
{
    {
        const std::lock_guard<std::mutex> lock (readOnlyLock);
        if (readOnlyWarned.contains (path))
            return;
        readOnlyWarned.add (path);
    }
    juce::MessageManager::callAsync ([path]
    {
        dialogs().showWarning (TRANS ("Change not saved"),
                               path + "\n" + TRANS ("The collection is read-only: the change cannot be saved."));
    });
}

bool openRepairedCopy (const juce::File& file)
{
    const auto working = getNonexistentFile (file.getSiblingFile (file.getFileNameWithoutExtension() + " (repairing)"
                                                                  + file.getFileExtension()));
    int copied = 0;
    if (! tracks_db::copyReadableCollection (file, working, copied))
    {
        dialogs().showWarning (TRANS ("Collection repair failed"),
                               file.getFullPathName() + "\n"
                                   + TRANS ("No copy could be made: the collection's tables cannot be read. The file was left as it is."));
        return false;
    }
    // The damaged bytes stay as they are under a name that says so; the
    // copy takes the collection's name, so the recent list finds it.
    const auto kept = tracks_db::getDamagedCollectionName (file);
    if (! file.moveFileTo (kept))
    {
        const auto beside = getNonexistentFile (file.getSiblingFile (file.getFileNameWithoutExtension() + " (repaired)"
                                                                     + file.getFileExtension()));
        if (! working.moveFileTo (beside))
            return openDatabase (working);
        return openDatabase (beside);
    }
    if (! working.moveFileTo (file))
        return openDatabase (working);
    return openDatabase (file);
}

bool offerRepairOrAnother (const juce::File& file, const tracks_db::CollectionFileReport& report)
{
    const auto message = TRANS ("The collection is damaged: N of M tracks could be read")
                             .replace ("N", juce::String (report.readableTracks))
                             .replace ("M", juce::String (report.totalTracks))
                         + "\n" + file.getFullPathName() + "\n\n"
                         + TRANS ("A repaired copy holds everything that can be read; the damaged file is kept beside it as")
                         + " \"" + tracks_db::getDamagedCollectionName (file).getFileName() + "\".";
    switch (dialogs().askDamagedChoice (message))
    {
        case 1:
            return openRepairedCopy (file);
        case 2:
        {
            const auto other = dialogs().chooseFileToOpen (TRANS ("Open collection") + "...", file.getParentDirectory(),
                                                           CollectionDocument::openFilter);
            return other != juce::File() && other != file && CollectionDocument::openFile (other, true);
        }
        default:
            return false;
    }
}

// Says why the file did not open, and offers the way out there is.
bool openingRefused (const juce::File& file)
{
    const auto report = tracks_db::inspectCollectionFile (file);
    const auto folder = file.getParentDirectory();
    switch (report.state)
    {
        case tracks_db::CollectionFileReport::damaged:
            return offerRepairOrAnother (file, report);
        case tracks_db::CollectionFileReport::foreign:
            dialogs().showWarning (TRANS ("Collection opening failed"),
                                   TRANS ("Could not open") + ": " + file.getFullPathName() + "\n"
                                       + TRANS ("The file is a database of another program, not a collection. It was left as it is."));
            return false;
        case tracks_db::CollectionFileReport::missing:
            if (! folder.hasWriteAccess())
            {
                dialogs().showWarning (TRANS ("Collection opening failed"),
                                       TRANS ("Could not make") + ": " + file.getFullPathName() + "\n"
                                           + TRANS ("The folder cannot be written") + ": " + folder.getFullPathName());
                return false;
            }
            break;
        case tracks_db::CollectionFileReport::unreadable:
            // Not SQLite, or so cut short that no table of it reads.
            showOpeningFailure (file, TRANS ("The file is not a collection file: none of its tables can be read. It was left as it is."));
            return false;
        case tracks_db::CollectionFileReport::locked:
            // Taken while it was being opened.
            return lockedCollectionCleared (file) && openDatabase (file);
        case tracks_db::CollectionFileReport::sound:
            break;
    }
    showOpeningFailure (file, TRANS ("The file could not be opened as a collection. It was left as it is."));
    return false;
}

// While a drop is imported its items are listed beside the collection; a
// list found at the next opening is an import that was stopped.
juce::File importingListOf (const juce::File& collection)
{
    return collection.getSiblingFile (collection.getFileName() + ".importing");
}

// Every import into a collection's lists, whoever started it (a drop on the
// browser, a deck, a menu command).
class ImportList final : public stuff::ImportFilesRowsCommand::Watcher
{
public:
    void importStarting (const stuff::Uri& destination, const juce::StringArray& files) override
    {
        if (const auto file = collectionOf (destination); file != juce::File())
            importingListOf (file).replaceWithText (files.joinIntoString ("\n"));
    }
    void importEnded (const stuff::Uri& destination) override
    {
        if (const auto file = collectionOf (destination); file != juce::File())
            importingListOf (file).deleteFile();
    }
    // The list stays (when the disk let it be written): the next opening
    // offers the files that did not come in.
    void importStopped (const stuff::Uri& destination, const juce::String& message) override
    {
        // An import into a file being built (a migration's) is told by its builder.
        if (collectionOf (destination) == juce::File())
            return;
        juce::Logger::writeToLog ("Import stopped: " + message);
        if (core::isMessageThread())
            dialogs().showWarning (TRANS ("Import stopped"), message);
        else
            juce::MessageManager::callAsync ([message] { dialogs().showWarning (TRANS ("Import stopped"), message); });
    }

private:
    static juce::File collectionOf (const stuff::Uri& destination)
    {
        const auto& path = destination.getAuthority();
        return juce::File::isAbsolutePath (path) && path.endsWithIgnoreCase (CollectionDocument::extension) ? juce::File (path)
                                                                                                          : juce::File();
    }
};

void dropOnMusicNode (const juce::Array<juce::File>& items);

// Asks "Import stopped" with the message; "OK" finishes the import into the
// collection that was asked about, once its opening has ended.
void offerToFinish (tracks_db::Collection& collection, const juce::String& message, std::function<void()> finish)
{
    juce::Logger::writeToLog ("Import stopped: " + message);
    if (! dialogs().askOkCancel (TRANS ("Import stopped"), message))
        return;
    const auto path = collection.getFile();
    juce::MessageManager::callAsync ([finish = std::move (finish), path]
    {
        if (auto* open = openCollection(); open != nullptr && open->getFile() == path)
            finish();
    });
}

// Tells about an import stopped before it ended and offers to import the
// files it did not reach, once the collection is open.
void tellAboutAStoppedImport (tracks_db::Collection& collection)
{
    const auto list = importingListOf (collection.getFile());
    if (! list.existsAsFile())
        return;
    juce::StringArray items;
    items.addLines (list.loadFileAsString());
    list.deleteFile();
    auto rows = collection.getMusicRows();
    auto* tracks = dynamic_cast<tracks_db::CollectionTracks*> (rows.get());
    if (tracks == nullptr)
        return;
    int dropped = 0;
    juce::Array<juce::File> missing;
    const auto count = [&] (const juce::File& file)
    {
        if (! tracks::isTrackFile (file))
            return;
        ++dropped;
        if (! tracks->containsFile (file.getFullPathName()))
            missing.add (file);
    };
    for (const auto& item : items)
    {
        if (! juce::File::isAbsolutePath (item))
            continue;
        const juce::File file (item);
        if (file.isDirectory())
            for (const auto& entry : juce::RangedDirectoryIterator (file, true, "*", juce::File::findFiles))
                count (entry.getFile());
        else
            count (file);
    }
    if (missing.isEmpty())
        return;
    const auto message = TRANS ("The last import was stopped before it ended") + ": " + juce::String (missing.size()) + " "
                         + TRANS ("of") + " " + juce::String (dropped) + " "
                         + TRANS ("dropped files were not imported. Import them now?");
    offerToFinish (collection, message, [missing] { dropOnMusicNode (missing); });
}

// While a library of another program is imported, its file is named beside
// the collection; a name found at the next opening is an import that was
// stopped.
juce::File libraryImportRecordOf (const juce::File& collection)
{
    return collection.getSiblingFile (collection.getFileName() + ".importing-library");
}

void importLibrary (const juce::File& library, bool again);

// Tells about a library import stopped before it ended and offers to make
// it again (its folder of lists replaced), once the collection is open.
void tellAboutAStoppedLibraryImport (tracks_db::Collection& collection)
{
    const auto record = libraryImportRecordOf (collection.getFile());
    if (! record.existsAsFile())
        return;
    const auto path = record.loadFileAsString().trim();
    record.deleteFile();
    if (! juce::File::isAbsolutePath (path))
        return;
    const juce::File library (path);
    const auto message = TRANS ("The import of") + " " + library.getFullPathName() + " "
                         + TRANS ("was stopped before it ended: its playlists may not all be in the collection. Import it again?");
    offerToFinish (collection, message, [library] { importLibrary (library, true); });
}

bool openDatabase (const juce::File& file)
{
    static ImportList importList;
    static const bool handlerInstalled = [] {
        sqlite_wrapper::Database::setWriteRefusedHandler (writeRefused);
        stuff::ImportFilesRowsCommand::setWatcher (&importList);
        return true;
    }();
    juce::ignoreUnused (handlerInstalled);

    if (! heldByThisProgram (file) && tracks_db::isCollectionFileLocked (file) && ! lockedCollectionCleared (file))
        return false;
    auto collection = tracks_db::Collection::create (file, documentSettings);
    if (collection == nullptr)
        return openingRefused (file);
    if (auto* recent = recentList())
    {
        const auto listed = [recent] {
            juce::StringArray paths;
            for (int i = 0; i < recent->getNumItems(); ++i)
                paths.add (recent->getItem (i).getFullPathName());
            return paths;
        };
        const auto before = listed();
        recent->add (file);
        // Opened in place of a locked one: behind it.
        if (startingUp.keptFirst != juce::File() && startingUp.keptFirst != file)
            recent->add (startingUp.keptFirst);
        const bool changed = listed() != before;
        // Written at once: a program killed in this session opens this
        // collection again at its next start (and tells what was cut short).
        if (auto* settingsFile = dynamic_cast<settings::SettingsFile*> (documentSettings); settingsFile != nullptr && changed)
            settingsFile->saveSoon();
    }
    druvo::getCollectionPort().setReference (collection);
    auto* repository = collection->getCollectionRepository();
    if (repository != nullptr && repository->getDatabase().isReadOnly())
    {
        {
            const std::lock_guard<std::mutex> lock (readOnlyLock);
            readOnlyWarned.removeString (collection->getPath());
        }
        showReadOnlyWarning (file);
    }
    tellAboutAStoppedImport (*collection);
    tellAboutAStoppedLibraryImport (*collection);
    return true;
}

// Names the target of a "Save collection as" while its copy is made.
juce::File copyRecordFile() { return MigrationRecord::getRecordFile().getSiblingFile ("collection-copy.running"); }

// What a copy the program was killed in left beside its target goes.
void removeInterruptedCopy()
{
    const auto record = copyRecordFile();
    if (! record.existsAsFile())
        return;
    // A record is one path; anything far larger is not one.
    const auto path = record.getSize() < 64 * 1024 ? record.loadFileAsString().trim() : juce::String();
    if (juce::File::isAbsolutePath (path))
    {
        const juce::File target (path);
        if (const int removed = tracks_db::Collection::removeCopyLeftovers (core::followLinks (target)); removed > 0)
            juce::Logger::writeToLog ("The copy of the collection to " + path + " was cut short; what it left was removed");
    }
    record.deleteFile();
}

// Below this much free space a failed write is taken for a full disk.
constexpr juce::int64 fullDiskBytes = 1024 * 1024;

// Why the folder cannot take a collection, when it says; empty else.
juce::String writeRefusalOf (const juce::File& folder)
{
    if (! folder.isDirectory() || ! folder.hasWriteAccess())
        return TRANS ("The folder cannot be written") + ": " + folder.getFullPathName();
    if (folder.getBytesFreeOnVolume() < fullDiskBytes)
        return TRANS ("The disk is full") + ": " + folder.getFullPathName();
    return {};
}

void showMigrationFailure (const juce::File& legacyFile, const juce::File& target, const juce::String& cause)
{
    dialogs().showWarning (TRANS ("Migration failed"),
                           TRANS ("The migration of LIBRARY stopped.").replace ("LIBRARY", legacyFile.getFullPathName()) + "\n"
                               + cause + "\n" + TRANS ("Nothing was saved as") + " " + target.getFullPathName() + ".");
}

// "1 library track was ..." or "N library tracks were ...".
juce::String countOf (int n, const char* one, const char* many)
{
    return juce::String (n) + " " + (n == 1 ? TRANS (one) : TRANS (many));
}

juce::String firstFew (const juce::StringArray& paths)
{
    constexpr int listed = 5;
    juce::String text;
    // A line break in a path is shown as its escape, on the path's own line.
    for (int i = 0; i < paths.size() && i < listed; ++i)
        text << "\n    " << paths[i].replace ("\n", "\\n").replace ("\r", "\\r");
    if (paths.size() > listed)
        text << "\n    ...";
    return text;
}

// The end of a migration that left library tracks out says how many and why.
void tellWhatWasLeftOut (const juce::File& legacyFile, const MigrationSummary& summary)
{
    if (summary.leftOut() == 0 && summary.listEntriesLeftOut == 0)
        return;
    juce::String text = TRANS ("The migration of LIBRARY ended").replace ("LIBRARY", legacyFile.getFileName()) + ": "
                        + juce::String (summary.migrated) + " " + TRANS ("of") + " " + juce::String (summary.libraryTracks) + " "
                        + TRANS ("library tracks are in the collection.");
    if (! summary.missing.isEmpty())
        text << "\n\n"
             << countOf (summary.missing.size(), "library track was left out because its file is missing",
                         "library tracks were left out because their files are missing")
             << ":" << firstFew (summary.missing);
    if (! summary.notFiles.isEmpty())
        text << "\n\n"
             << countOf (summary.notFiles.size(), "library track was left out because it is not a file",
                         "library tracks were left out because they are not files")
             << ":" << firstFew (summary.notFiles);
    if (! summary.notTracks.isEmpty())
        text << "\n\n"
             << countOf (summary.notTracks.size(), "library track was left out because it is not a track file",
                         "library tracks were left out because they are not track files")
             << ":" << firstFew (summary.notTracks);
    if (! summary.lineBreaks.isEmpty())
        text << "\n\n"
             << countOf (summary.lineBreaks.size(), "library track was left out because its location holds a line break",
                         "library tracks were left out because their locations hold a line break")
             << ":" << firstFew (summary.lineBreaks);
    if (summary.refused > 0)
        text << "\n\n" << countOf (summary.refused, "file could not be read", "files could not be read");
    if (summary.listEntriesLeftOut > 0)
        text << "\n\n"
             << countOf (summary.listEntriesLeftOut, "playlist entry names a track that was not imported",
                         "playlist entries name a track that was not imported");
    if (! summary.listsMadeEmpty.isEmpty())
        text << "\n\n"
             << countOf (summary.listsMadeEmpty.size(), "playlist was made empty, since each of its entries names a track that was not imported",
                         "playlists were made empty, since each of their entries names a track that was not imported")
             << ":" << firstFew (summary.listsMadeEmpty);
    dialogs().showWarning (TRANS ("Migration ended"), text);
}

// A copy of the collection to merge into, made through SQLite (a journal
// left beside it is rolled back first), for the working file.
bool copyCollection (const juce::File& from, const juce::File& to)
{
    if (auto* open = openCollection(); open != nullptr && core::isSameFile (open->getFile(), from))
        return static_cast<bool> (open->saveCopyTo (to));
    auto other = tracks_db::Collection::create (from, documentSettings);
    if (other == nullptr)
        return false;
    const bool copied = static_cast<bool> (other->saveCopyTo (to));
    other->close();
    return copied;
}

// The migration of the record's library into its target: built in the
// target's working file under a record of the run, checked whole, then
// given the target's name in one rename and opened. A run that fails, or
// is cut short, leaves nothing under the target's name (a collection merged
// into or overwritten stays as it was), and its working files go.
bool migrateInto (const MigrationRecord& run)
{
    const auto& legacyFile = run.library;
    const auto& target = run.target;
    const auto working = MigrationRecord::workingFileOf (target);
    const auto folder = target.getParentDirectory();
    folder.createDirectory();
    MigrationRecord::removeWorkingFiles (target);
    if (const auto refusal = writeRefusalOf (folder); refusal.isNotEmpty())
    {
        juce::Logger::writeToLog ("Migration of " + legacyFile.getFullPathName() + ": " + refusal);
        showMigrationFailure (legacyFile, target, refusal);
        return false;
    }
    if (! run.write())
        juce::Logger::writeToLog ("Migration of " + legacyFile.getFullPathName() + ": no record of the run could be written in "
                                  + MigrationRecord::getRecordFile().getFullPathName());

    const auto fail = [&] (const juce::String& cause)
    {
        // Asked before the working files go: they hold the disk's space.
        auto refusal = writeRefusalOf (folder);
        MigrationRecord::removeWorkingFiles (target);
        MigrationRecord::clear();
        if (refusal.isEmpty())
            refusal = cause;
        juce::Logger::writeToLog ("Migration of " + legacyFile.getFullPathName() + " into " + target.getFullPathName()
                                  + " failed" + (refusal.isNotEmpty() ? ": " + refusal : juce::String()));
        if (refusal.isNotEmpty())
            showMigrationFailure (legacyFile, target, refusal);
        else
            showOpeningFailure (legacyFile);
        return false;
    };
    if (run.merge && ! copyCollection (target, working))
        return fail (TRANS ("The collection to merge into could not be copied") + ": " + target.getFullPathName());

    MigrationSummary summary;
    auto migrated = Migration::run (legacyFile, working, documentSettings, nullptr, &summary);
    // A library that does not read is a failed opening of it; a later step
    // that fails is named.
    if (migrated == nullptr && summary.targetRefused)
        return fail (TRANS ("The collection could not be made") + ": " + working.getFullPathName());
    if (migrated == nullptr)
        return fail (summary.failedStep.isEmpty() || summary.failedStep == TRANS ("Loading Tracks")
                         ? juce::String()
                         : TRANS ("The step STEP failed.").replace ("STEP", "\"" + summary.failedStep + "\""));
    // Closed, with everything written, before it is looked at and renamed.
    migrated->close();
    migrated = nullptr;
    // A write the disk refused during the steps shows here: every migrated
    // track must read back from the file.
    const auto written = tracks_db::inspectCollectionFile (working);
    if (written.state != tracks_db::CollectionFileReport::sound || written.totalTracks < summary.migrated)
        return fail (TRANS ("The migrated collection could not be written whole") + ": " + working.getFullPathName());

    // The open collection lets go of its file when it is the one replaced,
    // however the target's path is spelt.
    const auto openedFile = openCollection() != nullptr ? openCollection()->getFile() : juce::File();
    const bool replacingOpen = openedFile != juce::File() && core::isSameFile (openedFile, target);
    if (replacingOpen)
    {
        druvo::getCollectionPort().setReference (nullptr);
        // Someone still holding it keeps the file open: renamed over, its
        // writes would go to a file nobody opens again.
        const bool stillOpen = [&openedFile]
        {
            auto held = stuff::RepositoryRegistry::getRepository (tracks_db::databaseTracksKey (openedFile.getFullPathName()), false);
            return held != nullptr && held->isOpen();
        }();
        if (stillOpen)
        {
            fail (TRANS ("The collection is still in use") + ": " + target.getFullPathName());
            openDatabase (openedFile);
            return false;
        }
    }
    if (! MigrationRecord::moveWorkingFileToTarget (target))
    {
        fail (TRANS ("The migrated collection could not take its name") + ": " + target.getFullPathName());
        // The collection let go of is opened again as it was.
        if (replacingOpen)
            openDatabase (openedFile);
        return false;
    }
    MigrationRecord::clear();
    // A stopped import's list belonged to the collection overwritten.
    if (! run.merge)
        importingListOf (target).deleteFile();
    if (auto* recent = recentList())
        recent->remove (legacyFile);
    const bool opened = openDatabase (target);
    tellWhatWasLeftOut (legacyFile, summary);
    return opened;
}

// "Migrate Now": the target is chosen (an existing one merged into or
// overwritten), the library migrated into it, and the target opened in
// place of the library on the recent list.
bool migrateAndOpen (const juce::File& legacyFile)
{
    auto chosen = dialogs().chooseFileToSave (TRANS ("Save migrated collection to") + "...",
                                              CollectionDocument::suggestMigrationTarget (legacyFile), CollectionDocument::pattern, false);
    if (chosen == juce::File())
        return false;
    // Through a link the file it names is the target (the link stays); a
    // folder, FIFO or device under the name is no target.
    chosen = core::followLinks (chosen.withFileExtension (CollectionDocument::extension));
    if (chosen.exists() && core::checkRegularFile (chosen) != core::FileOpening::opened)
        return false;
    const bool merge = chosen.existsAsFile() && dialogs().askOverwriteChoice() != 2;
    return migrateInto ({ legacyFile, chosen, merge });
}

// A migration cut short at an earlier run: its working files go, and the
// DJ is asked to run it again ("Later" asks again at the next start).
void offerInterruptedMigration()
{
    const auto record = MigrationRecord::read();
    if (! record.has_value())
    {
        MigrationRecord::clear();
        return;
    }
    MigrationRecord::removeWorkingFiles (record->target);
    const auto library = record->library.getFullPathName();
    juce::Logger::writeToLog ("The migration of " + library + " into " + record->target.getFullPathName() + " was interrupted");
    if (! record->library.existsAsFile())
    {
        MigrationRecord::clear();
        return;
    }
    const auto message = TRANS ("The migration of LIBRARY was interrupted.").replace ("LIBRARY", library) + "\n"
                         + TRANS ("Nothing was saved as") + " " + record->target.getFullPathName() + ".";
    if (dialogs().askInterruptedMigration (message) == 1)
        migrateInto (*record);
}

void dropOnMusicNode (const juce::Array<juce::File>& items)
{
    auto* collection = openCollection();
    auto provider = stuff::NodeCommandProvider::getInstance();
    if (items.isEmpty() || collection == nullptr || provider == nullptr)
        return;
    juce::StringArray paths;
    for (const auto& item : items)
        paths.add (item.getFullPathName());
    if (auto command = provider->getFilesDropCommand (collection->getMusicUri(), paths))
    {
        command->execute();
        // Told through the document's dialogs, like its other warnings.
        if (auto* import = dynamic_cast<const stuff::MoveCommand*> (command.get()); import != nullptr && ! import->getRefusedFiles().empty())
            dialogs().showWarning (TRANS ("Files Not Added"), stuff::describeRefusedFiles (import->getRefusedFiles()));
    }
}
} // namespace

//==============================================================================
juce::File getNonexistentFile (const juce::File& file)
{
    if (! file.exists())
        return file;
    const auto folder = file.getParentDirectory();
    const auto base = file.getFileNameWithoutExtension();
    const auto ext = file.getFileExtension();
    for (int n = 0;; ++n)
    {
        auto candidate = folder.getChildFile (base + "_" + juce::String (n) + ext);
        if (! candidate.exists())
            return candidate;
    }
}

juce::File getDefaultCollectionFile()
{
    return getNonexistentFile (getDefaultCollectionFolder().getChildFile (
        juce::String (CollectionDocument::defaultBaseName) + CollectionDocument::extension));
}

void CollectionDocument::setSettings (settings::SettingsManager* manager) { documentSettings = manager; }
void CollectionDocument::setDeckCheck (DeckEmptyingCheck* check) { installedDeckCheck = check; }

bool CollectionDocument::isAcceptableName (const juce::String& name)
{
    if (name.trim().isEmpty() || name.contains ("..") || name.containsAnyOf ("/\\"))
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

juce::File CollectionDocument::suggestMigrationTarget (const juce::File& earlierFile)
{
    const auto candidate = earlierFile.withFileExtension (extension);
    const auto appData = program::Program::getInstance() != nullptr
                             ? program::getApplicationDataDirectory()
                             : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (! candidate.isAChildOf (appData))
        return getNonexistentFile (candidate);
    auto prefix = candidate.getParentDirectory().getRelativePathFrom (appData).toLowerCase();
    if (prefix == ".")
        prefix = {};
    prefix = prefix.replaceCharacters ("/\\ ", "---");
    if (prefix.isNotEmpty())
        prefix << "-";
    return getNonexistentFile (getDefaultCollectionFolder().getChildFile (prefix + candidate.getFileName()));
}

bool CollectionDocument::openFile (const juce::File& file, bool skipDeckCheck)
{
    if (! skipDeckCheck && ! decksMayBeEmptied (file))
        return false;
    if (auto* current = openCollection(); current != nullptr && current->getFile() == file)
        return true;

    if (hasExtension (file, pattern))
        return openDatabase (file);

    if (hasExtension (file, "*.tlz") || hasExtension (file, "*.drux"))
    {
        switch (dialogs().askMigrationChoice())
        {
            case 1:
                return migrateAndOpen (file);
            case 2:
                return openDatabase (getDefaultCollectionFile());
            default:
                return false;
        }
    }
    return false;
}

bool CollectionDocument::openAtStartup (settings::SettingsManager* manager, const juce::StringArray& requested)
{
    setSettings (manager);
    juce::File wanted;
    for (const auto& path : requested)
        if (juce::File::isAbsolutePath (path) && path.endsWithIgnoreCase (extension))
        {
            wanted = juce::File (path);
            wanted.getParentDirectory().createDirectory();
            break;
        }
    if (wanted == juce::File())
    {
        const auto recent = mostRecentCollection();
        wanted = recent.existsAsFile() ? recent : getDefaultCollectionFile();
    }
    // A new collection can only be made in a folder that can be written
    // (its refusal was said already).
    startingUp = { true, {}, false };
    if (! openFile (wanted, true) && ! startingUp.quitChosen && getDefaultCollectionFolder().hasWriteAccess())
        createNew();
    const bool quit = startingUp.quitChosen;
    startingUp = {};
    if (quit)
    {
        // The quit the DJ asks for anywhere, once the start has ended.
        juce::Logger::writeToLog ("Quit chosen at the locked collection's question");
        juce::MessageManager::callAsync ([] {
            if (auto* program = program::Program::getInstance(); program != nullptr && program->getApplication() != nullptr)
                program->getApplication()->requestAnsweredQuit();
        });
        return false;
    }
    removeInterruptedCopy();
    offerInterruptedMigration();
    return openCollection() != nullptr;
}

bool CollectionDocument::open()
{
    const auto file = dialogs().chooseFileToOpen (TRANS ("Open collection") + "...", mostRecentCollection(), openFilter);
    if (file != juce::File())
        openFile (file, false);
    return true;
}

bool CollectionDocument::openRecent (int index)
{
    auto* recent = recentList();
    if (recent == nullptr || index < 0 || index >= recent->getNumItems())
        return true;
    const auto file = recent->getItem (index);
    // A stale entry is reported and leaves the list; no empty collection
    // is made where it was.
    if (! file.existsAsFile())
    {
        showOpeningFailure (file);
        recent->remove (file);
        return true;
    }
    openFile (file, false);
    return true;
}

bool CollectionDocument::createNew()
{
    const auto folder = getDefaultCollectionFolder();
    const auto proposed = getDefaultCollectionFile().getFileNameWithoutExtension();
    auto prompt = TRANS ("Please enter a name for your new collection");
    for (;;)
    {
        juce::String name = proposed;
        if (dialogs().askName (TRANS ("Create New Collection"), prompt, name) != 1)
            return false;
        name = name.trim();
        if (! isAcceptableName (name))
        {
            prompt = TRANS ("Please enter a name for your new collection");
            continue;
        }
        const auto file = withCollectionExtension (folder.getChildFile (name + extension));
        if (file.existsAsFile())
        {
            prompt = TRANS ("There is already a collection with the given name. Please enter a different name.");
            continue;
        }
        return openFile (file, false);
    }
}

namespace
{
// The copy of "Save collection as" runs on a worker while the progress
// window shows; the window answers, and the decks play, meanwhile. It has no
// Cancel: a copy cut short leaves the target as it was anyway.
class CollectionCopyWindow : public skarn::SkarnThreadWithProgressWindow
{
public:
    CollectionCopyWindow (tracks_db::Collection::CopyJob& copyJob, const juce::File& target)
        : SkarnThreadWithProgressWindow (TRANS ("Save collection as") + "...", false, -1), job (copyJob)
    {
        setStatusMessage (TRANS ("Copying the collection to") + " " + target.getFullPathName());
        setProgress (0.0);
    }
    ~CollectionCopyWindow() override { stopWorker (-1); }

    /** Read once runThread has returned: the worker has ended then. */
    tracks_db::Collection::CopyOutcome outcome;

private:
    void run() override { outcome = job.run ([this] (double done) { setProgress (done); }); }

    tracks_db::Collection::CopyJob& job;
};
} // namespace

bool CollectionDocument::saveAs()
{
    auto* current = openCollection();
    auto chosen = dialogs().chooseFileToSave (TRANS ("Save collection as") + "...", getDefaultCollectionFolder(), pattern, true);
    if (chosen == juce::File() || current == nullptr)
        return true;
    chosen = withCollectionExtension (chosen);
    // The open collection's own file, however its path is spelt.
    if (core::isSameFile (core::followLinks (chosen), current->getFile()))
        return true;
    if (! decksMayBeEmptied (chosen))
        return true;
    // A copy a kill cut short is found at the next start by this record.
    const auto record = copyRecordFile();
    record.getParentDirectory().createDirectory();
    const bool recorded = record.replaceWithText (chosen.getFullPathName());
    tracks_db::Collection::CopyJob job;
    auto outcome = current->prepareCopyTo (chosen, job);
    if (outcome.kind == tracks_db::Collection::CopyOutcome::ready)
    {
        CollectionCopyWindow window (job, chosen);
        window.runThread();
        outcome = window.outcome;
    }
    if (recorded)
        record.deleteFile();
    if (outcome.kind == tracks_db::Collection::CopyOutcome::sameFile)
        return true;
    if (! outcome)
    {
        juce::Logger::writeToLog ("Save collection as " + chosen.getFullPathName() + " failed: " + outcome.cause);
        dialogs().showWarning (TRANS ("Save collection as"),
                               TRANS ("The collection could not be saved as") + " " + chosen.getFullPathName() + ".\n"
                                   + outcome.cause + ".\n" + TRANS ("The open collection is unchanged."));
        return true;
    }
    if (chosen.existsAsFile())
        openFile (chosen, true);
    return true;
}

void CollectionDocument::importItems (const juce::Array<juce::File>& items) { dropOnMusicNode (items); }

bool CollectionDocument::importFiles()
{
    dropOnMusicNode (dialogs().chooseItemsToImport (TRANS ("Import Files"),
                                                    juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                    importFilter, false));
    return true;
}

bool CollectionDocument::importDirectories()
{
    dropOnMusicNode (dialogs().chooseItemsToImport (TRANS ("Import Directories"),
                                                    juce::File::getSpecialLocation (juce::File::userMusicDirectory),
                                                    {}, true));
    return true;
}

stuff::Uri getCollectionUri()
{
    auto* collection = openCollection();
    return collection != nullptr ? collection->getPlaylistsUri() : stuff::Uri();
}

bool CollectionDocument::importPlaylist()
{
    const auto playlists = getCollectionUri();
    if (playlists.isNull())
        return true;
    tracks::ImportPlaylistCommand import (playlists);
    const auto result = import.execute();
    // A failure, or a list made without some of its entries: the message says why.
    // Once the chooser's key press has ended (a box opened inside it met the
    // key's release), after the files its import refused.
    if (auto* status = dynamic_cast<lube::Status*> (result.get());
        status != nullptr && (! status->isOk() || status->getMessage() != lube::Status::okText))
        juce::MessageManager::callAsync ([message = status->getMessage()] { dialogs().showWarning (TRANS ("Import Playlist"), message); });
    return true;
}

namespace
{
// An empty library file: the DJ chooses one. Made again, its folder of lists
// is replaced without a question.
void importLibrary (const juce::File& library, bool again)
{
    auto* collection = openCollection();
    if (collection == nullptr)
        return;
    // No background job (analysis, tag writing) may touch the tracks while a
    // whole collection is written into them.
    std::optional<task::TaskManager::ScopedSuspend> quiet;
    if (auto* tasks = program::getTaskManager())
        quiet.emplace (*tasks);
    tracks::ImportXmlCollectionCommand import (collection->getMusicUri(), collection->getPlaylistsUri());
    const auto record = libraryImportRecordOf (collection->getFile());
    import.onStarting = [record] (const juce::File& file) { record.replaceWithText (file.getFullPathName()); };
    if (again)
        import.replaceWithoutAsking();
    const auto result = library == juce::File() ? import.execute() : import.importFile (library);
    // An import a refused write stopped keeps its record: the next opening
    // offers it again.
    const auto* status = dynamic_cast<const lube::Status*> (result.get());
    if (status == nullptr || status->getCode() != tracks::ImportXmlCollectionCommand::writeFailedCode)
        record.deleteFile();
}
} // namespace

bool CollectionDocument::importThirdPartyDatabase()
{
    importLibrary ({}, false);
    return true;
}

bool CollectionDocument::resolveAllMissingTracks()
{
    if (auto* collection = openCollection())
        collection->runMusicNodeCommand (std::make_unique<MissingTracksEditor> (documentSettings));
    return true;
}
} // namespace gorvi
