#pragma once

// What the collection adds to smart-playlist rules: the 18 sort choices, the
// 39 columns criteria may test, the columns' prototypes, and the records that
// carry a smart playlist's row of "SmartPlaylists" (the rules as a blob of
// their UTF-8 bytes).

#include <tracks_db/tracks_db_SqliteTable.h>

#include <tracks/tracks_SmartPlaylistModel.h>

namespace tracks_db
{
/** A sort choice of the collection: a property, ascending or descending. */
class SmartPlaylistSortInfoItem : public tracks::SmartPlaylistSortInfoItem
{
public:
    SmartPlaylistSortInfoItem (const juce::String& labelToUse, const juce::String& keyToUse, lube::Id propertyToUse, bool ascendingToUse)
        : tracks::SmartPlaylistSortInfoItem (labelToUse, keyToUse), property (propertyToUse), ascending (ascendingToUse)
    {
    }
    bool usesColumn (lube::Id id) const override { return id == property; }

    const lube::Id property;
    const bool ascending;
};

/** The process-wide sort choices ("titleAsc" ... "playCountAsc", indices 1
    to 18), made on first use; deleted by deleteSmartPlaylistSortInfo. */
tracks::SmartPlaylistSortInfo& getSmartPlaylistSortInfo();
void deleteSmartPlaylistSortInfo();

/** The 39 criteria columns ("Title" ... "Date of Import"), made on first
    use and made again (labels in the current language) on request. Message
    thread. */
const lube::ColumnsView& getSmartPlaylistCriteriaColumns (bool rebuild);

/** The columns of the collection's music rows with their prototypes, the
    artwork column holding an empty picture. */
const lube::Columns& getSmartPlaylistColumns();

/** Folder, parent, name, then the rules: the UTF-8 bytes of the model's
    stored text (NULL when empty). A stored blob that is no UTF-8 reads as
    empty rules and is kept by the model until new rules are saved. */
class SmartPlaylistRecord : public sqlite_wrapper::Record, public sqlite_wrapper::UpdateSeveralColumnsRecord
{
public:
    explicit SmartPlaylistRecord (tracks::SmartPlaylistModel& modelToUse) : model (modelToUse) {}
    int64_t getId() const override { return model.getId(); }
    void setId (int32_t id) override { model.setId (id); }
    juce::StringArray getColumnNames() const override { return { "folder", "parentID", "name", "rules" }; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    tracks::SmartPlaylistModel& model;
    juce::MemoryBlock bytes;
};

/** "rules" alone: UPDATE SmartPlaylists SET rules=? WHERE id=<id>; */
class SmartPlaylistUpdateRecord : public sqlite_wrapper::UpdateRecord
{
public:
    explicit SmartPlaylistUpdateRecord (tracks::SmartPlaylistModel& modelToUse) : model (modelToUse) {}
    int64_t getId() const override { return model.getId(); }
    juce::String getColumnName() const override { return "rules"; }
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    tracks::SmartPlaylistModel& model;
    juce::MemoryBlock bytes;
};

/** A text as an SQL text literal: in single quotes, each one inside doubled. */
juce::String quoteSqlText (const juce::String& text);
} // namespace tracks_db
