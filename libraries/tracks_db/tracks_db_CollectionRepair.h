#pragma once

// What a collection file that will not open holds, and the repaired copy of
// a damaged one. Both read the file on a read-only connection of their own,
// which reads the schema past damaged entries (a file cut short still lists
// its tables): the file itself is never written.

#include <juce_core/juce_core.h>

namespace tracks_db
{
struct CollectionFileReport
{
    enum State
    {
        /** No file, or an empty one: a new collection would be made. */
        missing,
        /** It cannot be read as a collection at all: not an SQLite file, or
            one so cut short or damaged that none of its tables can be read,
            or a file that cannot be opened. */
        unreadable,
        /** Another connection holds the file locked: it was not read. */
        locked,
        /** A database of another program: tables, but no collection info. */
        foreign,
        /** A collection with pages SQLite's check finds damaged, or cut
            short (an interrupted copy, a full disk) where its tables still
            read: its readable rows can be copied. */
        damaged,
        /** A collection that reads whole. */
        sound
    };

    State state = missing;
    /** Tracks of "Music" whose rows read back, and the rows there were
        (those read and those on damaged pages); for damaged files. */
    int readableTracks = 0;
    int totalTracks = 0;
    /** SQLite's first complaint, for developers' logs. */
    juce::String detail;
};

/** Looks at the file without writing it. */
CollectionFileReport inspectCollectionFile (const juce::File& file);

/** True when another connection holds the file so that it cannot be written
    now: a transaction of its own (reading or writing), or a connection that
    keeps it in exclusive locking mode (another program that has the
    collection open).
    Asked at once, without waiting for the lock, and writing nothing; a file
    that does not exist or does not open is not locked. */
bool isCollectionFileLocked (const juce::File& file);

/** Writes into `target` (which must not exist) the tables, indexes, views
    and triggers of the damaged collection and every row that can be read,
    row by row: a row on a damaged page is left out, and so is a row whose
    referenced row was lost. False, with no file left at `target`, when not
    even the collection's tables could be read. `tracksCopied` counts the
    "Music" rows written. */
bool copyReadableCollection (const juce::File& damaged, const juce::File& target, int& tracksCopied);

/** The name the damaged file is kept under beside the repaired one:
    "<name> (damaged).tandrodb", made free with " 2", " 3", ... */
juce::File getDamagedCollectionName (const juce::File& file);
}
