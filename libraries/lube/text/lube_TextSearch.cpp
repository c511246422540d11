#include <lube/text/lube_TextSearch.h>

#include <lube/text/lube_TextSource.h>
#include <lube/text/lube_TokenReaders.h>
#include <lube/text/lube_TokenStream.h>
#include <lube/text/lube_ValueScanner.h>
#include <skarn_text/skarn_Strings.h>

#include <unicode/uchar.h>

namespace lube
{
namespace
{
const char* operatorText (int32_t kind)
{
    switch (kind)
    {
        case TextSearch::equal: return "*=";
        case TextSearch::startsWith: return "*^";
        case TextSearch::contains: return "*/";
        case TextSearch::endsWith: return "*$";
        default: return "";
    }
}

/** Each code point replaced by its simple case folding, so that comparing two
    folded texts ignores letter case character by character (accents stay). */
juce::String foldCase (const juce::String& text)
{
    juce::String folded;
    folded.preallocateBytes (text.getNumBytesAsUTF8() + 4);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        folded += (juce::juce_wchar) u_foldCase ((UChar32) *p, U_FOLD_CASE_DEFAULT);
    return folded;
}
}

TextSearch::TextSearch() = default;

TextSearch::TextSearch (const juce::String& pattern, int32_t searchKind, bool shouldMatchCase, bool shouldKeepWhiteSpace)
    : matchCase (shouldMatchCase), keepWhiteSpace (shouldKeepWhiteSpace), kind (searchKind), text (pattern)
{
}

TextSearch::TextSearch (const TextSearch& other)
    : Object (other), Serializable (other), matchCase (other.matchCase), keepWhiteSpace (other.keepWhiteSpace),
      kind (other.kind), text (other.text)
{
}

TextSearch& TextSearch::operator= (const TextSearch& other)
{
    matchCase = other.matchCase;
    keepWhiteSpace = other.keepWhiteSpace;
    kind = other.kind;
    text = other.text;
    return *this;
}

bool TextSearch::operator== (const TextSearch& other) const noexcept
{
    return matchCase == other.matchCase && keepWhiteSpace == other.keepWhiteSpace && kind == other.kind
           && text == other.text;
}

bool TextSearch::matches (const juce::String& candidate) const
{
    auto pattern = text;
    auto subject = candidate;

    if (! keepWhiteSpace)
    {
        pattern = skarn::collapseWhitespace (pattern);
        subject = skarn::collapseWhitespace (subject);
    }

    if (pattern.isEmpty())
        return true;

    if (kind < equal || kind > endsWith)
        return false;

    if (! matchCase)
    {
        pattern = foldCase (pattern);
        subject = foldCase (subject);
    }

    switch (kind)
    {
        case equal: return subject == pattern;
        case startsWith: return subject.startsWith (pattern);
        case contains: return subject.contains (pattern);
        case endsWith: return subject.endsWith (pattern);
        default: return false;
    }
}

juce::String TextSearch::serialize() const
{
    juce::String result (operatorText (kind));

    if (keepWhiteSpace)
        result << "_";
    if (matchCase)
        result << "-";

    if (tokenreaders::isPlainIdentifier (text))
        result << text;
    else
        result << skarn::encodeString (text, '"', '\\');

    return result;
}

bool TextSearch::parse (TokenStream& stream)
{
    const auto op = stream.peek (1);
    if (op < tokenkinds::searchEqual || op > tokenkinds::searchEndsWith)
        return false;

    stream.accept (op);
    kind = op - tokenkinds::searchEqual;
    matchCase = false;
    keepWhiteSpace = false;

    for (;;)
    {
        if (! keepWhiteSpace && stream.accept (tokenkinds::underscore))
            keepWhiteSpace = true;
        else if (! matchCase && stream.accept (tokenkinds::minus))
            matchCase = true;
        else
            break;
    }

    juce::String pattern;
    if (! tokenreaders::readStringToken (stream, pattern))
        return false;

    text = pattern;
    return true;
}

bool TextSearch::parseText (const juce::String& textToRead)
{
    StringTextSource source (textToRead, 0, -1);
    TokenStream stream (&source, &ValueScanner::getInstance());
    return parse (stream);
}
}
