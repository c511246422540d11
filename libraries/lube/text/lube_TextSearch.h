#pragma once

// A pattern text with a kind of comparison (equal, starts with, contains,
// ends with) and two options (match case; keep white space unchanged).

#include <lube/objects/lube_Serializable.h>

namespace lube
{
// A text search.
//
// Text form: the operator of the kind ("*=" equal, "*^" starts with, "*/"
// contains, "*$" ends with), then "_" when white space is kept and "-" when
// case is matched, then the pattern: as it stands when it is a plain
// identifier, otherwise as a quoted string. The reader takes the marks in
// either order, so a search reads back with the options it was written with.
class TextSearch : public Serializable
{
public:
    enum Kind : int32_t
    {
        none = -1,
        equal = 0,
        startsWith = 1,
        contains = 2,
        endsWith = 3
    };

    /** Empty pattern, no kind, no option. */
    TextSearch();
    TextSearch (const juce::String& pattern, int32_t kind, bool matchCase, bool keepWhiteSpace);
    TextSearch (const TextSearch& other);
    TextSearch& operator= (const TextSearch& other);

    /** Whether the candidate passes. An empty pattern passes every text; a
        search without a valid kind and with a pattern passes none. Unless
        white space is kept, each run of white space in both texts counts as
        one blank. */
    bool matches (const juce::String& candidate) const;

    const juce::String& getText() const noexcept { return text; }
    int32_t getKind() const noexcept { return kind; }
    bool isMatchingCase() const noexcept { return matchCase; }
    bool isKeepingWhiteSpace() const noexcept { return keepWhiteSpace; }

    juce::String serialize() const override;

    /** Reads the text form. A stream that does not start with a text-search
        operator is left alone; a failure after the operator leaves the kind
        and the options read stored and the tokens taken. */
    bool parse (TokenStream& stream) override;

    /** Reads a text with the shared value scanner. */
    bool parseText (const juce::String& text);

    bool operator== (const TextSearch& other) const noexcept;
    bool operator!= (const TextSearch& other) const noexcept { return ! operator== (other); }

private:
    bool matchCase = false;
    bool keepWhiteSpace = false;
    int32_t kind = none;
    juce::String text;
};
}
