// The column browser over a small collection: header texts, narrowing from
// left to right, clearing by a click, reordering by dragging, swapping a
// column from the header menu; and the pipeline's stages on their own.

#include <stuff/stuff_ColumnNavigationBrowser.h>
#include <stuff/stuff_ColumnKinds.h>

#include <lube/objects/lube_PropertyNames.h>

#include "StuffTestModel.h"
#include "../../../tests/support/GuiTestSupport.h"
#include "../../../tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace stuff;

constexpr uint64_t navGenre = 9101, navArtist = 9102, navAlbum = 9103, navYear = 9104;

class NavRows : public test::TestRows
{
public:
    using TestRows::TestRows;
    void add (uint64_t id, const char* genre, const char* artist, const char* album, int year)
    {
        auto* row = addRow (id, "t" + juce::String (id));
        row->storeValue (lube::Id (navGenre), lube::Value (juce::String (genre)));
        row->storeValue (lube::Id (navArtist), lube::Value (juce::String (artist)));
        row->storeValue (lube::Id (navAlbum), lube::Value (juce::String (album)));
        row->storeValue (lube::Id (navYear), lube::Value (year));
    }
};

core::Ref<lube::ColumnsView> makeNavigatorView()
{
    registerColumnKinds();
    core::Ref<lube::ColumnsView> view (new lube::ColumnsView());
    for (auto [id, name, label, any, many, visible] :
         { std::tuple (navGenre, "nav_genre", "Genre", "Any Genre", "Multiple Genres", true),
           std::tuple (navArtist, "nav_artist", "Artist", "Any Artist", "Multiple Artists", true),
           std::tuple (navAlbum, "nav_album", "Album", "Any Album", "Multiple Albums", true),
           std::tuple (navYear, "nav_year", "Year", "Any Year", "Multiple Years", false) })
    {
        lube::PropertyNames::getInstance()->add (name, lube::Id (id));
        auto c = std::make_unique<NavigatorColumn>();
        c->id = lube::Id (id);
        c->label = label;
        c->allLabel = any;
        c->multipleLabel = many;
        c->visible = visible;
        view->addColumn (std::move (c));
    }
    return view;
}

struct NavViewListener : lube::ColumnsViewListener
{
    void columnsChanged (lube::ColumnsView*) override { ++changed; }
    void resetToDefault (lube::ColumnsView*) override { ++resets; }
    int changed = 0, resets = 0;
};

class ColumnNavigationBrowserTest : public ::testing::Test
{
protected:
    ColumnNavigationBrowserTest()
    {
        rows->add (1, "House", "Ana", "Sun", 2001);
        rows->add (2, "House", "Bo", "Moon", 2002);
        rows->add (3, "House", "Cy", "Sun", 2003);
        rows->add (4, "Techno", "Dee", "Iron", 2004);
        rows->add (5, "Techno", "Ana", "Steel", 2005);
        rows->add (6, "Disco", "Eve", "Glow", 2006);
        rows->add (7, "Disco", "Fay", "Glow", 2007);
        pipeline.rowsInput.setReference (rows.get());
        viewSource.setReference (view);
        browser.columnsViewInput.connect (&viewSource, true);
        browser.setPipeline (&pipeline);
        browser.addColumnsViewListener (&heard);
        EXPECT_TRUE (waitForText (1, "Any Artist (6)"));
    }
    ~ColumnNavigationBrowserTest() override { browser.removeColumnsViewListener (&heard); }

    bool waitForText (int column, const juce::String& text)
    {
        return tandro::test::runMessageLoopUntil ([=] { return browser.getNumColumns() > column && browser.getHeader (column)->getText() == text; });
    }

    juce::StringArray columnNames()
    {
        juce::StringArray names;
        for (int i = 0; i < browser.getNumColumns(); ++i)
            names.add (browser.getHeader (i)->columnNameInput.getValue());
        return names;
    }

    core::Ref<NavRows> rows { new NavRows() };
    core::Ref<lube::ColumnsView> view = makeNavigatorView();
    ColumnsViewPort viewSource;
    ColumnNavigationPipeline pipeline;
    ColumnNavigationBrowser browser;
    bool sized = (browser.setSize (600, 300), true);
    tandro::test::TestWindow window { browser };
    NavViewListener heard;
};

TEST_F (ColumnNavigationBrowserTest, OneHeaderAndListPerVisibleColumn)
{
    ASSERT_EQ (browser.getNumColumns(), 3);
    EXPECT_EQ (columnNames(), (juce::StringArray { "nav_genre", "nav_artist", "nav_album" }));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (browser.getHeader (i)->getHeight(), 25);
        EXPECT_EQ (browser.getList (i)->getY(), 25);
        EXPECT_EQ (browser.getList (i)->getList().getRowHeight(), 18);
    }
    EXPECT_EQ (browser.getHeader (0)->getWidth(), 200) << "600 - 2 gaps shared: 200, 199, 199";
    EXPECT_EQ (browser.getHeader (1)->getX(), 201);
    EXPECT_TRUE (waitForText (0, "Any Genre (3)"));
    EXPECT_TRUE (waitForText (2, "Any Album (5)"));
}

