#include "StuffTestModel.h"

#include <stuff/stuff_Browser.h>
#include <stuff/stuff_EmptyNodeContentEditor.h>
#include <stuff/stuff_NodeCommands.h>
#include <stuff/stuff_Query.h>
#include <stuff/stuff_RepositorySchemeRegistry.h>
#include <stuff/stuff_RowsEditor.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/table/lube_LubeLookAndFeel.h>
#include <settings/settings_SettingsManager.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace stuff;
using namespace stuff::test;

namespace
{
constexpr uint64_t shelfArtistColumn = 71;
constexpr uint64_t shelfStatusColumn = 72;
constexpr uint64_t shelfOrderColumn = 73;

/** A list of tracks with a title, an artist, a status and (optionally) a
    manual order. */
class ShelfRows : public TestRows
{
public:
    using TestRows::TestRows;
    void getTypeNames (juce::String& plural, juce::String& singular) const override
    {
        plural = "Tracks";
        singular = "Track";
    }
    lube::Id getOrderColumn() const override { return ordered ? lube::Id (shelfOrderColumn) : lube::Id(); }
    void fillColumns (lube::Columns& columnsToUse) const override
    {
        columnsToUse.add (titleColumn, lube::Value (juce::String()));
        columnsToUse.add (shelfArtistColumn, lube::Value (juce::String()));
        columnsToUse.add (shelfStatusColumn, lube::Value (0));
        columnsToUse.add (shelfOrderColumn, lube::Value (0));
    }
    TestRow* addTrack (uint64_t id, const juce::String& title, const juce::String& artist, int status = 0)
    {
        auto* row = new TestRow (this, id, title);
        row->storeValue (shelfArtistColumn, lube::Value (artist));
        row->storeValue (shelfStatusColumn, lube::Value (status));
        row->storeValue (shelfOrderColumn, lube::Value ((int) id));
        indexRow (row);
        return row;
    }
    void dropTrack (uint64_t id)
    {
        if (auto row = getRowById (lube::Id (id)))
            removeRow (row.get(), true);
    }
    void changed() { notifyChanged(); }
    bool ordered = true;
};

class ShelfNode : public TestNode
{
public:
    using TestNode::TestNode;
    core::Ref<Rows> createRows() override
    {
        ++rowsMade;
        return core::Ref<Rows> (new ShelfRows (this));
    }
    int rowsMade = 0;
};

/** Names the settings of every node "Shelf" unless told otherwise. */
struct ShelfNodeProvider : NodeCommandProvider
{
    juce::String getSettingsProfile (const Uri&) override { return profile; }
    juce::String profile { "Shelf" };
};

void registerShelfNames()
{
    auto* names = lube::PropertyNames::getInstance();
    names->add ("title", lube::Id (titleColumn));
    names->add ("shelfArtist", lube::Id (shelfArtistColumn));
    names->add ("status", lube::Id (shelfStatusColumn));
    names->add ("shelfOrder", lube::Id (shelfOrderColumn));
}

/** A host as the browser would be: the title bar above the editor. */
struct ShelfHost : juce::Component
{
    explicit ShelfHost (RowsEditor& e) : editor (e)
    {
        addAndMakeVisible (*editor.getTitleBar());
        addAndMakeVisible (editor);
    }
    void resized() override
    {
        auto* bar = editor.getTitleBar();
        bar->resized();
        editor.setBounds (0, bar->getHeight(), getWidth(), getHeight() - bar->getHeight());
    }
    RowsEditor& editor;
};

struct ShelfEditor : testing::Test
{
    ShelfEditor()
    {
        registerShelfNames();
        static int counter = 0;
        name = "shelf-scheme-" + juce::String (++counter);
        scheme = new TestScheme (name);
        scheme->onCreate = [] (TestRepository& r) { r.root->addChild (new ShelfNode (&r, "Crate"), false); };
        RepositorySchemeRegistry::getInstance()->registerScheme (name, scheme.get());
        browser->cd (Uri (name + "://" + "/Crate"));
        node = dynamic_cast<ShelfNode*> (browser->getCurrentNode().get());
        NodeCommandProvider::setInstance (provider.get());
    }

