#include <stuff/stuff_QueryParser.h>

#include <stuff/stuff_ComposedQuery.h>
#include <stuff/stuff_QueryScanner.h>

#include <lube/selections/lube_IdSelection.h>
#include <lube/selections/lube_IndexSelection.h>
#include <lube/text/lube_StringTextSource.h>
#include <skarn_text/skarn_Strings.h>

namespace stuff
{
std::unique_ptr<Query> QueryParser::run (lube::TokenStream& stream)
{
    return parseQuery (stream, 0);
}

std::unique_ptr<Query> QueryParser::parseText (const juce::String& text)
{
    lube::StringTextSource source (text, 0, -1);
    return parseSource (source);
}

std::unique_ptr<Query> QueryParser::parseSource (lube::TextSource& source)
{
    lube::TokenStream stream (&source, &QueryScanner::getInstance());
    QueryParser parser;
    return parser.run (stream);
}

std::unique_ptr<Query> QueryParser::parseQuery (lube::TokenStream& stream, int depth)
{
    if (stream.accept (QueryTokens::None))
        return std::make_unique<NoneQuery>();

    if (stream.accept (QueryTokens::All))
        return std::make_unique<AllQuery>();

    return parseDisjunction (stream, depth);
}

std::unique_ptr<Query> QueryParser::parseDisjunction (lube::TokenStream& stream, int depth)
{
    auto result = parseConjunction (stream, depth);
    while (result != nullptr && stream.accept (QueryTokens::Bar))
    {
        auto right = parseConjunction (stream, depth);
        if (right == nullptr)
            return nullptr;
        result.reset (ComposedQuery::makeOr (result.release(), right.release()));
    }
    return result;
}

std::unique_ptr<Query> QueryParser::parseConjunction (lube::TokenStream& stream, int depth)
{
    auto result = parseTerm (stream, depth);
    while (result != nullptr && stream.accept (QueryTokens::Ampersand))
    {
        auto right = parseTerm (stream, depth);
        if (right == nullptr)
            return nullptr;
        result.reset (ComposedQuery::makeAnd (result.release(), right.release()));
    }
    return result;
}

std::unique_ptr<Query> QueryParser::parseTerm (lube::TokenStream& stream, int depth)
{
    switch (stream.peek())
    {
        case lube::ValueScanner::Hash:
        {
            stream.next();
            lube::IndexSelection selection;
            if (! stream.accept (QueryTokens::In) || ! selection.parse (stream))
                return nullptr;
            return std::make_unique<IndexSelectionQuery> (selection);
        }

        case lube::ValueScanner::At:
        {
            stream.next();
            lube::IdSelection ids;
            if (! stream.accept (QueryTokens::In) || ! ids.parse (stream))
                return nullptr;
            return std::make_unique<IdSelectionQuery> (ids);
        }

        case lube::ValueScanner::Identifier:
        case lube::ValueScanner::Years:
        {
            juce::String column;
            const int kind = stream.next (column);
            // Of the unit words only "year" names a column.
            if (kind == lube::ValueScanner::Years && column != "year")
                return nullptr;
            return parseCriterion (stream, column);
        }

        case QueryTokens::OpenParenthesis:
        {
            if (depth >= maxDepth)
                return nullptr;
            stream.next();
            auto inner = parseQuery (stream, depth + 1);
            if (inner == nullptr || ! stream.accept (QueryTokens::CloseParenthesis))
                return nullptr;
            return inner;
        }

        default:
            return nullptr;
    }
}

namespace
{
bool isQueryWord (int kind)
{
    return kind == QueryTokens::In || kind == QueryTokens::Out || kind == QueryTokens::All || kind == QueryTokens::None;
}
}

// A text search writes a one-word search text bare, also when the word is one
// that only this language reads as a token of its own ("in", "out", "all",
// "none"): such a word, after the operator and its flags, is the search text.
bool QueryParser::searchesForAQueryWord (lube::TokenStream& stream)
{
    int ahead = 2;
    while (ahead <= 3 && (stream.peek (ahead) == lube::ValueScanner::Underscore || stream.peek (ahead) == lube::ValueScanner::Minus))
        ++ahead;
    return isQueryWord (stream.peek (ahead));
}

bool QueryParser::parseWordSearch (lube::TokenStream& stream, lube::TextSearch& search)
{
    juce::String written, token;
    while (! isQueryWord (stream.peek()))
    {
        stream.next (token);
        written << token;
    }
    stream.next (token);
    written << skarn::encodeString (token, '"', '\\');
    return search.parseText (written);
}

std::unique_ptr<Query> QueryParser::parseCriterion (lube::TokenStream& stream, const juce::String& column)
{
    const int kind = stream.peek();

    if (kind >= lube::ValueScanner::StarEquals && kind <= lube::ValueScanner::StarDollar)
    {
        lube::TextSearch search;
        if (! (searchesForAQueryWord (stream) ? parseWordSearch (stream, search) : search.parse (stream)))
            return nullptr;
        return std::unique_ptr<Query> (ComposedQuery::makeTextSearchQuery (column, search));
    }

    if (stream.accept (lube::ValueScanner::EqualEqual))
    {
        // The value stays text until the query meets its columns, whose
        // types read it.
        if (stream.peek() != lube::ValueScanner::String)
            return nullptr;
        juce::String quoted;
        stream.next (quoted);
        const auto valueText = skarn::decodeString (quoted, '"', '\\');
        return std::make_unique<ComposedQuery::AnyColumnValuesQuery> (ComposedQuery::makeColumnsSelector (column),
                                                                      new ComposedQuery::EqualityTextCriterion (valueText));
    }

    return nullptr;
}
}
