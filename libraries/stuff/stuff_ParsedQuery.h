#pragma once

// A query read from text, as a Uri holds it after "?".

#include <stuff/stuff_ComposedQuery.h>

namespace stuff
{
/** Keeps the text it was given and the tree read from it (in a built
    query). Valid when the text held a valid query; it writes its source text
    unchanged. */
class ParsedQuery : public Query
{
public:
    ParsedQuery();
    explicit ParsedQuery (const juce::String& text);
    ParsedQuery (const ParsedQuery& other);
    ~ParsedQuery() override;

    /** The same text again changes nothing and answers true; an empty text
        leaves no tree (and answers true); otherwise the text is read and the
        answer is whether the result is valid. */
    bool parse (const juce::String& text);
    using Query::parse;

    ParsedQuery* clone() const override { return new ParsedQuery (*this); }
    using Query::toString;
    void toString (juce::String& text) const override { text = source; }

    /** The tree read from the text, or null. */
    const Query* getParsed() const noexcept { return built.getQuery(); }
    const BuiltQuery& getBuiltQuery() const noexcept { return built; }

protected:
    bool isValidImpl() const override;
    void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

private:
    juce::String source;
    BuiltQuery built;
};
}
