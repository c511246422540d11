#pragma once

// The status of a track (its "status" property): the conditions that hold for
// it, one item per kind, and the one kind that is shown.

#include <tracks/tracks_TrackStatusFactory.h>

#include <lube/types/lube_CustomCopyableType.h>

#include <map>

namespace tracks
{
/** A value class: copies share the items and copy the map. Built and changed
    on the message thread. */
class TrackStatus
{
public:
    using Items = std::map<int32_t, core::Ref<TrackStatusItem>>;

    TrackStatus();

    /** The item of the kind, or null. */
    core::Ref<TrackStatusItem> getItem (int32_t kind) const;
    bool contains (int32_t kind) const { return items.count (kind) != 0; }
    bool isEmpty() const noexcept { return items.empty(); }
    int getNumItems() const noexcept { return (int) items.size(); }
    const Items& getItems() const noexcept { return items; }

    /** A new item of the kind (a clone of the factory's prototype) with the
        parameter. A kind the factory does not hold changes nothing (false). */
    bool setItem (int32_t kind, float parameter = 0.0f);

    /** Puts the item under its kind, replacing an item of the same kind. Null
        is ignored. */
    void insertItem (TrackStatusItem* item);

    /** Drops the kind (nothing when absent). */
    void removeItem (int32_t kind);

    /** The kind shown: of the kinds present, the one registered first; 0 when none. */
    int32_t getShownKind() const noexcept { return shownKind; }

    /** The item of the shown kind; the factory's empty item when none. */
    core::Ref<TrackStatusItem> getShownItem() const;

    /** Same kinds holding the same item objects (identity, not equal items). */
    bool operator== (const TrackStatus& other) const;
    bool operator!= (const TrackStatus& other) const { return ! operator== (other); }

private:
    void updateShownKind();

    Items items;
    TrackStatusFactory* factory;
    int32_t shownKind = 0;
};

/** The value type of the status property (registered with the track value
    types as "TrackStatus", 3001): a heap copy of a status; orders by the
    shown kind's number (empty status first), then by the shown items'
    comparison; draws the shown item. Not editable, not serialisable. */
class TrackStatusType : public lube::CustomCopyableType<TrackStatus>
{
    LUBE_DECLARE_TYPE_INSTANCE (TrackStatusType)

public:
    static constexpr uint64_t typeId = 3001;
    static constexpr const char* typeName = "TrackStatus";

    bool isComparable (const Data&) const override { return true; }
    bool canCompare (const Data&, const Data&) const override { return true; }
    int32_t compare (const Data& a, const Data& b) const override;

    bool isPresentable (const Data&) const override { return true; }
    void getWidths (const Data& data, lube::ColumnWidths& widths, const lube::Style& style) const override;
    void paint (const Data& data, juce::Graphics& g, const juce::Rectangle<int>& area, const lube::Style& style) const override;
    lube::ValueViewer* createViewer (const Data& data) const override;

    bool isSerializable (const Data&) const override { return false; }
    juce::String prettyPrint (const Data&) const override { return {}; }
    juce::String serialize (const Data&) const override { return {}; }
};
}
