// The column browser over a small collection: header texts, narrowing from
// left to right, clearing by a click, reordering by dragging, swapping a
// column from the header menu; and the pipeline's stages on their own.

#include <stuff/stuff_ColumnNavigationBrowser.h>
#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_FilteredRows.h>

#include <lube/types/lube_CaseInsensitiveStringType.h>
#include <lube/types/lube_Int32Type.h>

#include <lube/objects/lube_PropertyNames.h>

#include "StuffTestModel.h"
#include <GuiTestSupport.h>
#include <TestSupport.h>
#include "CaseTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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
        return tandro::test::runMessageLoopUntil ([=, this] { return browser.getNumColumns() > column && browser.getHeader (column)->getText() == text; });
    }

    /** Presses on the first header and drags it right to x, 10 px a step. */
    static void dragFirstHeaderTo (tandro::test::PeerInput& input, int x)
    {
        input.move ({ 100, 12 });
        for (int at = 100; at <= x; at += 10)
            input.press ({ at, 12 });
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
    EXPECT_TRUE (tandro::test::runPendingMessages());
}

TEST_F (ColumnNavigationBrowserTest, DraggingTheFirstHeaderPastTheSecondsMiddleSwapsThem)
{
    tandro::test::PeerInput input (browser);
    dragFirstHeaderTo (input, 230);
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
    dragFirstHeaderTo (input, 130);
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

TEST_F (ColumnNavigationBrowserTest, ARebuildDuringADragEndsTheDrag)
{
    tandro::test::PeerInput input (browser);
    dragFirstHeaderTo (input, 160);
    ASSERT_TRUE (browser.isDragging());
    browser.setPipeline (&pipeline); // the columns are built again under the mouse
    EXPECT_FALSE (browser.isDragging());
    EXPECT_EQ (browser.getOverlay(), nullptr);
    EXPECT_EQ (browser.getHoveredHeader(), nullptr);
    input.press ({ 230, 12 });
    input.release ({ 230, 12 });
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

namespace
{
/** What the extractor lists, found the plain way: every kept value sorted by
    Value::compare (equal values in row order) and joined. */
juce::StringArray referenceDistinct (Rows& rows, lube::Id column)
{
    std::vector<lube::Value> kept;
    for (int64_t i = 0; i < rows.getSize().get(); ++i)
    {
        const auto& v = rows.getRow (lube::Index (i))->getValue (column);
        const auto text = v.getPresentationText();
        if (! v.isDefined() || (text.isNotEmpty() && text != "\"\""))
            kept.push_back (v);
    }
    std::stable_sort (kept.begin(), kept.end(), [] (const lube::Value& a, const lube::Value& b) { return a.compare (b) < 0; });
    juce::StringArray texts;
    for (size_t i = 0; i < kept.size(); ++i)
        if (i == 0 || kept[i].compare (kept[i - 1]) != 0)
            texts.add (kept[i].serialize());
    return texts;
}

juce::StringArray textsOf (const lube::Values& list)
{
    juce::StringArray texts;
    for (int i = 0; i < list.size(); ++i)
        texts.add (list.get (i).serialize());
    return texts;
}
}

TEST (ColumnNavigationStages, DistinctValuesAndNarrowingFollowValueCompare)
{
    // Texts of a type that ignores letter case and of one that does not,
    // empty texts and void values in one column: the one-pass grouping lists
    // what sorting by Value::compare and joining lists, and narrowing keeps
    // exactly the rows equal to the chosen value. A column that also holds a
    // value of no sort key (a number) takes the general path with the same
    // results.
    makeNavigatorView();
    const lube::Id column (navYear);
    const auto folded = [] (const char* text) { return lube::Value::of<lube::CaseInsensitiveStringType> (juce::String (text)); };
    const auto exact = [] (const char* text) { return lube::Value (juce::String (text)); };
    const std::vector<lube::Value> mixed { folded ("b"), folded ("B"), exact ("b"), folded ("a"), exact ("B"), folded (""),
                                           lube::Value(), exact ("\"\""), folded ("ab"), exact ("b"), lube::Value(),
                                           folded ("A"), exact ("") };
    struct Case
    {
        bool withNumber;
        bool grouped;
    };
    for (auto c : { Case { false, true }, Case { true, false } })
    {
        SCOPED_TRACE (c.withNumber);
        core::Ref<NavRows> rows (new NavRows());
        auto values = mixed;
        if (c.withNumber)
            values.push_back (lube::Value (3));
        for (size_t i = 0; i < values.size(); ++i)
            rows->addRow (i + 1, "r")->storeValue (column, values[i]);

        core::Ref<ColumnValuesExtractor> extractor (new ColumnValuesExtractor());
        RowsPort source;
        source.setReference (rows.get());
        extractor->rows.connect (&source, true);
        extractor->active.setValue (true);
        extractor->column.setValue (juce::String ("nav_year"));
        const auto list = extractor->values.getValue();
        EXPECT_EQ (textsOf (list), referenceDistinct (*rows, column));
        EXPECT_EQ (extractor->getGroups() != nullptr, c.grouped);

        core::Ref<RowsColumnFilter> filter (new RowsColumnFilter());
        filter->setExtractor (extractor.get());
        filter->rowsIn.connect (&source, true);
        filter->enabled.setValue (true);
        filter->columnName.setValue (juce::String ("nav_year"));
        lube::ValuesPort chosen;
        filter->chosenValues.connect (&chosen, true);
        for (int k = 0; k < list.size(); ++k)
        {
            SCOPED_TRACE (list.get (k).serialize());
            lube::Values one;
            one.add (list.get (k));
            chosen.setValue (one);
            auto narrowed = filter->rowsOut.getReference();
            juce::StringArray ids, expected;
            for (int64_t i = 0; i < narrowed->getSize().get(); ++i)
                ids.add (juce::String ((int64_t) narrowed->getRow (lube::Index (i))->getId().get()));
            for (size_t i = 0; i < values.size(); ++i)
                if (values[i].compare (list.get (k)) == 0)
                    expected.add (juce::String ((int64_t) i + 1));
            EXPECT_EQ (ids, expected);
            int visited = 0;
            narrowed->forEachValue (column, [&] (int64_t i, const lube::Value& v) {
                EXPECT_EQ (i, visited++);
                EXPECT_EQ (v.compare (list.get (k)), 0);
            });
            EXPECT_EQ (visited, expected.size());
        }
    }
}

TEST (ColumnNavigationStages, TextsGroupAlikeWhetherOrNotTheyShareTheirStorage)
{
    // Equal texts read from one collection share their characters' storage,
    // and the groups find such a text by its storage; texts that share none
    // (each row its own copy) are found by their characters. Every row falls
    // into the group of its value and the lists are the plain ones in each
    // way: all shared, all own copies (more rows than the storage is looked
    // up for), and the two mixed, with texts of two types and empty ones.
    makeNavigatorView();
    const lube::Id column (navYear);
    const char* words[] = { "Ana", "ana", "ANA", "Bo", "bo", "", "\"\"", "Cy" };
    std::vector<juce::String> shared;
    for (auto* w : words)
        shared.push_back (juce::String (w));
    struct Case
    {
        const char* name;
        int numRows;
        bool (*sharesStorage) (int row);
    };
    const Case cases[] = {
        { "shared", 2100, [] (int) { return true; } },
        { "own copies", 2100, [] (int) { return false; } },
        { "mixed", 600, [] (int row) { return row % 3 != 0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        core::Ref<NavRows> rows (new NavRows());
        for (int i = 0; i < c.numRows; ++i)
        {
            const auto word = (size_t) (i * 7 + i / 5) % shared.size();
            const auto text = c.sharesStorage (i) ? shared[word] : juce::String (words[word]);
            const auto value = i % 4 == 0 ? lube::Value (text) : lube::Value::of<lube::CaseInsensitiveStringType> (text);
            rows->addRow ((uint64_t) i + 1, "r")->storeValue (column, value);
        }
        ColumnValueGroups groups;
        ASSERT_TRUE (groups.build (rows, column, true));
        EXPECT_EQ (textsOf (groups.getSortedValues()), referenceDistinct (*rows, column));
        for (int i = 0; i < c.numRows; ++i)
        {
            const auto& v = rows->getRow (lube::Index (i))->getValue (column);
            ASSERT_EQ (groups.getGroupOfRow (i), groups.find (v)) << i;
        }
    }
}

namespace
{
/** Whole numbers learnt in classes of ten: a column type with a classifier. */
class TensClassifier : public lube::Classifier
{
public:
    void addValue (const lube::Value& value) override { found.insert (tenOf (value)); }
    const lube::Values& getClasses() override
    {
        classes.clear();
        for (int lower : found)
            classes.add (lube::Value (lower));
        return classes;
    }
    void setClasses (const lube::Values& chosen) override
    {
        selected.clear();
        for (int i = 0; i < chosen.size(); ++i)
            selected.insert ((int) chosen.get (i).getNumeric());
    }
    bool contains (const lube::Value& value) const override { return selected.count (tenOf (value)) > 0; }

private:
    static int tenOf (const lube::Value& value) { return (int) value.getNumeric() / 10 * 10; }
    std::set<int> found, selected;
    lube::Values classes;
};

class TensType : public lube::Int32Type
{
    LUBE_DECLARE_TYPE_INSTANCE (TensType)

public:
    bool isClassifiable (const Data&) const override { return true; }
    lube::Classifier* getClassifier (const Data&) const override { return new TensClassifier(); }

protected:
    TensType() = default;
};
}

TEST (ColumnNavigationStages, AClassifiableColumnListsItsClassesAndNarrowsByThem)
{
    makeNavigatorView();
    core::Ref<NavRows> rows (new NavRows());
    for (int year : { 12, 27, 15, 3, 21 })
        rows->addRow ((uint64_t) year, "r")->storeValue (lube::Id (navYear), lube::Value::of<TensType> (year));
    ColumnNavigationPipeline pipeline;
    pipeline.rowsInput.setReference (rows.get());
    auto view = makeNavigatorView();
    ColumnsViewRef ref (view);
    for (auto id : { navGenre, navArtist, navAlbum })
        ref.setColumnVisible (lube::Id (id), false);
    ref.setColumnVisible (lube::Id (navYear), true);
    pipeline.setInput (view);
    ASSERT_EQ (pipeline.getNumStages(), 1);
    auto& stage = pipeline.getStage (0);
    EXPECT_EQ (textsOf (stage.extractor->values.getValue()), (juce::StringArray { "0", "10", "20" }));
    EXPECT_EQ (stage.extractor->getGroups(), nullptr) << "classes, not distinct values";

    pipes::SelectionPort selection;
    stage.selection->listSelection.connect (&selection, true);
    EXPECT_EQ (pipeline.terminal.getReference()->getSize().get(), 5) << "nothing chosen yet";
    juce::SparseSet<int> s;
    s.addRange ({ 1, 2 }); // 10 < 20
    selection.setValue (s);
    auto narrowed = pipeline.terminal.getReference();
    juce::StringArray ids;
    for (int64_t i = 0; i < narrowed->getSize().get(); ++i)
        ids.add (juce::String ((int64_t) narrowed->getRow (lube::Index (i))->getId().get()));
    EXPECT_EQ (ids, (juce::StringArray { "12", "15" }));
}

TEST (ColumnNavigationStages, FilteredRowsVisitTheirPassingRowsInOrder)
{
    // Over the bottom list and over another filtered view: the visits are
    // what getRow hands out, position by position.
    makeNavigatorView();
    core::Ref<NavRows> rows (new NavRows());
    for (int i = 0; i < 10; ++i)
        rows->add ((uint64_t) i + 1, "g", "a", "b", 2000 + i);
    core::Ref<FilteredRows> outer (new FilteredRows (rows.get()));
    for (int i : { 0, 3, 4, 9 })
        outer->getFilter().add (lube::Index (i));
    core::Ref<FilteredRows> inner (new FilteredRows (outer.get()));
    for (int i : { 1, 2 })
        inner->getFilter().add (lube::Index (i));
    for (auto* view : { outer.get(), inner.get() })
    {
        juce::StringArray visited, expected;
        view->forEachValue (lube::Id (navYear), [&] (int64_t i, const lube::Value& v) { visited.add (juce::String (i) + ":" + v.serialize()); });
        for (int64_t i = 0; i < view->getSize().get(); ++i)
            expected.add (juce::String (i) + ":" + view->getRow (lube::Index (i))->getValue (lube::Id (navYear)).serialize());
        EXPECT_EQ (visited, expected);
    }
    EXPECT_EQ (inner->getSize().get(), 4);
}

TEST (ColumnNavigationStages, ANodesListVisitsItsRowsInPlaceAndAViewDeclines)
{
    // The bottom list hands out every row in order, as getRow does; a view
    // visits nothing and says so (its values are read with forEachValue).
    makeNavigatorView();
    core::Ref<NavRows> rows (new NavRows());
    for (int i = 0; i < 5; ++i)
        rows->add ((uint64_t) i + 1, "g", "a", "b", 2000 + i);
    std::vector<std::pair<int64_t, const Row*>> visited, expected;
    EXPECT_TRUE (rows->forEachRow ([&] (int64_t i, const Row* row) { visited.emplace_back (i, row); }));
    for (int64_t i = 0; i < rows->getSize().get(); ++i)
        expected.emplace_back (i, rows->getRow (lube::Index (i)).get());
    EXPECT_EQ (visited, expected);

    core::Ref<FilteredRows> view (new FilteredRows (rows.get()));
    int calls = 0;
    EXPECT_FALSE (view->forEachRow ([&] (int64_t, const Row*) { ++calls; }));
    EXPECT_EQ (calls, 0);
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

TEST (ColumnNavigationStages, NarrowedListsComeFromTheGroupsOfTheEnteringRows)
{
    // The pipeline reads its columns once for the rows that enter it; the
    // lists of narrowed rows are what the plain way lists over those rows,
    // each value the narrowed rows' own first member of its group. A value
    // changed and the rows set again, the lists follow.
    auto view = makeNavigatorView();
    const auto folded = [] (const char* text) { return lube::Value::of<lube::CaseInsensitiveStringType> (juce::String (text)); };
    core::Ref<NavRows> rows (new NavRows());
    struct Track { const char* genre; const char* artist; const char* album; };
    const Track tracks[] = { { "House", "ana", "Sun" }, { "Techno", "Ana", "Iron" }, { "House", "Bo", "" },
                             { "Techno", "bo", "Steel" }, { "Techno", "Cy", "Steel" } };
    for (const auto& t : tracks)
    {
        auto* row = rows->addRow ((uint64_t) (&t - tracks) + 1, "r");
        row->storeValue (lube::Id (navGenre), folded (t.genre));
        row->storeValue (lube::Id (navArtist), folded (t.artist));
        row->storeValue (lube::Id (navAlbum), folded (t.album));
    }
    ColumnNavigationPipeline pipeline;
    pipeline.rowsInput.setReference (rows.get());
    pipeline.setInput (view);
    ASSERT_EQ (pipeline.getNumStages(), 3);
    pipes::SelectionPort genres, artists;
    pipeline.getStage (0).selection->listSelection.connect (&genres, true);
    pipeline.getStage (1).selection->listSelection.connect (&artists, true);
    const auto pick = [] (pipes::SelectionPort& port, int index) {
        juce::SparseSet<int> s;
        if (index >= 0)
            s.addRange ({ index, index + 1 });
        port.setValue (s);
    };
    const auto listed = [&] (int stage) { return textsOf (pipeline.getStage (stage).extractor->values.getValue()); };
    const auto plain = [&] (int stage, uint64_t column) { return referenceDistinct (*pipeline.getStage (stage).extractor->rows.getReference(), lube::Id (column)); };

    struct Case { int genre; juce::StringArray artists, albums; };
    const Case cases[] = {
        { -1, { "ana", "Bo", "Cy" }, { "Iron", "Steel", "Sun" } },
        { 0, { "ana", "Bo" }, { "Sun" } },
        { 1, { "Ana", "bo", "Cy" }, { "Iron", "Steel" } },
    };
    for (const auto& c : cases)
    {
        TANDRO_TRACE_ROW (cases, c);
        pick (genres, c.genre);
        EXPECT_EQ (listed (1), c.artists);
        EXPECT_EQ (listed (1), plain (1, navArtist));
        EXPECT_EQ (listed (2), c.albums);
        EXPECT_EQ (listed (2), plain (2, navAlbum));
    }
    EXPECT_EQ (pipeline.getStage (1).extractor->getGroups(), nullptr) << "the shared groups, not the stage's own";

    pick (artists, 1); // "bo" among Techno's artists
    EXPECT_EQ (listed (2), (juce::StringArray { "Steel" }));
    auto narrowed = pipeline.terminal.getReference();
    ASSERT_EQ (narrowed->getSize().get(), 1);
    EXPECT_EQ (narrowed->getRow (lube::Index (0))->getId().get(), 4u);

    pick (artists, -1);
    rows->getRow (lube::Index (4))->setValue (lube::Id (navArtist), folded ("Dee"));
    pipeline.rowsInput.setReference (rows.get());
    EXPECT_EQ (listed (1), (juce::StringArray { "Ana", "bo", "Dee" }));
    EXPECT_EQ (listed (1), plain (1, navArtist));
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
