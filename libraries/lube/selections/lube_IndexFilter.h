#pragma once

// Which rows of a source list are hidden, and the mapping of positions
// between the source list and the filtered list.

#include <lube/selections/lube_IndexSelection.h>

namespace lube
{
/** Hides rows of a source list of known length. A row is visible when it is
    not selected in the hidden set.

    Text form: #} n = 10; filteredItems = #{ n = 10; { [ 2, 3 ], [ 7, 7 ] } }; }
    (the row count, then the hidden rows as an index selection); the reader
    takes exactly what the writer writes. */
class IndexFilter : public Serializable
{
public:
    explicit IndexFilter (Index rowCount = Index (0));
    IndexFilter (const IndexFilter& other);
    IndexFilter& operator= (const IndexFilter& other);

    const Index& getSize() const noexcept { return hidden.getSizeReference(); }

    /** True when the source row is hidden. */
    bool contains (Index sourceIndex) const { return hidden.contains (sourceIndex); }

    Index getNumVisible() const { return hidden.getNumUnselected(); }

    Index getNumRanges() const noexcept { return hidden.getNumRanges(); }
    void getRange (Index i, Index& first, Index& length) const { hidden.getRange (i, first, length); }

    void setSize (Index rowCount) { hidden.setSize (rowCount); }
    /** Hides one row. */
    void add (Index sourceIndex) { hidden.add (sourceIndex); }
    /** Hides nothing. */
    void clear() { hidden.clear(); }
    /** Hides every row. */
    void selectAll() { hidden.selectAll(); }
    void invert() { hidden.invert(); }

    /** The given rows pass, all others are hidden. */
    void setSelection (const IndexSelection& visibleRows);

    /** Hides the rows hidden by either filter. */
    void addSelection (const IndexFilter& other);

    /** Hides only the rows hidden by both filters. */
    void intersectSelection (const IndexFilter& other);

    /** The position of a source row among the visible rows, -1 when it is
        hidden or outside 0 .. row count - 1. */
    Index toFilteredIndex (Index sourceIndex) const;

    /** The source row at a position among the visible rows, -1 when the
        position is not below the number of visible rows. */
    Index toSourceIndex (Index filteredIndex) const;

    const IndexSelection& getHidden() const noexcept { return hidden; }

    juce::String serialize() const override;
    bool parse (TokenStream& stream) override;

    bool parseText (const juce::String& text);

    bool operator== (const IndexFilter& other) const { return hidden == other.hidden; }
    bool operator!= (const IndexFilter& other) const { return ! operator== (other); }

private:
    IndexSelection hidden;
};
}
