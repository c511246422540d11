// The Info pane's content over the generated collection of 100,000 tracks
// (fixed seed). Goal: a selection going from one track to 1,000 tracks
// rebuilds the sections for several tracks and fills them (the summary's
// counts and lists, the details' shared values, the albums of the tracks)
// in under 50 ms. The content is on the desktop (run under a display, e.g.
// Xvfb).

#include <gorvi/gorvi_InfoPane.h>
#include <gorvi/gorvi_InfoSectionFactory.h>
#include <gorvi/gorvi_InfoSections.h>
#include <gorvi/gorvi_Module.h>

#include <druvo/deck/druvo_CollectionPort.h>
#include <lube/lube_Library.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_RepositoryRegistry.h>
#include <tracks/tracks_TrackProperties.h>
#include <tracks_db/tracks_db_Collection.h>

#include "BrowserBench.h"
#include "../stuff/GeneratedCollection.h"

#include <benchmark/benchmark.h>

namespace
{
namespace p = tracks::property;

struct InfoCollection
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("info_sections_bench", {});
    juce::File file = folder.getChildFile ("collection.tandrodb");
    core::Ref<tracks_db::Collection> collection;
    stuff::Uri one, thousand;
    bool ok = false;

    InfoCollection()
    {
        tandro::bench::initialiseBrowser();
        if (! tandro::bench::stuff_collection::writeCollectionFile (file))
            return;
        collection = tracks_db::Collection::create (file);
        if (collection == nullptr || collection->getMusicRows() == nullptr)
            return;
        druvo::getCollectionPort().setReference (collection);
        auto node = stuff::RepositoryRegistry::getNode (collection->getMusicUri());
        if (node == nullptr)
            return;
        auto rows = collection->getMusicRows();
        lube::IdSelection first, many;
        first.add (rows->getRow (lube::Index (0))->getId());
        // Every 97th track: 1,000 tracks of many albums, artists and genres.
        for (int i = 0; i < 1000; ++i)
            many.add (rows->getRow (lube::Index ((int64_t) i * 97))->getId());
        one = stuff::makeIdSelectionUri (node->getUri(), first);
        thousand = stuff::makeIdSelectionUri (node->getUri(), many);
        ok = true;
    }

    static InfoCollection& get()
    {
        static auto* made = new InfoCollection();
        return *made;
    }
};

juce::String shownOf (const gorvi::InfoSection* section, uint64_t property)
{
    if (section != nullptr)
        for (const auto& f : section->getFields())
            if (f.property == property)
                return gorvi::InfoSection::getShownText (f);
    return {};
}

/** The editor of the property has read its value (the empty one where the tracks differ). */
bool editorRead (const gorvi::InfoSection* section, uint64_t property)
{
    if (section != nullptr)
        for (const auto& f : section->getFields())
            if (f.property == property)
                if (auto* editor = dynamic_cast<gorvi::InfoValueEditor*> (f.widget))
                    return ! editor->getEdited().isVoid();
    return false;
}

void selectionOfOneToAThousandTracks (benchmark::State& state)
{
    auto& made = InfoCollection::get();
    if (! made.ok)
        return state.SkipWithError ("generation failed");
    gorvi::InfoContentComponent content;
    content.setSize (385, 1600);
    content.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    content.setVisible (true);
    auto* factory = gorvi::InfoSectionFactory::getInstance();
    // The album rows the browser panel hands the sections.
    factory->rowsPort.setReference (made.collection->getAlbumsRows());
    content.showSelection (made.one);
    using F = gorvi::InfoSectionFactory;
    auto* summary = factory->getSection (F::batchSummary);
    auto* details = factory->getSection (F::batchDetails);
    auto* album = factory->getSection (F::batchAlbum);
    const auto filled = [&]
    {
        return content.getShownCount() == 2 && shownOf (summary, p::name) == "1000 Titles"
               && shownOf (summary, p::rating).isNotEmpty() && editorRead (details, p::artist) && editorRead (details, p::comments)
               && editorRead (album, p::album) && editorRead (album, p::rating);
    };
    juce::Image image (juce::Image::ARGB, 385, 1600, true);
    // One round first, untimed: the first opening of the sections after the
    // start (fonts, the look-and-feel's images, the first layout) takes
    // some 350 ms once, which the goal is not about.
    content.showSelection (made.thousand);
    for (int i = 0; i < content.getNumSections(); ++i)
        content.setSectionOpen (i, true);
    if (! tandro::bench::runLoopUntil (filled))
        return state.SkipWithError ("the sections were not filled the first time");
    content.showSelection (made.one);
    tandro::bench::runLoopUntil ([&content] { return content.getShownCount() == 1; });
    for (auto _ : state)
    {
        content.showSelection (made.thousand);
        // Open, as the stored "Info Sections" of a DJ who reads them opens them.
        for (int i = 0; i < content.getNumSections(); ++i)
            content.setSectionOpen (i, true);
        if (! tandro::bench::runLoopUntil (filled))
            return state.SkipWithError (("the sections were not filled: " + juce::String (content.getShownCount()) + " "
                                         + juce::String (content.getNumSections()) + " \"" + shownOf (summary, p::name) + "\" \""
                                         + shownOf (summary, p::rating) + "\" " + juce::String ((int) editorRead (details, p::artist))
                                         + juce::String ((int) editorRead (album, p::rating)))
                                            .toRawUTF8());
        juce::Graphics g (image);
        content.paintEntireComponent (g, true);

        state.PauseTiming();
        content.showSelection (made.one);
        tandro::bench::runLoopUntil ([&content] { return content.getShownCount() == 1; });
        state.ResumeTiming();
    }
    content.showSelection ({});
    factory->releaseRows();
    factory->rowsPort.setReference (nullptr);
}
BENCHMARK (selectionOfOneToAThousandTracks)->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
