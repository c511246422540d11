#include <stuff/stuff_ColumnKinds.h>
#include <stuff/stuff_ColumnsViewSettings.h>

#include <lube/objects/lube_PropertyNames.h>

#include "GuiTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace stuff;

namespace
{
TEST (ColumnProfiles, IdsKeysAndLookups)
{
    int32_t counter = TableHeaderColumnSettingsProvider::firstId;
    MultipleProfileSettingsProvider provider ("TableHeader", &counter);
    EXPECT_EQ (provider.getNumSettings(), 0);
    juce::Array<int32_t> none;
    provider.getSettingIds (none);
    EXPECT_TRUE (none.isEmpty());

    for (auto name : { "Collection", "Playlist", "History", "Prepare", "Automix" })
        provider.addProfile (name, "<ColumnsView/>");
    const auto music = provider.addProfile ("Music", "<ColumnsView class=\"TableHeaderColumn\"/>");
    EXPECT_EQ ((uint32_t) music, 0xEE88FF27u);
    EXPECT_EQ (provider.getKey (music), "TableHeader-Music");

    settings::Setting record (music);
    provider.describeSetting (music, record);
    settings::SettingsManager manager;
    manager.addProvider (provider);
    EXPECT_EQ (manager.getDefaultValue (music).getString(), "<ColumnsView class=\"TableHeaderColumn\"/>");

    int32_t found = 0;
    EXPECT_TRUE (provider.findProfile ("Music", found));
    EXPECT_EQ (found, music);
    found = 7;
    EXPECT_FALSE (provider.findProfile ("music", found));
    EXPECT_FALSE (provider.findProfile ("", found));
    EXPECT_EQ (found, 7);
    provider.addProfile ("Music", "");
    EXPECT_TRUE (provider.findProfile ("Music", found));
    EXPECT_EQ (found, music) << "the lower id of two equal names";
}

struct StoredColumns : testing::Test
{
    StoredColumns()
    {
        auto* names = lube::PropertyNames::getInstance();
        names->add ("title", 1);
        names->add ("artist", 2);
        names->add ("genre", 3);
        registerColumnKinds();

        static int32_t musicId = 0;
        auto* provider = TableHeaderColumnSettingsProvider::getInstance();
        if (musicId == 0)
            musicId = provider->addProfile ("Music", defaultText());
        id = musicId;
        manager.addProvider (*provider);

        editor.setSize (400, 200);
        columns = std::make_unique<TableHeaderColumnsView> (editor);
        settingsObject = std::make_unique<TableHeaderColumnsViewSettings> (*columns, manager);
        window = std::make_unique<tandro::test::TestWindow> (editor);
    }

    ~StoredColumns() override
    {
        settingsObject.reset();
        columns.reset();
    }

    static juce::String defaultText()
    {
        return "<ColumnsView class=\"TableHeaderColumn\" sortId=\"1\" sortForwards=\"1\">"
               "<c id=\"title\" label=\"Title\" headerSize=\"150\" headerVisible=\"1\"/>"
               "<c id=\"artist\" label=\"Artist\" headerSize=\"120\" headerVisible=\"1\"/>"
               "<c id=\"genre\" label=\"Genre\" headerSize=\"80\" headerVisible=\"0\"/></ColumnsView>";
    }

    void useProfile (const juce::String& name)
    {
        profile.setValue (name);
        settingsObject->profileNameInput.connect (&profile, true);
        settle();
    }

    void settle() { tandro::test::runPendingMessages (3); }

    std::vector<int> headerIds()
    {
        std::vector<int> ids;
        for (int i = 0; i < editor.getHeader().getNumColumns (false); ++i)
            ids.push_back (editor.getHeader().getColumnIdOfIndex (i, false));
        return ids;
    }

    juce::String stored() const { return manager.getValue (id).getString(); }

