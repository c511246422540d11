#pragma once

// The "Music" table: one row per collection track, 47 columns each named
// after the track property it stores, with the records that move a track
// between its values and a row.

#include <tracks_db/tracks_db_SqliteTable.h>

#include <tracks/tracks_CueLoops.h>

#include <map>
#include <memory>
#include <set>

namespace tracks_db
{
/** One property value in the form the table converts from and to. Which
    field a property uses follows its column: texts (also the codes of
    "analysisStatus"), integers (counts, codes, kbps, bytes, milliseconds
    since 1970 for dates, 1/0 for "isSample", the ARGB colour of "color", the
    level id of "quality", the AnalysisStatus of "analysisStatus" when held
    as a number), reals (bpm, Hz, seconds, dB with NaN for an unknown gain),
    the cue points and loops, and the PNG bytes of "artwork". */
struct MusicValue
{
    juce::String text;
    int64_t integer = 0;
    double real = 0.0;
    std::shared_ptr<const tracks::CueLoops> cueLoops;
    juce::MemoryBlock bytes;

    static MusicValue ofText (const juce::String& t) { MusicValue v; v.text = t; return v; }
    static MusicValue ofInteger (int64_t i) { MusicValue v; v.integer = i; return v; }
    static MusicValue ofReal (double r) { MusicValue v; v.real = r; return v; }
    static MusicValue ofCueLoops (const tracks::CueLoops& c) { MusicValue v; v.cueLoops = std::make_shared<tracks::CueLoops> (c); return v; }
};

/** What the Music table needs of a collection track: its 64-bit row id and
    its values by property id. */
class MusicTrack
{
public:
    virtual ~MusicTrack() = default;
    virtual int64_t getRowId() const = 0;
    virtual void setRowId (int64_t id) = 0;
    /** False when the track holds no value of the property (stored as NULL). */
    virtual bool getMusicValue (uint64_t property, MusicValue& value) const = 0;
    virtual void setMusicValue (uint64_t property, MusicValue value) = 0;
};

/** A track that keeps its values in a map (imports, tests, tools). */
class PlainMusicTrack : public MusicTrack
{
public:
    int64_t getRowId() const override { return rowId; }
    void setRowId (int64_t id) override { rowId = id; }
    bool getMusicValue (uint64_t property, MusicValue& value) const override;
    void setMusicValue (uint64_t property, MusicValue value) override;

    bool has (uint64_t property) const;
    const MusicValue& get (uint64_t property) const;

private:
    using Entry = std::pair<uint64_t, MusicValue>;
    std::vector<Entry>::const_iterator find (uint64_t property) const;

    int64_t rowId = 0;
    std::vector<Entry> values; // by property id
};

/** How a property's value is stored. */
enum class StoredForm
{
    none,       // no column ("status", "trackNo", anything unknown)
    text,
    int32,
    flag,       // 1 or 0; read back as true only for 1
    real,
    gain,       // real, NaN stored as NULL and read back as NaN
    int64,
    quality,    // level code
    analysis,   // status code
    colour,     // lower-case hexadecimal ARGB
    cueLoops,   // MessagePack bytes as a blob, NULL when empty
    artwork     // PNG bytes as a blob
};

StoredForm getStoredForm (uint64_t property);

/** Binds a property's value in its stored form at the statement's running
    index; false (nothing bound) for a property without a column. */
bool bindMusicValue (sqlite_wrapper::Statement& statement, uint64_t property, const MusicValue& value);

/** The colour text of "color": "ff3366cc", "0". */
juce::String colourToText (uint32_t argb);
/** Hexadecimal digits only; others are passed over; 0 without any. */
uint32_t colourFromText (const juce::String& text);

/** Absolute: begins with "/" or "\", or its second character is ":". */
bool isAbsoluteTrackPath (const juce::String& path);
/** A relative stored path ("Music\a.mp3") made full against the folder of
    the database file. */
juce::String resolveTrackPath (const juce::String& stored, const juce::File& databaseFile);

class TracksTable : public sqlite_wrapper::Table
{
public:
    static constexpr int numColumns = 47;

    TracksTable (sqlite_wrapper::Database& database, const juce::String& name = "Music");
    ~TracksTable();

    /** The row of a path (exact, case-sensitive); false when none. */
    bool findIdByPath (const juce::String& path, int32_t& id);
    /** Whether the property is stored in a column. */
    bool hasColumn (uint64_t property) const { return columnProperties.count (property) > 0; }

    /** The property of a declared column, 0 for adopted ones. */
    uint64_t getColumnProperty (int index) const;

    /** Makes the look-up indexes the browser's queries use when the file
        lacks them: tempo (the tempo-range lists read it in order) and album
        title with album artist (the album filters join on them). Changes no
        table; false when one cannot be made. */
    bool createIndexes();

protected:
    bool finalizeExtraStatements() override;
    bool prepareExtraStatements() override;

private:
    std::set<uint64_t> columnProperties;
    std::vector<uint64_t> propertiesInOrder;
    sqlite_wrapper::Statement pathStatement;
};

/** A whole row of a track: insert binds the 47 columns, read sets them back
    (with the table, a relative path read is also written back full). */
class TracksRecord : public sqlite_wrapper::Record
{
public:
    explicit TracksRecord (MusicTrack& trackToUse, TracksTable* tableToUse = nullptr) : track (trackToUse), table (tableToUse) {}

    int64_t getId() const override { return track.getRowId(); }
    void setId (int32_t id) override { track.setRowId (id); }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    MusicTrack& track;
    TracksTable* table;
};

/** One property of one row. */
class TrackUpdateRecord : public sqlite_wrapper::UpdateRecord
{
public:
    TrackUpdateRecord (int64_t rowId, uint64_t property, const MusicValue& value);
    TrackUpdateRecord (const MusicTrack& track, uint64_t property, const MusicValue& value);

    int64_t getId() const override { return rowId; }
    juce::String getColumnName() const override;
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    int64_t rowId;
    uint64_t property;
    MusicValue value;
};

/** The pending changes of one row, one entry per property (the latest
    value), in property-id order. */
class TrackUpdateSeveralColumnsRecord : public sqlite_wrapper::UpdateSeveralColumnsRecord
{
public:
    TrackUpdateSeveralColumnsRecord (int64_t rowId, uint64_t property, const MusicValue& value);

    void add (uint64_t property, const MusicValue& value);
    void remove (uint64_t property) { entries.erase (property); }
    bool isEmpty() const noexcept { return entries.empty(); }
    int getNumColumns() const noexcept { return (int) entries.size(); }
    /** The other record's columns, replacing the same ones here. */
    void mergeFrom (const TrackUpdateSeveralColumnsRecord& other);

    int64_t getId() const override { return rowId; }
    juce::StringArray getColumnNames() const override;
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    int64_t rowId;
    std::map<uint64_t, MusicValue> entries;
};
}
