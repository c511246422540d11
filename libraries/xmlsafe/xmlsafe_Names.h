#pragma once

// What both readers ask of the names they accept (private to the library).
// expat judges a name by the tables of the document's own encoding, and its
// tables do not agree: 0xAA (a feminine ordinal) is a letter of a name in
// ISO-8859-1 but U+00AA is no name character in UTF-8. Every tree and stream
// is written again in UTF-8, so a name is accepted only when it reads as a
// name in UTF-8 too.

#include <expat.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace xmlsafe::detail
{
class NameCheck
{
public:
    /** True when the UTF-8 name reads as an element name in a UTF-8 document. */
    bool readsAgain (const char* name)
    {
        bool plain = true;
        for (auto* c = name; *c != 0; ++c)
            plain = plain && (unsigned char) *c < 0x80;
        if (plain)
            return true; // expat's tables agree on ASCII
        const std::string key (name);
        if (const auto known = seen.find (key); known != seen.end())
            return known->second;
        const bool ok = parsesAsName (key);
        if (seen.size() < 1024)
            seen.emplace (key, ok);
        return ok;
    }

    /** The first of the element's name and its attributes' names that does not read again; null when all do. */
    const char* firstRefused (const char* element, const char** attributes)
    {
        if (! readsAgain (element))
            return element;
        for (auto** a = attributes; a != nullptr && a[0] != nullptr; a += 2)
            if (! readsAgain (a[0]))
                return a[0];
        return nullptr;
    }

private:
    static bool parsesAsName (const std::string& name)
    {
        auto* parser = XML_ParserCreate ("UTF-8");
        if (parser == nullptr)
            return false;
        const auto text = "<" + name + "/>";
        const bool ok = XML_Parse (parser, text.data(), (int) text.size(), XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree (parser);
        return ok;
    }

    std::unordered_map<std::string, bool> seen;
};

inline std::string refusedNameMessage (const char* name)
{
    return std::string ("the name \"") + name + "\" is no name in UTF-8, the encoding it would be written in";
}
} // namespace xmlsafe::detail