    int32_t id = 0;
    settings::SettingsManager manager;
    stuff::TableEditor editor;
    pipes::StringPort profile;
    std::unique_ptr<TableHeaderColumnsView> columns;
    std::unique_ptr<TableHeaderColumnsViewSettings> settingsObject;
    std::unique_ptr<tandro::test::TestWindow> window;
};

TEST_F (StoredColumns, TheHeaderShowsAndStoresTheProfilesColumns)
{
    useProfile ("Music");
    EXPECT_EQ (headerIds(), std::vector<int> ({ 1, 2, 3 }));
    EXPECT_FALSE (editor.getHeader().isColumnVisible (3));
    EXPECT_EQ (editor.getHeader().getColumnWidth (1), 150);
    EXPECT_EQ (editor.getHeader().getSortColumnId(), 1);

    auto* shown = settingsObject->columnsViewPort.getPointer();
    editor.getHeader().setColumnWidth (2, 170);
    settle();
    EXPECT_TRUE (stored().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (stored().contains ("headerSize=\"170\""));
    EXPECT_EQ (settingsObject->columnsViewPort.getPointer(), shown) << "storing did not reload";
    for (auto& line : juce::StringArray::fromLines (stored()))
        EXPECT_LE (line.length(), 90) << line;

    // An unchanged view writes nothing: the value object stays the same text.
    const auto before = stored();
    settingsObject->store (id);
    EXPECT_EQ (stored(), before);

    // "Default" resets the setting and shows the default columns again.
    editor.getEditorHeader().reactToMenuItem (TableEditorHeader::defaultItem, 0);
    settle();
    EXPECT_EQ (stored(), defaultText());
    EXPECT_EQ (editor.getHeader().getColumnWidth (2), 120);
}

// The DJ's choice from the header's menu (the header lays its columns out
// again, which reports them resized) and a click on a header reach the
// setting: the next start shows them.
TEST_F (StoredColumns, ShownColumnsAndTheSortAreStored)
{
    useProfile ("Music");
    editor.getEditorHeader().reactToMenuItem (3, 1);
    settle();
    EXPECT_TRUE (editor.getHeader().isColumnVisible (3));
    EXPECT_TRUE (stored().contains ("id=\"genre\" label=\"Genre\" headerSize=\"80\" headerLabel=\"\" headerVisible=\"1\"")) << stored();

    editor.getHeader().setSortColumnId (2, false);
    settle();
    EXPECT_TRUE (stored().contains ("sortId=\"2\" sortForwards=\"0\"")) << stored();
}

TEST_F (StoredColumns, StoredViewsAreMergedWithTheDefaultByCount)
{
    struct Case
    {
        const char* name;
        juce::String storedText;
        std::vector<int> ids;
    };
    const Case cases[] = {
        { "a missing column comes at the default's place",
          "<ColumnsView class=\"TableHeaderColumn\"><c id=\"genre\" label=\"G\" headerVisible=\"1\"/>"
          "<c id=\"title\" label=\"T\" headerVisible=\"1\"/></ColumnsView>",
          { 3, 2, 1 } },
        { "a column too many gives the default view",
          "<ColumnsView class=\"TableHeaderColumn\"><c id=\"artist\" label=\"A\"/><c id=\"title\" label=\"T\"/>"
          "<c id=\"genre\" label=\"G\"/><c id=\"title\" label=\"T2\"/></ColumnsView>",
          { 1, 2, 3 } },
        { "a broken text shows the default view", "<ColumnsView class=\"TableHeaderColumn\"><c id=", { 1, 2, 3 } },
        { "a processing instruction inside text reads as no columns",
          "<?xml version=\"1.0\"?>\n<ColumnsView class=\"TableHeaderColumn\">x<?p?>y</ColumnsView>", { 1, 2, 3 } },
        { "nesting too deep to read shows the default view",
          "<ColumnsView class=\"TableHeaderColumn\">" + juce::String::repeatedString ("<c>", 1000), { 1, 2, 3 } },
    };
    useProfile ("Music");
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        manager.setValue (id, settings::PropertyValue (c.storedText));
        settle();
        auto view = settingsObject->columnsViewPort.getReference();
        ASSERT_NE (view, nullptr);
        manager.setValue (id, settings::PropertyValue (c.storedText));
        settle();
        view = settingsObject->columnsViewPort.getReference();
        std::vector<int> ids;
        for (auto columnId : view->getColumnIds())
            ids.push_back ((int) columnId.get());
        EXPECT_EQ (ids, c.ids);
        EXPECT_EQ (headerIds(), c.ids);
        if (! c.storedText.endsWith ("</ColumnsView>"))
        {
            EXPECT_EQ (stored(), c.storedText) << "the broken text stays until the user changes the columns";
        }
    }
}

TEST_F (StoredColumns, AnUnknownProfileLoadsAndStoresNothing)
{
    useProfile ("Nothing");
    EXPECT_EQ (settingsObject->columnsViewPort.getPointer(), nullptr);
    EXPECT_TRUE (headerIds().empty());
}
}
