#pragma once

// Queries built of parts: And and Or of two queries, a criterion on the
// values of named columns, a selection of row positions, and the holder of a
// query tree made elsewhere.

#include <stuff/stuff_Query.h>

#include <lube/text/lube_TextSearch.h>
#include <lube/text/lube_ValueCriteria.h>

#include <memory>
#include <string>
#include <vector>

namespace lube
{
class StringType;
}

namespace stuff
{
class Row;

/** The composed query classes and their factories. */
struct ComposedQuery
{
    ComposedQuery() = delete;

    /** A query over operands. */
    class Operator : public Query
    {
    public:
        Operator() = default;
        Operator (const Operator& other) : lube::Object (other), Query (other) {}
        virtual int getNumOperands() const = 0;
    };

    /** Two owned operands joined by an operator character ("&" or "|").
        Its text: "(", the left text, the character, the right text, ")". */
    class BinaryOperator : public Operator
    {
    public:
        BinaryOperator (char op, Query* left, Query* right);
        BinaryOperator (const BinaryOperator& other);
        ~BinaryOperator() override;

        int getNumOperands() const override { return 2; }
        using Query::toString;
        void toString (juce::String& text) const override;

        char getOperatorCharacter() const noexcept { return character; }
        const Query* getLeft() const noexcept { return left.get(); }
        const Query* getRight() const noexcept { return right.get(); }

    protected:
        /** Both operands select over all rows: w by the left, the returned
            filter by the right. */
        lube::IndexFilter selectBoth (const Rows* rows, lube::IndexFilter& w) const;

    private:
        char character;
        std::unique_ptr<Query> left, right;
    };

    /** The rows that both operands keep. */
    class AndOperator : public BinaryOperator
    {
    public:
        AndOperator (Query* leftToUse, Query* rightToUse) : BinaryOperator ('&', leftToUse, rightToUse) {}
        AndOperator (const AndOperator& other) : lube::Object (other), BinaryOperator (other) {}
        AndOperator* clone() const override { return new AndOperator (*this); }

    protected:
        void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;
    };

    /** The rows that either operand keeps. */
    class OrOperator : public BinaryOperator
    {
    public:
        OrOperator (Query* leftToUse, Query* rightToUse) : BinaryOperator ('|', leftToUse, rightToUse) {}
        OrOperator (const OrOperator& other) : lube::Object (other), BinaryOperator (other) {}
        OrOperator* clone() const override { return new OrOperator (*this); }

    protected:
        void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;
    };

    /** Chooses columns of a list of rows. */
    class ColumnsSelector : public core::Clonable<ColumnsSelector>, public lube::Serializable
    {
    public:
        ColumnsSelector() = default;
        ColumnsSelector (const ColumnsSelector& other) : lube::Object (other), core::Clonable<ColumnsSelector> (other), lube::Serializable (other) {}
        ColumnsSelector* clone() const override = 0;

        /** Sets the selection's count to the rows' number of columns and
            selects the chosen column positions. */
        virtual void selectColumns (const Rows* rows, lube::IndexSelection& columns) const = 0;

        /** Selectors are not read from text. */
        bool parse (lube::TokenStream&) override { return false; }
    };

    /** The columns whose property name is one of a list (exact comparison,
        case included). Its text: the names joined by ", ". */
    class NamedColumnsSelector : public ColumnsSelector
    {
    public:
        explicit NamedColumnsSelector (const juce::StringArray& names);
        NamedColumnsSelector (const NamedColumnsSelector& other);
        NamedColumnsSelector* clone() const override { return new NamedColumnsSelector (*this); }

        void selectColumns (const Rows* rows, lube::IndexSelection& columns) const override;
        juce::String serialize() const override { return toString(); }
        juce::String toString() const { return names.joinIntoString (", "); }

        const juce::StringArray& getNames() const noexcept { return names; }

    private:
        juce::StringArray names;
    };

    /** A text search made ready for many candidates: the pattern is folded
        once, and a text value is tested without the copies that
        lube::TextSearch::matches makes of both texts. The verdict is that of
        lube::TextSearchValueCriterion::matches. */
    class PreparedTextSearch
    {
    public:
        explicit PreparedTextSearch (const lube::TextSearch& search);

        bool matches (const lube::Value& value) const;
        /** TextSearch::matches of the candidate. */
        bool matchesText (const juce::String& candidate) const;

    private:
        const lube::TextSearch& search;
        std::u32string pattern;
        bool passesAll;
        mutable std::u32string subject;
        mutable const lube::StringType* lastTextType = nullptr;
    };

    /** A criterion on the values of the selected columns. Its text: the
        selector's text, then the criterion's. */
    class ColumnValuesQuery : public Query
    {
    public:
        /** Takes both. */
        ColumnValuesQuery (ColumnsSelector* selector, lube::ValueCriterion* criterion);
        ColumnValuesQuery (const ColumnValuesQuery& other);
        ~ColumnValuesQuery() override;

        using Query::toString;

        void toString (juce::String& text) const override;

