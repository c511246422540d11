#pragma once

// A migration is built in a working file beside the collection the DJ chose
// ("<name>.tandrodb.migrating") and takes the chosen name in one rename once
// every step has succeeded, so that no half-made collection ever stands under
// that name. From its start to its end a record in the application data
// folder names the library, the chosen collection and the way it is written:
// a record found at a start is a migration that was cut short (a kill, a
// crash, a power cut), whose working files are then removed.

#include <juce_core/juce_core.h>

#include <optional>

namespace gorvi
{
struct MigrationRecord
{
    juce::File library;
    juce::File target;
    /** Merged into a collection that was there, or a new one. */
    bool merge = false;

    /** "migration.running" in the application data folder. */
    static juce::File getRecordFile();
    /** The working file of a target: its sibling "<name>.migrating". */
    static juce::File workingFileOf (const juce::File& target);
    /** The journal and side files SQLite and the imports keep beside a
        collection file ("-journal", "-wal", "-shm", ".importing"). */
    static juce::Array<juce::File> sideFilesOf (const juce::File& file);
    /** The target's working file and its side files removed; false when
        one of them stays. */
    static bool removeWorkingFiles (const juce::File& target);
    /** The working file takes the target's name in one rename (an existing
        target is replaced, never missing in between), its side files with
        it; the replaced file's own journal is removed first, so that it is
        never rolled back into the new one. False, the target untouched,
        when the rename is refused. */
    static bool moveWorkingFileToTarget (const juce::File& target);

    /** Written whole (a kill leaves the old record or the new one). */
    bool write() const;
    /** The record of a run that has not ended; none when there is no
        record or it does not read. */
    static std::optional<MigrationRecord> read();
    static void clear();
};
} // namespace gorvi
