#pragma once

// A query read from text: "all", "none" or "@ in " with an id selection.

#include <stuff/stuff_Query.h>

#include <memory>

namespace stuff
{
/** Keeps the text it was given and the query read from it. Valid when the
    text held a valid query; it writes its source text unchanged. */
class ParsedQuery : public Query
{
public:
    ParsedQuery();
    explicit ParsedQuery (const juce::String& text);
    ParsedQuery (const ParsedQuery& other);
    ~ParsedQuery() override;

    /** The same text again changes nothing and answers true; an empty text
        leaves no query (and answers true); otherwise the text is read and the
        answer is whether the result is valid. */
    bool parse (const juce::String& text);
    using Query::parse;

    ParsedQuery* clone() const override { return new ParsedQuery (*this); }
    void toString (juce::String& text) const override { text = source; }

    /** The query read from the text, or null. */
    const Query* getParsed() const noexcept { return parsed.get(); }

    /** The query of a text, or null when it does not read as one. Text after
        a complete query is ignored. */
    static std::unique_ptr<Query> parseText (const juce::String& text);

protected:
    bool isValidImpl() const override;
    void doSelect (const Rows* rows, lube::IndexFilter& filter) const override;

private:
    juce::String source;
    std::unique_ptr<Query> parsed;
};
}
