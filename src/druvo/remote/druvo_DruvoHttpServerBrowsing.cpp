// What the remote device browses: every list is first made a working table
// in the served database ("NolvaTable" 1 to 10, the criteria tables of
// levels 2 to 4, "BackCriteria"), then read page by page, each row handed
// out once (its "sent" mark), and written as a small XML answer.
//
// Everything here runs inside handleRequest, under the request lock and the
// served connection's own lock, so the program's writes through the same
// connection never land inside one of these transactions. Column names that
// come with a request enter the SQL only when they name a column of the
// served "Music" table, and then quoted; words and names only as bound
// parameters.

#include <druvo/remote/druvo_DruvoHttpServer.h>

#include <lube/objects/lube_ImageLoading.h>
#include <core/core_NumberText.h>
#include <tracks/tracks_SmartPlaylistModel.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace druvo
{
namespace
{
constexpr const char* browsedTrackColumns = "id,name,artist,album,genre,fullpath,bpm,duration,artwork";
constexpr const char* joinedTrackColumns =
    "Music.id,Music.name,Music.artist,Music.album,Music.genre,Music.fullpath,Music.bpm,Music.duration,Music.artwork";
// Tempos above this are stored by some taggers for "unknown": they read as 0.
constexpr double highestTempo = 999.0;

double servedTempo (double bpm) { return bpm > highestTempo || ! std::isfinite (bpm) ? 0.0 : bpm; }

bool isPlaylistTracksTab (const juce::String& tab) { return tab == "collection_playlist_tracks" || tab == "itunes_playlist_tracks"; }

juce::String playlistTracksSource (const juce::String& tab)
{
    if (tab == "itunes_playlist_tracks")
        return juce::String ("SELECT ") + joinedTrackColumns
               + " FROM PlaylistsTracks LEFT JOIN Music ON PlaylistsTracks.trackitunesID = Music.itunesID"
                 " LEFT JOIN Playlists ON PlaylistsTracks.playlistitunesID = Playlists.itunesID WHERE Playlists.name=?";
    return juce::String ("SELECT ") + joinedTrackColumns
           + " FROM PlaylistsTracks LEFT JOIN Music ON PlaylistsTracks.trackID = Music.id"
             " LEFT JOIN Playlists ON PlaylistsTracks.playlistID = Playlists.id WHERE Playlists.name=?";
}

juce::String prepareSource() { return juce::String ("SELECT ") + joinedTrackColumns + " FROM PrepareTracks LEFT JOIN Music ON Music.id = PrepareTracks.trackID "; }

juce::String autoplaySource()
{
    return juce::String ("SELECT ") + joinedTrackColumns
           + ",AutoTracks.trackNo FROM AutoTracks LEFT JOIN Music ON Music.id = AutoTracks.trackID ORDER BY AutoTracks.trackNo ASC";
}

juce::String quotedIdentifier (const juce::String& name) { return "\"" + name.replace ("\"", "\"\"") + "\""; }

/** Steps a statement to its end; false on an error. */
bool stepToEnd (sqlite_wrapper::Statement& statement)
{
    for (int rows = 0;; ++rows)
    {
        if (! statement.step())
            return false;
        if (! statement.hasRow())
            return true;
    }
}

void runStatement (sqlite_wrapper::Database& db, const juce::String& sql)
{
    sqlite_wrapper::Statement statement (db, sql);
    if (db.prepare (statement))
        stepToEnd (statement);
}
} // namespace

//==============================================================================
juce::String DruvoHttpServer::escapeXml (const juce::String& text)
{
    return text.replace ("&", "&amp;").replace ("<", "&lt;").replace (">", "&gt;").replace ("'", "&apos;").replace ("\"", "&quot;");
}

juce::String DruvoHttpServer::unescapeXml (const juce::String& text)
{
    return text.replace ("&lt;", "<").replace ("&gt;", ">").replace ("&apos;", "'").replace ("&quot;", "\"").replace ("&amp;", "&");
}

DruvoHttpServer::Window DruvoHttpServer::computeWindow (int total, int pageSize, int cellCount, int offset)
{
    const int64_t half = ((int64_t) pageSize - 1) / 2;
    int64_t start = (int64_t) cellCount / 2 + offset - half;
    if (start < 0)
        start = 0;
    else if (start > (int64_t) total - 1)
        start = (int64_t) total - half;
    // A page far beyond a short list (or a list of none) still starts at its first row.
    start = std::max<int64_t> (start, 0);
    int64_t limit = (int64_t) pageSize + start > total ? (int64_t) total - start : pageSize;
    limit = std::max<int64_t> (limit, 0);
    return { (int) std::min<int64_t> (start, std::numeric_limits<int>::max()), (int) limit };
}

namespace
{
uint32_t pngCrc (const uint8_t* data, size_t size, uint32_t crc = 0xffffffffu)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    return crc;
}

void writePngChunk (juce::MemoryOutputStream& out, const char* type, const void* data, size_t size)
{
    out.writeIntBigEndian ((int) size);
    juce::MemoryBlock chunk (type, 4);
    chunk.append (data, size);
    out.write (chunk.getData(), chunk.getSize());
    out.writeIntBigEndian ((int) (pngCrc (static_cast<const uint8_t*> (chunk.getData()), chunk.getSize()) ^ 0xffffffffu));
}

uint32_t adlerChecksum (const uint8_t* data, size_t size)
{
    uint32_t a = 1, b = 0;
    while (size > 0)
    {
        // The largest run whose sums cannot overflow before the modulo.
        const size_t run = std::min<size_t> (size, 5552);
        for (size_t i = 0; i < run; ++i)
        {
            a += data[i];
            b += a;
        }
        a %= 65521u;
        b %= 65521u;
        data += run;
        size -= run;
    }
    return (b << 16) | a;
}

/** The bytes as a zlib stream of stored blocks. */
juce::MemoryBlock storedZlibStream (const juce::MemoryBlock& raw)
{
    juce::MemoryOutputStream out;
    static const uint8_t header[] = { 0x78, 0x01 };
    out.write (header, sizeof (header));
    const auto* bytes = static_cast<const uint8_t*> (raw.getData());
    size_t done = 0;
    do
    {
        const auto length = (uint16_t) std::min<size_t> (raw.getSize() - done, 65535);
        const bool last = done + length == raw.getSize();
        const uint8_t block[] = { (uint8_t) (last ? 1 : 0), (uint8_t) (length & 0xff), (uint8_t) (length >> 8),
                                  (uint8_t) (~length & 0xff), (uint8_t) ((uint16_t) ~length >> 8) };
        out.write (block, sizeof (block));
        out.write (bytes + done, length);
        done += length;
    } while (done < raw.getSize());
    out.writeIntBigEndian ((int) adlerChecksum (bytes, raw.getSize()));
    return out.getMemoryBlock();
}

/** An RGB image as a PNG: rows unfiltered and stored, not deflated. A
    thumbnail is small and made for every row of a page; deflating took more
    than decoding the cover, and unfiltered rows of a picture deflate little
    anyway. */
juce::MemoryBlock encodeRgbPng (const juce::Image& image)
{
    const int width = image.getWidth(), height = image.getHeight();
    juce::MemoryBlock raw ((size_t) height * ((size_t) width * 3 + 1));
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        auto* line = static_cast<uint8_t*> (raw.getData());
        for (int y = 0; y < height; ++y)
        {
            *line++ = 0; // no filter
            for (int x = 0; x < width; ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                *line++ = c.getRed();
                *line++ = c.getGreen();
                *line++ = c.getBlue();
            }
        }
    }
    const auto rows = storedZlibStream (raw);
    juce::MemoryOutputStream out;
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write (signature, sizeof (signature));
    juce::MemoryOutputStream header;
    header.writeIntBigEndian (width);
    header.writeIntBigEndian (height);
    static const uint8_t rest[] = { 8, 2, 0, 0, 0 }; // 8 bits, RGB, deflate, adaptive filtering, no interlace
    header.write (rest, sizeof (rest));
    writePngChunk (out, "IHDR", header.getData(), header.getDataSize());
    writePngChunk (out, "IDAT", rows.getData(), rows.getSize());
    writePngChunk (out, "IEND", nullptr, 0);
    return out.getMemoryBlock();
}
} // namespace

