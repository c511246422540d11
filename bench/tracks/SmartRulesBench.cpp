// Reading and writing a smart playlist's stored rules: time per condition stays the same
// however many conditions the rules hold.

#include <tracks/tracks_SmartPlaylistModel.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <benchmark/benchmark.h>

namespace
{
namespace p = tracks::property;

class RulesModel : public tracks::SmartPlaylistModel
{
public:
    explicit RulesModel (const lube::Columns* c) : tracks::SmartPlaylistModel ("Smart", lube::Id (7), c) {}
    tracks::SmartPlaylistSortInfo& getSortInfo() override { return sort; }
    const lube::ColumnsView& getCriteriaColumns (bool) override { return view; }
    void update() override {}

private:
    tracks::SmartPlaylistSortInfo sort;
    lube::ColumnsView view;
};

void parseRules (benchmark::State& state)
{
    tracks::registerTrackPropertyNames();
    lube::Columns columns;
    columns.add (lube::Id (p::name), lube::Value (juce::String()));
    columns.add (lube::Id (p::bpm), lube::Value::of<tracks::TempoType> (120.0));
    juce::MemoryOutputStream text;
    text << "ANY;ON;OFF;;OFF;25;LTR;";
    for (int64_t i = 0; i < state.range (0); ++i)
        text << (i % 2 == 0 ? "name,0,\"a\\,b" + juce::String (i) + "\",\"\";" : "bpm,15,100,130;");
    const auto rules = text.toUTF8();
    for (auto _ : state)
    {
        RulesModel model (&columns);
        model.parseRules (rules);
        benchmark::DoNotOptimize (model.getNumCriteria());
        benchmark::DoNotOptimize (model.writeRules());
    }
    state.SetComplexityN (state.range (0));
}
} // namespace

BENCHMARK (parseRules)->RangeMultiplier (4)->Range (1 << 8, 1 << 16)->Complexity (benchmark::oN)->Unit (benchmark::kMillisecond);
