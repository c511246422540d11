// Speed of the query language: the browser searches on every keystroke, so
// parsing and selecting "artist*^the|genre*/house" over 100,000 rows should
// stay well under 50 ms.

#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_ParsedQuery.h>

#include <lube/objects/lube_PropertyNames.h>

#include <benchmark/benchmark.h>

#include <map>

namespace
{
constexpr uint64_t artistColumn = 9201, genreColumn = 9202;

class SongRow : public stuff::Row
{
public:
    SongRow (stuff::Rows* ownerRows, uint64_t rowId, const juce::String& artist, const juce::String& genre)
        : Row (ownerRows), id (rowId), artistValue (artist), genreValue (genre)
    {
    }

    lube::Id getId() const override { return id; }
    juce::String getLabel() const override { return {}; }
    bool isColumnEditable (lube::Id) const override { return false; }
    const lube::Value& getValue (lube::Id column) const override
    {
        if (column == lube::Id (artistColumn))
            return artistValue;
        if (column == lube::Id (genreColumn))
            return genreValue;
        return getEmptyValue();
    }
    bool storeValue (lube::Id, const lube::Value&) override { return false; }

private:
    uint64_t id;
    lube::Value artistValue, genreValue;
};

class SongRows : public stuff::NodeRows
{
public:
    explicit SongRows (int rowCount) : NodeRows (nullptr)
    {
        static const char* const artists[] = { "The Beatles", "Daft Punk", "the Clash", "Theo Parrish", "Adele", "Moodymann" };
        static const char* const genres[] = { "Pop", "French House", "Punk", "Deep House", "Soul", "Detroit Techno" };
        for (int i = 0; i < rowCount; ++i)
            indexRow (new SongRow (this, (uint64_t) i + 1, juce::String (artists[i % 6]) + " " + juce::String (i),
                                   genres[(i / 6) % 6]));
    }

    void getTypeNames (juce::String& plural, juce::String& singular) const override
    {
        plural = "Tracks";
        singular = "Track";
    }

    void fillColumns (lube::Columns& columnsToFill) const override
    {
        columnsToFill.add (artistColumn, lube::Value (juce::String()));
        columnsToFill.add (genreColumn, lube::Value (juce::String()));
    }
};

void registerNames()
{
    lube::PropertyNames::getInstance()->add ("artist", artistColumn);
    lube::PropertyNames::getInstance()->add ("genre", genreColumn);
}

void BM_ParseQuery (benchmark::State& state)
{
    for (auto _ : state)
    {
        stuff::ParsedQuery query ("artist*^the|genre*/house");
        benchmark::DoNotOptimize (query.isValid());
    }
}
BENCHMARK (BM_ParseQuery);

void BM_ParseAndSelect (benchmark::State& state)
{
    registerNames();
    core::Ref<SongRows> rows (new SongRows ((int) state.range (0)));
    (void) rows->getColumns();

    for (auto _ : state)
    {
        stuff::ParsedQuery query ("artist*^the|genre*/house");
        lube::IndexFilter filter;
        query.select (rows.get(), filter);
        benchmark::DoNotOptimize (filter.getNumVisible());
    }
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_ParseAndSelect)->Arg (100000)->Unit (benchmark::kMillisecond);
}