    ~ShelfEditor() override
    {
        window.reset();
        host.reset();
        editor.reset();
        NodeCommandProvider::setInstance (nullptr);
    }

    ShelfRows& rows() { return *dynamic_cast<ShelfRows*> (node->getRows().get()); }

    void fill()
    {
        const char* titles[] = { "Zebra Crossing", "Abba Gold", "Absolute Zero", "Beta Blues", "Alpha Wave" };
        const char* artists[] = { "Ann", "Bob", "Ann", "Cid", "Bob" };
        for (int i = 0; i < 5; ++i)
            rows().addTrack ((uint64_t) (i + 1), titles[i], artists[i]);
    }

    void show (int width = 800)
    {
        editor = std::make_unique<RowsEditor> (&manager);
        host = std::make_unique<ShelfHost> (*editor);
        host->setSize (width, 400);
        window = std::make_unique<tandro::test::TestWindow> (*host);
        editor->nodeInput.setReference (node.get());
        settle();
    }

    void settle() { tandro::test::runPendingMessages (4); }

    juce::String titleText() { return editor->getFiltersEditor().getTitle().getLabel().getText(); }
    juce::String shownTitle (int row) { return editor->getRowsTable().getValue (row, titleColumn).getPresentationText(); }

    void typeSearch (const juce::String& text)
    {
        auto& field = editor->getFiltersEditor().getSpotlight().getFilterEditor();
        field.setText (text, true);
        tandro::test::runPendingMessages (2);
    }

    void selectViewRows (std::initializer_list<int64_t> viewRows)
    {
        auto& table = editor->getTableEditor();
        lube::IndexSelection s (editor->getRowsTable().getNumRows());
        for (auto r : viewRows)
            s.add (r);
        table.setCurrentCell ({ *viewRows.begin(), lube::Id (titleColumn) });
        if (&table.getState() != &lube::TableEditor::rowSelectionState())
            table.goToState (lube::TableEditor::rowSelectionState());
        table.setSelection (s);
    }

    juce::String name;
    core::Ref<TestScheme> scheme;
    core::Ref<Browser> browser { new Browser() };
    core::Ref<ShelfNode> node;
    core::Ref<ShelfNodeProvider> provider { new ShelfNodeProvider() };
    settings::SettingsManager manager;
    std::unique_ptr<RowsEditor> editor;
    std::unique_ptr<ShelfHost> host;
    std::unique_ptr<tandro::test::TestWindow> window;
};

//==============================================================================
TEST (NodeContentEditors, TheEmptyEditorsTitleBarFollowsItsNodeAndIsNoChild)
{
    core::Ref<TestRepository> repository (new TestRepository());
    NodeContentEditor plain;
    EXPECT_EQ (plain.getTitleBar(), nullptr);
    EXPECT_EQ (plain.getPortHolderName(), "NodeContentEditor");

    EmptyNodeContentEditor empty ("first");
    auto* bar = dynamic_cast<DefaultNodeTitleBar*> (empty.getTitleBar());
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (empty.getNumChildComponents(), 0);
    EXPECT_EQ (empty.getTitleText(), "first");

    empty.nodeInput.setReference (repository->root);
    tandro::test::runPendingMessages (3);
    EXPECT_EQ (empty.getTitleText(), "root");
    repository->root->rename ("renamed");
    EXPECT_EQ (empty.getTitleText(), "renamed");
}

TEST_F (ShelfEditor, TheTableIsTheOnlyChildAndTheFiltersEditorTheTitleBar)
{
    show();
    EXPECT_EQ (editor->getNumChildComponents(), 1);
    EXPECT_EQ (editor->getChildComponent (0), &editor->getTableEditor());
    EXPECT_EQ (editor->getTitleBar(), &editor->getFiltersEditor());
    EXPECT_NE (editor->getFiltersEditor().getParentComponent(), editor.get());
    EXPECT_EQ (editor->getPortHolderName(), "RowsEditor");
    EXPECT_EQ (editor->getTableEditor().getBounds(), editor->getLocalBounds());
}

TEST_F (ShelfEditor, RowsAreCreatedWhenTheNodeIsFirstSet)
{
    EXPECT_EQ (node->rowsMade, 0);
    show();
    EXPECT_EQ (node->rowsMade, 1);
    EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (0));
    EXPECT_EQ (titleText(), "Crate (0 Track)");
}

