#include "gorvi_DefaultSmartlists.h"

#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_SmartPlaylists.h>
#include <tracks_db/tracks_db_TrackLists.h>

namespace gorvi
{
const DefaultSmartlist* getDefaultSmartlists (int& count)
{
    static const DefaultSmartlist defaults[] = {
        { "Top 50 Best Rated", "ALL;ON;ON;ratingDesc;ON;50;LTR;" },
        { "115-135 BPM", "ALL;ON;ON;bpmAsc;OFF;25;LTR;bpm,15,115,135;" },
        { "Low Quality", "ANY;ON;OFF;titleAsc;OFF;25;LTR;quality,9,BG,UN;quality,9,PO,UN;" },
        { "Top 50 Most Played", "ALL;ON;ON;playCountDesc;ON;50;LTR;" },
        { "Recently Played", "ALL;ON;ON;lastPlayedDesc;ON;50;LTR;" },
        { "Recently Added", "ALL;ON;ON;importDateDesc;ON;50;LTR;" },
        { "No Artwork", "ALL;ON;OFF;titleAsc;OFF;25;LTR;artwork,28,\"\",\"\";" },
        { "Not Analyzed", "ANY;ON;OFF;titleAsc;OFF;25;LTR;analysisStatus,9,MI,MI;analysisStatus,9,CR,MI;" },
    };
    count = (int) std::size (defaults);
    return defaults;
}

void createDefaultSmartlists (const stuff::RepositoryRoot& collectionKey)
{
    auto repository = stuff::RepositoryRegistry::getRepository (collectionKey, true);
    auto* collection = dynamic_cast<tracks_db::CollectionRepository*> (repository.get());
    if (collection == nullptr || ! collection->isNewDatabase())
        return;
    auto root = collection->getRootNode();
    auto smartlists = root != nullptr ? root->findChild ("Smartlists") : core::Ref<stuff::Node>();
    auto* folder = smartlists != nullptr ? tracks::trackListModelOf (smartlists.get()) : nullptr;
    if (folder == nullptr)
        return;
    auto database = collection->getSharedDatabase();

    int count = 0;
    const auto* defaults = getDefaultSmartlists (count);
    for (int i = 0; i < count; ++i)
    {
        core::Ref<tracks_db::SmartPlaylistModel> model (new tracks_db::SmartPlaylistModel (database, folder));
        model->rename (juce::translate (defaults[i].name), false);
        model->parseRules (defaults[i].rules);
        tracks_db::SmartPlaylistRecord record (*model);
        auto held = database->lockConnection();
        database->getSmartPlaylistsTable().insert (record);
    }
}
} // namespace gorvi
