#pragma once

// A selection of rows by their position in a row list of known length.

#include <lube/selections/lube_Index.h>
#include <lube/types/lube_Range.h>
#include <lube/objects/lube_Serializable.h>

#include <cstdint>
#include <vector>

namespace lube
{
class IndexFilter;

/** Selected rows of a list of `size` rows, kept as sorted, disjoint,
    non-touching half-open ranges. Rows at or beyond the size are held only
    transiently: setSize drops them, and selectAll and invert only touch
    0 .. size - 1.

    Text form: #{ n = 10; { [ 0, 4 ], [ 6, 7 ] } } (each range by its first
    and last row). Changing a selection does not notify its listeners; owners
    announce changes themselves. */
class IndexSelection : public Serializable
{
public:
    explicit IndexSelection (Index rowCount = Index (0));

    /** The rows that the filter lets pass, over the filter's row count. */
    explicit IndexSelection (const IndexFilter& filter);

    IndexSelection (const IndexSelection& other);
    IndexSelection& operator= (const IndexSelection& other);

    Index getSize() const noexcept { return size; }
    const Index& getSizeReference() const noexcept { return size; }

    bool contains (Index index) const;

    /** The lowest selected row, -1 when nothing is selected. */
    Index getFirst() const;

    /** -1 over an empty list; n itself when nothing is selected (the empty
        selection stands for the identity); otherwise the n-th selected row
        counting from 0, -1 when n is not below the number selected. */
    Index getSelected (Index n) const;

    Index getNumSelected() const;
    Index getNumUnselected() const;

    /** True over 0 rows or when nothing is selected. */
    bool isEmpty() const;

    Index getNumRanges() const noexcept { return Index ((int64_t) runs.size()); }

    /** The first row and the length of range i; -1 and 0 when there is no
        such range. */
    void getRange (Index i, Index& first, Index& length) const;

    /** Range i as [start, end[; [-1, -1[ when there is no such range. */
    IndexRange getIndexRange (Index i) const;

    /** Stores the row count; a smaller count drops every row at or beyond it. */
    void setSize (Index rowCount);

    void clear();
    void add (Index index);

    /** Unselects a selected row (false) or selects an unselected one (true). */
    bool toggle (Index index);

    /** Selects first .. last inclusive; nothing when last is below first. */
    void addRange (Index first, Index last);

    void selectAll();

    /** Inverts the selection within 0 .. size - 1. */
    void invert();

    /** Union; the row count becomes the larger of the two. */
    void addAll (const IndexSelection& other);

    /** Keeps only rows that the other also selects; the row count becomes the
        smaller of the two. */
    void intersect (const IndexSelection& other);

    /** Fills the framework's selection model of list and table boxes. Bounds
        beyond the 32-bit range are clamped to it. */
    void toSparseSet (juce::SparseSet<int>& target) const;

    juce::String serialize() const override;

    /** Reads the text form. Every number must fit a signed 32-bit integer. On
        failure after the opening "#{" the selection keeps what was read. */
    bool parse (TokenStream& stream) override;

    /** Reads a text with the shared value scanner. */
    bool parseText (const juce::String& text);

    bool operator== (const IndexSelection& other) const;
    bool operator!= (const IndexSelection& other) const { return ! operator== (other); }

private:
    /** One selected run [start, end[. */
    struct Run
    {
        int64_t start;
        int64_t end;
        bool operator== (const Run& o) const noexcept { return start == o.start && end == o.end; }
    };

    void addRun (int64_t start, int64_t end);
    void removeRun (int64_t start, int64_t end);
    bool parseRange (TokenStream& stream);

    Index size { 0 };
    std::vector<Run> runs; // ascending, disjoint, never touching, never empty
};
}