TEST_F (ColumnNavigationBrowserTest, HeaderTextsFollowTheSelectionAndNarrowTheNextLists)
{
    auto& genres = browser.getList (0)->getList();
    genres.selectRow (1); // House
    ASSERT_TRUE (waitForText (0, "Genre: "));
    EXPECT_EQ (browser.getHeader (0)->getSelectedValue(), lube::Value (juce::String ("House")));
    ASSERT_TRUE (waitForText (1, "Any Artist (3)"));
    EXPECT_TRUE (waitForText (2, "Any Album (2)"));
    EXPECT_EQ (pipeline.terminal.getReference()->getSize().get(), 3);

    tandro::test::saveSnapshot (browser, "one-genre");

    genres.deselectAllRows();
    ASSERT_TRUE (waitForText (1, "Any Artist (6)"));
    auto& artists = browser.getList (1)->getList();
    artists.selectRow (0);
    artists.selectRow (1, false, false);
    artists.selectRow (2, false, false);
    ASSERT_TRUE (waitForText (1, "Multiple Artists (3)"));
    EXPECT_TRUE (browser.getHeader (1)->getSelectedValue().isVoid());
}

TEST_F (ColumnNavigationBrowserTest, AClickClearsAColumnAndARightClickNeverDrags)
{
    browser.getList (0)->getList().selectRow (1);
    ASSERT_TRUE (waitForText (0, "Genre: "));
    tandro::test::PeerInput input (*browser.getHeader (0));
    input.click ({ 50, 12 });
    ASSERT_TRUE (waitForText (0, "Any Genre (3)"));
    EXPECT_TRUE (waitForText (1, "Any Artist (6)"));

    input.press ({ 50, 12 }, juce::ModifierKeys::rightButtonModifier);
    for (int x = 60; x <= 300; x += 40)
    {
        juce::MouseEvent::getDoubleClickTimeout();
        tandro::test::PeerInput (*browser.getHeader (0)).move ({ x, 12 });
    }
    EXPECT_FALSE (browser.isDragging());
    juce::PopupMenu::dismissAllActiveMenus();
    tandro::test::runMessageLoopFor (50);
}

TEST_F (ColumnNavigationBrowserTest, DraggingTheFirstHeaderPastTheSecondsMiddleSwapsThem)
{
    tandro::test::PeerInput input (browser);
    input.move ({ 100, 12 });
    for (int x = 100; x <= 230; x += 10)
        input.press ({ x, 12 });
    EXPECT_TRUE (browser.isDragging());
    ASSERT_NE (browser.getOverlay(), nullptr);
    EXPECT_EQ (browser.getOverlay()->getHeight(), 300);
    input.release ({ 230, 12 });
    EXPECT_FALSE (browser.isDragging());
    EXPECT_EQ (browser.getOverlay(), nullptr);
    EXPECT_EQ (columnNames(), (juce::StringArray { "nav_artist", "nav_genre", "nav_album" }));
    EXPECT_EQ (pipeline.getColumnName (0), "nav_artist");
    EXPECT_EQ (view->getColumnId (0), lube::Id (navArtist));
    EXPECT_EQ (heard.changed, 1);
}

TEST_F (ColumnNavigationBrowserTest, ReleasingAtTheStartChangesNothingAndFarBelowHolds)
{
    tandro::test::PeerInput input (browser);
    input.move ({ 100, 12 });
    for (int x = 100; x <= 130; x += 10)
        input.press ({ x, 12 });
    ASSERT_TRUE (browser.isDragging());
    const int heldX = browser.getOverlay()->getX();
    for (int x = 130; x <= 430; x += 60)
        input.press ({ x, 400 }); // more than 50 px below the browser
    EXPECT_EQ (browser.getOverlay()->getX(), heldX) << "held";
    input.press ({ 160, 12 });
    EXPECT_EQ (browser.getOverlay()->getX(), 60) << "resumes";
    input.press ({ 100, 12 });
    input.release ({ 100, 12 });
    EXPECT_EQ (columnNames(), (juce::StringArray { "nav_genre", "nav_artist", "nav_album" }));
    EXPECT_EQ (heard.changed, 0);
}

