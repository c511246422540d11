// The browser's node tree, shown on the desktop, while lists come one by one
// into an open folder, each with its own notification (as an import's
// commands add them): 1,000, 4,000 and 10,000 lists. The folder is built
// again once for the burst, so the time grows with the lists, not with
// their square: 4,000 within five times 1,000.

#include "StuffTestModel.h"

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_NodeTree.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>

#include "../BareDisplay.h"

#include <benchmark/benchmark.h>

namespace
{
using stuff::test::TestNode;

struct ShownTree
{
    ShownTree()
    {
        static auto* gui = new juce::ScopedJuceInitialiser_GUI(); // kept until the process ends
        juce::ignoreUnused (gui);
        tandro::bench::ignoreXErrorsOfBareServer();
        static int schemes = 0;
        const auto name = "bench-node-tree-" + juce::String (++schemes);
        scheme = new stuff::test::TestScheme (name);
        scheme->onCreate = [this] (stuff::test::TestRepository& r) { playlists = r.root->add ("Playlists"); };
        stuff::RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        browser = new stuff::Browser();
        browser->cd (stuff::Uri (name + ":///Playlists"));
        tree.setSize (300, 900);
        tree.addToDesktop (0);
        tree.setVisible (true);
        tree.rootPathInput.setValue (stuff::Path (stuff::Path::absolute));
        tree.browserInput.setReference (browser);
        runUntil ([this] { return playlistsItem() != nullptr; });
    }
    ~ShownTree() { tree.browserInput.setReference (nullptr); }

    stuff::NodeTreeItem* playlistsItem() const
    {
        auto* root = tree.getRootNodeItem();
        return root != nullptr ? root->findSubItem ("Playlists") : nullptr;
    }

    template <typename Condition>
    static void runUntil (Condition done)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    core::Ref<stuff::test::TestScheme> scheme;
    core::Ref<stuff::Browser> browser;
    stuff::NodeTreeComponent tree;
    TestNode* playlists = nullptr;
};

void addListsToAnOpenFolder (benchmark::State& state)
{
    ShownTree shown;
    const int lists = (int) state.range (0);
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* folder = new TestNode (shown.playlists->getRepository(), "Set " + juce::String (round++));
        shown.playlists->addChild (folder, true);
        stuff::NodeTreeItem* folderItem = nullptr;
        ShownTree::runUntil ([&] {
            auto* item = shown.playlistsItem();
            folderItem = item != nullptr ? item->findSubItem (folder->getName()) : nullptr;
            return folderItem != nullptr;
        });
        folderItem->setOpen (true);
        state.ResumeTiming();

        for (int i = 0; i < lists; ++i)
        {
            auto* list = new TestNode (folder->getRepository(), "List " + juce::String (i));
            list->setFolder (false);
            folder->addChild (list, true);
        }
        // Until the tree shows them all, painted.
        ShownTree::runUntil ([&] { return folderItem->getNumSubItems() == lists; });
        shown.tree.repaint();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        state.PauseTiming();
        shown.playlists->removeChild (folder, true);
        ShownTree::runUntil ([&] { return shown.playlistsItem() != nullptr && shown.playlistsItem()->findSubItem ("Set " + juce::String (round - 1)) == nullptr; });
        state.ResumeTiming();
    }
    state.counters["lists"] = lists;
}
BENCHMARK (addListsToAnOpenFolder)->Arg (1000)->Arg (4000)->Arg (10000)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
