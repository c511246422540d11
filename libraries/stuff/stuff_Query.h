#pragma once

// The selection rule that a Uri carries after "?": which rows of a list are
// meant. A query narrows a lube::IndexFilter (whose selection lists the rows
// that are filtered OUT) over a list of rows.

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexFilter.h>

#include <core/core_Clonable.h>

namespace stuff
{
class Rows;

/** Base of every query. A query with isValidImpl false selects nothing and
    writes the empty text. The class name of every query is "Query". */
class Query : public core::Clonable<Query>, public lube::Serializable
{
public:
    Query() = default;
    Query (const Query& other);
    ~Query() override;

    Query* clone() const override = 0;

    bool isValid() const { return isValidImpl(); }

    /** Sets the filter to the size of the rows with no row filtered out and
        lets the query (or, for an invalid query, the shared invalid query)
        filter rows out. Null rows leave the filter untouched. */
    virtual void select (const Rows* rows, lube::IndexFilter& filter) const;

    /** Writes the query's own text form into text. */
    virtual void toString (juce::String& text) const = 0;

    juce::String toString() const
    {
        juce::String text;
        toString (text);
        return text;
    }

    /** The text form for a valid query, the empty text otherwise. */
    juce::String serialize() const override;

    /** Query text is read only by the query parser: always false. */
    bool parse (lube::TokenStream&) override { return false; }

    const juce::String& getClassName() const override;

    /** The one shared invalid query (selects nothing, writes nothing). */
    static const Query& getInvalidQuery();

protected:
    virtual bool isValidImpl() const { return true; }
    virtual void doSelect (const Rows* rows, lube::IndexFilter& filter) const = 0;
};

/** Every row: "all". */
class AllQuery : public Query
{
public:
    AllQuery() = default;
    AllQuery (const AllQuery&) = default;
    AllQuery* clone() const override { return new AllQuery (*this); }
    void toString (juce::String& text) const override { text = "all"; }

protected:
    void doSelect (const Rows*, lube::IndexFilter& filter) const override { filter.clear(); }
};

/** No row. It writes the empty text (the keyword "none" only reads as one). */
class NoneQuery : public Query
{
public:
    NoneQuery() = default;
    NoneQuery (const NoneQuery&) = default;
    NoneQuery* clone() const override { return new NoneQuery (*this); }
    void toString (juce::String& text) const override { text.clear(); }

protected:
    void doSelect (const Rows*, lube::IndexFilter& filter) const override { filter.selectAll(); }
};

/** A query that did not parse: selects nothing and is not valid. */
class InvalidQuery : public NoneQuery
{
public:
    InvalidQuery() = default;
    InvalidQuery (const InvalidQuery&) = default;
    InvalidQuery* clone() const override { return new InvalidQuery (*this); }

protected:
    bool isValidImpl() const override { return false; }
};

/** The rows whose ids are in a selection, in the list's own order:
    "@ in @{ @5, @17 }". */
class IdSelectionQuery : public Query
{
public:
    explicit IdSelectionQuery (const lube::IdSelection& ids);
    IdSelectionQuery (const IdSelectionQuery& other);
    IdSelectionQuery* clone() const override { return new IdSelectionQuery (*this); }
    void toString (juce::String& text) const override;

    const lube::IdSelection& getIds() const noexcept { return ids; }

protected:
    void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

private:
    lube::IdSelection ids;
};
}
