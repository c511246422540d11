#pragma once

// Status items for the tests, registered in the program's order of kinds.

#include <tracks/tracks_TrackStatus.h>

#include <lube/types/lube_Value.h>

namespace tracks::test
{
class TestStatusItem : public TrackStatusItem
{
public:
    TestStatusItem (int32_t kind, bool copied) : TrackStatusItem (kind), copiedWithStatus (copied) {}
    TestStatusItem* clone() const override { return new TestStatusItem (*this); }
    bool isCopiedWithStatus() const override { return copiedWithStatus; }
    void parameterChanged() override { ++changes; }

    bool copiedWithStatus;
    int changes = 0;
};

/** Kinds 1, 2, 3, 6, 7, 8, 9, 5, 4 in that order; 6 and 7 are not copied
    with the status. Once per test program. */
inline void registerTestStatusItems()
{
    auto* factory = TrackStatusFactory::getInstance();
    if (factory->getNumRegistered() != 0)
        return;
    for (int kind : { 1, 2, 3, 6, 7, 8, 9, 5, 4 })
        factory->addItem (new TestStatusItem (kind, kind != 6 && kind != 7));
}
}

#include <tracks/tracks_Track.h>

#include <map>

namespace tracks::test
{
/** A track that keeps its values in a map; every column but "name" (2) is editable. */
class MapTrack : public Track
{
public:
    explicit MapTrack (uint64_t rowId, stuff::Rows* ownerToUse = nullptr) : Track (ownerToUse), id (rowId) {}

    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return getValue (lube::Id (3)).serialize(); }
    bool isColumnEditable (lube::Id column) const override { return column != lube::Id (2); }

    const lube::Value& getValue (lube::Id column) const override
    {
        if (column == lube::Id (1))
            return getStatusValue();
        auto it = values.find (column.get());
        return it != values.end() ? it->second : getEmptyValue();
    }

    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        if (column == lube::Id (1))
            return false;
        values[column.get()] = value;
        return true;
    }

    std::map<uint64_t, lube::Value> values;

private:
    uint64_t id;
};

/** Records what a row announces. */
struct RowRecorder : public stuff::RowListener
{
    void rowChanged (stuff::Row*, lube::Id column, const lube::Value&) override { changed.push_back (column.get()); }
    std::vector<uint64_t> changed;
};
}
