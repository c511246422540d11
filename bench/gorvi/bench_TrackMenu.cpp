// The collection's track menu, built anew at every right click, over a
// playlist tree of 500 lists (50 folders of 10) stored in a real collection
// file.

#include <gorvi/gorvi_CollectionDocument.h>
#include <gorvi/gorvi_Module.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <stuff/stuff_EmptyNode.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_NodeRows.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <stuff/stuff_RowsCommandProvider.h>
#include <tracks/tracks_Track.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace
{
class SourceTrack : public tracks::Track
{
public:
    explicit SourceTrack (const juce::String& path) : Track (nullptr)
    {
        values[tracks::property::fullpath] = lube::Value (path);
    }
    lube::Id getId() const override { return lube::Id (1); }
    juce::String getLabel() const override { return {}; }
    bool isColumnEditable (lube::Id) const override { return true; }
    const lube::Value& getValue (lube::Id column) const override
    {
        auto it = values.find (column.get());
        return it != values.end() ? it->second : getEmptyValue();
    }
    bool storeValue (lube::Id column, const lube::Value& value) override
    {
        values[column.get()] = value;
        return true;
    }
    std::map<uint64_t, lube::Value> values;
};

/** The collection with its tree, made once for every run of the benchmark
    (the framework's singletons live until the program ends). */
struct MenuWorld
{
    MenuWorld()
    {
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        lube::initialise();
        tracks_db::initialise();
        gorvi::initialise();
        if (! gorvi::CollectionDocument::openAtStartup (nullptr))
            return;
        gorvi::registerCommandProviders();
        auto* collection = druvo::getCollectionPort().getPointer();

        const auto file = home.getChildFile ("music/a.mp3");
        file.create();
        auto* rows = dynamic_cast<stuff::NodeRows*> (collection->getMusicRows().get());
        core::Ref<SourceTrack> source (new SourceTrack (file.getFullPathName()));
        const auto id = rows->insertRow (source.get(), true).rowId;

        // The tree is stored in the collection file, as a user's would be.
        const auto make = [] (const stuff::Uri& parent, const juce::String& name, bool folder) {
            core::Ref<stuff::Node> description (new stuff::EmptyReferenceNode());
            description->setRenamable (true);
            description->rename (name);
            description->setFolder (folder);
            stuff::CreateNodeCommand create (description, parent);
            create.execute();
            return create.getCreatedUri();
        };
        const auto playlists = stuff::RepositoryRegistry::getNode (collection->getPlaylistsUri())->getUri();
        for (int f = 0; f < 50; ++f)
        {
            const auto folder = make (playlists, "Folder " + juce::String (f), true);
            for (int l = 0; l < 10; ++l)
                make (folder, "List " + juce::String (l), false);
        }
        lube::IdSelection chosen;
        chosen.add (id);
        selection = stuff::makeIdSelectionUri (stuff::RepositoryRegistry::getNode (collection->getMusicUri())->getUri(), chosen);
        ready = true;
    }

    ~MenuWorld() { home.deleteRecursively(); }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home { juce::File::createTempFile ("bench-gorvi") };
    stuff::Uri selection;
    bool ready = false;
};

void collectionTrackMenu (benchmark::State& state)
{
    static MenuWorld world;
    if (! world.ready)
    {
        state.SkipWithError ("no collection");
        return;
    }
    auto provider = stuff::RowsCommandProvider::getInstance();
    int entries = 0;
    for (auto _ : state)
    {
        lube::CommandPopupMenu menu;
        provider->addMenuCommands (menu, world.selection);
        entries = menu.getNumCommands();
        benchmark::DoNotOptimize (entries);
    }
    state.counters["commands"] = entries;
}
} // namespace

BENCHMARK (collectionTrackMenu)->Unit (benchmark::kMillisecond);