TEST_F (ShelfEditor, SearchingUpdatesTheCountAndTheTableOneSecondAfterTheFirstKey)
{
    fill();
    show();
    EXPECT_EQ (titleText(), "Crate (5 Tracks)");
    EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (5));
    ASSERT_EQ (editor->getTableEditor().getHeader().getNumColumns (true), 4) << "default columns from the rows";

    const auto start = juce::Time::getMillisecondCounter();
    typeSearch ("ab");
    tandro::test::runMessageLoopFor (300);
    typeSearch ("abs");
    EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (5)) << "not yet: the search waits";
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return editor->getRowsTable().getNumRows() == lube::Index (1); }, 5000));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 950u) << "one second after the first key, not the last";
    settle();
    EXPECT_EQ (titleText(), "Crate (1 Track)");
    EXPECT_EQ (shownTitle (0), "Absolute Zero");

    if (juce::SystemStats::getEnvironmentVariable ("TANDRO_SNAPSHOTS", {}).isNotEmpty())
        tandro::test::saveSnapshot (*host);

    typeSearch ("");
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([this] { return editor->getRowsTable().getNumRows() == lube::Index (5); }, 5000));
}

TEST_F (ShelfEditor, AColumnChoiceSearchesThatColumnOnly)
{
    fill();
    show();
    auto& spotlight = editor->getFiltersEditor().getSpotlight();
    auto& selector = spotlight.getPropertySelector();
    ASSERT_EQ (selector.getNames(), juce::StringArray ({ "All", "title", "shelfArtist", "status", "shelfOrder" }));
    typeSearch ("bob");
    spotlight.applySearch();
    settle();
    EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (2)) << "All: Bob's two";
    selector.setSelectedId (2); // title
    settle();
    EXPECT_EQ (spotlight.columnsPort.getValue(), std::vector<juce::String> ({ "title" }));
    EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (0));
}

TEST_F (ShelfEditor, HeaderClicksSortThroughTheSortStage)
{
    fill();
    show();
    auto& header = editor->getTableEditor().getHeader();
    tandro::test::PeerInput input (*host);
    const auto titleX = header.getColumnPosition (header.getIndexOfColumnId ((int) titleColumn, true)).getCentreX();
    input.click ({ titleX, FiltersEditor::toolBarHeight + 10 });
    settle();
    auto& sort = editor->getFiltersEditor().getSortFilter();
    EXPECT_TRUE (sort.enabled.getValue());
    EXPECT_EQ (sort.columnName.getValue(), "title");
    EXPECT_EQ (shownTitle (0), "Abba Gold");
    EXPECT_EQ (shownTitle (4), "Zebra Crossing");

    input.click ({ titleX, FiltersEditor::toolBarHeight + 10 });
    settle();
    EXPECT_FALSE (sort.ascending.getValue());
    EXPECT_EQ (shownTitle (0), "Zebra Crossing");
}

