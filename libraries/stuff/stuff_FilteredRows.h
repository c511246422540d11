#pragma once

// Views over a list of rows: the forwarding base and the view that shows the
// source rows that pass an index filter.

#include <stuff/stuff_Rows.h>

#include <lube/selections/lube_IndexFilter.h>

namespace stuff
{
/** A view over a source list, held by a counted reference. It forwards the
    operations that do not depend on positions. */
class RowsView : public Rows
{
public:
    explicit RowsView (Rows* source);
    ~RowsView() override;

    Rows* getSource() const noexcept { return source.get(); }

    core::Ref<Row> findRow (lube::Id id) const override { return source->findRow (id); }
    const Rows* getSourceRows() const override { return source->getSourceRows(); }
    void getTypeNames (juce::String& plural, juce::String& singular) const override { source->getTypeNames (plural, singular); }
    core::Ref<Row> getRowById (lube::Id id) const override { return source->getRowById (id); }
    bool containsId (lube::Id id) const override { return source->containsId (id); }
    void beginUpdate() override { source->beginUpdate(); }
    void endUpdate() override { source->endUpdate(); }
    void settleUpdate() override { source->settleUpdate(); }
    const lube::Columns& getColumns() const override { return source->getColumns(); }
    void fillColumns (lube::Columns& columns) const override { source->fillColumns (columns); }
    lube::Id getOrderColumn() const override { return source->getOrderColumn(); }

protected:
    core::Ref<Rows> source;
};

/** The source rows whose positions pass the filter, in source order. The
    filter starts over the source's size at construction, letting every row
    pass; its builder (a query, a row filter) narrows it. The view does not
    follow later changes of the source. */
class FilteredRows : public RowsView
{
public:
    explicit FilteredRows (Rows* source);
    ~FilteredRows() override;

    lube::IndexFilter& getFilter() noexcept { return filter; }
    const lube::IndexFilter& getFilter() const noexcept { return filter; }

    lube::Index getSize() const override;
    core::Ref<Row> getRow (lube::Index index) const override;
    lube::Index indexOfId (lube::Id id) const override;
    /** Visits the passing rows in one walk along the hidden ranges. */
    void forEachValue (lube::Id column, const std::function<void (int64_t, const lube::Value&)>& visit) const override;
    void fromSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const override;
    void toSourceIndices (const lube::IndexSelection& selection, lube::IndexSelection& out) const override;

private:
    lube::IndexFilter filter;
};
}
