#pragma once

// A snapshot of a list of rows: the rows it held at one moment, in the same
// order, with their places in the list beneath all views.

#include <stuff/stuff_FilteredRows.h>

#include <unordered_map>
#include <vector>

namespace stuff
{
/** The rows of a source at construction, held by reference. Rows added to
    or removed from the source later are not seen; the rows' own values
    are, since the row objects are the source's. */
class CachedRows : public RowsView
{
public:
    explicit CachedRows (Rows* source);
    ~CachedRows() override;

    lube::Index getSize() const override { return lube::Index ((int64_t) rows.size()); }
    /** The cached row at the index; none outside the snapshot. */
    core::Ref<Row> getRow (lube::Index index) const override;
    /** The first cached row with the id, from index 0; invalid when none. */
    lube::Index indexOfId (lube::Id id) const override;
    core::Ref<Row> getRowById (lube::Id id) const override;
    core::Ref<Row> findRow (lube::Id id) const override { return getRowById (id); }
    bool containsId (lube::Id id) const override { return indexOfId (id).isValid(); }
    bool forEachRow (const std::function<void (int64_t, const Row*)>& visit) const override;
    const core::Ref<Row>* getHeldRows() const override { return rows.data(); }
    void fromSourceIndices (const lube::IndexSelection& root, lube::IndexSelection& out) const override;
    void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& root) const override;

    /** The place of each row of the list in the list beneath all views. */
    static std::vector<int64_t> rootPositionsOf (const Rows& rows);

    int64_t getRootIndex (int64_t index) const noexcept { return rootIndex[(size_t) index]; }

private:
    std::vector<core::Ref<Row>> rows;
    std::vector<int64_t> rootIndex;
    int64_t numRootRows = 0;
    std::vector<int64_t> placeOfRoot; // by root index: the cached index, -1 when none
    // The lowest cached index of each id, made on the first search.
    mutable std::unordered_map<uint64_t, int64_t> placeOfId;
    mutable bool idsIndexed = false;
};
}