/** Counts the changes of the sort stage's three ports, in order. */
struct SortPortLog : pipes::ConnectionPortBaseListener
{
    explicit SortPortLog (RowsSortByColumnsFilter& f) : filter (f)
    {
        for (auto* p : ports())
            p->addListener (this);
    }
    ~SortPortLog() override
    {
        for (auto* p : ports())
            p->removeListener (this);
    }
    std::vector<pipes::ConnectionPortBase*> ports() { return { &filter.ascending, &filter.columnName, &filter.enabled }; }
    void portChanged (pipes::ConnectionPortBase* p) override
    {
        log.add (p == &filter.ascending ? "forwards" : p == &filter.columnName ? "column" : "enabled");
    }
    RowsSortByColumnsFilter& filter;
    juce::StringArray log;
};

TEST_F (ShelfEditor, ASortClickSetsForwardsColumnAndEnabledOnceAndStatusNeverReSorts)
{
    fill();
    rows().getRow (0)->storeValue (shelfStatusColumn, lube::Value (9));
    show();
    auto& filters = editor->getFiltersEditor();
    auto& header = editor->getTableEditor().getHeader();
    SortPortLog log (filters.getSortFilter());
    header.setSortColumnId ((int) shelfStatusColumn, true);
    filters.tableSortOrderChanged (&header);
    EXPECT_EQ (log.log, juce::StringArray ({ "forwards", "column", "enabled" }));
    filters.tableSortOrderChanged (&header);
    EXPECT_EQ (log.log.size(), 3) << "the same sort again changes nothing";
    settle();
    EXPECT_EQ (shownTitle (4), "Zebra Crossing") << "status 9 sorts last";

    // A status change leaves the order as it is; a title change under a
    // title sort re-sorts.
    auto row = rows().getRowById (lube::Id (1));
    row->setValue (lube::Id (shelfStatusColumn), lube::Value (-1));
    settle();
    EXPECT_EQ (shownTitle (4), "Zebra Crossing");

    header.setSortColumnId ((int) titleColumn, true);
    settle();
    EXPECT_EQ (shownTitle (0), "Abba Gold");
    rows().getRowById (lube::Id (2))->setValue (lube::Id (titleColumn), lube::Value (juce::String ("Zulu")));
    settle();
    EXPECT_EQ (shownTitle (4), "Zulu");

    header.setSortColumnId (0, true);
    settle();
    EXPECT_FALSE (filters.getSortFilter().enabled.getValue());
}

TEST_F (ShelfEditor, TheSelectionUriNamesTheSelectedIdsThatStillExist)
{
    fill();
    show();
    editor->getTableEditor().getHeader().setSortColumnId ((int) titleColumn, true);
    settle();
    // Abba Gold (2), Absolute Zero (3), Alpha Wave (5), Beta Blues (4), Zebra Crossing (1)
    juce::String told;
    struct Recorder : RowsIndexSelectorListener
    {
        explicit Recorder (juce::String& t) : text (t) {}
        void indexSelectionCleared (RowsIndexSelector*) override {}
        void indexSelectionChanged (RowsIndexSelector*, const Uri& uri) override
        {
            text = uri.toString();
            last = std::make_unique<Uri> (uri);
        }
        juce::String& text;
        std::unique_ptr<Uri> last;
    } recorder (told);
    auto& selections = editor->getSelectionManager();
    selections.RowsIndexSelector::addListener (&recorder);

    selectViewRows ({ 0, 2 });
    EXPECT_TRUE (told.isEmpty()) << "told on the message thread, after the change";
    settle();
    ASSERT_NE (recorder.last, nullptr);
    const Uri& uri = *recorder.last;
    EXPECT_TRUE (uri.isValid()) << told;
    EXPECT_TRUE (told.startsWith (name + "://")) << told;
    auto* query = dynamic_cast<const IdSelectionQuery*> (uri.getQuery());
    ASSERT_NE (query, nullptr) << told;
    EXPECT_EQ (query->getIds().getNumIds(), 2);
    EXPECT_TRUE (query->getIds().contains (lube::Id (2)) && query->getIds().contains (lube::Id (5)));

    auto* singleton = RowsSelectionManager::getInstance();
    ASSERT_NE (singleton, nullptr);
    auto resolved = singleton->indexRows.getReference();
    ASSERT_NE (resolved, nullptr);
    EXPECT_EQ (resolved->getSize(), lube::Index (2));

    // A row that goes while its selection is published is left out.
    rows().dropTrack (5);
    const Uri after (selections.selectionUri (query->getIds()));
    auto* left = dynamic_cast<const IdSelectionQuery*> (after.getQuery());
    ASSERT_NE (left, nullptr);
    EXPECT_EQ (left->getIds().getNumIds(), 1);
    EXPECT_TRUE (left->getIds().contains (lube::Id (2)));

    selections.RowsIndexSelector::removeListener (&recorder);
}

