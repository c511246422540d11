#include <lube/table/lube_Table.h>

#include <lube/types/lube_ColumnWidths.h>

namespace lube
{
using TableNotification = FunctionNotification<Table, TableListener>;

Table::~Table() = default;

juce::Colour Table::getRowBackgroundColour (Index row, bool selected, bool focused, juce::LookAndFeel& lookAndFeel) const
{
    if (selected)
        return lookAndFeel.findColour (focused ? TableColourIds::activeHighlight : TableColourIds::passiveHighlight);

    return lookAndFeel.findColour ((row.get() & 1) != 0 ? TableColourIds::rowAlternateBackground : TableColourIds::rowBackground);
}

juce::Colour Table::getCellTextColour (Index, juce::LookAndFeel& lookAndFeel) const
{
    return lookAndFeel.findColour (labelTextColourId);
}

int32_t Table::getPreferredColumnWidth (Id column, const Style& style) const
{
    int32_t widest = 0;
    for (int64_t r = 0; r < getNumRows().get(); ++r)
    {
        ColumnWidths widths;
        measureValue (getValue (Index (r), column), widths, style);
        widest = juce::jmax (widest, widths.getPreferred());
    }
    return widest;
}

void Table::getRowIds (const IndexSelection& rows, IdSelection& ids) const
{
    ids.clear();
    for (Index i = 0; i.get() < rows.getNumRanges().get(); ++i)
    {
        const auto range = rows.getIndexRange (i);
        for (auto r = range.getStart(); r < range.getEnd(); ++r)
            ids.add (Id ((uint64_t) r + 1));
    }
}

void Table::getRowSelection (const IdSelection& ids, IndexSelection& rows) const
{
    rows.clear();
    const auto rowCount = getNumRows().get();
    for (int i = 0; i < ids.getNumIds(); ++i)
    {
        const auto row = (int64_t) ids.getId (i).get() - 1;
        if (row >= 0 && row < rowCount)
            rows.add (Index (row));
    }
}

void Table::getNames (juce::String& rowsName, juce::String& rowName, juce::String& columnsName, juce::String& columnName) const
{
    rowsName = "Rows";
    rowName = "Row";
    columnsName = "Columns";
    columnName = "Column";
}

void Table::notifyRowsChanged()
{
    listeners.notify (this, TableNotification ([] (Table* t, TableListener* l) { l->rowsChanged (t); }));
}

void Table::notifyRowChanged (Index row)
{
    listeners.notify (this, TableNotification ([row] (Table* t, TableListener* l) { l->rowChanged (t, row); }));
}

void Table::notifyCellChanged (Index row, Id column)
{
    listeners.notify (this, TableNotification ([row, column] (Table* t, TableListener* l) { l->cellChanged (t, row, column); }));
}

bool Table::hasCell (Index row, Id column) const
{
    return row.get() >= 0 && row.get() < getNumRows().get() && column.isValid() && getColumns().contains (column);
}

Id Table::getRowId (Index row) const
{
    if (getNumRows().get() <= 0)
        return {};

    IndexSelection one (getNumRows());
    one.add (row);
    IdSelection ids;
    getRowIds (one, ids);
    return ids.isEmpty() ? Id() : ids.getId (0);
}

Index Table::findRow (Id id) const
{
    IdSelection ids;
    ids.add (id);
    IndexSelection rows (getNumRows());
    getRowSelection (ids, rows);
    return rows.getFirst();
}

//==============================================================================
namespace
{
/** The filter of importers that take no file. */
class AcceptNothingFilter final : public juce::FileFilter
{
public:
    AcceptNothingFilter() : juce::FileFilter ("emptyPattern") {}
    bool isFileSuitable (const juce::File&) const override { return false; }
    bool isDirectorySuitable (const juce::File&) const override { return false; }
};
}

const juce::FileFilter& FileImporter::getFileFilter() const
{
    static const AcceptNothingFilter filter;
    return filter;
}

int FileImporter::importFiles (const juce::StringArray& paths)
{
    refused.clear();
    const auto& filter = getFileFilter();
    juce::Array<juce::File> collected;
    const auto found = [&] (const juce::File& file, float progress)
    {
        collected.add (file);
        return listener != nullptr && listener->scanProgress (*this, file, collected.size(), progress);
    };

    for (int i = 0; i < paths.size(); ++i)
    {
        if (! juce::File::isAbsolutePath (paths[i]))
            continue;
        const juce::File entry (paths[i]);
        bool stop = false;
        if (entry.isDirectory())
        {
            for (const auto& item : juce::RangedDirectoryIterator (entry, true, "*",
                                                                   juce::File::findFiles | juce::File::ignoreHiddenFiles))
            {
                const auto file = item.getFile();
                if (filter.isFileSuitable (file) && (stop = found (file, item.getEstimatedProgress())))
                    break;
            }
        }
        else if (entry.existsAsFile() && filter.isFileSuitable (entry))
        {
            stop = found (entry, (float) i / (float) paths.size());
        }
        if (stop)
            return 0;
    }

    juce::Array<int32_t> positions;
    refused.clear();
    for (int i = 0; i < collected.size(); ++i)
    {
        refusalReason = {};
        const auto position = importFile (collected.getReference (i));
        if (position == -1)
        {
            refused.push_back ({ collected.getReference (i), refusalReason.isNotEmpty() ? refusalReason : juce::String ("not imported") });
            continue;
        }
        positions.add (position);
        if (listener != nullptr && listener->fileImported (*this, collected.getReference (i), i, collected.size()))
            break;
    }
    filesImported (positions);
    return positions.size();
}

void Table::filesImported (const juce::Array<int32_t>& positions)
{
    if (! positions.isEmpty())
        notifyRowsChanged();
}

void IndexSelector::notifySelectionChanged (const IndexSelection& selection)
{
    selectorListeners.notify (this, FunctionNotification<IndexSelector, IndexSelectorListener> (
                                        [&selection] (IndexSelector* s, IndexSelectorListener* l) { l->selectionChanged (s, selection); }));
}
}