        /** Whether the row passes, given the selected column positions of its
            list and their number. */
        virtual bool matchesRow (const Row& row, const lube::IndexSelection& columns, int numColumns) const = 0;

        const ColumnsSelector* getSelector() const noexcept { return selector.get(); }
        const lube::ValueCriterion* getCriterion() const noexcept { return criterion.get(); }

    protected:
        void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

        /** One selected column: its id and the criterion that tests it (null
            when no value of the column can pass). */
        struct SelectedColumn
        {
            lube::Id id;
            const lube::ValueCriterion* criterion;
            /** Set for a text search: the same verdict, faster. */
            const PreparedTextSearch* search = nullptr;
        };

        /** Whether the row passes, given the prepared columns. */
        virtual bool matchesColumns (const Row& row, const std::vector<SelectedColumn>& columns) const = 0;
        /** True when, with one selected column, the row passes exactly when
            that column's value does: the rows' values are then read in bulk. */
        virtual bool decidesByOneValue() const { return false; }
        /** Whether the value passes the column's test. */
        static bool valuePasses (const lube::Value& value, const SelectedColumn& column);

    private:
        std::unique_ptr<ColumnsSelector> selector;
        std::unique_ptr<lube::ValueCriterion> criterion;
    };

    /** Passes a row when the criterion holds for at least one selected
        column. */
    class AnyColumnValuesQuery : public ColumnValuesQuery
    {
    public:
        using ColumnValuesQuery::ColumnValuesQuery;
        AnyColumnValuesQuery (const AnyColumnValuesQuery& other) : lube::Object (other), ColumnValuesQuery (other) {}
        AnyColumnValuesQuery* clone() const override { return new AnyColumnValuesQuery (*this); }

        bool matchesRow (const Row& row, const lube::IndexSelection& columns, int numColumns) const override;

    protected:
        bool matchesColumns (const Row& row, const std::vector<SelectedColumn>& columns) const override;
        bool decidesByOneValue() const override { return true; }
    };

    /** An equality criterion whose value is still text: each selected column
        reads it with the type of its own prototype value when the query
        selects. A column whose type does not read the text passes no row.
        Its text: "==" and the value text as a quoted string. */
    class EqualityTextCriterion : public lube::ValueCriterion
    {
    public:
        explicit EqualityTextCriterion (const juce::String& valueText);
        EqualityTextCriterion (const EqualityTextCriterion& other);
        EqualityTextCriterion* clone() const override { return new EqualityTextCriterion (*this); }

        /** Without a column type nothing passes: see forPrototype. */
        bool matches (const lube::Value&) const override { return false; }
        juce::String serialize() const override;

        /** An equality criterion on the text read as the prototype's type,
            null when that type does not read it. */
        std::unique_ptr<lube::ValueCriterion> forPrototype (const lube::Value& prototype) const;

        const juce::String& getValueText() const noexcept { return text; }

    private:
        juce::String text;
    };

    static Query* makeAnd (Query* left, Query* right) { return new AndOperator (left, right); }
    static Query* makeOr (Query* left, Query* right) { return new OrOperator (left, right); }
    static ColumnsSelector* makeColumnsSelector (const juce::String& columnName);
    /** The rows whose column holds a value equal to a copy of the value. */
    static Query* makeValueQuery (const juce::String& columnName, const lube::Value& value);
    static Query* makeTextSearchQuery (const juce::String& columnName, const lube::TextSearch& search);
};

/** The rows at the selected positions. The selection is cut to the rows'
    number before it becomes the working set, so positions past the end of
    the list never reach a view. Its text: "# in " and the selection's. */
class IndexSelectionQuery : public Query
{
public:
    explicit IndexSelectionQuery (const lube::IndexSelection& selection);
    IndexSelectionQuery (const IndexSelectionQuery& other);
    IndexSelectionQuery* clone() const override { return new IndexSelectionQuery (*this); }

    using Query::toString;

    void toString (juce::String& text) const override;
    const lube::IndexSelection& getSelection() const noexcept { return selection; }

protected:
    void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

private:
    lube::IndexSelection selection;
};

/** Holds a query tree (or nothing) and selects and writes as it does;
    without a valid tree it is invalid and writes the empty text. */
class BuiltQuery : public Query
{
public:
    BuiltQuery() = default;
    explicit BuiltQuery (Query* inner) : query (inner) {}
    BuiltQuery (const BuiltQuery& other);
    BuiltQuery& operator= (const BuiltQuery& other);
    ~BuiltQuery() override;

    BuiltQuery* clone() const override { return new BuiltQuery (*this); }

    /** Takes the query; the old one is deleted. */
    void setQuery (Query* inner) { query.reset (inner); }
    void setQuery (std::unique_ptr<Query> inner) { query = std::move (inner); }
    void reset() { query.reset(); }
    const Query* getQuery() const noexcept { return query.get(); }

    using Query::toString;

    void toString (juce::String& text) const override;

protected:
    bool isValidImpl() const override;
    void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

private:
    std::unique_ptr<Query> query;
};
}