juce::MemoryBlock DruvoHttpServer::makeThumbnail (const void* bytes, size_t size, int width, int height)
{
    if (bytes == nullptr || size == 0)
        return {};
    // Covers come from the tracks' tags: a damaged one is no picture, never
    // a crash of the request thread, and a large JPEG is decoded small.
    const auto source = lube::loadImageAtLeast (bytes, size, width, height);
    if (! source.isValid())
        return {};
    juce::Image thumbnail (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (thumbnail);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (source, 0, 0, width, height, 0, 0, source.getWidth(), source.getHeight());
    }
    return encodeRgbPng (thumbnail);
}

//==============================================================================
sqlite_wrapper::Database* DruvoHttpServer::activeDatabase() const
{
    if (state.useCollection)
        return collectionAvailable && collectionDatabase != nullptr && collectionDatabase->isOpen() ? collectionDatabase.get() : nullptr;
    return mirrorReady && mirrorDatabase != nullptr && mirrorDatabase->isOpen() ? mirrorDatabase : nullptr;
}

bool DruvoHttpServer::isServedColumn (sqlite_wrapper::Database& db, const juce::String& column) const
{
    if (column.isEmpty())
        return false;
    sqlite_wrapper::Statement info (db, "SELECT name FROM pragma_table_info('Music') WHERE name=?");
    return db.prepare (info) && info.bindText (column) && info.step() && info.hasRow();
}

