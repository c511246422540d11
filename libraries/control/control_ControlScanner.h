#pragma once

#include <lube/text/lube_Scanner.h>
#include <lube/text/lube_TokenStream.h>

namespace control
{
/** The scanner of control address and control value texts. One instance serves
    the whole process; every parser uses its own token stream over it. */
struct ControlScanner : public lube::Scanner
{
    enum Kind
    {
        End = -1,
        Error = -2,
        Dot = 1,
        At = 2,
        Star = 3,
        Tilde = 4,
        Quote = 5,
        OpenParen = 6,
        CloseParen = 7,
        OpenBracket = 8,
        CloseBracket = 9,
        OpenBrace = 10,
        CloseBrace = 11,
        DotBrace = 12,
        DotBracket = 13,
        DotEquals = 14,
        EqualsEquals = 15,
        NilKeyword = 16,
        AppKeyword = 17,
        CatKeyword = 18,
        CmdKeyword = 19,
        ModKeyword = 20,
        FamKeyword = 21,
        DevKeyword = 22,
        GrpKeyword = 23,
        CtlKeyword = 24,
        TrueKeyword = 25,
        FalseKeyword = 26,
        ThKeyword = 27,
        IntegerNumber = 29,
        HexNumber = 30,
        DecimalNumber = 31,
        Identifier = 32,
        // The sign of negative numbers and the separator of scratch values, so
        // that every value text the values write can be read back.
        Minus = 33,
        Comma = 34
    };

    ControlScanner();

    /** The shared scanner, made on first use. */
    static ControlScanner& getInstance();

    /** The lock that parsers from text hold while they scan: the scanner's
        automaton keeps per-scan state, so one scan runs at a time. */
    static juce::CriticalSection& getLock();
};

/** Consumes the next token when it has the given kind. */
bool accept (lube::TokenStream& stream, int kind);

/** Consumes the next token when it has the given kind and gives its text. */
bool accept (lube::TokenStream& stream, int kind, juce::String& text);

/** Reads an optionally signed number: a "-" token followed by a number token of
    one of the given kinds, or a number token (whose text may carry its own sign).
    Gives the number's text with its sign. Consumes nothing when it fails. */
bool acceptSignedNumber (lube::TokenStream& stream, int kindA, int kindB, juce::String& text);
}
