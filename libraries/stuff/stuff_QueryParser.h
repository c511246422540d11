#pragma once

// The recursive-descent reader of query texts.

#include <stuff/stuff_Query.h>

#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenStream.h>

#include <memory>

namespace lube
{
class TextSearch;
}

namespace stuff
{
// Reads a query tree from tokens of the query scanner:
//
//     query        := "none" | "all" | conjunction { "|" conjunction }
//     conjunction  := term { "&" term }
//     term         := "#" "in" index-selection | "@" "in" id-selection
//                   | column criterion | "(" query ")"
//     criterion    := ( "*=" | "*^" | "*/" | "*$" ) [ "_" | "-" ] search-text
//                   | "==" string
//
// "&" binds tighter than "|"; both nest to the left. A column is an
// identifier, or the word "year" (which the scanner reads as a unit word).
// A search text may be one of this language's words ("in", "out", "all",
// "none"), as a text search writes it. Tokens after a complete query are not read. Brackets nest at most maxDepth
// deep: deeper texts do not read.
class QueryParser
{
public:
    static constexpr int maxDepth = 64;

    virtual ~QueryParser() = default;

    /** The query at the front of the stream, or null when it does not read. */
    virtual std::unique_ptr<Query> run (lube::TokenStream& stream);

    static std::unique_ptr<Query> parseText (const juce::String& text);
    static std::unique_ptr<Query> parseSource (lube::TextSource& source);

private:
    std::unique_ptr<Query> parseQuery (lube::TokenStream& stream, int depth);
    std::unique_ptr<Query> parseDisjunction (lube::TokenStream& stream, int depth);
    std::unique_ptr<Query> parseConjunction (lube::TokenStream& stream, int depth);
    std::unique_ptr<Query> parseTerm (lube::TokenStream& stream, int depth);
    std::unique_ptr<Query> parseCriterion (lube::TokenStream& stream, const juce::String& column);
    static bool searchesForAQueryWord (lube::TokenStream& stream);
    static bool parseWordSearch (lube::TokenStream& stream, lube::TextSearch& search);
};
}
