#include <lube/table/lube_TableEditorHeader.h>

namespace lube
{
TableEditorHeader::TableEditorHeader (juce::TableListBox& owner) : table (owner)
{
}

TableEditorHeader::~TableEditorHeader() = default;

void TableEditorHeader::addAutoSizeItems (juce::PopupMenu& menu, int columnIdClicked)
{
    if (! table.isAutoSizeMenuOptionShown())
        return;

    menu.addItem (autoSizeColumnItem, TRANS ("Auto-size this column"), columnIdClicked != 0);
    menu.addItem (autoSizeAllItem, TRANS ("Auto-size all columns"), getNumColumns (true) > 0);
}

void TableEditorHeader::addMenuItems (juce::PopupMenu& menu, int columnIdClicked)
{
    addAutoSizeItems (menu, columnIdClicked);
    menu.addSeparator();
    juce::TableHeaderComponent::addMenuItems (menu, columnIdClicked);
}

void TableEditorHeader::reactToMenuItem (int menuReturnId, int columnIdClicked)
{
    if (menuReturnId == autoSizeColumnItem)
        table.autoSizeColumn (columnIdClicked);
    else if (menuReturnId == autoSizeAllItem)
        table.autoSizeAllColumns();
    else
        juce::TableHeaderComponent::reactToMenuItem (menuReturnId, columnIdClicked);
}

LubeLookAndFeelColourCatalog& LubeLookAndFeelColourCatalog::getInstance()
{
    static LubeLookAndFeelColourCatalog catalog;
    return catalog;
}

LubeLookAndFeelColourCatalog::LubeLookAndFeelColourCatalog()
{
    const char* tableNames[] = { "RowBackgroundColour", "RowTextColour", "ActiveHighlightedTextColour",
                                 "PassiveHighlightedTextColour", "ActiveHighlightColour", "PassiveHighlightColour",
                                 "RowAlternateBackgroundColour", "RowAlternateTextColour", "LinesColour",
                                 "HeaderSortingIndicatorColour", "HeaderHighlightColour", "HeaderSelectionColour" };
    for (int i = 0; i < 12; ++i)
        add (0x20200100 + i, "TableEditor", tableNames[i]);
    add (0x2020010D, "TableEditor", "BackgroundColour");

    for (int i = 0; i < 8; ++i)
        add (0x20200300 + i, "ValuesListBox", tableNames[i]);
}

void LubeLookAndFeelColourCatalog::add (int colourId, const juce::String& component, const juce::String& name)
{
    entries[colourId] = { component, name };
}

bool LubeLookAndFeelColourCatalog::find (int colourId, Entry& entry) const
{
    auto found = entries.find (colourId);
    if (found == entries.end())
        return false;
    entry = found->second;
    return true;
}

int LubeLookAndFeelColourCatalog::findId (const juce::String& component, const juce::String& name) const
{
    for (auto& [id, entry] : entries)
        if (entry.component == component && entry.name == name)
            return id;
    return 0;
}

void addDefaultTableColours (juce::LookAndFeel& lookAndFeel)
{
    // Plain surfaces of the browser: dark rows, light text, a blue highlight.
    const std::pair<int, juce::uint32> defaults[] = {
        { TableColourIds::rowBackground, 0xFF2C2C2B },
        { TableColourIds::rowText, 0xFFE0E0E0 },
        { TableColourIds::activeHighlightedText, 0xFFFFFFFF },
        { TableColourIds::passiveHighlightedText, 0xFFE0E0E0 },
        { TableColourIds::activeHighlight, 0xFF3A6EA5 },
        { TableColourIds::passiveHighlight, 0xFF4A4A4A },
        { TableColourIds::rowAlternateBackground, 0xFF323231 },
        { TableColourIds::rowAlternateText, 0xFFE0E0E0 },
        { TableColourIds::lines, 0xFF1E1E1E },
        { TableColourIds::headerSortingIndicator, 0xFFE0E0E0 },
        { TableColourIds::headerHighlight, 0xFF3C3C3B },
        { TableColourIds::headerSelection, 0xFF505050 },
        { TableColourIds::background, 0xFF2C2C2B },
    };

    for (auto& [id, argb] : defaults)
        if (! lookAndFeel.isColourSpecified (id))
            lookAndFeel.setColour (id, juce::Colour (argb));
}
}
