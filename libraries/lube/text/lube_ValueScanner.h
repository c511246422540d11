#pragma once

// The scanner of the system's value texts. Its token kinds 1 to 60 are shared
// vocabulary: scanners derived from it add their own kinds after them.

#include <lube/text/lube_Scanner.h>

namespace lube
{
struct ValueScanner : public Scanner
{
    enum Kind
    {
        End = -1,
        Error = -2,

        Comma = 1,                // ,
        Backquote = 2,            // `
        Hash = 3,                 // #
        At = 4,                   // @
        Semicolon = 5,            // ;
        Equals = 6,               // =
        OpenBracket = 7,          // [
        CloseBracket = 8,         // ]
        OpenBrace = 9,            // {
        CloseBrace = 10,          // }
        DotOpenBracket = 11,      // .[
        DotCloseBracket = 12,     // .]
        DotOpenBrace = 13,        // .{
        DotCloseBrace = 14,       // .}
        AtOpenBracket = 15,       // @[
        AtCloseBracket = 16,      // @]
        AtOpenBrace = 17,         // @{
        AtCloseBrace = 18,        // @}
        HashOpenBrace = 19,       // #{
        HashCloseBrace = 20,      // #}
        HashOpenBracket = 21,     // #[
        HashCloseBracket = 22,    // #]
        PercentOpenBrace = 23,    // %{
        PercentCloseBrace = 24,   // %}
        PercentOpenBracket = 25,  // %[
        PercentCloseBracket = 26, // %]
        NotEqual = 27,            // !=
        EqualEqual = 28,          // ==
        Greater = 29,             // >
        GreaterOrEqual = 30,      // >=
        Less = 31,                // <
        LessOrEqual = 32,         // <=
        StarEquals = 33,          // *=
        StarCaret = 34,           // *^
        StarSlash = 35,           // */
        StarDollar = 36,          // *$
        StarStar = 37,            // **
        StarDot = 38,             // *.
        StarTilde = 39,           // *~
        Underscore = 40,          // _
        Minus = 41,               // -
        LetterN = 42,             // n
        Past = 43,                // past
        Now = 44,                 // now
        Next = 45,                // next
        Years = 46,               // Y years year
        Months = 47,              // M months month
        Weeks = 48,               // W weeks week
        Days = 49,                // D days day
        Hours = 50,               // h hours hour
        Minutes = 51,             // m minutes minute
        Seconds = 52,             // s seconds second
        Milliseconds = 53,        // ms milliseconds millisecond
        True = 54,                // true
        False = 55,               // false
        IntegerNumber = 56,       // 0, 7, -12
        HexNumber = 57,           // 0x1F
        DecimalNumber = 58,       // 1., 1.5, -2.25
        Identifier = 59,          // a letter, then letters and digits
        String = 60,              // "text" with \" and \\ escapes

        LastKind = 60
    };

    ValueScanner();

    /** The shared scanner, made on first use (thread-safe) and kept until the
        program ends. Scans need no lock. */
    static ValueScanner& getInstance();
};
} // namespace lube