TEST_F (ColumnNavigationBrowserTest, AHiddenColumnFromTheMenuReplacesTheHeadersColumnInPlace)
{
    browser.getHeader (1)->applyMenuChoice ((int) navYear);
    EXPECT_EQ (heard.changed, 1);
    EXPECT_EQ (columnNames(), (juce::StringArray { "nav_genre", "nav_year", "nav_album" }));
    EXPECT_FALSE (ColumnsViewRef (view).isColumnVisible (lube::Id (navArtist)));
    EXPECT_TRUE (ColumnsViewRef (view).isColumnVisible (lube::Id (navYear)));
    EXPECT_EQ (view->indexOf (lube::Id (navYear)), 1);
    EXPECT_TRUE (waitForText (1, "Any Year (7)"));
    EXPECT_EQ (pipeline.getColumnName (1), "nav_year");

    browser.getHeader (1)->applyMenuChoice (0);
    browser.getHeader (1)->applyMenuChoice ((int) navGenre); // visible already: nothing
    EXPECT_EQ (heard.changed, 1);
    browser.getHeader (1)->applyMenuChoice (ColumnNavigationBrowser::defaultItemId);
    EXPECT_EQ (heard.resets, 1);
}

TEST_F (ColumnNavigationBrowserTest, ANewViewRebuildsAndNoViewOrPipelineShowsNoColumns)
{
    viewSource.setReference (nullptr);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browser.getNumColumns() == 0; }));
    viewSource.setReference (view);
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return browser.getNumColumns() == 3; }));
    browser.setPipeline (nullptr);
    EXPECT_EQ (browser.getNumColumns(), 0);
    tandro::test::paintToImage (browser);
}

TEST (ColumnNavigationStages, VoidValuesAreListedAndEmptyTextsSkipped)
{
    makeNavigatorView();
    core::Ref<NavRows> rows (new NavRows());
    rows->add (1, "House", "Ana", "", 2001);
    rows->addRow (2, "no genre");
    core::Ref<ColumnValuesExtractor> extractor (new ColumnValuesExtractor());
    RowsPort source;
    source.setReference (rows.get());
    extractor->rows.connect (&source, true);
    extractor->active.setValue (true);
    struct Case
    {
        const char* column;
        int count;
    };
    for (auto c : { Case { "nav_genre", 2 }, Case { "nav_album", 1 }, Case { "no_such", 0 } })
    {
        SCOPED_TRACE (c.column);
        extractor->column.setValue (juce::String (c.column));
        EXPECT_EQ (extractor->values.getValue().size(), c.count);
    }
    extractor->withAll.setValue (true);
    extractor->column.setValue (juce::String ("nav_genre"));
    EXPECT_EQ (extractor->values.getValue().get (0), lube::Value (juce::String ("All (2 )")));
}

TEST (ColumnNavigationStages, ASelectionKeepsItsValuesWhenTheEntriesChange)
{
    core::Ref<ColumnValuesSelectionFilter> filter (new ColumnValuesSelectionFilter());
    lube::ValuesPort entries;
    pipes::SelectionPort selection;
    pipes::IntPort clicked;
    lube::Values list;
    for (auto t : { "a", "b", "c" })
        list.add (lube::Value (juce::String (t)));
    entries.setValue (list);
    filter->entries.connect (&entries, true);
    filter->listSelection.connect (&selection, true);
    filter->clickedEntry.connect (&clicked, true);
    EXPECT_TRUE (filter->allChosen.getValue());

    juce::SparseSet<int> s;
    s.addRange ({ 1, 3 });
    selection.setValue (s);
    EXPECT_FALSE (filter->allChosen.getValue());
    EXPECT_EQ (filter->chosenValues.getValue().size(), 2);

    lube::Values shorter;
    for (auto t : { "c", "x" })
        shorter.add (lube::Value (juce::String (t)));
    entries.setValue (shorter);
    const auto shown = filter->shownSelection.getValue();
    EXPECT_EQ (shown.size(), 1);
    EXPECT_TRUE (shown.contains (0)) << "c moved to index 0";
}

TEST (ColumnNavigationStages, MovingTheFirstOfThreeStagesToTheEnd)
{
    auto view = makeNavigatorView();
    ColumnNavigationPipeline pipeline;
    core::Ref<NavRows> rows (new NavRows());
    pipeline.rowsInput.setReference (rows.get());
    pipeline.setInput (view);
    ASSERT_EQ (pipeline.getNumStages(), 3);
    EXPECT_EQ (pipeline.moveStage (0, 2), 2);
    EXPECT_EQ (pipeline.getColumnName (0), "nav_artist");
    EXPECT_EQ (pipeline.getColumnName (2), "nav_genre");
    EXPECT_TRUE (pipeline.getStage (0).extractor->rows.isConnectedTo (&pipeline.rowsInput));
    EXPECT_TRUE (pipeline.terminal.isConnectedTo (&pipeline.getStage (2).filter->rowsOut));
    EXPECT_FALSE (pipeline.hasStage ("nav_year"));
    EXPECT_TRUE (pipeline.hasStage ("nav_album"));

    for (int i = 0; i < 3; ++i)
        ColumnsViewRef (view).setColumnVisible (view->getColumnId (i), false);
    pipeline.setInput (view);
    EXPECT_EQ (pipeline.getNumStages(), 0);
    EXPECT_TRUE (pipeline.terminal.isConnectedTo (&pipeline.rowsInput));
}
}
