#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_TrackQuality.h>

#include <tracks/tracks_TrackProperties.h>

#include <CaseTable.h>
#include <TestSupport.h>
#include "TracksDbTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tracks_db;
using sqlite_wrapper::Statement;
namespace p = tracks::property;

namespace
{
using tracks_db::test::text;

struct OpenedDatabase
{
    tandro::test::TempFolder folder;
    juce::File file = folder.getChildFile ("main.tandrodb");
    CollectionDatabase db;
    bool isNew = false;
    OpenedDatabase() { EXPECT_TRUE (openCollectionDatabase (db, file, isNew)); }
    TracksTable& music() { return db.getTracksTable(); }
};

bool insertTrack (TracksTable& table, MusicTrack& track)
{
    TracksRecord record (track);
    return table.insert (record);
}

tracks::CueLoops someCues()
{
    tracks::CueLoops cues;
    cues.setCuePoint (8, 1234.5);
    cues.setCueLoop (2, 1000.0, 2000.0);
    cues.setName (2, "Drop");
    return cues;
}

// A distinct value in the stored form of every column an insert writes.
PlainMusicTrack fullTrack (const TracksTable& table, const juce::String& path, int seed)
{
    PlainMusicTrack t;
    for (int i = 0; i < TracksTable::numColumns; ++i)
    {
        const auto property = table.getColumnProperty (i);
        const auto k = seed * 100 + i;
        switch (getStoredForm (property))
        {
            case StoredForm::text:     t.setMusicValue (property, MusicValue::ofText ("T" + juce::String (k) + " Ünï")); break;
            case StoredForm::int32:    t.setMusicValue (property, MusicValue::ofInteger (k)); break;
            case StoredForm::flag:     t.setMusicValue (property, MusicValue::ofInteger (1)); break;
            case StoredForm::real:     t.setMusicValue (property, MusicValue::ofReal (k + 0.25)); break;
            case StoredForm::gain:     t.setMusicValue (property, MusicValue::ofReal (-3.5)); break;
            case StoredForm::int64:    t.setMusicValue (property, MusicValue::ofInteger ((int64_t (1) << 41) + k)); break;
            case StoredForm::quality:  t.setMusicValue (property, MusicValue::ofInteger (quality::great)); break;
            case StoredForm::analysis: t.setMusicValue (property, MusicValue::ofInteger ((int) AnalysisStatus::existing)); break;
            case StoredForm::colour:   t.setMusicValue (property, MusicValue::ofInteger (0xff3366cc)); break;
            case StoredForm::cueLoops: t.setMusicValue (property, MusicValue::ofCueLoops (someCues())); break;
            case StoredForm::artwork:
            case StoredForm::none:     break;
        }
    }
    t.setMusicValue (p::fullpath, MusicValue::ofText (path));
    return t;
}

void expectSameValues (const PlainMusicTrack& expected, const PlainMusicTrack& read, const TracksTable& table)
{
    for (int i = 0; i < TracksTable::numColumns; ++i)
    {
        const auto property = table.getColumnProperty (i);
        SCOPED_TRACE (tracks::getTrackPropertyName (property));
        if (property == p::artwork || property == p::artworkStatus)
        {
            EXPECT_FALSE (read.has (property)) << "passed over";
            continue;
        }
        ASSERT_TRUE (read.has (property));
        const auto& a = expected.get (property);
        const auto& b = read.get (property);
        EXPECT_EQ (a.text, b.text);
        EXPECT_EQ (a.integer, b.integer);
        EXPECT_EQ (a.real, b.real);
        if (a.cueLoops != nullptr)
        {
            ASSERT_NE (b.cueLoops, nullptr);
            EXPECT_TRUE (*a.cueLoops == *b.cueLoops);
        }
    }
}
}

