#include <tracks_db/tracks_db_Albums.h>

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>

#include <lube/types/lube_LimitedInsensitiveStringType.h>
#include <stuff/stuff_FilteredRows.h>
#include <stuff/stuff_RatingType.h>

#include <map>
#include <unordered_set>

namespace tracks_db
{
namespace p = tracks::property;

namespace
{
juce::String propertyColumn (uint64_t property) { return tracks::getTrackPropertyName (property); }

/** "Music.album", and the album artist with "" for none. */
juce::String musicAlbum() { return juce::String (musicTableName) + "." + propertyColumn (p::album); }
juce::String musicAlbumArtist() { return "COALESCE(" + juce::String (musicTableName) + "." + propertyColumn (p::albumArtist) + ", '')"; }

/** The tracks read in row order, whatever index the file has: new albums
    are numbered in the order their first tracks were added. */
juce::String musicInRowOrder() { return juce::String (musicTableName) + " NOT INDEXED"; }

/** The join of a track's row with its album's row. */
juce::String albumMatchesMusic()
{
    return musicAlbum() + " = Albums.title AND " + musicAlbumArtist() + " = Albums.artist";
}

/** Visits the collection track behind each row (null where there is none)
    in row order; rows read in place when the list holds them. */
void forEachTrack (const stuff::Rows& rows, const std::function<void (CollectionTrack*)>& visit)
{
    const auto visitRow = [&visit] (int64_t, const stuff::Row* row) { visit (CollectionTrack::fromRow (const_cast<stuff::Row*> (row))); };
    if (rows.forEachRow (visitRow))
        return;
    const auto size = rows.getSize().get();
    for (int64_t i = 0; i < size; ++i)
    {
        const auto row = rows.getRow (lube::Index (i));
        visitRow (i, row.get());
    }
}

/** The Music id of the collection track behind each row. */
std::vector<int64_t> trackIdsOf (const stuff::Rows& rows)
{
    std::vector<int64_t> ids;
    ids.reserve ((size_t) rows.getSize().get());
    forEachTrack (rows, [&ids] (CollectionTrack* track)
                  {
                      if (track != nullptr)
                          ids.push_back (track->getRowId());
                  });
    return ids;
}

/** The id of the album a value holds; 0 when it holds none. */
int64_t albumIdOf (const lube::Value& value)
{
    if (! value.is<tracks::AlbumType>())
        return 0;
    const auto* album = value.get<tracks::AlbumType>();
    return album != nullptr ? (int64_t) album->getModel().id.get() : 0;
}

lube::Value albumValueOf (tracks::AlbumRow& row)
{
    return lube::Value::of<tracks::AlbumType> (core::Ref<tracks::AlbumObject> (new tracks::AlbumObject (tracks::AlbumModelRef (&row.getModel()))));
}

/** The number of rows of the Music table; -1 when it cannot be read. */
int64_t countMusicRows (CollectionDatabase& database)
{
    sqlite_wrapper::Statement count (database, "SELECT COUNT(*) FROM " + juce::String (musicTableName) + ";");
    if (! database.prepare (count) || ! count.step() || ! count.hasRow())
        return -1;
    return count.firstColumnInt64();
}

/** The albums of the tracks whose ids fill the temporary table; each id once.
    Both forms find the same albums. Joining each listed track to its album
    costs a look-up per track; once the list holds a good part of the
    collection, asking each album whether one of its tracks is listed (its
    tracks found through the album index) is many times faster. */
juce::String albumsOfTracksSql (CollectionDatabase& database, const juce::String& table, size_t numIds)
{
    const juce::String music (musicTableName);
    const auto numTracks = countMusicRows (database);
    if (numTracks > 0 && (int64_t) numIds * 8 >= numTracks)
        return "SELECT Albums.id FROM Albums WHERE EXISTS (SELECT 1 FROM " + music + " JOIN " + table + " ON " + table + ".id = "
               + music + ".id WHERE " + albumMatchesMusic() + ")";
    return "SELECT DISTINCT Albums.id FROM " + table + " LEFT JOIN " + music + " ON " + table + ".id = " + music
           + ".id LEFT JOIN Albums ON " + albumMatchesMusic() + " WHERE Albums.id IS NOT NULL";
}

/** The temporary table of the ids, made anew in the running transaction. */
bool fillIdTable (CollectionDatabase& database, const juce::String& table, const std::vector<int64_t>& ids)
{
    dropTable (database, table);
    return createTemporaryIdTable (database, table, ids);
}
}

//==============================================================================
bool AlbumRecord::read (sqlite_wrapper::Statement& statement)
{
    model.title = lube::Value::of<lube::LimitedInsensitiveStringType> (statement.columnText());
    model.artist = lube::Value::of<lube::LimitedInsensitiveStringType> (statement.columnText());
    model.artworkStatus = lube::Value (statement.columnInt());
    statement.skip(); // the cover comes through the cover cache
    model.rating = lube::Value::of<stuff::RatingType> (statement.columnInt());
    return true;
}

AlbumUpdateRecord::AlbumUpdateRecord (tracks::AlbumModel& modelToUse, uint64_t propertyToUse)
    : model (modelToUse), property (propertyToUse), column (propertyColumn (propertyToUse))
{
}

bool AlbumUpdateRecord::bind (sqlite_wrapper::Statement& statement)
{
    switch (property)
    {
        case p::rating: return statement.bindInt ((int32_t) model.rating.getNumeric());
        case p::artworkStatus: return statement.bindInt ((int32_t) model.artworkStatus.getNumeric());
        case p::artwork:
        {
            const auto& artwork = model.getArtwork();
            const auto* object = artwork.is<tracks::ArtworkType>() ? artwork.get<tracks::ArtworkType>() : nullptr;
            juce::MemoryBlock png;
            if (object == nullptr || ! object->hasImage() || object->getImage().getBounds().isEmpty() || ! object->writePng (png))
                return statement.bindNull();
            return statement.bindBlob (png.getData(), (int) png.getSize());
        }
        default: return false;
    }
}

juce::String insertMissingAlbumsSql()
{
    return "INSERT INTO Albums (title, artist) SELECT DISTINCT " + musicAlbum() + ", " + musicAlbumArtist() + " COLLATE NOCASE FROM "
           + musicInRowOrder() + " LEFT JOIN Albums ON " + albumMatchesMusic()
           + " WHERE Albums.title IS NULL AND Albums.artist IS NULL;";
}

juce::String copyTrackCoversSql()
{
    // One pass over the tracks with pictures, each album found by its pair.
    const auto music = juce::String (musicTableName);
    return "UPDATE Albums SET artwork = covers.artwork, artworkStatus = 1 FROM (SELECT " + musicAlbum() + " AS title, " + musicAlbumArtist()
           + " AS artist, " + music + ".artwork AS artwork FROM " + musicInRowOrder() + " WHERE " + music + ".artwork IS NOT NULL) AS covers"
           + " WHERE Albums.artworkStatus IS NULL AND covers.title = Albums.title AND covers.artist = Albums.artist;";
}

juce::String deleteUnusedAlbumsSql()
{
    // The albums some track names, found by one pass over the tracks.
    return "DELETE FROM Albums WHERE id NOT IN (SELECT Albums.id FROM " + juce::String (musicTableName) + " JOIN Albums ON "
           + albumMatchesMusic() + ");";
}

//==============================================================================
Albums::Albums (stuff::Node* nodeToUse, stuff::Rows* trackRows, std::shared_ptr<CollectionDatabase> db)
    : AlbumRows (nodeToUse), database (std::move (db)), watched (trackRows)
{
    reload();
    stuff::hearListBeneath (tracksListener, heard, trackRows);
    // A file whose tracks came in while nothing kept its albums (an older
    // file, a copy) is brought in step once.
    triggerAsyncUpdate();
}

Albums::~Albums()
{
    cancelPendingUpdate();
    stuff::hearListBeneath (tracksListener, heard, nullptr);
    watched = nullptr;
}

bool Albums::reload()
{
    if (database == nullptr || ! database->beginTransaction (false))
        return false;
    sqlite_wrapper::Statement query (*database, "SELECT * FROM " + database->getAlbumsTable().getName() + ";");
    if (! database->prepare (query) || ! query.step() || query.failed())
    {
        database->commit();
        return false;
    }
    std::vector<core::Ref<stuff::Row>> rows;
    while (query.hasRow())
    {
        const auto id = lube::Id ((uint64_t) query.firstColumnInt64());
        if (auto kept = getRowById (id))
            rows.push_back (kept);
        else
        {
            core::Ref<AlbumModel> model (new AlbumModel (database));
            model->id = id;
            AlbumRecord (*model).read (query);
            rows.push_back (core::Ref<stuff::Row> (new tracks::AlbumRow (this, tracks::AlbumModelRef (model.get()))));
        }
        if (! query.step())
            break;
    }
    query.finalize();
    database->commit();
    clearIndex();
    for (auto& row : rows)
        indexRow (row.get());
    return true;
}

bool Albums::synchronise()
{
    cancelPendingUpdate();
    if (database == nullptr)
        return false;
    // The track edits still queued for the record thread must be in "Music".
    if (auto* collectionTracks = dynamic_cast<CollectionTracks*> (getNotifyingList (watched.get())))
        collectionTracks->getRecordUpdateThread().runPass();
    if (! database->beginTransaction (true))
        return false;
    const bool inserted = database->execute (insertMissingAlbumsSql());
    // A track whose picture was stored before its album had a row gives the
    // album its cover now.
    const bool covered = database->execute (copyTrackCoversSql());
    const bool deleted = database->execute (deleteUnusedAlbumsSql());
    const bool committed = database->commit();
    reload();
    notifyChanged();
    return inserted && covered && deleted && committed;
}

void Albums::TracksListener::rowsRemoved (stuff::Rows*, const lube::IdSelection& ids)
{
    if (! ids.isEmpty())
        albums.triggerAsyncUpdate();
}

void Albums::TracksListener::rowsAdded (stuff::Rows*, const lube::IdSelection& ids)
{
    if (! ids.isEmpty())
        albums.triggerAsyncUpdate();
}

void Albums::TracksListener::rowChanged (stuff::Rows*, stuff::Row*, lube::Id column)
{
    if (column.get() == p::album || column.get() == p::albumArtist)
        albums.triggerAsyncUpdate();
}

void Albums::writeColumn (tracks::AlbumRow* row, uint64_t property)
{
    if (row == nullptr || database == nullptr)
        return;
    AlbumUpdateRecord record (row->getModel(), property);
    database->getAlbumsTable().updateColumn (record);
}

void Albums::artworkChanged (tracks::AlbumRow* row)
{
    writeColumn (row, p::artwork);
    writeColumn (row, p::artworkStatus);
}

void Albums::ratingChanged (tracks::AlbumRow* row)
{
    writeColumn (row, p::rating);
}

//==============================================================================
DatabaseSelectAlbumsFilter::DatabaseSelectAlbumsFilter()
{
    enabled.setValue (false);
}

void DatabaseSelectAlbumsFilter::process()
{
    lube::Values found;
    const bool on = enabled.getValue();
    const auto albumList = albumRows.getReference();
    const auto trackList = trackRows.getReference();
    auto* database = on && albumList != nullptr ? getCollectionDatabase (albumList->getNode()) : nullptr;
    if (database != nullptr && trackList != nullptr && trackList->getSize().get() > 0 && database->beginTransaction (true))
    {
        const juce::String table ("DatabaseSelectAlbumsFilterTable");
        const auto ids = trackIdsOf (*trackList);
        fillIdTable (*database, table, ids);
        sqlite_wrapper::Statement query (*database, albumsOfTracksSql (*database, table, ids.size())
                                                        + " ORDER BY Albums.title ASC, Albums.artist ASC ;");
        if (database->prepare (query))
            while (query.step() && query.hasRow())
                if (auto* album = dynamic_cast<tracks::AlbumRow*> (albumList->getRowById (lube::Id ((uint64_t) query.firstColumnInt64())).get()))
                    found.add (albumValueOf (*album));
        query.finalize();
        dropTable (*database, table);
        database->commit();
    }
    albums.setValue (found);
}

//==============================================================================
DatabaseFilterTracksByAlbums::DatabaseFilterTracksByAlbums()
{
    enabled.setValue (false);
    allAlbums.setValue (true);
}

void DatabaseFilterTracksByAlbums::process()
{
    const auto rows = trackRows.getReference();
    const bool on = enabled.getValue();
    const bool all = on && allAlbums.getValue();
    if (! on || all || rows == nullptr)
    {
        rowsOut.setReference (rows);
        return;
    }
    core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (rows.get()));
    auto& filter = view->getFilter();
    filter.setSize (rows->getSize());
    filter.selectAll();
    const auto chosen = selectedAlbums.getValue();
    auto* database = chosen.isEmpty() ? nullptr : getCollectionDatabase (rows->getNode());
    if (database != nullptr && database->beginTransaction (true))
    {
        const juce::String table ("DatabaseFilterTracksByAlbums");
        database->execute ("CREATE TEMPORARY TABLE IF NOT EXISTS " + table + "(id INTEGER PRIMARY KEY);");
        sqlite_wrapper::Statement insert (*database, "INSERT INTO " + table + " VALUES (?);");
        if (database->prepare (insert))
            for (int i = 0; i < chosen.size(); ++i)
                if (const auto id = albumIdOf (chosen.get (i)); id != 0)
                {
                    insert.reset();
                    insert.bindInt64 (id);
                    insert.step();
                }
        insert.finalize();

        std::unordered_set<int64_t> tracksOfAlbums;
        sqlite_wrapper::Statement query (*database, "SELECT " + juce::String (musicTableName) + ".id FROM " + table
                                                        + " LEFT JOIN Albums ON " + table + ".id = Albums.id LEFT JOIN "
                                                        + juce::String (musicTableName) + " ON " + albumMatchesMusic());
        if (database->prepare (query))
            while (query.step() && query.hasRow())
                tracksOfAlbums.insert (query.firstColumnInt64());
        query.finalize();

        // The rows keep their own order; a list's entry shows its track.
        lube::IndexSelection shown (rows->getSize());
        int64_t index = 0;
        forEachTrack (*rows, [&] (CollectionTrack* track)
                      {
                          if (track != nullptr && tracksOfAlbums.count (track->getRowId()) != 0)
                              shown.add (lube::Index (index));
                          ++index;
                      });
        filter.setSelection (shown);
        database->execute ("DELETE FROM " + table + ";");
        database->commit();
    }
    rowsOut.setReference (view.get());
}

