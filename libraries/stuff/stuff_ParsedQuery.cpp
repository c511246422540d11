#include <stuff/stuff_ParsedQuery.h>

namespace stuff
{
namespace
{
bool isBlank (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\n'; }
bool isWordCharacter (juce::juce_wchar c) noexcept { return juce::CharacterFunctions::isLetterOrDigit (c); }

void skipBlanks (const juce::String& text, int& position)
{
    while (position < text.length() && isBlank (text[position]))
        ++position;
}

/** Consumes the word when it stands whole at the position. */
bool acceptWord (const juce::String& text, int& position, const char* word)
{
    const juce::String w (word);
    if (text.substring (position, position + w.length()) != w)
        return false;

    const int end = position + w.length();
    if (end < text.length() && isWordCharacter (text[end]))
        return false;

    position = end;
    return true;
}
}

ParsedQuery::ParsedQuery() = default;

ParsedQuery::ParsedQuery (const juce::String& text)
{
    parse (text);
}

ParsedQuery::ParsedQuery (const ParsedQuery& other)
    : lube::Object (other), Query (other), source (other.source), parsed (other.parsed != nullptr ? other.parsed->clone() : nullptr)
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
        parsed.reset();
        return true;
    }

    parsed = parseText (text);
    return isValidImpl();
}

std::unique_ptr<Query> ParsedQuery::parseText (const juce::String& text)
{
    int position = 0;
    skipBlanks (text, position);

    if (acceptWord (text, position, "none"))
        return std::make_unique<NoneQuery>();

    if (acceptWord (text, position, "all"))
        return std::make_unique<AllQuery>();

    if (position < text.length() && text[position] == '@')
    {
        ++position;
        skipBlanks (text, position);
        if (! acceptWord (text, position, "in"))
            return nullptr;

        lube::IdSelection ids;
        if (! ids.parseText (text.substring (position)))
            return nullptr;

        return std::make_unique<IdSelectionQuery> (ids);
    }

    return nullptr;
}

bool ParsedQuery::isValidImpl() const
{
    return parsed != nullptr && parsed->isValid();
}

void ParsedQuery::doSelect (const Rows* rows, lube::IndexFilter& filter) const
{
    if (parsed != nullptr)
        parsed->select (rows, filter);
}
}