juce::String DruvoHttpServer::columnSql (sqlite_wrapper::Database& db, const juce::String& column)
{
    if (isServedColumn (db, column))
        return quotedIdentifier (column);
    // A name that is none of the tracks' columns makes the list empty.
    columnRefused = columnRefused || column.isNotEmpty();
    return {};
}

void DruvoHttpServer::dropTables (sqlite_wrapper::Database& db, bool withSmartList)
{
    const auto held = db.lockConnection();
    const bool began = db.beginTransaction (false);
    for (int n = 1; n <= 11; ++n)
        db.execute ("DROP TABLE IF EXISTS NolvaTable" + juce::String (n));
    // Level 4 too: a table left behind would stay in the user's file.
    for (int n = 2; n <= 4; ++n)
        db.execute ("DROP TABLE IF EXISTS NolvaCriteriaLevel" + juce::String (n));
    db.execute ("DROP TABLE IF EXISTS BackCriteria");
    if (withSmartList)
        db.execute ("DROP TABLE IF EXISTS Nolva_SmartPlaylistTable");
    if (began)
        db.commit();
    for (auto i = sentMarks.begin(); i != sentMarks.end();)
        i = i->first.first == &db ? sentMarks.erase (i) : std::next (i);
}

void DruvoHttpServer::dropCriteriaTables()
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    mirrorTablesCleared = true;
    if (mirrorDatabase != nullptr && mirrorDatabase->isOpen())
        dropTables (*mirrorDatabase, false);
}

void DruvoHttpServer::countRows (const juce::String& table)
{
    auto* db = activeDatabase();
    if (db == nullptr)
        return;
    sqlite_wrapper::Statement count (*db, "SELECT COUNT (*) FROM " + table);
    if (! db->prepare (count))
        return;
    work.total = count.step() && count.hasRow() ? count.firstColumnInt() : 0;
}

//==============================================================================
void DruvoHttpServer::appendSearchCondition (juce::String& sql)
{
    const auto& words = state.searchWords;
    if (words.isEmpty())
        return;
    const juce::String prefix = work.smartListFlag ? "" : "Music.";
    static const char* const columns[] = { "name", "artist", "album", "genre", "bpm", "duration" };
    for (int w = 0; w < words.size(); ++w)
    {
        if (w > 0)
            sql << "AND ";
        sql << "(";
        for (int c = 0; c < 6; ++c)
        {
            if (c > 0)
                sql << " OR ";
            sql << prefix << columns[c] << " LIKE ? COLLATE NOCASE";
            searchPatterns.add ("%" + words[w] + "%");
        }
        sql << ") ";
    }
}

void DruvoHttpServer::appendSort (sqlite_wrapper::Database& db, juce::String& sql, bool& refused)
{
    const auto column = columnSql (db, state.sortColumn);
    if (column.isEmpty())
    {
        refused = true;
        return;
    }
    sql << " ORDER BY " << (work.musicPrefix ? "Music." : "") << column << " COLLATE NOCASE" << (state.sortAscending ? " ASC" : " DESC");
}

void DruvoHttpServer::buildSmartListTable (juce::String& definition)
{
    work.smartListFlag = true;
    // Without a table the count of the list before must not be taken for this one's.
    work.total = 0;
    // The smart lists are the collection's: without it there is no table.
    if (! state.useCollection || collectionDatabase == nullptr)
        return;
    juce::String rules;
    {
        sqlite_wrapper::Statement select (*collectionDatabase, "SELECT id,rules FROM SmartPlaylists WHERE name =?");
        if (collectionDatabase->prepare (select) && select.bindText (state.smartlistName))
            while (select.step() && select.hasRow())
            {
                // A step leaves the reads at the second column: the id is read apart.
                int size = 0;
                if (const auto* bytes = select.columnBlob (size); bytes != nullptr && size > 0)
                    rules = juce::String::fromUTF8 (static_cast<const char*> (bytes), size);
                else
                    rules.clear();
            }
    }
    core::Ref<tracks_db::SmartPlaylistModel> model (new tracks_db::SmartPlaylistModel (collectionDatabase, state.smartlistName, lube::Id ((uint64_t) 1)));
    if (rules.isNotEmpty())
        model->parseRules (rules);
    if (rules.isEmpty() || ! model->createRemoteControlTable())
    {
        std::fputs ("\n>> SmartPlaylistModel error...\n", stdout);
        std::fflush (stdout);
        return;
    }
    definition << "SELECT * FROM Nolva_SmartPlaylistTable ";
}