TEST_F (ShelfEditor, CurrentRowsAreTheTableRowsOnlyWithAnOrderColumn)
{
    fill();
    show();
    auto& selections = editor->getSelectionManager();
    auto shown = editor->getFiltersEditor().tableRowsPort.getReference();
    EXPECT_EQ (selections.currentRows(), shown);
    rows().ordered = false;
    EXPECT_EQ (selections.currentRows().get(), &rows());

    RowsEditorSelectionManager lonely;
    EXPECT_EQ (lonely.currentRows(), nullptr);
    EXPECT_TRUE (lonely.selectionUri (lube::IdSelection (std::vector<lube::Id> { lube::Id (1) })).isNull()) << "no rows: the null Uri";
}

TEST_F (ShelfEditor, TheTitleUsesTheSingularForNoneAndOneAndFollowsRenames)
{
    show();
    EXPECT_EQ (titleText(), "Crate (0 Track)");
    rows().addTrack (1, "One", "Ann");
    rows().changed();
    settle();
    EXPECT_EQ (titleText(), "Crate (1 Track)");
    rows().addTrack (2, "Two", "Bob");
    rows().changed();
    settle();
    EXPECT_EQ (titleText(), "Crate (2 Tracks)");

    node->rename ("Box");
    EXPECT_EQ (titleText(), "Box (2 Tracks)");
}

TEST_F (ShelfEditor, ARowsChangeWhileDetachedIsAppliedOnceOnAttaching)
{
    fill();
    show();
    auto& filters = editor->getFiltersEditor();
    host->removeChildComponent (&filters);
    EXPECT_FALSE (filters.isAttached());
    rows().addTrack (6, "Six", "Ann");
    rows().changed();
    rows().addTrack (7, "Seven", "Ann");
    rows().changed();
    EXPECT_TRUE (filters.isPending());
    host->addAndMakeVisible (filters);
    EXPECT_TRUE (filters.isAttached());
    EXPECT_FALSE (filters.isPending());
    settle();
    EXPECT_EQ (titleText(), "Crate (7 Tracks)");
    EXPECT_EQ (filters.getNumListenedRows(), 7u);
}

TEST_F (ShelfEditor, TheToolBarHidesTheSearchAt550PixelsAndShowsItAt551)
{
    show();
    auto& filters = editor->getFiltersEditor();
    auto& bar = filters.getToolBar();
    struct Case
    {
        int width;
        bool shown;
        int titleWidth;
    };
    for (const auto& c : { Case { 550, false, 540 }, Case { 551, true, 256 }, Case { 1000, true, 705 } })
    {
        bar.setSize (c.width, 25);
        bar.resized();
        EXPECT_EQ (filters.getSpotlight().isVisible(), c.shown) << c.width;
        EXPECT_EQ (bar.getFilterButton().isVisible(), c.shown) << c.width;
        EXPECT_EQ (filters.getTitle().getWidth(), c.titleWidth) << c.width;
        if (c.shown)
        {
            EXPECT_EQ (bar.getFilterButton().getBounds(), juce::Rectangle<int> (c.width - 285, 3, 25, 20));
            EXPECT_EQ (filters.getSpotlight().getBounds(), juce::Rectangle<int> (c.width - 255, 0, 250, 25));
        }
    }
}

