#include <stuff/stuff_ComposedQuery.h>

#include <stuff/stuff_Row.h>
#include <stuff/stuff_Rows.h>

#include <lube/objects/lube_PropertyNames.h>
#include <lube/types/lube_StringType.h>
#include <skarn_text/skarn_Strings.h>

#include <unicode/uchar.h>

#include <algorithm>

namespace stuff
{
using CQ = ComposedQuery;

//==============================================================================
CQ::BinaryOperator::BinaryOperator (char op, Query* l, Query* r) : character (op), left (l), right (r) {}

CQ::BinaryOperator::BinaryOperator (const BinaryOperator& other)
    : lube::Object (other), Operator (other), character (other.character),
      left (other.left != nullptr ? other.left->clone() : nullptr),
      right (other.right != nullptr ? other.right->clone() : nullptr)
{
}

CQ::BinaryOperator::~BinaryOperator() = default;

void CQ::BinaryOperator::toString (juce::String& text) const
{
    text = "(";
    if (left != nullptr)
        text << left->serialize();
    text << juce::String::charToString ((juce::juce_wchar) character);
    if (right != nullptr)
        text << right->serialize();
    text << ")";
}

lube::IndexFilter CQ::BinaryOperator::selectBoth (const Rows* rows, lube::IndexFilter& w) const
{
    lube::IndexFilter c (w);

    if (left != nullptr)
        left->select (rows, w);
    else
        w.selectAll();

    if (right != nullptr)
        right->select (rows, c);
    else
        c.selectAll();

    return c;
}

void CQ::AndOperator::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    const auto other = selectBoth (rows, filter);
    filter.addSelection (other);
}

void CQ::OrOperator::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    const auto other = selectBoth (rows, filter);
    filter.intersectSelection (other);
}

//==============================================================================
CQ::NamedColumnsSelector::NamedColumnsSelector (const juce::StringArray& columnNames) : names (columnNames) {}

CQ::NamedColumnsSelector::NamedColumnsSelector (const NamedColumnsSelector& other)
    : lube::Object (other), ColumnsSelector (other), names (other.names)
{
}

void CQ::NamedColumnsSelector::selectColumns (const Rows* rows, lube::IndexSelection& columns) const
{
    const auto& list = rows->getColumns();
    const int n = list.getNumColumns();
    columns.clear();
    columns.setSize (n);

    for (int i = 0; i < n; ++i)
        if (names.contains (lube::getPropertyName (list.getColumnId (i)), false))
            columns.add (i);
}

//==============================================================================
CQ::ColumnValuesQuery::ColumnValuesQuery (ColumnsSelector* s, lube::ValueCriterion* c) : selector (s), criterion (c) {}

CQ::ColumnValuesQuery::ColumnValuesQuery (const ColumnValuesQuery& other)
    : lube::Object (other), Query (other),
      selector (other.selector != nullptr ? other.selector->clone() : nullptr),
      criterion (other.criterion != nullptr ? other.criterion->clone() : nullptr)
{
}

CQ::ColumnValuesQuery::~ColumnValuesQuery() = default;

void CQ::ColumnValuesQuery::toString (juce::String& text) const
{
    text.clear();
    if (selector != nullptr)
        text << selector->serialize();
    if (criterion != nullptr)
        text << criterion->serialize();
}