void DruvoHttpServer::buildCriteriaStep (sqlite_wrapper::Database& db, juce::String& criteriaSql)
{
    auto& s = state;
    const int level = s.level;
    work.criteriaTable = "NolvaCriteriaLevel" + juce::String (level);
    runStatement (db, "DROP TABLE IF EXISTS " + work.criteriaTable);

    juce::String source;
    juce::String column;
    if (work.directFromMusic)
        source = "Music";
    else if (work.directFromLevel2)
        source = "NolvaCriteriaLevel2";
    else
        source = level == 2 ? juce::String ("Music") : "NolvaCriteriaLevel" + juce::String (level - 1);
    if (level == 2)
        column = s.criteriaColumns[0];
    else if (level == 3)
        column = s.criteriaColumns[1];
    else
        column = s.criteriaColumns[work.directFromMusic ? 0 : work.directFromLevel2 ? 1 : 2];
    const auto& value = s.criteriaValues[level - 2];

    juce::String condition;
    if (s.bpmRangeFilter)
    {
        // The unknown tempo: 0, or what a tagger stored above 999.
        condition = value.isEmpty() ? juce::String ("(bpm = 0 OR bpm > 999)")
                                    : "bpm BETWEEN " + juce::String (core::formatNumber (s.bpmRangeLow)) + " AND " + juce::String (core::formatNumber (s.bpmRangeHigh - 0.001));
    }
    else
    {
        const auto quoted = columnSql (db, column);
        if (quoted.isEmpty())
            return;
        if (value.isEmpty())
            condition = quoted + " IS NULL";
        else
        {
            condition = quoted + " = ?";
            s.bindSelector = level - 1;
        }
    }
    criteriaSql << "CREATE TABLE " << work.criteriaTable << " AS SELECT " << browsedTrackColumns << " FROM " << source << " WHERE " << condition;
}

void DruvoHttpServer::buildResultTable()
{
    auto* dbp = activeDatabase();
    if (dbp == nullptr)
        return;
    auto& db = *dbp;
    auto& s = state;
    const auto held = db.lockConnection();
    const bool began = db.beginTransaction (false);

    juce::String definition, criteriaSql;
    work.smartListFlag = false;
    work.musicPrefix = false;
    columnRefused = false;
    searchPatterns.clear();
    auto& counter = work.tableCounters[s.useCollection ? 0 : 1];
    work.previousTable = "NolvaTable" + juce::String (counter - 1);
    if (counter > 10)
        counter = 2;
    work.currentTable = "NolvaTable" + juce::String (counter);
    clearArtworkEntries();

    const auto& tab = s.tab;
    const bool criteriaLevel = s.level >= 2 && s.level <= 4;
    bool refused = false;
    juce::String source;
    if (s.hasSearch)
    {
        if (tab == "collection" || tab == "itunes")
        {
            source << "SELECT " << browsedTrackColumns << " FROM Music WHERE ";
            appendSearchCondition (source);
        }
        else if (isPlaylistTracksTab (tab))
        {
            work.musicPrefix = true;
            s.bindSelector = 0;
            source << playlistTracksSource (tab) << " AND ";
            appendSearchCondition (source);
        }
        else if (tab == "collection_smartlist_tracks")
        {
            buildSmartListTable (source);
            if (source.isNotEmpty())
            {
                source = "SELECT * FROM Nolva_SmartPlaylistTable WHERE ";
                appendSearchCondition (source);
            }
        }
        else if (tab == "prepare")
        {
            source << prepareSource() << "WHERE ";
            appendSearchCondition (source);
        }
    }
    else if (s.isFullList)
    {
        if (tab == "collection_playlists" || tab == "itunes_playlists")
        {
            source = "SELECT id,name FROM Playlists GROUP BY name";
            s.isListFlag = true;
        }
        else if (tab == "collection_smartlists")
        {
            source = "SELECT id,name FROM SmartPlaylists GROUP BY name";
            s.isListFlag = true;
        }
        else if (criteriaLevel)
            buildCriteriaStep (db, criteriaSql);
        else if (isPlaylistTracksTab (tab))
        {
            source = playlistTracksSource (tab);
            s.bindSelector = 0;
            work.musicPrefix = true;
        }
        else if (tab == "collection_smartlist_tracks")
            buildSmartListTable (source);
        else if (tab == "prepare")
            source = prepareSource();
        else if (s.autoplayTab)
            source = autoplaySource();

        if (s.hasSort && ! s.autoplayTab && source.isNotEmpty())
            appendSort (db, source, refused);
        else if (isPlaylistTracksTab (tab) && source.isNotEmpty())
            source << " ORDER BY PlaylistsTracks.trackNo ASC";
    }
    else if (criteriaLevel)
        buildCriteriaStep (db, criteriaSql);
    else
    {
        source << "SELECT " << browsedTrackColumns << (s.autoplayTab ? ",trackNo" : "") << " FROM " << work.previousTable << " ";
        if (s.hasSort)
            appendSort (db, source, refused);
    }
    if (refused)
        source.clear();
    if (source.isNotEmpty())
        definition << "CREATE TABLE '" << work.currentTable << "' AS " << source;

    if (s.level < 2 || s.hasSearch)
    {
        if (definition.isNotEmpty())
        {
            sqlite_wrapper::Statement create (db, definition);
            if (db.prepare (create))
            {
                bool bound = true;
                if (s.bindSelector == 0)
                    bound = create.bindText (s.playlistName);
                for (const auto& pattern : searchPatterns)
                    bound = bound && create.bindText (pattern);
                if (bound)
                    stepToEnd (create);
            }
        }
    }
    else if (criteriaSql.isNotEmpty())
    {
        sqlite_wrapper::Statement create (db, criteriaSql);
        if (db.prepare (create))
        {
            bool bound = true;
            if (s.bindSelector >= 1 && s.bindSelector <= 3)
                bound = create.bindText (s.criteriaValues[s.bindSelector - 1].replace ("&quot;", "\""));
            if (bound)
                stepToEnd (create);
        }
    }

    if (s.level >= 1 && ! s.hasSearch)
    {
        const auto drop = "DROP TABLE IF EXISTS " + work.currentTable;
        runStatement (db, drop);
        const auto create = "CREATE TABLE '" + work.currentTable + "' AS ";
        if (s.level >= 1 && s.level <= 3)
        {
            static const char* const sources[] = { "Music", "NolvaCriteriaLevel2", "NolvaCriteriaLevel3" };
            const auto column = columnSql (db, s.criteriaColumns[s.level - 1]);
            if (column.isNotEmpty())
                runStatement (db, create + "SELECT id," + column + " FROM " + sources[s.level - 1] + " GROUP BY " + column + " ORDER BY " + column
                                      + " COLLATE NOCASE");
        }
        else if (s.level == 4)
        {
            juce::String copy = create + "SELECT * FROM NolvaCriteriaLevel4";
            bool unknownSort = false;
            if (s.hasSort)
                appendSort (db, copy, unknownSort);
            if (! unknownSort)
                runStatement (db, copy);
        }
        else
            runStatement (db, drop);
    }

    if (columnRefused)
        work.total = 0;
    else
        countRows (work.currentTable);
    runStatement (db, "ALTER TABLE " + work.currentTable + " ADD sent INTEGER default 0");
    forgetSentMarks (db, work.currentTable);
    if (counter >= 2)
        runStatement (db, "DROP TABLE IF EXISTS " + work.previousTable);
    if (began)
        db.commit();
    ++counter;
}

