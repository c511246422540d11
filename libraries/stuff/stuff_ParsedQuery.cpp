#include <stuff/stuff_ParsedQuery.h>

#include <stuff/stuff_QueryParser.h>

namespace stuff
{
ParsedQuery::ParsedQuery() = default;

ParsedQuery::ParsedQuery (const juce::String& text)
{
    parse (text);
}

ParsedQuery::ParsedQuery (const ParsedQuery& other) : lube::Object (other), Query (other), source (other.source), built (other.built)
{
}

ParsedQuery::~ParsedQuery() = default;

bool ParsedQuery::parse (const juce::String& text)
{
    if (text == source)
        return true;

    source = text;
    if (text.isEmpty())
    {
        built.reset();
        return true;
    }

    built.setQuery (QueryParser::parseText (text));
    return isValidImpl();
}

bool ParsedQuery::isValidImpl() const
{
    return built.isValid();
}

void ParsedQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    built.select (rows, filter);
}
}