TEST_F (ShelfEditor, TheFilterButtonOpensTheFilterArea)
{
    show();
    auto& filters = editor->getFiltersEditor();
    EXPECT_EQ (filters.getHeight(), 25);
    filters.getToolBar().getFilterButton().triggerClick();
    settle();
    EXPECT_EQ (filters.getHeight(), 175);
    EXPECT_TRUE (filters.getFilterArea().isVisible());
    EXPECT_EQ (filters.getFilterArea().getBounds(), juce::Rectangle<int> (0, 25, host->getWidth(), 150));
    filters.getToolBar().getFilterButton().triggerClick();
    settle();
    EXPECT_EQ (filters.getHeight(), 25);
}

TEST_F (ShelfEditor, TheCloseButtonHidesInsideASwitchBox)
{
    fill();
    show();
    auto& title = editor->getFiltersEditor().getTitle();
    ASSERT_NE (title.getCloseButton(), nullptr);
    EXPECT_TRUE (title.getCloseButton()->isVisible());
    EXPECT_EQ (title.getCloseButton()->getBounds(), juce::Rectangle<int> (0, 2, 35, 22));
    EXPECT_EQ (title.getLabel().getX(), 40);

    lube::SwitchBox box;
    host->removeChildComponent (&editor->getFiltersEditor());
    box.addAndMakeVisible (editor->getFiltersEditor());
    title.resized();
    EXPECT_FALSE (title.getCloseButton()->isVisible());
    EXPECT_EQ (title.getLabel().getX(), 0);
    box.removeChildComponent (&editor->getFiltersEditor());
}

TEST_F (ShelfEditor, BadSearchTextsFindNothingWithoutStalling)
{
    fill();
    show();
    auto& spotlight = editor->getFiltersEditor().getSpotlight();
    auto& field = spotlight.getFilterEditor();
    for (const auto& text : { juce::String ("\x01\x02\x1b[0m\t\r\n"), juce::String::repeatedString ("q", 10000) })
    {
        // As pasted: the one-line field takes line breaks as spaces.
        field.clear();
        field.insertTextAtCaret (text);
        tandro::test::runPendingMessages (2);
        const auto start = juce::Time::getMillisecondCounter();
        spotlight.applySearch();
        settle();
        EXPECT_EQ (editor->getRowsTable().getNumRows(), lube::Index (0));
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        EXPECT_EQ (titleText(), "Crate (0 Track)");
    }
}

//==============================================================================
struct PortChangeCounter : pipes::ConnectionPortBaseListener
{
    explicit PortChangeCounter (int& n) : count (n) {}
    void portChanged (pipes::ConnectionPortBase*) override { ++count; }
    int& count;
};

TEST (ShelfSpotlight, TypingPublishesOnceAndATrailingSpaceNothingNew)
{
    Spotlight spotlight;
    spotlight.setSize (250, 25);
    int published = 0;
    PortChangeCounter counter (published);
    spotlight.textPort.addListener (&counter);

    auto& field = spotlight.getFilterEditor();
    field.setText ("a", true);
    field.setText ("ab", true);
    field.setText ("abc", true);
    tandro::test::runPendingMessages (2);
    EXPECT_TRUE (spotlight.isTimerRunning());
    EXPECT_TRUE (spotlight.getClearButton().isVisible());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! spotlight.isTimerRunning(); }, 5000));
    EXPECT_EQ (published, 1);
    EXPECT_EQ (spotlight.textPort.getValue(), "abc");

    field.setText ("abc ", true);
    tandro::test::runPendingMessages (2);
    EXPECT_FALSE (spotlight.isTimerRunning()) << "the trimmed text is unchanged";
    tandro::test::runMessageLoopFor (1200);
    EXPECT_EQ (published, 1);

    spotlight.buttonClicked (&spotlight.getClearButton());
    tandro::test::runPendingMessages (2);
    EXPECT_TRUE (field.getText().isEmpty());
    EXPECT_FALSE (spotlight.getClearButton().isVisible());
    ASSERT_TRUE (tandro::test::runMessageLoopUntil ([&] { return ! spotlight.isTimerRunning(); }, 5000));
    EXPECT_EQ (published, 2);
    EXPECT_TRUE (spotlight.textPort.getValue().isEmpty());
    spotlight.textPort.removeListener (&counter);
}