//==============================================================================
AlbumFilterPipeline::AlbumFilterPipeline()
{
    connectAlbumStages();
}

AlbumFilterPipeline::~AlbumFilterPipeline()
{
    terminal.disconnect();
    byAlbums->trackRows.disconnect();
    byAlbums->selectedAlbums.disconnect();
    byAlbums->allAlbums.disconnect();
    byAlbums->enabled.disconnect();
    selection->entries.disconnect();
    selectAlbums->trackRows.disconnect();
    selectAlbums->albumRows.disconnect();
    selectAlbums->enabled.disconnect();
    byAlbums = nullptr;
    selectAlbums = nullptr;
}

void AlbumFilterPipeline::connectAlbumStages()
{
    selectAlbums->enabled.connect (&enabled, true);
    selectAlbums->albumRows.connect (&albumRowsPort, true);
    selectAlbums->trackRows.connect (&rowsInput, true);
    selection->entries.connect (&selectAlbums->albums, true);
    byAlbums->enabled.connect (&enabled, true);
    byAlbums->allAlbums.connect (&selection->allChosen, true);
    byAlbums->selectedAlbums.connect (&selection->chosenValues, true);
    byAlbums->trackRows.connect (&rowsInput, true);
    terminal.connect (&byAlbums->rowsOut, true);
}

