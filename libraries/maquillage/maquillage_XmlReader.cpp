#include "maquillage_XmlReader.h"

#include <xmlsafe/xmlsafe_XmlReader.h>

#include <string>
#include <vector>

namespace maquillage::detail
{
namespace
{
// A structural scan of a document before the framework parses it. The
// framework's parser reports no position and recurses once per nesting level,
// so this scan finds the line where a document breaks and refuses documents
// nested deeper than maxXmlNesting before the parser ever sees them.
class StructureScan
{
public:
    explicit StructureScan (const juce::String& text)
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            chars.push_back (*p);
    }

    /** True when the document is well formed as far as the scan checks. */
    bool run()
    {
        bool sawRoot = false;

        while (pos < chars.size())
        {
            const auto c = chars[pos];

            if (c == '<')
            {
                if (startsWith ("<!--"))
                {
                    if (! skipPast ("-->", 4))
                        return fail (pos, "unterminated comment");
                }
                else if (startsWith ("<![CDATA["))
                {
                    if (stack.empty())
                        return fail (pos, "text outside the root element");
                    if (! skipPast ("]]>", 9))
                        return fail (pos, "unterminated CDATA section");
                }
                else if (startsWith ("<?"))
                {
                    if (! skipPast ("?>", 2))
                        return fail (pos, "unterminated processing instruction");
                }
                else if (startsWith ("<!"))
                {
                    if (! skipDeclaration())
                        return fail (pos, "unterminated declaration");
                }
                else if (startsWith ("</"))
                {
                    if (! readEndTag())
                        return false;
                }
                else
                {
                    if (stack.empty() && sawRoot)
                        return fail (pos, "more than one root element");
                    sawRoot = true;
                    if (! readStartTag())
                        return false;
                }
            }
            else if (c == '&')
            {
                if (! readEntity())
                    return false;
            }
            else
            {
                if (stack.empty() && ! isBlank (c))
                    return fail (pos, "text outside the root element");
                ++pos;
            }
        }

        if (! stack.empty())
            return fail (stack.back().start, "unmatched tags");
        if (! sawRoot)
            return fail (pos, "no root element");
        return true;
    }

    int errorLine = 1;
    juce::String reason;

private:
    struct Open
    {
        std::u32string name;
        size_t start;
    };

    static bool isBlank (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.' || c > 127;
    }

    bool startsWith (const char* s) const noexcept
    {
        size_t i = pos;
        for (; *s != 0; ++s, ++i)
            if (i >= chars.size() || chars[i] != (juce::juce_wchar) (unsigned char) *s)
                return false;
        return true;
    }

    bool skipPast (const char* terminator, size_t openerLength)
    {
        const auto start = pos;
        pos += openerLength;
        while (pos < chars.size())
        {
            if (startsWith (terminator))
            {
                pos += std::char_traits<char>::length (terminator);
                return true;
            }
            ++pos;
        }
        pos = start;
        return false;
    }

    bool skipDeclaration()
    {
        const auto start = pos;
        int brackets = 0;
        for (pos += 2; pos < chars.size(); ++pos)
        {
            const auto c = chars[pos];
            if (c == '[')
                ++brackets;
            else if (c == ']')
                --brackets;
            else if (c == '>' && brackets <= 0)
            {
                ++pos;
                return true;
            }
        }
        pos = start;
        return false;
    }

    void skipBlanks() noexcept
    {
        while (pos < chars.size() && isBlank (chars[pos]))
            ++pos;
    }

    std::u32string readName()
    {
        std::u32string name;
        while (pos < chars.size() && isNameChar (chars[pos]))
            name.push_back ((char32_t) chars[pos++]);
        return name;
    }

    bool readStartTag()
    {
        const auto start = pos++;
        auto name = readName();
        if (name.empty())
            return fail (start, "tag name missing");

        for (;;)
        {
            skipBlanks();
            if (pos >= chars.size())
                return fail (start, "unterminated tag");

            const auto c = chars[pos];
            if (c == '/')
            {
                ++pos;
                if (pos >= chars.size() || chars[pos] != '>')
                    return fail (pos, "illegal character in tag");
                ++pos;
                return true;
            }
            if (c == '>')
            {
                ++pos;
                if (stack.size() >= (size_t) maxXmlNesting)
                    return fail (start, "nesting deeper than " + juce::String (maxXmlNesting) + " levels");
                stack.push_back ({ std::move (name), start });
                return true;
            }

            const auto attributeStart = pos;
            if (readName().empty())
                return fail (attributeStart, "illegal character in tag");
            skipBlanks();
            if (pos >= chars.size() || chars[pos] != '=')
                return fail (attributeStart, "expected '=' after attribute name");
            ++pos;
            skipBlanks();
            if (pos >= chars.size() || (chars[pos] != '"' && chars[pos] != '\''))
                return fail (attributeStart, "expected a quoted attribute value");
            const auto quote = chars[pos++];
            while (pos < chars.size() && chars[pos] != quote)
            {
                if (chars[pos] == '<')
                    return fail (pos, "illegal character in attribute value");
                if (chars[pos] == '&')
                {
                    if (! readEntity())
                        return false;
                }
                else
                    ++pos;
            }
            if (pos >= chars.size())
                return fail (attributeStart, "unterminated attribute value");
            ++pos;
        }
    }

