// Speed of the repository model's hot paths: position lookups by id, id
// selections over large lists, Uri text both ways and MessagePack records.

#include <stuff/stuff_MessagePack.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_Uri.h>

#include <benchmark/benchmark.h>

#include <random>

namespace
{
class BenchRow : public stuff::Row
{
public:
    BenchRow (stuff::Rows* ownerRows, uint64_t rowId) : Row (ownerRows), id (rowId) {}
    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return {}; }
    bool isColumnEditable (lube::Id) const override { return false; }
    const lube::Value& getValue (lube::Id) const override { return getEmptyValue(); }
    bool storeValue (lube::Id, const lube::Value&) override { return false; }

private:
    uint64_t id;
};

class BenchRows : public stuff::NodeRows
{
public:
    explicit BenchRows (int rowCount) : NodeRows (nullptr)
    {
        for (int i = 0; i < rowCount; ++i)
            indexRow (new BenchRow (this, (uint64_t) i + 1));
    }

    void getTypeNames (juce::String& plural, juce::String& singular) const override
    {
        plural = "Tracks";
        singular = "Track";
    }
    void fillColumns (lube::Columns&) const override {}
};

constexpr int numRows = 100000;

void indexOfIdCached (benchmark::State& state)
{
    core::Ref<BenchRows> rows (new BenchRows (numRows));
    rows->indexOfId (1); // fills the position cache
    std::mt19937 random (42);
    std::uniform_int_distribution<uint64_t> pick (1, numRows);

    for (auto _ : state)
        benchmark::DoNotOptimize (rows->indexOfId (pick (random)));
}
BENCHMARK (indexOfIdCached);

void indexOfIdAfterRemoval (benchmark::State& state)
{
    core::Ref<BenchRows> rows (new BenchRows (numRows));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto row = rows->getRow (0);
        rows->unindexRow (row.get());
        rows->indexRow (row.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize (rows->indexOfId (numRows / 2));
    }
}
BENCHMARK (indexOfIdAfterRemoval)->Unit (benchmark::kMillisecond);

void idSelectionSelect (benchmark::State& state)
{
    core::Ref<BenchRows> rows (new BenchRows (numRows));
    lube::IdSelection ids;
    std::mt19937 random (7);
    std::uniform_int_distribution<uint64_t> pick (1, numRows);
    while (ids.getNumIds() < (int) state.range (0))
        ids.add (pick (random));
    const stuff::IdSelectionQuery query (ids);

    for (auto _ : state)
    {
        lube::IndexFilter filter;
        query.select (rows.get(), filter);
        benchmark::DoNotOptimize (filter.getNumVisible());
    }
}
BENCHMARK (idSelectionSelect)->Arg (10)->Arg (1000)->Arg (50000)->Unit (benchmark::kMillisecond);

void uriParse (benchmark::State& state)
{
    const juce::String text ("database-tracks:///Music/My%20Playlists/Deep%20House%20%2F%20Techno?all");
    for (auto _ : state)
    {
        stuff::Uri uri (text);
        benchmark::DoNotOptimize (uri.isValid());
    }
}
BENCHMARK (uriParse);

void uriPrint (benchmark::State& state)
{
    const stuff::Uri uri ("database-tracks:///Music/My%20Playlists/Deep%20House%20%2F%20Techno?all");
    for (auto _ : state)
        benchmark::DoNotOptimize (uri.toString());
}
BENCHMARK (uriPrint);

// 25 cue slots, each [kind, start, end].
void writeCueSlots (std::vector<uint8_t>& bytes)
{
    binary::ByteVectorOutput output (bytes);
    binary::MessagePackWriter writer (output);
    writer.packArray (25);
    for (int slot = 0; slot < 25; ++slot)
    {
        writer.packArray (3);
        writer.packUInt8 ((uint8_t) (slot % 4));
        writer.packDouble (slot * 1234.5);
        writer.packDouble (slot * 1234.5 + 500.0);
    }
}

void packCueSlots (benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    bytes.reserve (1024);
    for (auto _ : state)
    {
        bytes.clear();
        writeCueSlots (bytes);
        benchmark::DoNotOptimize (bytes.data());
    }
    state.counters["bytes"] = (double) bytes.size();
}
BENCHMARK (packCueSlots);

void unpackCueSlots (benchmark::State& state)
{
    std::vector<uint8_t> bytes;
    writeCueSlots (bytes);

    for (auto _ : state)
    {
        binary::RawBytesInput input (bytes.data(), bytes.size());
        binary::MessagePackReader reader (input);
        uint32_t slots = 0, fields = 0;
        uint8_t kind = 0;
        double start = 0, end = 0, sum = 0;
        reader.readArray (slots);
        for (uint32_t i = 0; i < slots; ++i)
        {
            reader.readArray (fields);
            reader.readUInt8 (kind);
            reader.readDouble (start);
            reader.readDouble (end);
            sum += start + end + kind;
        }
        benchmark::DoNotOptimize (sum);
    }
}
BENCHMARK (unpackCueSlots);
}