void DruvoHttpServer::buildBackCriteria()
{
    auto* dbp = activeDatabase();
    if (dbp == nullptr)
        return;
    auto& db = *dbp;
    const auto held = db.lockConnection();
    const bool began = db.beginTransaction (false);
    const int level = state.reloadLevel;
    const juce::String drop ("DROP TABLE IF EXISTS BackCriteria");
    runStatement (db, drop);
    const auto column = level >= 1 && level <= 3 ? columnSql (db, state.criteriaColumns[level - 1]) : juce::String();
    if (column.isNotEmpty())
    {
        static const char* const sources[] = { "Music", "NolvaCriteriaLevel2", "NolvaCriteriaLevel3" };
        runStatement (db, "CREATE TABLE BackCriteria AS SELECT id," + column + " FROM " + sources[level - 1] + " GROUP BY " + column + " ORDER BY "
                              + column + " COLLATE NOCASE");
    }
    else
        runStatement (db, drop);
    runStatement (db, "ALTER TABLE BackCriteria ADD sent INTEGER default 0");
    forgetSentMarks (db, "BackCriteria");
    if (began)
        db.commit();
    countRows ("BackCriteria");
}

//==============================================================================
void DruvoHttpServer::readPage (const juce::String& table)
{
    auto* db = activeDatabase();
    if (db == nullptr)
        return;
    const auto held = db->lockConnection();
    if (state.offsetType == "playlists")
        readPlaylistPage (*db, table);
    else if (state.offsetType == "criterias")
        readCriteriaPage (*db, table);
    else
        readTrackPage (*db, table);
}

void DruvoHttpServer::readPlaylistPage (sqlite_wrapper::Database& db, const juce::String& table)
{
    playlistNames.clear();
    {
        sqlite_wrapper::Statement select (db, "SELECT * FROM " + table);
        if (! db.prepare (select))
            return;
        while (select.step() && select.hasRow())
        {
            const auto name = select.columnText();
            if (select.columnInt() == 0 && ! sentMarksOf (db, table).all)
                playlistNames.push_back (escapeXml (name));
        }
    }
    // Every unsent name went out: all of them are sent now.
    if (! playlistNames.empty())
        sentMarksOf (db, table).all = true;
}

