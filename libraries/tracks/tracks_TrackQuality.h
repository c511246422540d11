#pragma once

// Quality levels of tracks (graded by bit rate and file type) held in one
// ordered registry, and the value type whose cell holds a level id.

#include <core/core_RefCounted.h>
#include <lube/types/lube_Int32Type.h>

#include <juce_core/juce_core.h>

#include <map>
#include <set>
#include <vector>

namespace juce { class Drawable; }
namespace stuff { class Row; }

namespace tracks
{
/** One quality level: a code of two capital letters and a test of a track
    row (a track of any repository). */
class TrackQuality : public core::RefCounted
{
public:
    ~TrackQuality() override = default;
    virtual juce::String getCode() const = 0;
    virtual bool accepts (const stuff::Row& track) const = 0;
};

using TrackQualityRef = core::Ref<TrackQuality>;

/** The levels in registration order (lowest first), looked up by id, code
    and position. */
class TrackQualityRegistry
{
public:
    /** The registry, made on first use; null once it has been deleted. */
    static TrackQualityRegistry* getInstance();
    /** Deletes the registry at shut-down; getInstance answers null afterwards. */
    static void deleteInstance();

    /** Appends the level under the id; returns its position. */
    int add (const TrackQualityRef& level, int id);

    /** The level of the id, or null. */
    TrackQualityRef get (int id) const;
    /** The id of the highest level that accepts the track; 0 when none does. */
    int findLevel (const stuff::Row& track) const;
    /** The id of the level with that code (case counts), or 0. */
    int idOf (const juce::String& code) const;
    /** The id of the level at the position, 0 outside the levels. */
    int idAt (int position) const;
    /** The level's position, or -1. */
    int indexOf (const TrackQuality* level) const;
    int indexOfId (int id) const;
    int getNumLevels() const noexcept { return (int) levels.size(); }
    /** The code of the id's level, or empty. */
    juce::String codeOf (int id) const;

    /** Test use: forgets every level. */
    void clear();

private:
    TrackQualityRegistry() = default;

    std::vector<TrackQualityRef> levels;
    mutable std::map<const TrackQuality*, int> positionCache;
    std::set<const TrackQuality*> members;
    std::map<int, TrackQualityRef> byId;
    std::map<const TrackQuality*, int> idOfLevel;
    std::map<juce::String, TrackQualityRef> byCode;
    std::map<const TrackQuality*, juce::String> codeOfLevel;
};

/** The look-and-feel of track browsers (tracks_RepositoryLookAndFeel.h). */
class RepositoryLookAndFeel;

/** A level id (0 is no level); ordered by id, written as its level's code. */
class TrackQualityType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (TrackQualityType)

    bool isEditable (const Data&) const override { return true; }
    /** A popup menu of the levels, items 60 x 18. */
    std::unique_ptr<lube::ValueEditor> createEditor (const Data&) const override;

    bool isEnumerable (const Data&) const override { return true; }
    lube::Index getNumItems (const Data&) const override;
    lube::Index getItemIndex (const Data& data) const override;
    /** Stores the id at the position; a position outside the levels leaves
        the cell unchanged. */
    void setItemIndex (Data& data, lube::Index index) const override;

    bool isPresentable (const Data&) const override { return true; }
    /** Minimum 32, preferred 64, maximum 256. */
    void getWidths (const Data& data, lube::ColumnWidths& widths, const lube::Style& style) const override;
    /** The level's picture from a RepositoryLookAndFeel, else its code; "?"
        for an id without a level. */
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;

    juce::String serialize (const Data& data) const override;
    /** A word that is a registered level's code. */
    bool parse (Data& data, lube::TokenStream& stream) const override;

protected:
    TrackQualityType() = default;
};
}