    bool readEndTag()
    {
        const auto start = pos;
        pos += 2;
        auto name = readName();
        skipBlanks();
        if (pos >= chars.size() || chars[pos] != '>')
            return fail (start, "unterminated tag");
        ++pos;
        if (stack.empty() || stack.back().name != name)
            return fail (start, "unmatched tags");
        stack.pop_back();
        return true;
    }

    bool readEntity()
    {
        const auto start = pos++;
        std::u32string body;
        while (pos < chars.size() && chars[pos] != ';' && body.size() < 12)
            body.push_back ((char32_t) chars[pos++]);
        if (pos >= chars.size() || chars[pos] != ';')
            return fail (start, "illegal escape sequence");
        ++pos;

        if (body == U"amp" || body == U"lt" || body == U"gt" || body == U"quot" || body == U"apos")
            return true;

        if (body.size() > 1 && body[0] == '#')
        {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            size_t i = hex ? 2 : 1;
            if (i >= body.size())
                return fail (start, "illegal escape sequence");
            for (; i < body.size(); ++i)
            {
                const auto d = (juce::juce_wchar) body[i];
                if (! (hex ? juce::CharacterFunctions::getHexDigitValue (d) >= 0
                           : (d >= '0' && d <= '9')))
                    return fail (start, "illegal escape sequence");
            }
            return true;
        }

        return fail (start, "unknown entity");
    }

    bool fail (size_t at, const juce::String& why)
    {
        int line = 1;
        for (size_t i = 0; i < at && i < chars.size(); ++i)
            if (chars[i] == '\n')
                ++line;
        errorLine = line;
        reason = why;
        return false;
    }

    std::vector<juce::juce_wchar> chars;
    size_t pos = 0;
    std::vector<Open> stack;
};
}

std::unique_ptr<juce::XmlElement> parseSkinXml (const juce::String& text, const juce::String& documentName,
                                                juce::String& error)
{
    error.clear();

    if (text.trim().isEmpty())
    {
        error = documentName + ":1: empty document";
        return {};
    }

    StructureScan scan (text);
    if (! scan.run())
    {
        error = documentName + ":" + juce::String (scan.errorLine) + ": " + scan.reason;
        return {};
    }

    // The structure scan above already holds the nesting to its own limit.
    xmlsafe::Limits limits;
    limits.maxDepth = juce::jmax (limits.maxDepth, maxXmlNesting + 1);
    auto parsed = xmlsafe::parse (text, documentName, limits);
    if (! parsed)
    {
        error = documentName + ":" + juce::String (parsed.line > 0 ? parsed.line : scan.errorLine) + ": "
                + (parsed.what.isNotEmpty() ? parsed.what : juce::String ("not an XML document"));
        return {};
    }

    return std::move (parsed.element);
}

const juce::String* findAttribute (const juce::XmlElement& element, const char* name)
{
    const int count = element.getNumAttributes();
    for (int i = 0; i < count; ++i)
    {
        const auto& attributeName = element.getAttributeName (i);
        if (attributeName.equalsIgnoreCase (name))
        {
            // The value by index: a reference into the element that lives as long as it does.
            return &element.getStringAttribute (attributeName);
        }
    }
    return nullptr;
}

bool readFrameworkBool (const juce::String& text)
{
    const auto first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::XmlElement* getChildPath (const juce::XmlElement& element, const juce::String& path)
{
    const auto* current = &element;
    for (const auto& step : juce::StringArray::fromTokens (path, "/", {}))
    {
        const juce::XmlElement* found = nullptr;
        for (auto* child = current->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (step))
            {
                found = child;
                break;
            }
        if (found == nullptr)
            return nullptr;
        current = found;
    }
    return const_cast<juce::XmlElement*> (current);
}

juce::String getLeadingText (const juce::XmlElement& element)
{
    if (auto* first = element.getFirstChildElement())
        if (first->isTextElement())
            return first->getText();
    return {};
}

juce::XmlElement::TextFormat storedDocumentFormat()
{
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    return format;
}
}
