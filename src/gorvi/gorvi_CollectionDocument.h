#pragma once

// The collection document operations: opening the collection at start-up and
// the shell's collection commands. Every successful opening ends by setting
// the collection into the global collection port (druvo::getCollectionPort).

#include <druvo/settings/druvo_DefaultFolders.h>
#include <stuff/stuff_Uri.h>

#include <juce_core/juce_core.h>

namespace settings { class SettingsManager; }

namespace gorvi
{
/** The user's music folder's sub-folder named by the program's maker
    ("Quorvel"), created when missing: the engine's one answer. */
using druvo::getDefaultCollectionFolder;
/** The free file name of "collection.tandrodb" in the default folder. */
juce::File getDefaultCollectionFile();
/** `file` itself when it does not exist, else the first free
    base + "_" + n + extension beside it (n = 0, 1, ...). */
juce::File getNonexistentFile (const juce::File& file);
/** The Uri of the open collection's "/Playlists/" node; the null Uri
    without an open collection. */
stuff::Uri getCollectionUri();

/** Every question and message of the collection documents. The default one
    shows modal windows; tests install their own answers. */
class DocumentDialogs
{
public:
    virtual ~DocumentDialogs() = default;

    /** An OK/Cancel box with a warning icon; true for OK. */
    virtual bool askOkCancel (const juce::String& title, const juce::String& message) = 0;
    /** An alert box with a warning icon and one "OK" button. */
    virtual void showWarning (const juce::String& title, const juce::String& message) = 0;
    /** The migration choice window: 1 "Migrate Now", 2 "Migrate Later", 0 closed. */
    virtual int askMigrationChoice() = 0;
    /** The question after a migration cut short, with the message: 1
        "Migrate Again", 2 "Later", 0 closed. */
    virtual int askInterruptedMigration (const juce::String& message) = 0;
    /** The overwrite choice window: 1 "Merge", 2 "Overwrite". */
    virtual int askOverwriteChoice() = 0;
    /** The damaged collection window with the message: 1 "Open Repaired
        Copy", 2 "Choose Another Collection", 0 closed. */
    virtual int askDamagedChoice (const juce::String& message) = 0;
    /** The locked collection window with the message: 1 "Try Again"; at
        the start 2 "Create New Collection" and 3 "Quit", later 2 "Cancel";
        0 closed. Dialogs that are never asked it turn it down. */
    virtual int askLockedChoice (const juce::String& message, bool atStart)
    {
        juce::ignoreUnused (message, atStart);
        return 0;
    }
    /** The name dialog: 1 for OK (the text holds the typed name), 0 for Cancel. */
    virtual int askName (const juce::String& title, const juce::String& prompt, juce::String& text) = 0;
    /** A save dialog; no file when cancelled. */
    virtual juce::File chooseFileToSave (const juce::String& title, const juce::File& start,
                                         const juce::String& filter, bool warnAboutOverwriting) = 0;
    /** An open dialog; no file when cancelled. */
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::File& start, const juce::String& filter) = 0;
    /** A several-files (or folders) open dialog; empty when cancelled. */
    virtual juce::Array<juce::File> chooseItemsToImport (const juce::String& title, const juce::File& start,
                                                         const juce::String& filter, bool folders) = 0;
};

/** Whether a deck of the session may be emptied now (0 = A, 1 = B). */
class DeckEmptyingCheck
{
public:
    virtual ~DeckEmptyingCheck() = default;
    virtual bool canEmptyDeck (int deckIndex) = 0;
};

class CollectionDocument
{
public:
    static constexpr const char* extension = ".tandrodb";
    static constexpr const char* pattern = "*.tandrodb";
    static constexpr const char* openFilter = "*.tandrodb;*.tlz;*.drux";
    static constexpr const char* defaultBaseName = "collection";
    static constexpr const char* importFilter =
        "*.wav;*.aif;*.aiff;*.mp3;*.m4a;*.aac;*.flac;*.ogg;*.mp4;*.avi;*.mpg;*.mpeg;*.m4v;*.mkv;*.vob;*.flv;*.divx;*.mov;*.webm;*.wmv";

    /** The settings used by every operation (recent list, collection settings). */
    static void setSettings (settings::SettingsManager* manager);
    /** The decks' check; without one the decks of the deck registry are
        asked (a missing deck may be emptied). Not owned. */
    static void setDeckCheck (DeckEmptyingCheck* check);

    /** Once when the main window is built: a requested ".tandrodb" path among
        the arguments, else the most recent collection when it exists, else
        the default collection file, opened without the deck check; when that
        fails, createNew runs (unless the default folder cannot be written,
        or the DJ chose to quit at a locked collection's question). A
        collection opened instead of a locked one stays behind it in the
        recent list, so the next start opens the locked one again. True when
        a collection is open afterwards. */
    static bool openAtStartup (settings::SettingsManager* settings, const juce::StringArray& requested = {});

    /** The core of every opening; true when the file's collection is open
        afterwards. A file that does not open is said why: damaged (with the
        choice of a repaired copy or another collection), locked by another
        program (asked at once, with the choice to try again), another
        program's database, a folder that cannot be written. A read-only file
        opens read-only, and says so. */
    static bool openFile (const juce::File& file, bool skipDeckCheck);

    // The shell's commands; each answers true (handled) whatever happens.
    static bool open();
    static bool openRecent (int index);
    static bool createNew();
    static bool saveAs();
    static bool importFiles();
    static bool importDirectories();
    /** Imports the files and folders into the open collection's music, as a
        drop at its end; nothing without an open collection or items. */
    static void importItems (const juce::Array<juce::File>& items);
    /** Imports a playlist file the user picks as a new playlist under
        "/Playlists/"; a file that cannot be read is reported. */
    static bool importPlaylist();
    static bool importThirdPartyDatabase();
    static bool resolveAllMissingTracks();

    /** A typed collection name that stays a child of the default folder:
        not empty, no path separator, no "..", no control character. */
    static bool isAcceptableName (const juce::String& name);
    /** The target proposed for migrating an earlier-format library file. */
    static juce::File suggestMigrationTarget (const juce::File& earlierFile);
};
} // namespace gorvi
