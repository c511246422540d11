#pragma once

// The ready-made smart playlists of a newly created collection.

#include <stuff/stuff_RepositoryRoot.h>

namespace gorvi
{
/** The name (before translation) and stored rule text of one default. */
struct DefaultSmartlist
{
    const char* name;
    const char* rules;
};

/** The eight defaults, in the order they are made. */
const DefaultSmartlist* getDefaultSmartlists (int& count);

/** Writes the eight defaults (names in the current language) into the
    "Smartlists" folder of the collection under the key, only when its
    database file was created by this opening; nothing otherwise. An insert
    that fails is logged by the database and the next default is tried.
    Message thread. */
void createDefaultSmartlists (const stuff::RepositoryRoot& collectionKey);
} // namespace gorvi
