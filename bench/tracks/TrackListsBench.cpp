// Speed of a list's renumbering: removing the first entry of a 10,000-entry
// list rewrites the position of every entry after it.

#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_Tracks.h>

#include <benchmark/benchmark.h>

namespace
{
class BenchTrack : public tracks::Track
{
public:
    BenchTrack (stuff::Rows* ownerRows, uint64_t rowId) : Track (ownerRows), id (rowId) {}
    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return {}; }
    bool isColumnEditable (lube::Id) const override { return true; }
    const lube::Value& getValue (lube::Id column) const override
    {
        return column == lube::Id (tracks::property::status) ? getStatusValue() : getEmptyValue();
    }
    bool storeValue (lube::Id, const lube::Value&) override { return false; }

private:
    uint64_t id;
};

class BenchSource : public tracks::Tracks
{
public:
    explicit BenchSource (int rowCount) : Tracks (nullptr)
    {
        for (int i = 0; i < rowCount; ++i)
            indexRow (new BenchTrack (this, (uint64_t) i + 1));
    }
};

class BenchList : public tracks::TrackListTracks
{
public:
    explicit BenchList (stuff::FilteredRows* sourceRows) : TrackListTracks (nullptr, sourceRows) {}

    tracks::TrackListTrack* createListTrack (tracks::Track* sourceTrack, int32_t position) override
    {
        auto entry = std::make_unique<tracks::TrackListTrackModel>();
        entry->entryId = nextEntry++;
        entry->position.set<lube::Int32Type> (position);
        return new tracks::TrackListTrack (this, sourceTrack, std::move (entry));
    }

    bool removeListTrack (tracks::TrackListTrack*) override { return true; }

    int32_t nextEntry = 1;
};

void BM_RenumberAfterTheFirstEntryGoes (benchmark::State& state)
{
    const int n = (int) state.range (0);
    core::Ref<BenchSource> source (new BenchSource (n));
    core::Ref<stuff::FilteredRows> all (new stuff::FilteredRows (source.get()));

    for (auto _ : state)
    {
        state.PauseTiming();
        core::Ref<BenchList> list (new BenchList (all.get()));
        for (int i = 0; i < n; ++i)
            list->insertRow (source->getRow (i).get(), false);
        auto first = list->getRow (0);
        state.ResumeTiming();

        list->beginRemove();
        list->removeRow (first.get(), true);
        list->endRemove();
        benchmark::DoNotOptimize (list->getSize());

        state.PauseTiming();
        list = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK (BM_RenumberAfterTheFirstEntryGoes)->Arg (10000)->Unit (benchmark::kMillisecond);
}