void DruvoHttpServer::readCriteriaPage (sqlite_wrapper::Database& db, const juce::String& table)
{
    criteriaPageValues.clear();
    criteriaRowIds.clear();
    bpmValues.clear();
    const int level = state.level;
    const auto column = level >= 1 && level <= 3 ? columnSql (db, state.criteriaColumns[level - 1]) : juce::String();
    if (column.isEmpty())
        return;
    juce::String sql ("SELECT id," + column + ",sent,ROWID FROM " + table);
    if (! state.listingBpm)
    {
        work.window = computeWindow (work.total, state.pageSize, state.cellCount, state.offset);
        sql << " LIMIT " << work.window.limit << " OFFSET " << work.window.offset;
    }
    auto& marks = sentMarksOf (db, table);
    {
        sqlite_wrapper::Statement select (db, sql);
        if (! db.prepare (select))
            return;
        while (select.step() && select.hasRow())
        {
            if (state.listingBpm)
            {
                const double bpm = select.columnDouble();
                const int sent = select.columnInt();
                if (! marks.isSent (sent, select.columnInt64()))
                    bpmValues.push_back (servedTempo (bpm));
            }
            else
            {
                const auto value = select.columnText();
                const int sent = select.columnInt();
                const auto rowId = select.columnInt64();
                if (! marks.isSent (sent, rowId))
                {
                    criteriaPageValues.push_back (escapeXml (value));
                    criteriaRowIds.push_back (rowId);
                }
            }
        }
    }
    if (state.listingBpm)
    {
        // The whole listing was read: every unsent tempo went out.
        std::sort (bpmValues.begin(), bpmValues.end());
        if (! bpmValues.empty())
            marks.all = true;
    }
    marks.rows.insert (criteriaRowIds.begin(), criteriaRowIds.end());
}

void DruvoHttpServer::readTrackPage (sqlite_wrapper::Database& db, const juce::String& table)
{
    trackPage.clear();
    work.window = computeWindow (work.total, state.pageSize, state.cellCount, state.offset);
    const bool autoplay = state.autoplayTab;
    juce::String sql ("SELECT ");
    sql << browsedTrackColumns << (autoplay ? ",trackNo" : "") << ",sent,ROWID FROM " << table << " LIMIT " << work.window.limit << " OFFSET "
        << work.window.offset;
    auto& marks = sentMarksOf (db, table);
    // The covers of the unsent rows, in page order: their thumbnails are made together.
    auto& covers = pageCovers;
    auto& coverSlots = pageCoverSlots;
    covers.clear();
    coverSlots.clear();
    {
        sqlite_wrapper::Statement select (db, sql);
        if (! db.prepare (select))
            return;
        int slot = work.window.offset;
        while (select.step() && select.hasRow())
        {
            TrackEntry entry;
            entry.id = select.firstColumnInt();
            entry.name = select.columnText();
            entry.artist = select.columnText();
            entry.album = select.columnText();
            entry.genre = select.columnText();
            entry.fullpath = select.columnText();
            entry.bpm = servedTempo (select.columnDouble());
            entry.duration = select.columnDouble();
            int artworkSize = 0;
            const void* artwork = select.columnBlob (artworkSize);
            if (autoplay)
                entry.trackNo = select.columnInt();
            const int sent = select.columnInt();
            const auto rowId = select.columnInt64();
            if (! marks.isSent (sent, rowId))
            {
                // A row appears twice in a playlist that holds its track twice: the mark goes by row.
                marks.rows.insert (rowId);
                covers.emplace_back();
                if (artwork != nullptr && artworkSize > 0)
                    covers.back().append (artwork, (size_t) artworkSize);
                coverSlots.push_back (slot);
                entry.slot = slot;
                entry.name = escapeXml (entry.name);
                entry.artist = escapeXml (entry.artist);
                entry.album = escapeXml (entry.album);
                entry.genre = escapeXml (entry.genre);
                entry.fullpath = escapeXml (entry.fullpath);
                trackPage.push_back (std::move (entry));
            }
            ++slot;
        }
    }
}

void DruvoHttpServer::setThumbnailMaker (CoverThumbnails::Maker maker)
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    thumbnails.setMaker (maker);
}

void DruvoHttpServer::makePageThumbnails()
{
    if (pageCovers.empty())
        return;
    auto pngs = thumbnails.make (pageCovers);
    for (size_t i = 0; i < pngs.size(); ++i)
    {
        ArtworkEntry cover;
        cover.slot = pageCoverSlots[i];
        cover.png = std::move (pngs[i]);
        addArtworkEntry (std::move (cover));
    }
    pageCovers.clear();
    pageCoverSlots.clear();
}

DruvoHttpServer::SentMarks& DruvoHttpServer::sentMarksOf (sqlite_wrapper::Database& db, const juce::String& table)
{
    return sentMarks[{ &db, table }];
}

void DruvoHttpServer::forgetSentMarks (sqlite_wrapper::Database& db, const juce::String& table)
{
    sentMarks.erase ({ &db, table });
}

//==============================================================================
void DruvoHttpServer::clearArtworkEntries()
{
    artworkEntries.clear();
    artworkBytesHeld = 0;
    oldestHeldArtwork = 0;
}

void DruvoHttpServer::releaseArtwork (ArtworkEntry& entry)
{
    artworkBytesHeld -= entry.png.getSize();
    entry.png.reset();
    entry.sent = true;
}