TEST (ShelfSpotlight, ColumnChoicesAndAnEmptySelector)
{
    Spotlight spotlight;
    auto& selector = spotlight.getPropertySelector();
    // Built from nothing: empty, and a search then names one empty column.
    selector.setProperties ({}, false);
    EXPECT_EQ (selector.getNumItems(), 0);
    spotlight.applySearch();
    EXPECT_EQ (spotlight.columnsPort.getValue(), std::vector<juce::String> ({ juce::String() }));

    selector.setProperties ({ "title", "artist" }, false);
    EXPECT_EQ (selector.getNumItems(), 3);
    EXPECT_EQ (selector.getSelectedId(), 1);
    EXPECT_EQ (selector.getItem (0)->text, "All");
    spotlight.applySearch();
    EXPECT_EQ (spotlight.columnsPort.getValue(), std::vector<juce::String> ({ "title", "artist" }));

    // With an empty field a choice publishes nothing; with a text at once.
    int published = 0;
    PortChangeCounter counter (published);
    spotlight.textPort.addListener (&counter);
    selector.setSelectedId (3);
    tandro::test::runPendingMessages (3);
    EXPECT_EQ (published, 0);
    spotlight.getFilterEditor().setText ("x", true);
    tandro::test::runPendingMessages (2);
    selector.setSelectedId (2);
    tandro::test::runPendingMessages (3);
    EXPECT_EQ (published, 1);
    EXPECT_EQ (spotlight.columnsPort.getValue(), std::vector<juce::String> ({ "title" }));
    selector.setProperties ({ "genre" }, true);
    EXPECT_EQ (selector.getSelectedId(), 2) << "kept";
    spotlight.textPort.removeListener (&counter);
}

TEST (ShelfSpotlight, LayoutOfANarrowField)
{
    Spotlight spotlight;
    spotlight.setSize (60, 25);
    EXPECT_EQ (spotlight.getPropertySelector().getBounds(), juce::Rectangle<int> (16, 6, 20, 15));
    EXPECT_EQ (spotlight.getFilterEditor().getWidth(), 0);
    EXPECT_EQ (spotlight.getFilterEditor().getX(), 39);
    EXPECT_EQ (spotlight.getClearButton().getBounds(), juce::Rectangle<int> (31, 6, 13, 13));

    spotlight.setSize (250, 25);
    EXPECT_EQ (spotlight.getFilterEditor().getBounds(), juce::Rectangle<int> (39, 3, 173, 19));
    EXPECT_EQ (spotlight.getOutline().getBounds(), juce::Rectangle<float> (2.0f, 3.0f, 246.0f, 19.0f));

    spotlight.setSize (250, 25);
    auto image = tandro::test::paintToImage (spotlight);
    EXPECT_EQ (image.getPixelAt (125, 12), juce::Colour (Spotlight::outlineColour));
}

