#include "control_ControlTable.h"

#include <algorithm>

namespace control
{
namespace
{
// Each index is a list of row numbers sorted by its key and, within one key,
// by row number (registration order).
template <class Key>
void insertSorted (std::vector<int>& index, int row, const std::vector<ControlEntry>& rows, Key key)
{
    auto less = [&] (int a, int b) {
        const auto& ka = key (rows[(size_t) a]);
        const auto& kb = key (rows[(size_t) b]);
        if (ka < kb) return true;
        if (kb < ka) return false;
        return a < b;
    };
    index.insert (std::upper_bound (index.begin(), index.end(), row, less), row);
}

const auto addressKey = [] (const ControlEntry& e) -> const ControlAddress& { return e.info.address; };
const auto nameKey = [] (const ControlEntry& e) -> const juce::String& { return e.info.name; };
const auto categoryKey = [] (const ControlEntry& e) -> const juce::String& { return e.info.category; };
const auto typeKey = [] (const ControlEntry& e) -> const int& { return e.info.valueType; };
const auto groupKey = [] (const ControlEntry& e) -> const juce::String& { return e.info.group; };

template <class Key, class K>
int copyRowsOf (const std::vector<int>& index, const std::vector<ControlEntry>& rows, Key key, const K& wanted,
                std::vector<ControlEntry>& out)
{
    out.clear();
    auto it = std::lower_bound (index.begin(), index.end(), wanted,
                                [&] (int row, const K& k) { return key (rows[(size_t) row]) < k; });
    for (; it != index.end() && ! (wanted < key (rows[(size_t) *it])); ++it)
        out.push_back (rows[(size_t) *it]);
    return (int) out.size();
}
}

void ControlTable::insertIntoIndexes (int row)
{
    insertSorted (byAddress, row, rows, addressKey);
    insertSorted (byName, row, rows, nameKey);
    insertSorted (byCategory, row, rows, categoryKey);
    insertSorted (byValueType, row, rows, typeKey);
    insertSorted (byGroup, row, rows, groupKey);
}

void ControlTable::rebuildIndexes()
{
    byAddress.clear();
    byName.clear();
    byCategory.clear();
    byValueType.clear();
    byGroup.clear();
    for (int i = 0; i < (int) rows.size(); ++i)
        insertIntoIndexes (i);
}

void ControlTable::add (const ControlEntry& entry)
{
    rows.push_back (entry);
    insertIntoIndexes ((int) rows.size() - 1);
}

const ControlEntry* ControlTable::find (const ControlAddress& address) const
{
    // The last row of the address in the index is the one registered last.
    auto it = std::upper_bound (byAddress.begin(), byAddress.end(), address,
                                [&] (const ControlAddress& a, int row) { return a < rows[(size_t) row].info.address; });
    if (it == byAddress.begin())
        return nullptr;
    const auto& row = rows[(size_t) *(it - 1)];
    return row.info.address == address ? &row : nullptr;
}

ControlEntry* ControlTable::find (const ControlAddress& address)
{
    return const_cast<ControlEntry*> (static_cast<const ControlTable&> (*this).find (address));
}

int ControlTable::getRowsOfCategory (const juce::String& category, std::vector<ControlEntry>& out) const
{
    return copyRowsOf (byCategory, rows, categoryKey, category, out);
}

int ControlTable::getRowsOfGroup (const juce::String& group, std::vector<ControlEntry>& out) const
{
    return copyRowsOf (byGroup, rows, groupKey, group, out);
}

void ControlTable::remove (const ControlEntry& entry)
{
    if (entry.info.valueType < 0)
        return;
    const auto text = entry.info.toString();
    removeIf ([&] (const ControlEntry& e) { return e.info.toString() == text; });
}

void ControlTable::removeIf (const std::function<bool (const ControlEntry&)>& predicate)
{
    const auto before = rows.size();
    rows.erase (std::remove_if (rows.begin(), rows.end(), predicate), rows.end());
    if (rows.size() != before)
        rebuildIndexes();
}
}
