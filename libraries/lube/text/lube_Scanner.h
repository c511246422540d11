#pragma once

// A scanner built from token rules: the base of the value scanner and of the
// other scanners of the system, which add their rules in their constructors.

#include <lube/text/lube_Automaton.h>
#include <lube/text/lube_TextSource.h>

#include <juce_core/juce_core.h>

namespace lube
{
struct Scanner
{
    Scanner (int endKind, int errorKind);
    virtual ~Scanner() = default;

    /** A run of any of these characters yields no token. */
    void addSkipRule (const std::string& characters);
    /** The one character. */
    void addSymbolRule (int kind, unsigned int character);
    /** The text (one character: its code point). */
    void addRule (int kind, const std::string& text);
    /** Any of the texts. */
    void addWordsRule (int kind, const std::vector<std::string>& texts);
    /** "0", or an optional "-", a digit 1 to 9 and any digits. */
    void addIntegerRule (int kind);
    /** "0x" and any number of hexadecimal digits. */
    void addHexNumberRule (int kind);
    /** An integer number, ".", and any number of digits. */
    void addDecimalNumberRule (int kind);
    /** A quoted string with escapes (a fallback rule). */
    void addStringRule (int kind, unsigned int quote, unsigned int escape);
    /** An ASCII letter and any ASCII letters and digits (a fallback rule). */
    void addIdentifierRule (int kind);

    /** The kind of the next token of the source and its text. */
    int scan (TextSource* source, juce::String& text) const;

    int getEndKind() const noexcept { return automaton.getEndKind(); }
    int getErrorKind() const noexcept { return automaton.getErrorKind(); }

    Automaton automaton;
};
} // namespace lube
