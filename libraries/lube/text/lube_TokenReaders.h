#pragma once

// Small readers over a token stream of the value scanner, shared by the
// selection, filter and text-search parsers.

#include <lube/text/lube_ValueScanner.h>

#include <juce_core/juce_core.h>

#include <cstdint>

namespace lube
{
class TokenStream;

namespace tokenkinds
{
// Token kinds of the value scanner used by the readers of this library.
enum : int
{
    end = ValueScanner::End,
    error = ValueScanner::Error,
    comma = ValueScanner::Comma,
    hash = ValueScanner::Hash,
    at = ValueScanner::At,
    semicolon = ValueScanner::Semicolon,
    equals = ValueScanner::Equals,
    openBracket = ValueScanner::OpenBracket,
    closeBracket = ValueScanner::CloseBracket,
    openBrace = ValueScanner::OpenBrace,
    closeBrace = ValueScanner::CloseBrace,
    atOpenBrace = ValueScanner::AtOpenBrace,
    hashOpenBrace = ValueScanner::HashOpenBrace,
    hashCloseBrace = ValueScanner::HashCloseBrace,
    equalEqual = ValueScanner::EqualEqual,
    searchEqual = ValueScanner::StarEquals,
    searchStartsWith = ValueScanner::StarCaret,
    searchContains = ValueScanner::StarSlash,
    searchEndsWith = ValueScanner::StarDollar,
    underscore = ValueScanner::Underscore,
    minus = ValueScanner::Minus,
    letterN = ValueScanner::LetterN,
    integer = ValueScanner::IntegerNumber,
    identifier = ValueScanner::Identifier,
    string = ValueScanner::String
};
}

namespace tokenreaders
{
/** The decimal text of an integer token as a signed 64-bit number; false when
    it is not a well-formed decimal or does not fit 64 bits. */
bool decimalToInt64 (const juce::String& text, int64_t& out);

/** The decimal text of an integer token as an unsigned 64-bit number; false
    when it is negative, not a decimal or does not fit 64 bits. */
bool decimalToUint64 (const juce::String& text, uint64_t& out);

/** Takes an integer token and gives its value when it fits a signed 32-bit
    integer. Any other token is left in the stream; a number beyond 32 bits is
    taken and refused. */
bool readInt32 (TokenStream& stream, int32_t& out);

/** What readId found. */
enum class IdRead
{
    ok,      // an id was read
    missing, // no "@" and integer; an "@" without an integer after it has been taken
    refused  // "@" and an integer that is negative or beyond 64 bits; both taken
};

/** Reads an id in its text form: an "@" token, then an integer token read as
    an unsigned decimal. */
IdRead readId (TokenStream& stream, uint64_t& out);

/** Takes an identifier or a quoted-string token and gives its text (a quoted
    string without its quotes and escapes, trimmed, line breaks made blanks,
    as the string types read it). Any other token is left in the stream. */
bool readStringToken (TokenStream& stream, juce::String& out);

/** True when the text scans as one identifier token and nothing else, so that
    it can be written without quotes and read back as it is. */
bool isPlainIdentifier (const juce::String& text);
}
}
