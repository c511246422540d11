#pragma once

// How one view shows the columns of a row source: which columns, in which
// order, under which labels, sorted by which column. Stored as XML text and
// read back through the factory of column kinds.

#include <lube/objects/lube_Object.h>
#include <lube/selections/lube_Id.h>
#include <lube/table/lube_Table.h>

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace lube
{
/** One column of a view: a property id and a label. Kinds of view add
    their own fields and attributes. */
class ViewableColumn
{
public:
    ViewableColumn() = default;
    ViewableColumn (Id columnId, const juce::String& columnLabel) : id (columnId), label (columnLabel) {}
    virtual ~ViewableColumn() = default;

    virtual std::unique_ptr<ViewableColumn> clone() const { return std::make_unique<ViewableColumn> (*this); }
    /** A "c" element with "id" (the property name) and "label", then the
        kind's own attributes. */
    virtual std::unique_ptr<juce::XmlElement> toXml() const;
    virtual void fromXml (const juce::XmlElement& element);
    virtual juce::String getClassName() const { return "ViewableColumn"; }

    Id id;
    juce::String label;
};

/** Makes columns by class name from registered prototypes. */
class ViewableColumnFactory
{
public:
    static ViewableColumnFactory& getInstance();

    /** Registers (or replaces) the prototype under the name. */
    void add (const juce::String& className, std::unique_ptr<ViewableColumn> prototype);
    /** A plain column for an empty name (or the plain class's own name), a
        clone of the prototype otherwise; none for a name that nothing is
        registered under (such a stored view reads as empty). */
    std::unique_ptr<ViewableColumn> create (const juce::String& className) const;

private:
    ViewableColumnFactory() = default;
    mutable juce::CriticalSection lock;
    std::map<juce::String, std::unique_ptr<ViewableColumn>> prototypes;
};

class ColumnsView;

/** Hears the user change a view, or ask for the default one. */
class ColumnsViewListener
{
public:
    virtual ~ColumnsViewListener() = default;
    virtual void columnsChanged (ColumnsView*) {}
    virtual void resetToDefault (ColumnsView*) {}
};

/** The listener list of an object that publishes a view. */
class ColumnsViewNotifier
{
public:
    virtual ~ColumnsViewNotifier() = default;
    void addColumnsViewListener (ColumnsViewListener* l) { columnsViewListeners.addListener (l); }
    void removeColumnsViewListener (ColumnsViewListener* l) { columnsViewListeners.removeListener (l); }
    void notifyColumnsChanged (ColumnsView* view);
    void notifyResetToDefault (ColumnsView* view);

private:
    core::Notifier<ColumnsView, ColumnsViewListener> columnsViewListeners;
};

class ColumnsView : public Object
{
public:
    ColumnsView() = default;
    ~ColumnsView() override;

    int getNumColumns() const noexcept { return (int) columns.size(); }
    Id getColumnId (int index) const { return columns[(size_t) index]->id; }
    const juce::String& getColumnLabel (int index) const { return columns[(size_t) index]->label; }
    /** The first column with the id, -1 when none. */
    int indexOf (Id id) const;
    /** The column with the id, null when none. */
    ViewableColumn* findColumn (Id id) const;
    ViewableColumn* getColumn (int index) const { return columns[(size_t) index].get(); }
    std::vector<Id> getColumnIds() const;

    void addColumn (std::unique_ptr<ViewableColumn> column);
    void clear() { columns.clear(); }
    /** Puts the column so that it stands at the index, the others keeping
        their order; an absent id or an index out of range changes nothing. */
    void moveColumn (Id id, int newIndex);

    void setSort (Id id, bool forwards) { sortId = id; sortForwards = forwards; }
    Id getSortId() const noexcept { return sortId; }
    bool isSortForwards() const noexcept { return sortForwards; }

    std::unique_ptr<juce::XmlElement> toXml() const;
    void fromXml (const juce::XmlElement& element, const ViewableColumnFactory& factory);
    /** Clones of the other's columns that this view lacks, each at the other's
        position when that is below the current count, else at the end. */
    void addMissingColumns (const ColumnsView& other);
    /** Drops every column whose id the other view lacks. */
    void removeColumnsNotIn (const ColumnsView& other);
    /** Becomes a copy of the other's columns and sort. */
    void assign (const ColumnsView& other);

    /** Whether the label of a orders before the label of b. */
    static bool compareLabels (const ColumnsView& view, Id a, Id b);

    const juce::String& getClassName() const override;

private:
    Id sortId;
    bool sortForwards = false;
    std::vector<std::unique_ptr<ViewableColumn>> columns;
};
}