void DruvoHttpServer::addArtworkEntry (ArtworkEntry&& entry)
{
    artworkBytesHeld += entry.png.getSize();
    artworkEntries.push_back (std::move (entry));
    // Entries are added page by page: the oldest are the farthest behind the device.
    while (artworkBytesHeld > artworkBudgetBytes && oldestHeldArtwork + 1 < artworkEntries.size())
    {
        auto& oldest = artworkEntries[oldestHeldArtwork++];
        // One without a cover costs nothing and still answers that it has none.
        if (! oldest.sent && oldest.png.getSize() > 0)
            releaseArtwork (oldest);
    }
}

size_t DruvoHttpServer::getArtworkBytesHeld() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return artworkBytesHeld;
}

int DruvoHttpServer::findArtworkEntry (int slot) const
{
    for (size_t i = 0; i < artworkEntries.size(); ++i)
        if (artworkEntries[i].slot == slot && ! artworkEntries[i].sent)
            return (int) i;
    return -1;
}

bool DruvoHttpServer::writeAnswer (juce::String& answer)
{
    auto& s = state;
    if (work.unknownState > 0)
        work.unknownState = 0;
    if (s.level != work.previousLevel || s.reloadLevel != s.previousReloadLevel)
        work.unknownState = 0;
    work.previousLevel = s.level;
    answer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const auto requestLine = "<request_id>" + juce::String (s.requestId) + "</request_id>\n";

    if (s.isOffsetQuery)
    {
        if (s.offsetType == "tracks")
        {
            answer << "<collection>\n" << requestLine;
            int n = 0;
            for (const auto& t : trackPage)
            {
                answer << "    <track id='" << ++n << "'>\n"
                       << "        <slot>" << t.slot << "</slot>\n"
                       << "        <tandro_id>" << t.id << "</tandro_id>\n"
                       << "        <name>" << t.name << "</name>\n"
                       << "        <artist>" << t.artist << "</artist>\n"
                       << "        <album>" << t.album << "</album>\n"
                       << "        <genre>" << t.genre << "</genre>\n"
                       << "        <fullpath>" << t.fullpath << "</fullpath>\n"
                       << "        <bpm>" << juce::String (core::formatNumber (t.bpm)) << "</bpm>\n"
                       << "        <duration>" << juce::String (core::formatNumber (t.duration)) << "</duration>\n";
                if (s.autoplayTab)
                    answer << "        <track_no>" << t.trackNo << "</track_no>\n";
                answer << "    </track>\n";
            }
            answer << "</collection>";
        }
        else if (s.offsetType == "playlists")
        {
            answer << "<playlists>\n" << requestLine;
            for (const auto& name : playlistNames)
                answer << "  <playlist>" << name << "</playlist>\n";
            answer << "</playlists>";
        }
        else if (s.offsetType == "criterias")
        {
            answer << "<criterias>\n" << requestLine;
            writeCriteriaAnswer (answer);
            answer << "</criterias>";
        }
        return true;
    }
    if (s.isArtworkQuery)
    {
        writeArtworkAnswer (answer);
        return true;
    }
    const char* tag = s.isListFlag ? "playlists" : s.level >= 1 && s.level <= 3 ? "criterias" : "collection";
    answer << "<" << tag << ">\n     <total>" << work.total << "</total>\n</" << tag << ">";
    return true;
}

void DruvoHttpServer::writeCriteriaAnswer (juce::String& answer)
{
    auto& s = state;
    if (s.listingBpm)
    {
        if (bpmValues.empty())
            return;
        size_t first = 0;
        if (bpmValues.front() == 0.0)
        {
            work.unknownState = 1;
            // Every unknown tempo reads as 0 and sorts first.
            while (first < bpmValues.size() && bpmValues[first] == 0.0)
                ++first;
        }
        bool open = false;
        int64_t lower = 0;
        for (size_t i = first; i < bpmValues.size(); ++i)
        {
            const double t = bpmValues[i];
            if (open && t < (double) (lower + 10))
                continue;
            lower = (int64_t) std::floor (t / 10.0) * 10;
            open = true;
            answer << "  <criteria>" << juce::String (lower) << " to " << juce::String (lower + 10) << "</criteria>\n";
        }
        if (work.unknownState == 1)
            answer << "  <criteria>Unknown BPM</criteria>\n";
        return;
    }

    const int level = s.level;
    const bool reachesEnd = work.window.offset + work.window.limit == work.total;
    int64_t firstRowId = 0;
    bool anyWritten = false;
    for (size_t i = 0; i < criteriaPageValues.size(); ++i)
    {
        const auto& value = criteriaPageValues[i];
        if (value.isEmpty())
        {
            work.unknownState = reachesEnd ? 1 : -1;
            if (level >= 1 && level <= 3)
                s.unknownMet[level - 1] = true;
            continue;
        }
        if (! anyWritten)
            firstRowId = criteriaRowIds[i];
        anyWritten = true;
        answer << "  <criteria>" << value << "</criteria>\n";
    }
    if (work.unknownState == 1 || (work.unknownState == -1 && reachesEnd))
    {
        if (work.unknownState == -1)
            work.unknownState = 0;
        juce::String column;
        if (level >= 1 && level <= 3)
        {
            column = s.criteriaColumns[level - 1];
            column = column.substring (0, 1).toUpperCase() + column.substring (1);
        }
        answer << "  <criteria>Unknown " << escapeXml (column) << "</criteria>\n";
    }
    const bool unknownBefore = level >= 1 && level <= 3 && s.unknownMet[level - 1];
    if (! anyWritten)
        answer << "  <from>-1</from>\n";
    else
        answer << "  <from>" << juce::String (firstRowId - (unknownBefore ? 2 : 1)) << "</from>\n";
}

