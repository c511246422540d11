// A track node's own content editor over a real collection: searching,
// sorting and the published selection.

#include <tracks_db/tracks_db_Collection.h>
#include <tracks_db/tracks_db_CollectionNodes.h>

#include <stuff/stuff_Query.h>
#include <stuff/stuff_RowsEditor.h>
#include <tracks/tracks_TrackProperties.h>

#include <GuiTestSupport.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tracks_db;

namespace
{
namespace p = tracks::property;

struct CollectionRowsEditor : ::testing::Test
{
    void SetUp() override
    {
        initialise();
        tracks::registerTrackPropertyNames();
        collection = Collection::create (file);
        ASSERT_NE (collection, nullptr);
        auto& db = collection->getCollectionRepository()->getDatabase();
        ASSERT_TRUE (db.execute ("INSERT INTO Music (fullpath, name, artist, isSample, mediaType) VALUES "
                                 "('/m/1.wav', 'Song One', 'Ann', 0, 0), ('/m/2.wav', 'Song Two', 'Bob', 0, 0), "
                                 "('/m/3.wav', 'Another Way', 'Cid', 0, 0), ('/m/4.wav', 'Unmarked', 'Dee', 0, 0);"));
        auto music = collection->getRootNode()->findChild ("Music");
        ASSERT_NE (music, nullptr);
        node = music->findChild ("AllMusic");
        ASSERT_NE (node, nullptr);

        made = node->createContentEditor();
        editor = dynamic_cast<stuff::RowsEditor*> (made.get());
        ASSERT_NE (editor, nullptr) << "a track node makes a rows editor";
        EXPECT_TRUE (node->suitsEditor (editor));

        host.addAndMakeVisible (*editor->getTitleBar());
        host.addAndMakeVisible (*editor);
        host.setSize (900, 400);
        editor->getTitleBar()->resized();
        editor->setBounds (0, 25, 900, 375);
        window = std::make_unique<tandro::test::TestWindow> (host);
        editor->nodeInput.setReference (node.get());
        settle();
    }

    void TearDown() override
    {
        window.reset();
        made.reset();
    }

    void settle() { tandro::test::runPendingMessages (4); }
    juce::String title() { return editor->getFiltersEditor().getTitle().getLabel().getText(); }
    lube::Index shown() { return editor->getRowsTable().getNumRows(); }
    juce::String nameAt (int row) { return editor->getRowsTable().getValue (row, lube::Id (p::name)).getPresentationText(); }

    tandro::test::TempFolder folder;
    juce::File file = folder.getChildFile ("editor.tandrodb");
    core::Ref<Collection> collection;
    core::Ref<stuff::Node> node;
    std::unique_ptr<juce::Component> made;
    stuff::RowsEditor* editor = nullptr;
    juce::Component host;
    std::unique_ptr<tandro::test::TestWindow> window;
};
}

TEST_F (CollectionRowsEditor, TypingSearchesAfterASecondAndTheCountFollows)
{
    EXPECT_EQ (shown(), lube::Index (4));
    EXPECT_TRUE (title().endsWith ("(4 Tracks)")) << title();
    EXPECT_GT (editor->getTableEditor().getHeader().getNumColumns (true), 3);

    auto& field = editor->getFiltersEditor().getSpotlight().getFilterEditor();
    ASSERT_TRUE (tandro::test::giveKeyboardFocus (field));
    const auto start = juce::Time::getMillisecondCounter();
    for (auto c : juce::String ("unmarked"))
        field.keyPressed (juce::KeyPress ((int) c, {}, c));
    EXPECT_EQ (field.getText(), "unmarked");
    tandro::test::runMessageLoopFor (200);
    EXPECT_EQ (shown(), lube::Index (4)) << "the search waits a second";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return shown() == lube::Index (1); }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 950u);
    settle();
    EXPECT_EQ (nameAt (0), "Unmarked");
    EXPECT_TRUE (title().endsWith ("(1 Track)")) << title();
    if (juce::SystemStats::getEnvironmentVariable ("TANDRO_SNAPSHOTS", {}).isNotEmpty())
        tandro::test::saveSnapshot (host);
}

TEST_F (CollectionRowsEditor, SortingByANameColumnAndTheSelectionUriNamesTheSelectedIds)
{
    auto& header = editor->getTableEditor().getHeader();
    ASSERT_GE (header.getIndexOfColumnId ((int) p::name, true), 0);
    header.setSortColumnId ((int) p::name, true);
    settle();
    EXPECT_EQ (nameAt (0), "Another Way");
    EXPECT_EQ (nameAt (3), "Unmarked");
    header.setSortColumnId ((int) p::name, false);
    settle();
    EXPECT_EQ (nameAt (0), "Unmarked");

    struct Recorder : stuff::RowsIndexSelectorListener
    {
        void indexSelectionCleared (stuff::RowsIndexSelector*) override {}
        void indexSelectionChanged (stuff::RowsIndexSelector*, const stuff::Uri& uri) override { last = std::make_unique<stuff::Uri> (uri); }
        std::unique_ptr<stuff::Uri> last;
    } recorder;
    editor->getSelectionManager().RowsIndexSelector::addListener (&recorder);

    auto& table = editor->getTableEditor();
    lube::IndexSelection selection (shown());
    selection.add (0);
    selection.add (1);
    table.setCurrentCell ({ 0, lube::Id (p::name) });
    if (&table.getState() != &lube::TableEditor::rowSelectionState())
        table.goToState (lube::TableEditor::rowSelectionState());
    table.setSelection (selection);
    settle();

    ASSERT_NE (recorder.last, nullptr);
    EXPECT_TRUE (recorder.last->isValid()) << recorder.last->toString();
    auto* query = dynamic_cast<const stuff::IdSelectionQuery*> (recorder.last->getQuery());
    ASSERT_NE (query, nullptr);
    EXPECT_EQ (query->getIds().getNumIds(), 2);
    EXPECT_TRUE (query->getIds().contains (editor->getRowsTable().getRowId (0)));
    EXPECT_TRUE (query->getIds().contains (editor->getRowsTable().getRowId (1)));

    // The Uri resolves to exactly those tracks.
    auto* selected = stuff::RowsSelectionManager::getInstance();
    ASSERT_NE (selected, nullptr);
    auto rows = selected->indexRows.getReference();
    ASSERT_NE (rows, nullptr);
    juce::StringArray names;
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        names.add (rows->getRow (lube::Index (i))->getValue (lube::Id (p::name)).getPresentationText());
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (","), "Song Two,Unmarked");
    editor->getSelectionManager().RowsIndexSelector::removeListener (&recorder);
}
