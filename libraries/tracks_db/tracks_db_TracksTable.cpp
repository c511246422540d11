#include <tracks_db/tracks_db_TracksTable.h>

#include <tracks_db/tracks_db_AnalysisStatus.h>
#include <tracks_db/tracks_db_TrackQuality.h>

#include <tracks/tracks_TrackProperties.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tracks_db
{
namespace
{
namespace p = tracks::property;
using sqlite_wrapper::Statement;

struct ColumnDeclaration
{
    uint64_t property;
    int type;
    const char* constraint;
};

constexpr const char* nocase = "COLLATE NOCASE";

// The columns of "Music" in table order after "id".
const std::array<ColumnDeclaration, TracksTable::numColumns> musicColumns { {
    { p::name, sqlite_wrapper::textColumn, nocase },
    { p::artist, sqlite_wrapper::textColumn, nocase },
    { p::album, sqlite_wrapper::textColumn, nocase },
    { p::genre, sqlite_wrapper::textColumn, nocase },
    { p::comments, sqlite_wrapper::textColumn, "" },
    { p::year, sqlite_wrapper::integerColumn, "" },
    { p::rating, sqlite_wrapper::integerColumn, "" },
    { p::counter, sqlite_wrapper::integerColumn, "" },
    { p::bpm, sqlite_wrapper::realColumn, "" },
    { p::track, sqlite_wrapper::integerColumn, "" },
    { p::remixedBy, sqlite_wrapper::textColumn, nocase },
    { p::producer, sqlite_wrapper::textColumn, nocase },
    { p::label, sqlite_wrapper::textColumn, nocase },
    { p::key, sqlite_wrapper::textColumn, "" },
    { p::grouping, sqlite_wrapper::textColumn, nocase },
    { p::fileType, sqlite_wrapper::integerColumn, "" },
    { p::bitrate, sqlite_wrapper::integerColumn, "" },
    { p::fullpath, sqlite_wrapper::textColumn, "UNIQUE" },
    { p::dateCreated, sqlite_wrapper::integerColumn, "" },
    { p::dateModified, sqlite_wrapper::integerColumn, "" },
    { p::fileName, sqlite_wrapper::textColumn, "" },
    { p::size, sqlite_wrapper::integerColumn, "" },
    { p::sampleRate, sqlite_wrapper::realColumn, "" },
    { p::duration, sqlite_wrapper::realColumn, "" },
    { p::artwork, sqlite_wrapper::blobColumn, "" },
    { p::artworkStatus, sqlite_wrapper::integerColumn, "" },
    { p::albumArtist, sqlite_wrapper::textColumn, nocase },
    { p::disc, sqlite_wrapper::integerColumn, "" },
    { p::mixName, sqlite_wrapper::textColumn, nocase },
    { p::originalArtist, sqlite_wrapper::textColumn, nocase },
    { p::bitdepth, sqlite_wrapper::integerColumn, "" },
    { p::dateReleased, sqlite_wrapper::integerColumn, "" },
    { p::lastPlayedDate, sqlite_wrapper::integerColumn, "" },
    { p::quality, sqlite_wrapper::textColumn, "" },
    { p::analysisStatus, sqlite_wrapper::textColumn, "" },
    { p::gainDb, sqlite_wrapper::realColumn, "" },
    { p::color, sqlite_wrapper::textColumn, "" },
    { p::cueLoops, sqlite_wrapper::textColumn, "" },
    { p::dateAdded, sqlite_wrapper::integerColumn, "" },
    { p::isSample, sqlite_wrapper::integerColumn, "" },
    { p::videoResolution, sqlite_wrapper::textColumn, nocase },
    { p::mediaType, sqlite_wrapper::integerColumn, "" },
    { p::videoCodec, sqlite_wrapper::textColumn, nocase },
    { p::aspectRatio, sqlite_wrapper::textColumn, nocase },
    { p::colorBitDepth, sqlite_wrapper::textColumn, nocase },
    { p::frameRate, sqlite_wrapper::realColumn, "" },
    { p::videoBitrate, sqlite_wrapper::integerColumn, "" },
} };

const MusicValue& emptyValue()
{
    static const MusicValue empty;
    return empty;
}

bool bindCueLoops (Statement& statement, const MusicValue& value)
{
    if (value.cueLoops == nullptr)
        return statement.bindNull();
    std::vector<uint8_t> bytes;
    binary::ByteVectorOutput output (bytes);
    value.cueLoops->pack (output);
    return statement.bindBlob (bytes.data(), (int) bytes.size());
}

std::shared_ptr<const tracks::CueLoops> readCueLoops (Statement& statement)
{
    int size = 0;
    const void* bytes = statement.columnBlob (size);
    auto cues = std::make_shared<tracks::CueLoops>();
    if (bytes != nullptr && size > 0)
    {
        binary::RawBytesInput input (bytes, (size_t) size);
        // A damaged packing reads as an empty set, never as a part of one.
        if (! cues->unpack (input))
            cues = std::make_shared<tracks::CueLoops>();
    }
    return cues;
}
}

//==============================================================================
std::vector<PlainMusicTrack::Entry>::const_iterator PlainMusicTrack::find (uint64_t property) const
{
    const auto found = std::lower_bound (values.begin(), values.end(), property,
                                         [] (const Entry& e, uint64_t id) { return e.first < id; });
    return found != values.end() && found->first == property ? found : values.end();
}

bool PlainMusicTrack::getMusicValue (uint64_t property, MusicValue& value) const
{
    const auto found = find (property);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

void PlainMusicTrack::setMusicValue (uint64_t property, MusicValue value)
{
    if (values.empty())
        values.reserve (TracksTable::numColumns + 2);
    auto at = std::lower_bound (values.begin(), values.end(), property,
                                [] (const Entry& e, uint64_t id) { return e.first < id; });
    if (at != values.end() && at->first == property)
        at->second = std::move (value);
    else
        values.emplace (at, property, std::move (value));
}

bool PlainMusicTrack::has (uint64_t property) const { return find (property) != values.end(); }

const MusicValue& PlainMusicTrack::get (uint64_t property) const
{
    const auto found = find (property);
    return found != values.end() ? found->second : emptyValue();
}

//==============================================================================
StoredForm getStoredForm (uint64_t property)
{
    switch (property)
    {
        case p::name: case p::artist: case p::album: case p::genre: case p::comments: case p::remixedBy:
        case p::producer: case p::label: case p::key: case p::grouping: case p::fullpath: case p::fileName:
        case p::albumArtist: case p::mixName: case p::originalArtist: case p::videoResolution:
        case p::videoCodec: case p::aspectRatio: case p::colorBitDepth:
            return StoredForm::text;
        case p::year: case p::rating: case p::counter: case p::track: case p::fileType: case p::bitrate:
        case p::artworkStatus: case p::disc: case p::bitdepth: case p::mediaType: case p::videoBitrate:
            return StoredForm::int32;
        case p::isSample:
            return StoredForm::flag;
        case p::bpm: case p::sampleRate: case p::frameRate: case p::duration:
            return StoredForm::real;
        case p::gainDb:
            return StoredForm::gain;
        case p::size: case p::dateCreated: case p::dateModified: case p::dateReleased: case p::lastPlayedDate:
        case p::dateAdded:
            return StoredForm::int64;
        case p::quality:        return StoredForm::quality;
        case p::analysisStatus: return StoredForm::analysis;
        case p::color:          return StoredForm::colour;
        case p::cueLoops:       return StoredForm::cueLoops;
        case p::artwork:        return StoredForm::artwork;
        default:                return StoredForm::none;
    }
}

bool bindMusicValue (Statement& statement, uint64_t property, const MusicValue& value)
{
    switch (getStoredForm (property))
    {
        case StoredForm::text:     return statement.bindText (value.text);
        case StoredForm::int32:    return statement.bindInt ((int32_t) value.integer);
        case StoredForm::flag:     return statement.bindInt (value.integer != 0 ? 1 : 0);
        case StoredForm::real:     return statement.bindDouble (value.real);
        case StoredForm::gain:     return statement.bindDouble ((double) (float) value.real);
        case StoredForm::int64:    return statement.bindInt64 (value.integer);
        case StoredForm::quality:  return statement.bindText (quality::getCode ((int) value.integer));
        case StoredForm::analysis:
        {
            const auto code = AnalysisStatus::codeOf ((int) value.integer);
            return statement.bindText (code.isNotEmpty() ? code : AnalysisStatus::codeOf (AnalysisStatus::missing));
        }
        case StoredForm::colour:   return statement.bindText (colourToText ((uint32_t) value.integer));
        case StoredForm::cueLoops: return bindCueLoops (statement, value);
        case StoredForm::artwork:  return statement.bindBlob (value.bytes.getData(), (int) value.bytes.getSize());
        case StoredForm::none:     break;
    }
    return false;
}

juce::String colourToText (uint32_t argb)
{
    return juce::String::toHexString ((juce::int64) argb);
}

uint32_t colourFromText (const juce::String& text)
{
    uint32_t result = 0;
    for (auto c : text)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            result = (result << 4) | (uint32_t) digit;
    }
    return result;
}

bool isAbsoluteTrackPath (const juce::String& path)
{
    return path.startsWithChar ('/') || path.startsWithChar ('\\') || (path.length() >= 2 && path[1] == ':');
}

juce::String resolveTrackPath (const juce::String& stored, const juce::File& databaseFile)
{
    if (stored.isEmpty() || isAbsoluteTrackPath (stored))
        return stored;
    return databaseFile.getParentDirectory().getChildFile (stored.replaceCharacter ('\\', '/')).getFullPathName();
}

//==============================================================================
TracksTable::TracksTable (sqlite_wrapper::Database& db, const juce::String& tableName)
    : Table (db, tableName), pathStatement (db)
{
    for (const auto& column : musicColumns)
    {
        addColumn (column.type, tracks::getTrackPropertyName (column.property), column.constraint);
        columnProperties.insert (column.property);
        propertiesInOrder.push_back (column.property);
    }
}

TracksTable::~TracksTable() { pathStatement.finalize(); }

uint64_t TracksTable::getColumnProperty (int index) const
{
    return index >= 0 && index < (int) propertiesInOrder.size() ? propertiesInOrder[(size_t) index] : 0;
}

bool TracksTable::finalizeExtraStatements() { return pathStatement.finalize(); }

bool TracksTable::prepareExtraStatements()
{
    return pathStatement.setSql ("SELECT id FROM " + getName() + " WHERE fullpath=? LIMIT 1;")
           && getDatabase().prepare (pathStatement);
}

bool TracksTable::createIndexes()
{
    const auto index = [this] (const char* indexName, std::initializer_list<uint64_t> properties)
    {
        juce::StringArray columns;
        for (auto property : properties)
            columns.add (tracks::getTrackPropertyName (property));
        return getDatabase().execute ("CREATE INDEX IF NOT EXISTS " + juce::String (indexName) + " ON " + getName() + " ("
                                      + columns.joinIntoString (", ") + ");");
    };
    const bool tempo = index ("MusicBpmIndex", { p::bpm });
    const bool album = index ("MusicAlbumIndex", { p::album, p::albumArtist });
    return tempo && album;
}

bool TracksTable::findIdByPath (const juce::String& path, int32_t& id)
{
    pathStatement.reset();
    if (! pathStatement.bindText (path) || ! pathStatement.step() || ! pathStatement.hasRow())
        return false;
    id = pathStatement.firstColumnInt();
    pathStatement.step();
    return true;
}

//==============================================================================
bool TracksRecord::bind (Statement& statement)
{
    for (const auto& column : musicColumns)
    {
        MusicValue value;
        // The artwork columns are written by their own updates; a property
        // the track does not hold is stored as NULL.
        if (column.property == p::artwork || column.property == p::artworkStatus
            || ! track.getMusicValue (column.property, value))
            statement.bindNull();
        else
            bindMusicValue (statement, column.property, value);
    }
    return true;
}

bool TracksRecord::read (Statement& statement)
{
    for (const auto& column : musicColumns)
    {
        const auto property = column.property;
        if (property == p::artwork || property == p::artworkStatus)
        {
            statement.skip();
            continue;
        }

        MusicValue value;
        switch (getStoredForm (property))
        {
            case StoredForm::text:     value.text = statement.columnText(); break;
            case StoredForm::int32:    value.integer = statement.columnInt(); break;
            case StoredForm::flag:     value.integer = statement.columnInt() == 1 ? 1 : 0; break;
            case StoredForm::real:     value.real = statement.columnDouble(); break;
            case StoredForm::gain:     value.real = (double) (float) statement.columnDoubleOrNaN(); break;
            case StoredForm::int64:    value.integer = statement.columnInt64(); break;
            case StoredForm::quality:  value.integer = quality::findId (statement.columnText()); break;
            case StoredForm::analysis: value.integer = AnalysisStatus::kindOf (statement.columnText()); break;
            case StoredForm::colour:   value.integer = colourFromText (statement.columnText()); break;
            case StoredForm::cueLoops: value.cueLoops = readCueLoops (statement); break;
            case StoredForm::artwork:
            case StoredForm::none:     break;
        }

        if (property == p::fullpath)
        {
            if (value.text.isNotEmpty() && ! isAbsoluteTrackPath (value.text))
            {
                const auto full = resolveTrackPath (value.text, statement.getDatabasePath());
                value.text = full;
                if (table != nullptr)
                {
                    TrackUpdateRecord rewrite (track, p::fullpath, value);
                    table->updateColumn (rewrite);
                }
            }
        }

        track.setMusicValue (property, std::move (value));
    }
    return true;
}

//==============================================================================
TrackUpdateRecord::TrackUpdateRecord (int64_t id, uint64_t prop, const MusicValue& v)
    : rowId (id), property (prop), value (v)
{
}

TrackUpdateRecord::TrackUpdateRecord (const MusicTrack& track, uint64_t prop, const MusicValue& v)
    : TrackUpdateRecord (track.getRowId(), prop, v)
{
}

juce::String TrackUpdateRecord::getColumnName() const { return tracks::getTrackPropertyName (property); }

bool TrackUpdateRecord::bind (Statement& statement)
{
    if (getStoredForm (property) == StoredForm::none)
        return false;
    return bindMusicValue (statement, property, value);
}

TrackUpdateSeveralColumnsRecord::TrackUpdateSeveralColumnsRecord (int64_t id, uint64_t property, const MusicValue& value)
    : rowId (id)
{
    add (property, value);
}

void TrackUpdateSeveralColumnsRecord::mergeFrom (const TrackUpdateSeveralColumnsRecord& other)
{
    for (const auto& [property, value] : other.entries)
        entries[property] = value;
}

void TrackUpdateSeveralColumnsRecord::add (uint64_t property, const MusicValue& value) { entries[property] = value; }

juce::StringArray TrackUpdateSeveralColumnsRecord::getColumnNames() const
{
    juce::StringArray names;
    for (const auto& entry : entries)
        names.add (tracks::getTrackPropertyName (entry.first));
    return names;
}

bool TrackUpdateSeveralColumnsRecord::bind (Statement& statement)
{
    for (const auto& [property, value] : entries)
        if (getStoredForm (property) == StoredForm::none || ! bindMusicValue (statement, property, value))
            return false;
    return true;
}
}