void DruvoHttpServer::writeArtworkAnswer (juce::String& answer)
{
    auto& slots = state.artworkSlots;
    if (artworkEntries.empty())
        return;
    answer << "<artworks>\n";
    if (! slots.empty())
    {
        const int first = slots.front(), last = slots.back();
        // The entries in the asked range, by slot: a range of two billion slots costs no more than the entries.
        std::vector<size_t> asked;
        for (size_t i = 0; i < artworkEntries.size(); ++i)
            if (! artworkEntries[i].sent && artworkEntries[i].slot >= first && artworkEntries[i].slot <= last)
                asked.push_back (i);
        std::stable_sort (asked.begin(), asked.end(), [this] (size_t a, size_t b) { return artworkEntries[a].slot < artworkEntries[b].slot; });
        // The covers' text is made in one buffer and handed to the answer
        // once: twenty covers appended one by one copied the answer over and
        // over, and each Base64 text made apart was copied twice more.
        size_t room = 64;
        for (const auto i : asked)
            room += artworkEntries[i].png.getSize() * 4 / 3 + 96;
        std::string covers;
        covers.reserve (room);
        int previousSlot = first - 1;
        for (const auto i : asked)
        {
            auto& entry = artworkEntries[i];
            if (entry.slot == previousSlot)
                continue;
            previousSlot = entry.slot;
            covers += "    <artwork id='";
            covers += std::to_string (entry.slot);
            covers += "'>\n";
            const auto size = entry.png.getSize();
            if (size >= 401 && size <= 19999)
            {
                covers += "        <data>";
                appendBase64 (covers, entry.png.getData(), size);
                covers += "</data>\n";
            }
            else
                covers += "        <data></data>\n";
            covers += "    </artwork>\n";
            releaseArtwork (entry);
        }
        answer.preallocateBytes ((size_t) answer.getNumBytesAsUTF8() + covers.size() + 16);
        answer += juce::StringRef (covers.c_str());
    }
    slots.clear();
    answer << "</artworks>";
}

//==============================================================================
void DruvoHttpServer::dispatchBrowsing (HttpServerRequest& request)
{
    auto& s = state;
    work.directFromMusic = work.directFromLevel2 = false;
    if (s.criteriaCount == 1 && s.level == 4)
    {
        work.directFromMusic = true;
        if (s.criteriaColumns[0] == "bpm")
        {
            s.bpmRangeFilter = true;
            parseBpmRange (s.criteriaValues[2]);
        }
    }
    else if (s.criteriaCount == 2 && s.level == 4)
    {
        work.directFromLevel2 = true;
        if (s.criteriaColumns[1] == "bpm")
        {
            s.bpmRangeFilter = true;
            parseBpmRange (s.criteriaValues[2]);
        }
    }
    if (mirrorReady && ! mirrorTablesCleared)
        dropCriteriaTables();
    if (s.isCriteriaQuery)
        return;
    auto* db = activeDatabase();
    // A collection that went between two requests: nothing to answer from.
    if (db == nullptr)
        return;
    auto held = db->lockConnection();
    pageCovers.clear();
    pageCoverSlots.clear();
    if (s.isOffsetQuery)
    {
        if (s.reloadLevel != 0)
        {
            s.listingBpm = false;
            s.level = s.reloadLevel;
            if (s.reloadLevel != s.previousReloadLevel)
                buildBackCriteria();
            readPage ("BackCriteria");
        }
        else
            readPage (work.currentTable);
    }
    else if (! s.isArtworkQuery)
    {
        if (! s.hasLevel)
        {
            s.level = 0;
            s.listingBpm = false;
        }
        buildResultTable();
    }
    // Decoding a page's covers takes longer than reading it: the program's
    // own writes to its collection do not wait for that.
    held.unlock();
    makePageThumbnails();
    juce::String answer;
    if (writeAnswer (answer))
        request.setResponseText (answer);
}

DruvoHttpServer::WorkState DruvoHttpServer::getWorkState() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return work;
}

std::vector<DruvoHttpServer::TrackEntry> DruvoHttpServer::getTrackPage() const
{
    const std::lock_guard<std::recursive_mutex> held (requestLock);
    return trackPage;
}
} // namespace druvo