TEST (TracksTable, DeclaresTheColumnsInOrder)
{
    OpenedDatabase c;
    const char* names[] = { "name", "artist", "album", "genre", "comments", "year", "rating", "counter", "bpm", "track",
                            "remixedBy", "producer", "label", "key", "grouping", "fileType", "bitrate", "fullpath",
                            "dateCreated", "dateModified", "fileName", "size", "sampleRate", "duration", "artwork",
                            "artworkStatus", "albumArtist", "disc", "mixName", "originalArtist", "bitdepth",
                            "dateReleased", "lastPlayedDate", "quality", "analysisStatus", "gainDb", "color",
                            "cueLoops", "dateAdded", "isSample", "videoResolution", "mediaType", "videoCodec",
                            "aspectRatio", "colorBitDepth", "frameRate", "videoBitrate" };
    ASSERT_EQ (std::size (names), 47u);
    ASSERT_EQ (c.music().getNumColumns(), 47);
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ (c.music().getColumnName (i), names[i]) << i;
    EXPECT_EQ (text (c.db, "SELECT group_concat(name, ',') FROM pragma_table_info('Music')"),
               "id," + juce::StringArray (names, 47).joinIntoString (","));
    EXPECT_EQ (c.music().getColumnConstraint (17), "UNIQUE");
    EXPECT_EQ (c.music().getColumnConstraint (0), "COLLATE NOCASE");
    EXPECT_EQ (c.music().getColumnType (37), sqlite_wrapper::textColumn) << "cueLoops is declared TEXT";

    for (uint64_t id = 1; id <= 50; ++id)
        EXPECT_EQ (c.music().hasColumn (id), id >= 2 && id <= 49 && id != 43) << id;
}

TEST (TracksTable, EveryColumnRoundTrips)
{
    OpenedDatabase c;
    auto written = fullTrack (c.music(), "/music/one.mp3", 1);
    ASSERT_TRUE (insertTrack (c.music(), written));
    EXPECT_EQ (written.getRowId(), 1);

    EXPECT_EQ (text (c.db, "SELECT color FROM Music"), "ff3366cc");
    EXPECT_EQ (text (c.db, "SELECT quality FROM Music"), "GR");
    EXPECT_EQ (text (c.db, "SELECT analysisStatus FROM Music"), "EX");
    EXPECT_EQ (text (c.db, "SELECT typeof(cueLoops) FROM Music"), "blob");
    EXPECT_EQ (text (c.db, "SELECT typeof(artwork) || typeof(artworkStatus) FROM Music"), "nullnull");

    ASSERT_TRUE (c.music().select());
    PlainMusicTrack read;
    TracksRecord record (read, &c.music());
    ASSERT_TRUE (c.music().next (record));
    EXPECT_EQ (read.getRowId(), 1);
    expectSameValues (written, read, c.music());
    EXPECT_FALSE (c.music().next (record));
}

TEST (TracksTable, StoredForms)
{
    OpenedDatabase c;
    PlainMusicTrack t;
    t.setMusicValue (p::fullpath, MusicValue::ofText ("/x.mp3"));
    t.setMusicValue (p::album, MusicValue::ofText (""));
    t.setMusicValue (p::gainDb, MusicValue::ofReal (std::nan ("")));
    t.setMusicValue (p::bpm, MusicValue::ofReal (0.0));
    t.setMusicValue (p::color, MusicValue::ofInteger (0));
    t.setMusicValue (p::cueLoops, MusicValue::ofCueLoops ({}));
    ASSERT_TRUE (insertTrack (c.music(), t));
    EXPECT_EQ (text (c.db, "SELECT typeof(album) || ',' || typeof(gainDb) || ',' || color || ',' || typeof(cueLoops) FROM Music"),
               "null,null,0,null");

    PlainMusicTrack zero;
    zero.setMusicValue (p::fullpath, MusicValue::ofText ("/zero.mp3"));
    zero.setMusicValue (p::gainDb, MusicValue::ofReal (0.0));
    ASSERT_TRUE (insertTrack (c.music(), zero));

    ASSERT_TRUE (c.db.execute ("UPDATE Music SET isSample=2, quality='ZZ', color='zz12', cueLoops=x'dead' WHERE id=1;"));
    ASSERT_TRUE (c.music().select ("ORDER BY id"));
    PlainMusicTrack a, b;
    TracksRecord ra (a), rb (b);
    ASSERT_TRUE (c.music().next (ra));
    ASSERT_TRUE (c.music().next (rb));
    EXPECT_EQ (a.get (p::album).text, "");
    EXPECT_TRUE (std::isnan (a.get (p::gainDb).real));
    EXPECT_EQ (b.get (p::gainDb).real, 0.0);
    EXPECT_FALSE (std::isnan (b.get (p::gainDb).real));
    EXPECT_EQ (a.get (p::isSample).integer, 0) << "only 1 is true";
    EXPECT_EQ (a.get (p::quality).integer, quality::noLevel);
    EXPECT_EQ (a.get (p::color).integer, 0x12);
    ASSERT_NE (a.get (p::cueLoops).cueLoops, nullptr);
    EXPECT_EQ (a.get (p::cueLoops).cueLoops->getNumOccupied(), 0) << "a broken packing reads empty";
    EXPECT_EQ (a.get (p::analysisStatus).integer, (int) AnalysisStatus::missing) << "NULL: the default";
    ASSERT_NE (b.get (p::cueLoops).cueLoops, nullptr);
    EXPECT_EQ (b.get (p::cueLoops).cueLoops->getNumOccupied(), 0);
}

