#include <tracks_db/tracks_db_SmartPlaylists.h>

#include <tracks_db/tracks_db_CollectionDatabase.h>
#include <tracks_db/tracks_db_CollectionTrack.h>
#include <tracks_db/tracks_db_TrackLists.h>

#include <core/core_AtShutdown.h>
#include <core/core_NumberText.h>
#include <lube/text/lube_NumberFormatter.h>

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <mutex>

namespace tracks_db
{
namespace p = tracks::property;

namespace
{
std::mutex sortInfoLock;
tracks::SmartPlaylistSortInfo* sortInfo = nullptr;

void fillSortInfo (tracks::SmartPlaylistSortInfo& info)
{
    const struct { const char* label; const char* key; uint64_t property; bool ascending; } choices[] = {
        { "Title", "titleAsc", p::name, true },
        { "Album", "albumAsc", p::album, true },
        { "Artist", "artistAsc", p::artist, true },
        { "Genre", "genreAsc", p::genre, true },
        { "Lowest BPM", "bpmAsc", p::bpm, true },
        { "Highest BPM", "bpmDesc", p::bpm, false },
        { "Lowest Rating", "ratingAsc", p::rating, true },
        { "Highest Rating", "ratingDesc", p::rating, false },
        { "Smallest Size", "sizeAsc", p::size, true },
        { "Biggest Size", "sizeDesc", p::size, false },
        { "Shortest Duration", "durationAsc", p::duration, true },
        { "Longest Duration", "durationDesc", p::duration, false },
        { "Most recently added", "importDateDesc", p::dateAdded, false },
        { "Least recently added", "importDateAsc", p::dateAdded, true },
        { "Most recently played", "lastPlayedDesc", p::lastPlayedDate, false },
        { "Least recently played", "lastPlayedAsc", p::lastPlayedDate, true },
        { "Most often played", "playCountDesc", p::counter, false },
        { "Least often played", "playCountAsc", p::counter, true },
    };
    for (const auto& c : choices)
        info.add (new SmartPlaylistSortInfoItem (c.label, c.key, lube::Id (c.property), c.ascending));
}

/** True for an optional minus, digits, an optional fraction and exponent:
    the only texts that enter a statement unquoted. */
bool isNumberText (const juce::String& text)
{
    auto c = text.getCharPointer();
    if (*c == '-')
        ++c;
    int digits = 0;
    for (; juce::CharacterFunctions::isDigit (*c); ++c)
        ++digits;
    if (*c == '.')
        for (++c; juce::CharacterFunctions::isDigit (*c); ++c)
            ++digits;
    if (digits == 0)
        return false;
    if (*c == 'e' || *c == 'E')
    {
        ++c;
        if (*c == '-' || *c == '+')
            ++c;
        if (! juce::CharacterFunctions::isDigit (*c))
            return false;
        while (juce::CharacterFunctions::isDigit (*c))
            ++c;
    }
    return c.isEmpty();
}

/** The tempo as its type shows it, read back; the value itself when the
    shown text does not read. */
double shownTempo (const lube::Value& value)
{
    const double x = value.getNumeric();
    if (auto formatter = value.createNumberFormatter())
    {
        double shown = 0;
        if (formatter->parse (formatter->format (x), shown))
            return shown;
    }
    return x;
}

void bindRules (sqlite_wrapper::Statement& statement, tracks::SmartPlaylistModel& model, juce::MemoryBlock& bytes)
{
    const auto text = model.writeRules();
    bytes.replaceAll (text.toRawUTF8(), text.getNumBytesAsUTF8());
    statement.bindBlob (bytes.getData(), (int) bytes.getSize());
}
} // namespace

tracks::SmartPlaylistSortInfo& getSmartPlaylistSortInfo()
{
    const std::lock_guard<std::mutex> held (sortInfoLock);
    if (sortInfo == nullptr)
    {
        sortInfo = new tracks::SmartPlaylistSortInfo();
        fillSortInfo (*sortInfo);
        core::callAtShutdown (&deleteSmartPlaylistSortInfo);
    }
    return *sortInfo;
}

void deleteSmartPlaylistSortInfo()
{
    const std::lock_guard<std::mutex> held (sortInfoLock);
    delete sortInfo;
    sortInfo = nullptr;
}

const lube::ColumnsView& getSmartPlaylistCriteriaColumns (bool rebuild)
{
    static lube::ColumnsView view;
    if (rebuild || view.getNumColumns() == 0)
    {
        view.clear();
        const struct { const char* label; uint64_t property; } columns[] = {
            { "Title", p::name }, { "Artist", p::artist }, { "Artwork", p::artwork }, { "Album", p::album },
            { "Genre", p::genre }, { "Comments", p::comments }, { "Year", p::year }, { "Rating", p::rating },
            { "DJ Play Count", p::counter }, { "BPM", p::bpm }, { "Track Number", p::track }, { "Remixer", p::remixedBy },
            { "Producer", p::producer }, { "Label", p::label }, { "Key", p::key }, { "Gain", p::gainDb },
            { "Group", p::grouping }, { "File Type", p::fileType }, { "Date of Creation", p::dateCreated },
            { "Date of Modification", p::dateModified }, { "Size", p::size }, { "Duration", p::duration },
            { "Album Artist", p::albumArtist }, { "Disc Number", p::disc }, { "Mix Name", p::mixName },
            { "Original Artist", p::originalArtist }, { "Released", p::dateReleased },
            { "Video Resolution", p::videoResolution }, { "Type", p::mediaType }, { "Video Codec", p::videoCodec },
            { "Aspect Ratio", p::aspectRatio }, { "Color Bit Depth", p::colorBitDepth }, { "Frame Rate", p::frameRate },
            { "Video Bitrate", p::videoBitrate }, { "Date of Last Play", p::lastPlayedDate }, { "Quality", p::quality },
            { "Analysis Status", p::analysisStatus }, { "Color", p::color }, { "Date of Import", p::dateAdded },
        };
        for (const auto& c : columns)
            view.addColumn (std::make_unique<lube::ViewableColumn> (lube::Id (c.property), TRANS (c.label)));
    }
    return view;
}

const lube::Columns& getSmartPlaylistColumns()
{
    // An object, not a pointer kept for ever: what its values are made of
    // is made while it is built, so it goes before them at exit, and before
    // the leak detector counts what is left.
    static const struct Built
    {
        lube::Columns all;
        Built()
        {
            lube::Columns music;
            fillMusicColumns (music);
            for (int i = 0; i < music.getNumColumns(); ++i)
            {
                const auto id = music.getColumnId (i);
                all.add (id, id.get() == p::artwork ? lube::Value::of<tracks::ArtworkType> (tracks::ArtworkRef()) : music.getPrototype (id));
            }
        }
    } built;
    return built.all;
}

juce::String quoteSqlText (const juce::String& text)
{
    return "'" + text.replace ("'", "''") + "'";
}

//==============================================================================
bool SmartPlaylistRecord::bind (sqlite_wrapper::Statement& statement)
{
    statement.bindInt (model.isFolder() ? 1 : 0);
    statement.bindInt (model.getParentId());
    statement.bindText (model.getName());
    auto* stored = dynamic_cast<SmartPlaylistModel*> (&model);
    if (stored != nullptr && stored->unreadableRules.getSize() > 0)
        statement.bindBlob (stored->unreadableRules.getData(), (int) stored->unreadableRules.getSize());
    else
        bindRules (statement, model, bytes);
    return true;
}

bool SmartPlaylistRecord::read (sqlite_wrapper::Statement& statement)
{
    model.setFolder (statement.columnInt() == 1);
    statement.skip(); // the parent is the model whose children are read
    model.rename (statement.columnText(), false);
    int size = 0;
    const auto* data = static_cast<const char*> (statement.columnBlob (size));
    // No rules, or a blob that is no text: the model keeps its defaults.
    if (data == nullptr || size <= 0)
        return true;
    if (! juce::CharPointer_UTF8::isValidString (data, size))
    {
        if (auto* stored = dynamic_cast<SmartPlaylistModel*> (&model))
            stored->unreadableRules.replaceAll (data, (size_t) size);
        juce::Logger::writeToLog ("The rules of the smart playlist \"" + model.getName()
                                  + "\" are no text: they are kept, and the list shows no track until its rules are changed");
        return true;
    }
    model.parseRules (juce::String::fromUTF8 (data, size));
    return true;
}

bool SmartPlaylistUpdateRecord::bind (sqlite_wrapper::Statement& statement)
{
    bindRules (statement, model, bytes);
    return true;
}

//==============================================================================
tracks::SmartPlaylistSortInfo& SmartPlaylistModel::getSortInfo()
{
    return getSmartPlaylistSortInfo();
}

const lube::ColumnsView& SmartPlaylistModel::getCriteriaColumns (bool rebuild)
{
    return getSmartPlaylistCriteriaColumns (rebuild);
}

juce::String SmartPlaylistModel::escapeForPattern (const juce::String& text)
{
    juce::String out;
    out.preallocateBytes (text.getNumBytesAsUTF8() * 2);
    for (auto c = text.getCharPointer(); ! c.isEmpty();)
    {
        const auto ch = c.getAndAdvance();
        // Every pattern character is ASCII: beyond it letters and signs alike
        // match themselves, so they go unescaped whatever the locale says.
        if (ch < 128 && ! juce::CharacterFunctions::isLetterOrDigit (ch))
            out << '\\';
        out << juce::String::charToString (ch);
    }
    return out;
}

juce::String SmartPlaylistModel::criterionToSql (const tracks::SmartPlaylistCriterion& criterion) const
{
    namespace so = tracks::smartOperator;
    const auto property = criterion.getColumn().get();
    if (property == 0 || (property >> 32) != 0)
        return {};
    const juce::String c (tracks::getTrackPropertyName (property));
    if (c.isEmpty())
        return {};
    const int op = criterion.getOperator();

    // A stored rule may pair a column with another family's operator; such a
    // rule tests nothing (and is written back as read).
    const auto family = so::familyOf (getPrototype (criterion.getColumn()));
    if (family != so::none && so::familyOfOperator (op) != family)
        return {};

    if (op == 7 || op == 17 || op == 25 || op == 27)
        return c + " IS NOT NULL";
    if (op == 8 || op == 18 || op == 26 || op == 28)
        return c + " IS NULL";

    const auto& v1 = criterion.getValue1();
    const auto& v2 = criterion.getValue2();
    if (! v1.isSerializable() || ! v2.isSerializable())
        return {};
    const auto t1 = v1.serialize(), t2 = v2.serialize();

    if (v1.is<tracks::TempoType>() && op >= 11 && op <= 16)
    {
        const auto low = juce::String (core::formatNumber (shownTempo (v1) - 0.005));
        const auto high1 = juce::String (core::formatNumber (shownTempo (v1) + 0.005));
        const auto high2 = juce::String (core::formatNumber (shownTempo (v2) + 0.005));
        switch (op)
        {
            case 11: return c + " >= " + low + " AND " + c + " < " + high1;
            case 12: return c + " < " + low + " OR " + c + " >= " + high1;
            case 13: return c + " < " + low;
            case 14: return c + " >= " + high1;
            case 15: return c + " >= " + low + " AND " + c + " < " + high2;
            case 16: return c + " < " + low + " OR " + c + " >= " + high2;
            default: return {};
        }
    }

    const auto comparison = [&] (const char* sign) -> juce::String
    { return isNumberText (t1) ? c + sign + t1 : juce::String(); };
    const auto range = [&] (const char* between) -> juce::String
    { return isNumberText (t1) && isNumberText (t2) ? c + between + t1 + " AND " + t2 : juce::String(); };
    const auto pattern = [&] (const char* match, const char* before, const char* after) -> juce::String
    {
        const auto e = escapeForPattern (t1);
        return e.isEmpty() ? juce::String() : c + match + quoteSqlText (before + e + after);
    };

    switch (op)
    {
        case 1: case 11: return comparison (" == ");
        case 2: case 12: return comparison (" != ");
        case 3: case 14: return comparison (" > ");
        case 4: case 13: return comparison (" < ");
        case 5: case 15: return range (" BETWEEN ");
        case 6: case 16: return range (" NOT BETWEEN ");
        case 9: return c + " == " + quoteSqlText (t1);
        case 10: return c + " != " + quoteSqlText (t1);
        case 21: return t1.isEmpty() ? c + " IS NULL" : c + " IS " + quoteSqlText (t1);
        case 22: return t1.isEmpty() ? c + " IS NOT NULL" : c + " IS NOT " + quoteSqlText (t1);
        case 19: return pattern (" REGEXP ", ".*(", ").*");
        case 20: return pattern (" NOT REGEXP ", ".*(", ").*");
        case 23: return pattern (" REGEXP ", "^(", ").*");
        case 24: return pattern (" REGEXP ", ".*(", ")$");
        default: return {};
    }
}

juce::String SmartPlaylistModel::getSelection()
{
    // Rules that cannot be read would select every track: they select none.
    if (unreadableRules.getSize() > 0)
        return " WHERE 0;";
    juce::StringArray conditions;
    for (int i = 0; i < getNumCriteria(); ++i)
        if (const auto condition = criterionToSql (*getCriterion (i)); condition.trim().isNotEmpty())
            conditions.add ("(" + condition + ")");
    juce::String sql;
    if (! conditions.isEmpty())
        sql << " WHERE " << conditions.joinIntoString (isMatchAny() ? " OR " : " AND ");
    const auto index = getSortIndex();
    if (auto item = getSortInfo().getItem (index); index > 0 && item != nullptr)
        if (auto* choice = dynamic_cast<SmartPlaylistSortInfoItem*> (item.get()))
            sql << " ORDER BY " << tracks::getTrackPropertyName (choice->property.get()) << (choice->ascending ? " ASC" : " DESC");
    if (isLimited() && getLimitUnit() == tracksUnit)
        sql << " LIMIT " << juce::String (getLimitValue());
    return sql + ";";
}

void SmartPlaylistModel::update()
{
    if (rows == nullptr)
        return;
    {
        auto held = database->lockConnection();
        const auto view = "SmartPlaylistView_" + juce::String (getId());
        database->execute ("DROP VIEW IF EXISTS " + view + ";");
        const auto create = "CREATE TEMPORARY VIEW " + view + " AS SELECT id FROM Music" + getSelection();
        if (! database->execute (create))
            juce::Logger::writeToLog ("Smart playlist \"" + getName() + "\": " + database->getLastError() + " in " + create);
    }
    rows->refill();
}

bool SmartPlaylistModel::createRemoteControlTable()
{
    auto held = database->lockConnection();
    const juce::String table ("Nolva_SmartPlaylistTable");
    database->execute ("DROP TABLE IF EXISTS " + table + ";");
    const auto create = "CREATE TABLE " + table + " AS SELECT id,name,artist,album,genre,fullpath,bpm,duration,artwork FROM Music" + getSelection();
    if (database->execute (create))
        return true;
    juce::Logger::writeToLog ("Smart playlist \"" + getName() + "\": " + database->getLastError() + " in " + create);
    return false;
}

//==============================================================================
SmartPlaylistRootModel::SmartPlaylistRootModel (std::shared_ptr<CollectionDatabase> db, const juce::String& nameToUse)
    : SmartPlaylistModel (std::move (db), nameToUse, lube::Id ((uint64_t) rootId))
{
}
} // namespace tracks_db
