#pragma once

// A look-ahead stream of tokens over one scanner and one text source.

#include <lube/text/lube_Scanner.h>
#include <lube/text/lube_TextSource.h>

#include <core/core_RefCounted.h>

#include <deque>
#include <utility>

namespace lube
{
/** The shared state of the handles of one stream. */
struct TokenStreamInternals : public core::RefCounted
{
    TokenStreamInternals (TextSource* s, const Scanner* sc) : scanner (sc), source (s) {}

    const Scanner* scanner;  // not owned
    TextSource* source;      // not owned: the caller keeps it alive while the stream is in use
    std::deque<std::pair<int, juce::String>> queue;
};

/** A handle to a token stream; copies share the stream. Parsers peek at the
    next kinds, decide, and take tokens with next or accept. The handle is
    itself reference-counted, so it may also be held through core::Ref. */
class TokenStream : public core::RefCounted
{
public:
    TokenStream (TextSource* source, const Scanner* scanner);

    /** The kind of the n-th token ahead (1 = the next); consumes nothing. */
    int peek (int n = 1);

    /** Takes the next token and gives its text. */
    int next (juce::String& text);

    /** Takes the next token, dropping its text. */
    int next();

    /** Takes the next token when it has the kind. */
    bool accept (int kind);

private:
    core::Ref<TokenStreamInternals> internals;
};
} // namespace lube
