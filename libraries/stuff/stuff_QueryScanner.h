#pragma once

// The tokeniser of query texts: the value scanner's tokens and the query's
// own brackets, operators and keywords.

#include <lube/text/lube_ValueScanner.h>

namespace stuff
{
/** The token kinds that queries add to the value scanner's 1 to 60. */
struct QueryTokens
{
    enum Kind
    {
        OpenParenthesis = 61,     // (
        CloseParenthesis = 62,    // )
        OpenDoubleBrace = 63,     // {{
        CloseDoubleBrace = 64,    // }}
        OpenDoubleBracket = 65,   // [[
        CloseDoubleBracket = 66,  // ]]
        Exclamation = 67,         // !
        Ampersand = 68,           // &
        Bar = 69,                 // |
        Colon = 70,               // :
        Caret = 71,               // ^
        Tilde = 72,               // ~
        Dollar = 73,              // $
        In = 74,                  // in
        Out = 75,                 // out
        All = 76,                 // all
        None = 77,                // none

        LastKind = 77
    };
};

/** The value scanner with the query tokens. Fixed words win over
    identifiers of the same text, so "all", "in" and the like never name a
    column, while longer words that begin with them do. */
struct QueryScanner : public lube::ValueScanner
{
    QueryScanner();

    /** The shared scanner, made once on first use (thread-safe) and kept
        until the program ends. Scans need no lock. */
    static QueryScanner& getInstance();
};
}