//==============================================================================
TEST_F (ShelfEditor, TheHeaderStateIsKeptPerSettingsName)
{
    fill();
    auto* settingsProvider = stuff::SettingsProvider::getInstance();
    ASSERT_NE (settingsProvider, nullptr);
    int32_t shelfId = 0, boxId = 0;
    if (! settingsProvider->findSettingId ("Shelf", shelfId))
        shelfId = settingsProvider->addProfile ("Shelf", {});
    if (! settingsProvider->findSettingId ("Box", boxId))
        boxId = settingsProvider->addProfile ("Box", {});
    manager.addProvider (*settingsProvider);
    EXPECT_EQ (settingsProvider->getKey (shelfId), "RowsTableHeader-Shelf");
    manager.setValue (shelfId, settings::PropertyValue (juce::String()));
    manager.setValue (boxId, settings::PropertyValue (juce::String ("not a header state <")));

    show();
    auto& header = editor->getTableEditor().getHeader();
    ASSERT_EQ (header.getNumColumns (true), 4);

    // Resizing stores the header's text under this node's name, once.
    int writes = 0;
    struct Writes : settings::SettingsListener
    {
        Writes (int& n, int32_t i) : count (n), id (i) {}
        void settingChanged (settings::SettingsManager&, int32_t changed) override { count += changed == id ? 1 : 0; }
        int& count;
        int32_t id;
    } watch (writes, shelfId);
    manager.addListener (&watch);
    header.setColumnWidth ((int) titleColumn, 200);
    settle();
    EXPECT_EQ (writes, 1);
    EXPECT_EQ (manager.getValue (shelfId).getString(), header.toString());
    editor->getTableEditorSettings().save();
    EXPECT_EQ (writes, 1) << "the same text again writes nothing";

    // A change from elsewhere while showing restores the header.
    header.setColumnWidth ((int) titleColumn, 120);
    settle();
    auto stored = header.toString().replace ("width=\"120\"", "width=\"333\"");
    manager.setValue (shelfId, settings::PropertyValue (stored));
    settle();
    EXPECT_EQ (header.getColumnWidth ((int) titleColumn), 333);

    // A kind of node whose stored text does not read keeps the columns.
    provider->profile = "Box";
    editor->nodeInput.setReference (node.get());
    settle();
    EXPECT_EQ (header.getNumColumns (true), 4);
    EXPECT_EQ (header.getColumnWidth ((int) titleColumn), 333);

    // Without a known name nothing is stored.
    provider->profile = "Unknown";
    const auto before = manager.getValue (shelfId).getString();
    header.setColumnWidth ((int) titleColumn, 90);
    settle();
    EXPECT_EQ (manager.getValue (shelfId).getString(), before);
    manager.removeListener (&watch);
}
}

namespace
{
TEST_F (ShelfEditor, TwoEditorsAlternateAndTheSingletonFollowsTheLastCustomSelection)
{
    fill();
    RowsPort listA, listB;
    core::Ref<Rows> other (new ShelfRows (node.get()));
    listA.setReference (&rows());
    listB.setReference (other);
    RowsEditorSelectionManager first, second;
    first.selectionRows.connect (&listA, true);
    second.selectionRows.connect (&listB, true);
    settle();

    auto* singleton = RowsSelectionManager::getInstance();
    ASSERT_NE (singleton, nullptr);
    first.customIds.setValue (lube::IdSelection (std::vector<lube::Id> { lube::Id (1), lube::Id (3) }));
    settle();
    EXPECT_EQ (singleton->getCurrentCustomSelector(), static_cast<RowsCustomSelector*> (&first));
    EXPECT_EQ (singleton->customRows.getPointer(), &rows());
    EXPECT_EQ (singleton->selectedRows.getValue().size(), 2u);

    // The other editor's rows change without a selection: ignored.
    listB.setReference (other);
    settle();
    EXPECT_EQ (singleton->customRows.getPointer(), &rows());
    // The first one's: followed.
    listA.setReference (other);
    settle();
    EXPECT_EQ (singleton->customRows.getPointer(), other.get());

    second.customIds.setValue (lube::IdSelection());
    settle();
    EXPECT_EQ (singleton->getCurrentCustomSelector(), static_cast<RowsCustomSelector*> (&second));
    EXPECT_TRUE (singleton->selectedRows.getValue().empty());

    // Without rows an index selection is told with a null Uri and releases
    // the index rows without resolving anything.
    RowsEditorSelectionManager bare;
    singleton->indexRows.setReference (&rows());
    bare.indexIds.setValue (lube::IdSelection (std::vector<lube::Id> { lube::Id (2) }));
    settle();
    EXPECT_EQ (singleton->indexRows.getPointer(), nullptr);
}
}