void CQ::ColumnValuesQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    const int64_t n = rows->getSize().get();

    lube::IndexSelection selected;
    if (selector != nullptr && criterion != nullptr)
        selector->selectColumns (rows, selected);

    const auto k = selected.getNumSelected().get();
    if (k == 0)
    {
        filter.selectAll();
        return;
    }

    // The columns are looked up once. A criterion whose value is still text
    // is read once per column, with that column's type; a text search is
    // made ready once.
    const auto& list = rows->getColumns();
    auto* textual = dynamic_cast<const EqualityTextCriterion*> (criterion.get());
    std::unique_ptr<PreparedTextSearch> prepared;
    if (auto* search = dynamic_cast<const lube::TextSearchValueCriterion*> (criterion.get()))
        prepared = std::make_unique<PreparedTextSearch> (search->getSearch());
    std::vector<std::unique_ptr<lube::ValueCriterion>> readCriteria;
    std::vector<SelectedColumn> columns;
    columns.reserve ((size_t) k);

    for (int64_t j = 0; j < k; ++j)
    {
        const int index = (int) selected.getSelected (j).get();
        SelectedColumn column { list.getColumnId (index), criterion.get(), prepared.get() };

        if (textual != nullptr)
        {
            auto prototype = list.getColumn (index);
            readCriteria.push_back (prototype != nullptr ? textual->forPrototype (prototype->getPrototype()) : nullptr);
            column.criterion = readCriteria.back().get();
        }

        columns.push_back (column);
    }

    // Rows that pass are gathered as ranges and the rest hidden in one step.
    lube::IndexSelection kept (n);
    if (columns.size() == 1 && decidesByOneValue())
    {
        // One column: its values read in bulk, as the list serves them.
        const auto& column = columns.front();
        const auto* empty = &Row::getEmptyValue();
        rows->forEachValue (column.id, [&] (int64_t i, const lube::Value& value)
        {
            // The empty value also stands for a missing row, which passes not.
            if (i < n && ! filter.contains (i) && valuePasses (value, column) && (&value != empty || rows->getRow (i) != nullptr))
                kept.add (i);
        });
    }
    else
    {
        for (int64_t i = 0; i < n; ++i)
        {
            if (filter.contains (i))
                continue;

            auto row = rows->getRow (i);
            if (row != nullptr && matchesColumns (*row, columns))
                kept.add (i);
        }
    }

    lube::IndexFilter others (n);
    others.setSelection (kept);
    filter.addSelection (others);
}

bool CQ::ColumnValuesQuery::valuePasses (const lube::Value& value, const SelectedColumn& column)
{
    if (column.search != nullptr)
        return column.search->matches (value);
    return column.criterion != nullptr && column.criterion->matches (value);
}

bool CQ::AnyColumnValuesQuery::matchesColumns (const Row& row, const std::vector<SelectedColumn>& columns) const
{
    for (const auto& column : columns)
        if (valuePasses (row.getValue (column.id), column))
            return true;
    return false;
}

bool CQ::AnyColumnValuesQuery::matchesRow (const Row& row, const lube::IndexSelection& columns, int numColumns) const
{
    auto* rows = row.getRows();
    auto* criterionQuery = getCriterion();
    if (rows == nullptr || criterionQuery == nullptr)
        return false;

    const auto& list = rows->getColumns();
    auto* textual = dynamic_cast<const EqualityTextCriterion*> (criterionQuery);

    for (int j = 0; j < numColumns; ++j)
    {
        const int index = (int) columns.getSelected (j).get();
        if (index < 0 || index >= list.getNumColumns())
            continue;

        const auto id = list.getColumnId (index);
        if (textual != nullptr)
        {
            auto column = list.getColumn (index);
            auto read = column != nullptr ? textual->forPrototype (column->getPrototype()) : nullptr;
            if (read != nullptr && read->matches (row.getValue (id)))
                return true;
        }
        else if (criterionQuery->matches (row.getValue (id)))
        {
            return true;
        }
    }
    return false;
}

//==============================================================================
namespace
{
/** The text as lube::TextSearch compares it: unless white space is kept,
    each run of white space as one blank; unless case matters, each code
    point by its simple case folding. Stops once out holds limit code points. */
void foldForSearch (const juce::String& text, bool keepWhiteSpace, bool matchCase, std::u32string& out,
                    size_t limit = std::u32string::npos)
{
    out.clear();
    bool inRun = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && out.size() < limit;)
    {
        auto c = p.getAndAdvance();
        const bool ascii = c < 0x80;
        const bool blank = ascii ? (c == ' ' || (c >= '\t' && c <= '\r')) : juce::CharacterFunctions::isWhitespace (c);
        if (! keepWhiteSpace && blank)
        {
            if (! inRun)
                out.push_back (U' ');
            inRun = true;
            continue;
        }
        inRun = false;
        if (! matchCase)
        {
            if (ascii)
                c = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
            else
                c = (juce::juce_wchar) u_foldCase ((UChar32) c, U_FOLD_CASE_DEFAULT);
        }
        out.push_back ((char32_t) c);
    }
}
}

CQ::PreparedTextSearch::PreparedTextSearch (const lube::TextSearch& s) : search (s)
{
    foldForSearch (search.getText(), search.isKeepingWhiteSpace(), search.isMatchingCase(), pattern);
    passesAll = pattern.empty();
}

bool CQ::PreparedTextSearch::matches (const lube::Value& value) const
{
    // Text types test their own text; every other type decides itself. A
    // column's values mostly share one type: the last text type is kept.
    const auto* type = &value.getType();
    if (type != lastTextType)
    {
        auto* textType = dynamic_cast<const lube::StringType*> (type);
        if (textType == nullptr)
            return value.isSearchable() && value.matches (search);
        lastTextType = textType;
    }
    return matchesText (lastTextType->read (value.getData()));
}

