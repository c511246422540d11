#include "PlaylistWorld.h"

#include <tracks/tracks_PlaylistCommands.h>
#include <tracks/tracks_SmartPlaylistContentEditor.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The track list editor the smart one wraps: it takes every track node. */
class ListEditorDouble : public tracks::TrackListContentEditor
{
public:
    bool setNode (stuff::Node* node) override
    {
        shown = node;
        return true;
    }
    void detachNode() override { shown = nullptr; }
    tracks::TracksFilterPipeline& getFilterPipeline() override { return *pipeline; }

    stuff::Node* shown = nullptr;
    core::Ref<tracks::TracksFilterPipeline> pipeline { new tracks::TracksFilterPipeline (nullptr, nullptr) };
};

struct SmartEditorWorld
{
    SmartEditorWorld()
    {
        editor.setSize (400, 300);
        tracks::CreateSmartlistCommand (world.uri ("/Smartlists/"), "Hot").execute();
        tracks::CreatePlaylistCommand (world.uri ("/Playlists/"), "Plain").execute();
        node = world.node ("/Smartlists/Hot");
        model = dynamic_cast<tracks::SmartPlaylistModel*> (tracks::trackListModelOf (node.get()));
    }
    playlist_world::World world;
    ListEditorDouble list;
    tracks::SmartPlaylistContentEditor editor { list };
    core::Ref<stuff::Node> node;
    tracks::SmartPlaylistModel* model = nullptr;
};
} // namespace

TEST (SmartPlaylistContentEditor, TakesSmartPlaylistsOnlyAndShowsThePanelWhileEditing)
{
    SmartEditorWorld w;
    ASSERT_NE (w.model, nullptr);
    EXPECT_FALSE (w.editor.setNode (w.world.node ("/Playlists/Plain").get()));
    EXPECT_FALSE (w.editor.setNode (w.world.node ("/Smartlists").get()));
    EXPECT_EQ (w.list.shown, nullptr);

    ASSERT_TRUE (w.editor.setNode (w.node.get()));
    EXPECT_EQ (w.list.shown, w.node.get());
    EXPECT_EQ (w.editor.getNumRefreshes(), 1);
    EXPECT_EQ (&w.editor.getFilterPipeline(), w.list.pipeline.get());
    EXPECT_FALSE (w.editor.getCriteriaPanel().isVisible());
    EXPECT_EQ (w.list.getBounds(), w.editor.getLocalBounds());

    w.model->setEditing (true);
    EXPECT_TRUE (w.editor.getCriteriaPanel().isVisible());
    EXPECT_EQ (w.list.getY(), 0);
    EXPECT_EQ (w.list.getHeight() + 1 + w.editor.getCriteriaPanel().getHeight(), 300);
    EXPECT_EQ (w.editor.getCriteriaPanel().getBottom(), 300);
    w.model->setEditing (false);
    EXPECT_FALSE (w.editor.getCriteriaPanel().isVisible());
    EXPECT_EQ (w.list.getBounds(), w.editor.getLocalBounds());

    w.editor.detachNode();
    EXPECT_EQ (w.list.shown, nullptr);
    EXPECT_EQ (w.list.getParentComponent(), nullptr);
}

TEST (SmartPlaylistContentEditor, ABurstOfRuleChangesRefreshesOnceASecondAfterTheLast)
{
    SmartEditorWorld w;
    ASSERT_TRUE (w.editor.setNode (w.node.get()));
    const int before = w.editor.getNumRefreshes();
    w.model->toggleMatchAny();
    w.model->setLimit (true, 10, 1);
    w.model->toggleMatchAny();
    EXPECT_TRUE (w.editor.isRefreshPending());
    EXPECT_EQ (w.editor.getNumRefreshes(), before);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! w.editor.isRefreshPending(); }));
    EXPECT_EQ (w.editor.getNumRefreshes(), before + 1);
}

TEST (SmartPlaylistContentEditor, WithAutoRefreshOffAChangeRefreshesNothing)
{
    SmartEditorWorld w;
    ASSERT_TRUE (w.editor.setNode (w.node.get()));
    const int before = w.editor.getNumRefreshes();
    w.model->setAutoRefresh (false);
    ASSERT_TRUE (w.editor.isRefreshPending());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! w.editor.isRefreshPending(); }));
    EXPECT_EQ (w.editor.getNumRefreshes(), before);
}