TEST (TracksTable, ColourText)
{
    const struct { uint32_t colour; const char* text; } cases[] = {
        { 0xff3366cc, "ff3366cc" }, { 0, "0" }, { 0x00ffffff, "ffffff" }, { 0x0000000a, "a" }, { 0xffffffff, "ffffffff" },
    };
    for (const auto& row : cases)
    {
        TANDRO_TRACE_ROW (cases, row);
        EXPECT_EQ (colourToText (row.colour), row.text);
        EXPECT_EQ (colourFromText (row.text), row.colour);
    }
    EXPECT_EQ (colourFromText (""), 0u);
    EXPECT_EQ (colourFromText ("xyz"), 0u);
    EXPECT_EQ (colourFromText ("FF-00"), 0xff00u);
}

TEST (TracksTable, RelativePathsAreReadFullAndWrittenBack)
{
    OpenedDatabase c;
    const auto folder = c.file.getParentDirectory();
    for (const char* stored : { "Music\\a.mp3", "Sub/b.mp3", "/abs/c.mp3", "\\\\server\\d.mp3", "D:\\e.mp3" })
        ASSERT_TRUE (c.db.execute ("INSERT INTO Music (fullpath) VALUES ('" + juce::String (stored) + "');"));

    const juce::String expected[] = { folder.getChildFile ("Music/a.mp3").getFullPathName(),
                                      folder.getChildFile ("Sub/b.mp3").getFullPathName(),
                                      "/abs/c.mp3", "\\\\server\\d.mp3", "D:\\e.mp3" };

    ASSERT_TRUE (c.music().select ("ORDER BY id"));
    for (const auto& e : expected)
    {
        PlainMusicTrack t;
        TracksRecord record (t, &c.music());
        ASSERT_TRUE (c.music().next (record));
        EXPECT_EQ (t.get (p::fullpath).text, e);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (text (c.db, "SELECT fullpath FROM Music WHERE id=" + juce::String (i + 1)), expected[i]) << "rewritten";

    // Without the table the row is left as stored.
    ASSERT_TRUE (c.db.execute ("UPDATE Music SET fullpath='Music\\a.mp3' WHERE id=1;"));
    ASSERT_TRUE (c.music().select ("WHERE id=1"));
    PlainMusicTrack t;
    TracksRecord record (t);
    ASSERT_TRUE (c.music().next (record));
    EXPECT_EQ (t.get (p::fullpath).text, expected[0]);
    EXPECT_EQ (text (c.db, "SELECT fullpath FROM Music WHERE id=1"), "Music\\a.mp3");
}

TEST (TracksTable, FindIdByPath)
{
    OpenedDatabase c;
    for (const char* path : { "/m/a.mp3", "/m/b.mp3", "/m/'quoted'; DROP TABLE Music;--.mp3" })
    {
        PlainMusicTrack t;
        t.setMusicValue (p::fullpath, MusicValue::ofText (path));
        ASSERT_TRUE (insertTrack (c.music(), t));
    }
    PlainMusicTrack again;
    again.setMusicValue (p::fullpath, MusicValue::ofText ("/m/a.mp3"));
    EXPECT_FALSE (insertTrack (c.music(), again)) << "one row per path";

    const struct { const char* path; bool found; int32_t id; } cases[] = {
        { "/m/a.mp3", true, 1 }, { "/m/b.mp3", true, 2 }, { "/m/A.mp3", false, 0 }, { "", false, 0 },
        { "/m/'quoted'; DROP TABLE Music;--.mp3", true, 3 }, { "/m/c.mp3", false, 0 },
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& row : cases)
        {
            TANDRO_TRACE_ROW (cases, row);
            int32_t id = -1;
            EXPECT_EQ (c.music().findIdByPath (row.path, id), row.found);
            if (row.found)
            {
                EXPECT_EQ (id, row.id);
            }
        }
}

TEST (TracksTable, UpdateRecords)
{
    OpenedDatabase c;
    auto t = fullTrack (c.music(), "/u.mp3", 2);
    ASSERT_TRUE (insertTrack (c.music(), t));

    for (const uint64_t property : { p::status, p::trackNo, uint64_t (0), uint64_t (50), p::startTime })
    {
        SCOPED_TRACE (property);
        TrackUpdateRecord refused (t, property, MusicValue::ofInteger (1));
        EXPECT_FALSE (c.music().updateColumn (refused));
    }

    TrackUpdateRecord rating (t, p::rating, MusicValue::ofInteger (5));
    EXPECT_TRUE (c.music().updateColumn (rating));
    EXPECT_EQ (text (c.db, "SELECT rating FROM Music"), "5");

    juce::MemoryBlock png ("\x89PNG", 4);
    MusicValue art;
    art.bytes = png;
    TrackUpdateRecord artwork (t, p::artwork, art);
    EXPECT_TRUE (c.music().updateColumn (artwork));
    EXPECT_EQ (text (c.db, "SELECT length(artwork) FROM Music"), "4");
    TrackUpdateRecord noArt (t, p::artwork, MusicValue());
    EXPECT_TRUE (c.music().updateColumn (noArt));
    EXPECT_EQ (text (c.db, "SELECT typeof(artwork) FROM Music"), "null");

    TrackUpdateSeveralColumnsRecord several (t.getRowId(), p::name, MusicValue::ofText ("first"));
    several.add (p::color, MusicValue::ofInteger (0xabcdef));
    several.add (p::name, MusicValue::ofText ("last"));
    several.add (p::quality, MusicValue::ofInteger (quality::perfect));
    EXPECT_EQ (several.getColumnNames(), juce::StringArray ({ "name", "quality", "color" }));
    EXPECT_TRUE (c.music().updateSeveralColumns (several));
    EXPECT_EQ (text (c.db, "SELECT name || ',' || quality || ',' || color FROM Music"), "last,PE,abcdef");

    several.add (p::trackNo, MusicValue::ofInteger (3));
    EXPECT_FALSE (c.music().updateSeveralColumns (several)) << "one entry without a column stops it";
    EXPECT_EQ (text (c.db, "SELECT name FROM Music"), "last");
}

TEST (TracksTable, CaseRulesOfTextColumns)
{
    OpenedDatabase c;
    for (const char* name : { "beta", "Alpha", "gamma" })
    {
        PlainMusicTrack t;
        t.setMusicValue (p::name, MusicValue::ofText (name));
        t.setMusicValue (p::fullpath, MusicValue::ofText ("/" + juce::String (name)));
        ASSERT_TRUE (insertTrack (c.music(), t));
    }
    EXPECT_EQ (text (c.db, "SELECT group_concat(name, ',') FROM (SELECT name FROM Music ORDER BY name)"), "Alpha,beta,gamma");
    EXPECT_EQ (text (c.db, "SELECT count(*) FROM Music WHERE name='ALPHA'"), "1");
    EXPECT_EQ (text (c.db, "SELECT count(*) FROM Music WHERE fullpath='/ALPHA'"), "0");
}

TEST (TracksTable, NewerFileWithExtraColumnsIsUsedAsItIs)
{
    tandro::test::TempFolder folder;
    const auto file = folder.getChildFile ("main.tandrodb");
    {
        CollectionDatabase db;
        bool isNew = false;
        ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
        ASSERT_TRUE (db.execute ("ALTER TABLE Music ADD COLUMN futureThing TEXT;"));
        ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, name, futureThing) VALUES ('/f.mp3', 'F', 'kept');"));
    }
    CollectionDatabase db;
    bool isNew = false;
    ASSERT_TRUE (openCollectionDatabase (db, file, isNew));
    EXPECT_EQ (db.getTracksTable().getNumColumns(), 48);
    auto t = fullTrack (db.getTracksTable(), "/g.mp3", 3);
    ASSERT_TRUE (insertTrack (db.getTracksTable(), t));
    ASSERT_TRUE (db.getTracksTable().select ("ORDER BY id"));
    PlainMusicTrack first, second;
    TracksRecord r1 (first), r2 (second);
    ASSERT_TRUE (db.getTracksTable().next (r1));
    ASSERT_TRUE (db.getTracksTable().next (r2));
    EXPECT_EQ (first.get (p::name).text, "F");
    expectSameValues (t, second, db.getTracksTable());
    EXPECT_EQ (text (db, "SELECT futureThing FROM Music WHERE id=1"), "kept");
    EXPECT_EQ (text (db, "SELECT typeof(futureThing) FROM Music WHERE id=2"), "null");
}