bool CQ::PreparedTextSearch::matchesText (const juce::String& candidate) const
{
    if (passesAll)
        return true;

    const auto kind = search.getKind();
    if (kind < lube::TextSearch::equal || kind > lube::TextSearch::endsWith)
        return false;

    // Equality and prefixes need no more of the candidate than the pattern.
    const auto limit = kind == lube::TextSearch::startsWith ? pattern.size()
                       : kind == lube::TextSearch::equal    ? pattern.size() + 1
                                                            : std::u32string::npos;
    foldForSearch (candidate, search.isKeepingWhiteSpace(), search.isMatchingCase(), subject, limit);

    switch (kind)
    {
        case lube::TextSearch::equal: return subject == pattern;
        case lube::TextSearch::startsWith: return subject.size() >= pattern.size() && std::equal (pattern.begin(), pattern.end(), subject.begin());
        case lube::TextSearch::contains: return subject.find (pattern) != std::u32string::npos;
        case lube::TextSearch::endsWith: return subject.size() >= pattern.size() && std::equal (pattern.rbegin(), pattern.rend(), subject.rbegin());
        default: return false;
    }
}

//==============================================================================
CQ::EqualityTextCriterion::EqualityTextCriterion (const juce::String& valueText) : text (valueText) {}

CQ::EqualityTextCriterion::EqualityTextCriterion (const EqualityTextCriterion& other)
    : lube::Object (other), ValueCriterion (other), text (other.text)
{
}

juce::String CQ::EqualityTextCriterion::serialize() const
{
    return "==" + skarn::encodeString (text, '"', '\\');
}

std::unique_ptr<lube::ValueCriterion> CQ::EqualityTextCriterion::forPrototype (const lube::Value& prototype) const
{
    if (prototype.isVoid())
        return nullptr;

    // Types write their own text form, but text types write theirs bare:
    // a text with blanks then reads back only when quoted.
    lube::Value value (prototype);
    if (! value.parseText (text) && ! value.parseText (skarn::encodeString (text, '"', '\\')))
        return nullptr;

    return std::make_unique<lube::EqualityValueCriterion> (value);
}

//==============================================================================
CQ::ColumnsSelector* CQ::makeColumnsSelector (const juce::String& columnName)
{
    return new NamedColumnsSelector (juce::StringArray (columnName));
}

Query* CQ::makeValueQuery (const juce::String& columnName, const lube::Value& value)
{
    return new AnyColumnValuesQuery (makeColumnsSelector (columnName), new lube::EqualityValueCriterion (value));
}

Query* CQ::makeTextSearchQuery (const juce::String& columnName, const lube::TextSearch& search)
{
    return new AnyColumnValuesQuery (makeColumnsSelector (columnName), new lube::TextSearchValueCriterion (search));
}

//==============================================================================
IndexSelectionQuery::IndexSelectionQuery (const lube::IndexSelection& s) : selection (s) {}

IndexSelectionQuery::IndexSelectionQuery (const IndexSelectionQuery& other)
    : lube::Object (other), Query (other), selection (other.selection)
{
}

void IndexSelectionQuery::toString (juce::String& text) const
{
    text = "# in " + selection.serialize();
}

void IndexSelectionQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    // Cut to the rows' number first: a selection written for a longer list
    // (a dropped or remote Uri) must not name rows that do not exist.
    lube::IndexSelection cut (selection);
    cut.setSize (rows->getSize());
    filter.setSelection (cut);
}

//==============================================================================
BuiltQuery::BuiltQuery (const BuiltQuery& other)
    : lube::Object (other), Query (other), query (other.query != nullptr ? other.query->clone() : nullptr)
{
}

BuiltQuery& BuiltQuery::operator= (const BuiltQuery& other)
{
    if (this != &other)
        query.reset (other.query != nullptr ? other.query->clone() : nullptr);
    return *this;
}

BuiltQuery::~BuiltQuery() = default;

void BuiltQuery::toString (juce::String& text) const
{
    if (query != nullptr)
        text = query->serialize();
    else
        text.clear();
}

bool BuiltQuery::isValidImpl() const
{
    return query != nullptr && query->isValid();
}

void BuiltQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    if (query != nullptr)
        query->select (rows, filter);
}
}
