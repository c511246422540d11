#pragma once

// One item of a list of rows (a track, an album) with typed column values.

#include <lube/objects/lube_Columns.h>
#include <lube/objects/lube_DynamicPropertyContainer.h>
#include <lube/selections/lube_IdSelection.h>

#include <vector>

namespace stuff
{
class Row;
class Rows;

/** Hears about the values of a row. */
class RowListener
{
public:
    virtual ~RowListener() = default;
    virtual void rowWillChange (Row*, lube::Id /*column*/) {}
    virtual void rowChanged (Row* row, lube::Id column, const lube::Value& value) = 0;
    /** Not sent by rows. */
    virtual void rowEvent (Row*) {}
};

/** A row of a list. The list holds the reference to its rows; the row keeps
    a plain pointer back to the list that owns it. No lock: one thread at a
    time, normally the message thread. */
class Row : public lube::Object, public lube::DynamicPropertyContainer
{
public:
    using Listeners = core::Notifier<Row, RowListener>;

    explicit Row (Rows* owner);
    ~Row() override;

    virtual bool isEditable() const { return true; }
    virtual bool isFlagged() const { return false; }
    virtual bool isPlayed() const { return false; }
    /** 0x40, plus 0x20 when played; row kinds add their own bits. */
    virtual uint32_t getFlags() const;
    virtual lube::Id getId() const = 0;
    virtual juce::String getLabel() const = 0;
    virtual bool isColumnEditable (lube::Id column) const = 0;
    /** The value of a column; the shared empty value when the row has none. */
    virtual const lube::Value& getValue (lube::Id column) const = 0;
    /** Stores without telling anybody; false when the row refuses the value. */
    virtual bool storeValue (lube::Id column, const lube::Value& value) = 0;
    /** The values of the owning list's first columns, one for each entry of
        the list, as text joined by " | ". */
    virtual juce::String describeValues (const std::vector<lube::Id>& columns) const;

    /** rowWillChange, store, rowChanged to the row's listeners and to the
        owning list. A refused value stops after rowWillChange (false). */
    bool setValue (lube::Id column, const lube::Value& value);

    /** Tells the listeners and the owning list, without storing. */
    void notifyChanged (lube::Id column, const lube::Value& value);

    Rows* getRows() const noexcept { return rows; }
    int getColumnCount() const;
    bool hasColumn (lube::Id column) const;
    lube::Id getColumnIdAt (int index) const;
    const lube::Value& getColumnPrototype (lube::Id column) const;

    void addListener (RowListener* listener) { listeners.addListener (listener); }
    void removeListener (RowListener* listener) { listeners.removeListener (listener); }

    const juce::String& getClassName() const override;

    /** The value answered where a row has none. */
    static const lube::Value& getEmptyValue();

private:
    friend class NodeRows;

    Rows* rows;
    Listeners listeners;

    // The position cache of the node list that indexes the row: valid while
    // the owner and the stamp match the list's current ones.
    mutable const void* positionOwner = nullptr;
    mutable uint64_t positionStamp = 0;
    mutable int64_t cachedPosition = -1;

    JUCE_DECLARE_NON_COPYABLE (Row)
};

/** Whether the row's id is in the selection (row filters use it). */
bool rowMatches (const Row& row, const lube::IdSelection& ids);
}
