#include <lube/table/lube_ColumnsView.h>
#include <lube/table/lube_CommandPopupMenu.h>
#include <lube/table/lube_Table.h>
#include <lube/objects/lube_ColourLabelObject.h>
#include <lube/objects/lube_PropertyNames.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_ValueScanner.h>
#include <lube/types/lube_Style.h>

#include <gtest/gtest.h>

namespace
{
struct FixedTable : lube::Table
{
    explicit FixedTable (int rows) : count (rows) { columns.add (1, lube::Value (juce::String())); }
    lube::Index getNumRows() const override { return count; }
    const lube::Columns& getColumns() const override { return columns; }
    bool isCellEditable (lube::Index, lube::Id) const override { return false; }
    bool setValue (lube::Index, lube::Id, const lube::Value&) override { return false; }
    const lube::Value& getValue (lube::Index, lube::Id) const override { return empty; }
    int count;
    lube::Columns columns;
    lube::Value empty;
};

TEST (TableModel, RowIdsAreRowsPlusOneAndNamesAreFixed)
{
    core::Ref<FixedTable> table (new FixedTable (5));
    lube::IndexSelection rows (5);
    rows.add (0);
    rows.add (3);
    lube::IdSelection ids;
    table->getRowIds (rows, ids);
    EXPECT_EQ (ids.getNumIds(), 2);
    EXPECT_TRUE (ids.contains (1));
    EXPECT_TRUE (ids.contains (4));

    lube::IdSelection asked;
    asked.add (0);
    asked.add (1);
    asked.add (6);
    lube::IndexSelection found (5);
    table->getRowSelection (asked, found);
    EXPECT_EQ (found.getNumSelected(), lube::Index (1));
    EXPECT_TRUE (found.contains (0));

    EXPECT_EQ (table->getRowId (2), lube::Id (3));
    EXPECT_EQ (table->findRow (5), lube::Index (4));
    EXPECT_FALSE (table->findRow (0).isValid());

    juce::String a, b, c, d;
    table->getNames (a, b, c, d);
    EXPECT_EQ (a + "/" + b + "/" + c + "/" + d, "Rows/Row/Columns/Column");
    EXPECT_TRUE (table->hasCell (4, 1));
    EXPECT_FALSE (table->hasCell (5, 1));
    EXPECT_FALSE (table->hasCell (0, 2));
}

struct CountingCommand : lube::Command
{
    explicit CountingCommand (int& c) : runs (c) {}
    juce::String getName() const override { return "count"; }
    std::unique_ptr<lube::CommandResult> execute() override
    {
        ++runs;
        return {};
    }
    int& runs;
};

TEST (TableModel, CommandPopupMenuNumbersFromOneAndRunsTheChosenCommand)
{
    int first = 0, second = 0;
    lube::CommandPopupMenu menu;
    menu.addCommand ("One", std::make_unique<CountingCommand> (first));
    menu.addCommand ("Two", std::make_unique<CountingCommand> (second));
    EXPECT_EQ (menu.getCommand (0)->getItemId(), 1);
    EXPECT_EQ (menu.getCommand (1)->getItemId(), 2);
    EXPECT_EQ (menu.getMenu().getNumItems(), 2);
    EXPECT_TRUE (menu.executeItem (2));
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    EXPECT_FALSE (menu.executeItem (0)); // dismissed: nothing runs

    // Sub-menu items are numbered and kept by the top menu.
    lube::CommandPopupMenu sub;
    sub.addCommandFor ("Three", std::make_unique<CountingCommand> (first), &menu);
    EXPECT_EQ (menu.getNumCommands(), 3);
    EXPECT_EQ (sub.getNumCommands(), 0);
    EXPECT_TRUE (menu.executeItem (3));
    EXPECT_EQ (first, 1);

    // A sub-menu item with a command of its own: numbered and kept by the
    // owning menu, its item carries the sub-menu and the id.
    lube::CommandPopupMenu middle;
    middle.addSubMenuCommand ("Four", sub.getMenu(), std::make_unique<CountingCommand> (second), &menu, false);
    EXPECT_EQ (menu.getNumCommands(), 4);
    EXPECT_EQ (middle.getNumCommands(), 0);
    juce::PopupMenu::MenuItemIterator items (middle.getMenu());
    ASSERT_TRUE (items.next());
    const auto& item = items.getItem();
    EXPECT_EQ (item.text, "Four");
    EXPECT_EQ (item.itemID, 4);
    EXPECT_FALSE (item.isEnabled);
    ASSERT_NE (item.subMenu, nullptr);
    EXPECT_EQ (item.subMenu->getNumItems(), 1);
    EXPECT_FALSE (items.next());
    EXPECT_TRUE (menu.executeItem (4));
    EXPECT_EQ (second, 2);

    // Without an owning menu the item is this menu's own.
    middle.addSubMenuCommand ("Five", sub.getMenu(), std::make_unique<CountingCommand> (first));
    EXPECT_EQ (middle.getCommand (0)->getItemId(), 1);
    EXPECT_TRUE (middle.executeItem (1));
    EXPECT_EQ (first, 2);
}

struct NamedColumns : testing::Test
{
    void SetUp() override
    {
        auto* names = lube::PropertyNames::getInstance();
        names->add ("colA", 9001);
        names->add ("colB", 9002);
        names->add ("colC", 9003);
    }

