#pragma once

// The column header of the table editor, and the catalogue that names the
// table editor's colour ids.

#include <lube/table/lube_Table.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace lube
{
/** The framework's table header with the two auto-size items. */
class TableEditorHeader : public juce::TableHeaderComponent
{
public:
    enum MenuItemIds
    {
        autoSizeColumnItem = 0xF836743,
        autoSizeAllItem = 0xF836744
    };

    explicit TableEditorHeader (juce::TableListBox& owner);
    ~TableEditorHeader() override;

    void addMenuItems (juce::PopupMenu& menu, int columnIdClicked) override;
    void reactToMenuItem (int menuReturnId, int columnIdClicked) override;

    juce::TableListBox& getTable() const noexcept { return table; }

protected:
    /** The two auto-size items, when the table shows them. */
    void addAutoSizeItems (juce::PopupMenu& menu, int columnIdClicked);

private:
    juce::TableListBox& table;
};

/** Names for colour ids, by component and colour name, so that skins can
    address the colours. */
class LubeLookAndFeelColourCatalog
{
public:
    struct Entry
    {
        juce::String component;
        juce::String name;
    };

    static LubeLookAndFeelColourCatalog& getInstance();

    /** The names of an id; false when the id has none. */
    bool find (int colourId, Entry& entry) const;
    /** The id of a component's colour name; 0 when none. */
    int findId (const juce::String& component, const juce::String& name) const;

protected:
    LubeLookAndFeelColourCatalog();
    void add (int colourId, const juce::String& component, const juce::String& name);

private:
    std::map<int, Entry> entries;
};

/** Gives the look-and-feel the table editor's default colours, for every id
    it does not define yet. */
void addDefaultTableColours (juce::LookAndFeel& lookAndFeel);
}
