#pragma once

#include "control_Control.h"
#include "control_ControlInfo.h"

#include <functional>
#include <vector>

namespace control
{
/** One row of a control table: the description, the accessor (may be null)
    and the last value read or written. */
struct ControlEntry
{
    ControlEntry() = default;
    ControlEntry (const ControlInfo& i, core::Ref<Control> c)
        : info (i), control (std::move (c)), cachedValue (i.valueType) {}

    ControlInfo info;
    core::Ref<Control> control;
    ControlValue cachedValue;
};

/** The controls of one target, in registration order, indexed by address
    (binary search; the row registered last wins) and by name, category, value
    type and group. */
class ControlTable
{
public:
    void add (const ControlEntry& entry);

    /** The row of exactly this address, or null. */
    ControlEntry* find (const ControlAddress& address);
    const ControlEntry* find (const ControlAddress& address) const;

    int size() const noexcept { return (int) rows.size(); }
    ControlEntry& at (int row) { return rows[(size_t) row]; }
    const ControlEntry& at (int row) const { return rows[(size_t) row]; }

    /** Copies of the rows of a category or a group, in key order (registration
        order within one key); answers their count. */
    int getRowsOfCategory (const juce::String& category, std::vector<ControlEntry>& out) const;
    int getRowsOfGroup (const juce::String& group, std::vector<ControlEntry>& out) const;

    /** Removes every row whose description text equals the entry's (only when
        the entry has a value type). */
    void remove (const ControlEntry& entry);

    /** Removes the rows for which the predicate holds. */
    void removeIf (const std::function<bool (const ControlEntry&)>& predicate);

private:
    void rebuildIndexes();
    void insertIntoIndexes (int row);

    std::vector<ControlEntry> rows;
    std::vector<int> byAddress, byName, byCategory, byValueType, byGroup;
};
}
