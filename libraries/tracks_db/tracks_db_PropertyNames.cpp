#include <tracks_db/tracks_db_PropertyNames.h>

namespace tracks_db
{
// The names themselves are kept with the track vocabulary, so that the
// track model and the collection share one table of texts.
void registerCollectionTrackPropertyNames() { tracks::registerCollectionTrackPropertyNames(); }
void registerHistoryTrackPropertyNames() { tracks::registerHistoryTrackPropertyNames(); }
void registerSampleTrackPropertyNames() { tracks::registerSampleTrackPropertyNames(); }
}
