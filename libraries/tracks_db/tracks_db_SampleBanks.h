#pragma once

// The samples of a bank: the stored entry with its six pad settings (warp
// mode, pad, type, instrument, rolling frequency, playback mode), the row
// that shows it, and the records of its "SampleTracks" row.

#include <tracks_db/tracks_db_SqliteTable.h>

#include <tracks/tracks_TrackListKinds.h>
#include <tracks/tracks_TrackListModel.h>
#include <tracks/tracks_TrackListTrack.h>
#include <tracks/tracks_SamplePadTypes.h>
#include <tracks/tracks_TrackListTrackModel.h>

namespace tracks_db
{
class SampleTracks;
class SampleBanksRootModel;

/** "Sample Banks" in the browser (its path name is the root model's,
    "SampleBanks"): the banks, each under a name unique among them. */
class SampleBankRootNode : public tracks::TrackListRootNode
{
public:
    SampleBankRootNode (stuff::Repository* repository, SampleBanksRootModel* rootModel);

    juce::String getDisplayName() const override { return TRANS ("Sample Banks"); }
    uint32_t getTypeFlags() const override { return 1024; }

protected:
    /** A folder model gives a folder node (model icons 0 and 1), a bank
        model a SampleBankNode (icons 2 and 3); renamable as the model is. */
    core::Ref<stuff::Node> makeChildNode (tracks::TrackListModel* childModel) override;
};

/** A bank in the tree; its rows are its SampleTracks. */
class SampleBankNode : public tracks::TrackListNode
{
public:
    SampleBankNode (stuff::Repository* repository, tracks::SampleBankModel* bankModel);

    /** The samplers the bank is loaded in (bit 1: the first, bit 2: the
        second); kept in the bank's model, which its rows ask. */
    int getLoadedSamplers() const noexcept { return bank().getLoadedSamplers(); }
    void setLoadedSamplers (int bits) noexcept { bank().setLoadedSamplers (bits); }

private:
    tracks::SampleBankModel& bank() const noexcept { return static_cast<tracks::SampleBankModel&> (*model); }
};

/** A bank's entry: warp mode 1 "Master Tempo", no pad, no type or
    instrument, rolling frequency 11 "Full", playback mode 0 "Loop". */
class SampleTrackModel : public tracks::TrackListTrackModel
{
public:
    SampleTrackModel();

    /** The value of a sample property (0x3000 to 0x3005), else null. */
    lube::Value* find (uint64_t property) noexcept;
    const lube::Value* find (uint64_t property) const noexcept { return const_cast<SampleTrackModel*> (this)->find (property); }
    int32_t getPad() const { return padIndex.get<tracks::SamplePadIndexType>(); }

    lube::Value warpMode, padIndex, type, instrument, rollingFrequency, playbackMode;
};

/** The row of a sample in its bank: the six sample properties are its own
    and editable, stored only once the database took them; every other
    property is the collection track's. */
class SampleTrack : public tracks::TrackListTrack
{
public:
    SampleTrack (SampleTracks* rows, tracks::Track* source, std::unique_ptr<SampleTrackModel> entry);

    bool isColumnEditable (lube::Id column) const override;
    const lube::Value& getValue (lube::Id column) const override;
    bool storeValue (lube::Id column, const lube::Value& value) override;

    SampleTrackModel& getSampleEntry() noexcept { return static_cast<SampleTrackModel&> (getEntry()); }
    const SampleTrackModel& getSampleEntry() const noexcept { return static_cast<const SampleTrackModel&> (getEntry()); }

private:
    SampleTracks* rows;
};

/** Track id, bank id, pad (NULL for none), warp mode, type, instrument,
    rolling frequency, playback mode; NULL columns read as 0 or empty. */
class SampleTrackRecord : public sqlite_wrapper::Record
{
public:
    explicit SampleTrackRecord (SampleTrackModel& entryToUse) : entry (entryToUse) {}
    int64_t getId() const override { return entry.entryId; }
    void setId (int32_t id) override { entry.entryId = id; }
    bool bind (sqlite_wrapper::Statement& statement) override;
    bool read (sqlite_wrapper::Statement& statement) override;

private:
    SampleTrackModel& entry;
};

/** One sample setting of one entry: UPDATE SampleTracks SET padIndex=? WHERE id=<row id>; */
class SampleTrackUpdateRecord : public sqlite_wrapper::UpdateRecord
{
public:
    SampleTrackUpdateRecord (int32_t entryIdToUse, lube::Id propertyToUse, const lube::Value& valueToUse)
        : entryId (entryIdToUse), property (propertyToUse), value (valueToUse)
    {
    }
    int64_t getId() const override { return entryId; }
    juce::String getColumnName() const override;
    /** False (nothing bound) for a property that is no sample setting. */
    bool bind (sqlite_wrapper::Statement& statement) override;

private:
    int32_t entryId;
    lube::Id property;
    lube::Value value;
};
} // namespace tracks_db
