#pragma once

// The process-wide port that holds the open collection. Whoever shows or
// edits the collection watches it; clearing it releases the collection.

#include <pipes/pipes_RefConnectionPort.h>
#include <tracks_db/tracks_db_Collection.h>

namespace druvo
{
using CollectionPort = pipes::RefConnectionPort<tracks_db::Collection>;

/** The port, made on first use. Message thread. */
CollectionPort& getCollectionPort();
} // namespace druvo