//==============================================================================
SelectAlbumFilter::SelectAlbumFilter()
{
    enabled.setValue (false);
}

void SelectAlbumFilter::process()
{
    const auto albumList = albums.getReference();
    const auto trackList = tracks.getReference();
    enabled.update();
    auto* database = enabled.getValue() && albumList != nullptr && trackList != nullptr && trackList->getSize().get() > 0
                         ? getCollectionDatabase (albumList->getNode())
                         : nullptr;
    if (database == nullptr || ! database->beginTransaction (true))
    {
        result.setReference (albumList);
        return;
    }
    const juce::String table ("SelectAlbumsFilterTable");
    const auto ids = trackIdsOf (*trackList);
    fillIdTable (*database, table, ids);
    core::Ref<stuff::FilteredRows> view (new stuff::FilteredRows (albumList.get()));
    lube::IndexSelection shown (albumList->getSize());
    sqlite_wrapper::Statement query (*database, albumsOfTracksSql (*database, table, ids.size()) + ";");
    if (database->prepare (query))
        while (query.step() && query.hasRow())
            if (const auto index = albumList->indexOfId (lube::Id ((uint64_t) query.firstColumnInt64())); index.get() >= 0)
                shown.add (index);
    query.finalize();
    dropTable (*database, table);
    database->commit();
    view->getFilter().setSize (albumList->getSize());
    view->getFilter().setSelection (shown);
    result.setReference (view.get());
}
}