    static core::Ref<lube::ColumnsView> view (std::initializer_list<lube::Id> ids)
    {
        core::Ref<lube::ColumnsView> v (new lube::ColumnsView());
        for (auto id : ids)
            v->addColumn (std::make_unique<lube::ViewableColumn> (id, lube::getPropertyName (id)));
        return v;
    }
};

TEST_F (NamedColumns, XmlFormReadsBack)
{
    auto empty = view ({});
    EXPECT_EQ (empty->toXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), "<ColumnsView/>");

    auto v = view ({ 9001, 9003 });
    EXPECT_EQ (v->toXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<ColumnsView class=\"ViewableColumn\"><c id=\"colA\" label=\"colA\"/><c id=\"colC\" label=\"colC\"/></ColumnsView>");
    v->setSort (9003, true);
    const auto xml = v->toXml();
    EXPECT_EQ (xml->getStringAttribute ("sortId"), "9003");
    EXPECT_EQ (xml->getStringAttribute ("sortForwards"), "1");

    // An unknown property name is dropped; the rest keep document order.
    xml->getChildElement (0)->setAttribute ("id", "nothing");
    lube::ColumnsView read;
    read.fromXml (*xml, lube::ViewableColumnFactory::getInstance());
    EXPECT_EQ (read.getColumnIds(), std::vector<lube::Id> ({ 9003 }));
    EXPECT_EQ (read.getSortId(), lube::Id (9003));
    EXPECT_TRUE (read.isSortForwards());

    auto bare = juce::parseXML ("<ColumnsView sortForwards=\"0\"/>");
    read.fromXml (*bare, lube::ViewableColumnFactory::getInstance());
    EXPECT_EQ (read.getNumColumns(), 0);
    EXPECT_FALSE (read.getSortId().isValid());
    EXPECT_FALSE (read.isSortForwards());
}

TEST_F (NamedColumns, MissingColumnsComeAtTheDefaultsPlaces)
{
    auto stored = view ({ 9003, 9001 });
    stored->addMissingColumns (*view ({ 9001, 9002, 9003 }));
    EXPECT_EQ (stored->getColumnIds(), std::vector<lube::Id> ({ 9003, 9002, 9001 }));

    auto more = view ({ 9002, 9003, 9001 });
    more->removeColumnsNotIn (*view ({ 9001, 9002 }));
    EXPECT_EQ (more->getColumnIds(), std::vector<lube::Id> ({ 9002, 9001 }));

    more->moveColumn (9001, 1);
    EXPECT_EQ (more->getColumnIds(), std::vector<lube::Id> ({ 9002, 9001 }));
    more->moveColumn (9001, 0);
    EXPECT_EQ (more->getColumnIds(), std::vector<lube::Id> ({ 9001, 9002 }));
    EXPECT_TRUE (lube::ColumnsView::compareLabels (*more, 9001, 9002));
}

TEST (ColourLabel, PaletteTextAndOrder)
{
    lube::ColourLabelObject none;
    EXPECT_EQ (none.serialize(), "ffffff");
    EXPECT_EQ (none.getItemIndex(), lube::Index (0));
    EXPECT_EQ (lube::ColourLabelObject (juce::Colour (0xFF123456u)).getItemIndex(), lube::Index (0));

    lube::ColourLabelObject tag;
    tag.setItemIndex (4);
    EXPECT_EQ (tag.getColour().getARGB(), 0xFFE7E540u);
    EXPECT_EQ (tag.serialize(), "ffe7e540");
    tag.setItemIndex (2);
    EXPECT_EQ (tag.serialize(), "ffd04f4f");
    EXPECT_EQ (tag.getNumItems(), lube::Index (9));

    // 0xFF... reads negative as a signed number: a tag sorts before no tag.
    EXPECT_LT (tag.compare (none), 0);
    EXPECT_GT (none.compare (tag), 0);
    EXPECT_EQ (tag.compare (lube::ColourLabelObject (tag)), 0);
    EXPECT_EQ (tag.getClassName(), "ColourLabelObject");

    lube::StringTextSource source ("0xffce7cd5", 0, -1);
    lube::TokenStream stream (&source, &lube::ValueScanner::getInstance());
    lube::ColourLabelObject parsed;
    EXPECT_TRUE (parsed.parse (stream));
    EXPECT_EQ (parsed.getItemIndex(), lube::Index (8));
    lube::StringTextSource words ("ffce7cd5", 0, -1);
    lube::TokenStream other (&words, &lube::ValueScanner::getInstance());
    EXPECT_FALSE (parsed.parse (other));

    // The default tag draws only its faint outline.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        lube::Style style;
        none.paint (g, { 0, 0, 20, 20 }, style);
    }
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 2).getARGB(), juce::Colour (0x22FFFFFFu).getARGB());
}
}
