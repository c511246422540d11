#pragma once

// The model behind a table editor: rows and columns of values, per-row
// colours, the mapping between row positions and row ids, and listeners.

#include <lube/objects/lube_Columns.h>
#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>
#include <lube/types/lube_Style.h>

#include <core/core_Notifier.h>
#include <core/core_RefCounted.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace lube
{
class Table;

/** A notification that runs a function on each listener. */
template <class Subject, class Listener>
class FunctionNotification : public core::Notification<Subject, Listener>
{
public:
    explicit FunctionNotification (std::function<void (Subject*, Listener*)> f) : function (std::move (f)) {}
    void call (Subject* subject, Listener* listener) const override { function (subject, listener); }

private:
    std::function<void (Subject*, Listener*)> function;
};

/** Hears the changes of a table. */
class TableListener
{
public:
    virtual ~TableListener() = default;
    virtual void rowsChanged (Table* table) = 0;
    virtual void rowChanged (Table* table, Index row) = 0;
    virtual void cellChanged (Table* table, Index row, Id column) = 0;
};

class FileImporter;

/** Follows an import of files: both answers say whether the import must stop. */
class FileImporterListener
{
public:
    /** A file was collected; true empties the collected list, so nothing is
        imported. Progress runs from 0 to 1. */
    virtual bool scanProgress (FileImporter&, const juce::File&, int /*numCollected*/, float /*progress*/) { return false; }
    /** A collected file was imported; true stops the import after it. */
    virtual bool fileImported (FileImporter&, const juce::File&, int /*index*/, int /*numCollected*/) { return false; }

protected:
    ~FileImporterListener() = default;
};

/** A file an import did not take, and why, in words for the user
    ("not audio", "unreadable"). */
struct RefusedFile
{
    juce::File file;
    juce::String reason;
};

/** Turns dropped or chosen files into rows; the base imports nothing. */
class FileImporter
{
public:
    virtual ~FileImporter() = default;
    /** The position of the imported item, -1 when the file was not taken
        (after setRefusalReason, when it can say why). */
    virtual int32_t importFile (const juce::File&) { return -1; }
    /** Told the positions of the files that importFiles imported. */
    virtual void filesImported (const juce::Array<int32_t>&) {}
    /** Decides which files are offered to importFile; the base accepts none. */
    virtual const juce::FileFilter& getFileFilter() const;

    /** Collects the files, in list order: a folder gives every file below it
        that is not hidden, a plain file itself, each when the filter accepts
        it; then imports them one by one. Answers the number imported. Runs on
        the calling thread, so importFile must suit it. */
    int importFiles (const juce::StringArray& paths);

    /** The collected files that the last importFiles did not take, in their
        order, each with the reason its importFile gave ("not imported" when
        it gave none). Read it on the thread that ran the import, or after it. */
    const std::vector<RefusedFile>& getRefusedFiles() const noexcept { return refused; }

    /** Not owned; set before an import and cleared after it. */
    void setListener (FileImporterListener* newListener) noexcept { listener = newListener; }
    FileImporterListener* getListener() const noexcept { return listener; }

protected:
    /** For importFile: why the file it is about to refuse is not taken. */
    void setRefusalReason (const juce::String& reason) { refusalReason = reason; }

private:
    FileImporterListener* listener = nullptr;
    std::vector<RefusedFile> refused;
    juce::String refusalReason;
};

/** Colour ids of the table editor. */
namespace TableColourIds
{
enum : int
{
    rowBackground = 0x20200100,
    rowText = 0x20200101,
    activeHighlightedText = 0x20200102,
    passiveHighlightedText = 0x20200103,
    activeHighlight = 0x20200104,
    passiveHighlight = 0x20200105,
    rowAlternateBackground = 0x20200106,
    rowAlternateText = 0x20200107,
    lines = 0x20200108,
    headerSortingIndicator = 0x20200109,
    headerHighlight = 0x2020010A,
    headerSelection = 0x2020010B,
    unavailableText = 0x2020010C,
    background = 0x2020010D
};
}

/** The framework's label text colour id, the default text colour of rows. */
constexpr int labelTextColourId = 0x1000281;

/** Rows are addressed by position, columns by id. The base gives row r the
    id r + 1. Listeners are told on the thread that calls the notify
    operations. */
class Table : public core::RefCounted, public FileImporter
{
public:
    using Listeners = core::Notifier<Table, TableListener>;

    ~Table() override;

    virtual Index getNumRows() const = 0;
    virtual Index getNumColumns() const { return Index (getColumns().getNumColumns()); }
    virtual const Columns& getColumns() const = 0;
    /** A row that is not available is drawn in the unavailable text colour. */
    virtual bool isRowAvailable (Index) const { return true; }
    virtual bool isRowFlagged (Index) const { return false; }
    virtual juce::Colour getRowBackgroundColour (Index row, bool selected, bool focused, juce::LookAndFeel& lookAndFeel) const;
    virtual juce::Colour getCellTextColour (Index row, juce::LookAndFeel& lookAndFeel) const;
    virtual bool isCellEditable (Index row, Id column) const = 0;
    virtual bool setValue (Index row, Id column, const Value& value) = 0;
    virtual const Value& getValue (Index row, Id column) const = 0;
    /** Empties the ids, then adds the id of every selected row. */
    virtual void getRowIds (const IndexSelection& rows, IdSelection& ids) const;
    /** Empties the rows, then selects the rows of the ids. */
    virtual void getRowSelection (const IdSelection& ids, IndexSelection& rows) const;
    virtual void getNames (juce::String& rowsName, juce::String& rowName, juce::String& columnsName, juce::String& columnName) const;
    virtual void browseAction (int, int, Index, Id, int) {}
    virtual juce::String getRowText (Index, Id) const { return {}; }

    void notifyRowsChanged();
    void notifyRowChanged (Index row);
    void notifyCellChanged (Index row, Id column);

    bool isEmpty() const { return getNumRows().get() * getNumColumns().get() == 0; }
    /** The largest preferred width measureValue gives the column's values in
        the style, each into fresh widths; 0 without rows. */
    int32_t getPreferredColumnWidth (Id column, const Style& style) const;
    bool hasCell (Index row, Id column) const;
    Id getFirstColumnId() const { return getColumns().getColumnId (0); }
    /** 0 when the table has no rows or the row has no id. */
    Id getRowId (Index row) const;
    /** The invalid row when no row has the id. */
    Index findRow (Id id) const;

    void filesImported (const juce::Array<int32_t>& positions) override;

    void addListener (TableListener* listenerToAdd) { listeners.addListener (listenerToAdd); }
    void removeListener (TableListener* listenerToRemove) { listeners.removeListener (listenerToRemove); }

private:
    Listeners listeners;
};

/** Publishes a row selection to listeners. */
class IndexSelector;

class IndexSelectorListener
{
public:
    virtual ~IndexSelectorListener() = default;
    virtual void selectionChanged (IndexSelector* selector, const IndexSelection& selection) = 0;
};

class IndexSelector
{
public:
    virtual ~IndexSelector() = default;
    virtual const IndexSelection& getSelection() const = 0;
    virtual void setSelection (const IndexSelection& selection) = 0;

    void addSelectorListener (IndexSelectorListener* l) { selectorListeners.addListener (l); }
    void removeSelectorListener (IndexSelectorListener* l) { selectorListeners.removeListener (l); }
    void notifySelectionChanged (const IndexSelection& selection);

private:
    core::Notifier<IndexSelector, IndexSelectorListener> selectorListeners;
};
}
