#include <xmlsafe/xmlsafe_XmlReader.h>

#include "xmlsafe_Names.h"

#include <expat.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace xmlsafe
{
namespace
{
class TreeBuilder
{
public:
    TreeBuilder (const Limits& l, XML_Parser p) : limits (l), parser (p) {}

    static void XMLCALL onStart (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (self)->start (name, attributes);
    }

    static void XMLCALL onEnd (void* self, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->end();
    }

    static void XMLCALL onText (void* self, const XML_Char* text, int length)
    {
        static_cast<TreeBuilder*> (self)->addText (text, length);
    }

    static void XMLCALL onEntityDeclaration (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                             const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->fail ("entity declarations are not accepted");
    }

    static void XMLCALL onComment (void* self, const XML_Char*) { static_cast<TreeBuilder*> (self)->sawEvent(); }

    static void XMLCALL onInstruction (void* self, const XML_Char*, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->sawEvent();
    }

    // Where the event being told ends in the document's bytes.
    void sawEvent()
    {
        const auto index = XML_GetCurrentByteIndex (parser);
        if (index >= 0)
            lastEventEnd = (size_t) index + (size_t) std::max (0, XML_GetCurrentByteCount (parser));
    }

    /** The bytes given to the parser after its last event: the token it has not finished. */
    size_t unfinishedBytes (size_t given) const noexcept { return given > lastEventEnd ? given - lastEventEnd : 0; }

    std::unique_ptr<juce::XmlElement> root;
    juce::String failure;
    int failureLine = 0;

    void fail (const juce::String& what)
    {
        if (failure.isEmpty())
        {
            failure = what;
            failureLine = (int) XML_GetCurrentLineNumber (parser);
        }
        XML_StopParser (parser, XML_FALSE);
    }

private:
    bool count (size_t textBytes)
    {
        textTotal += textBytes;
        if (textTotal > limits.maxTextBytes)
        {
            fail ("the text is longer than " + juce::String ((juce::int64) limits.maxTextBytes) + " bytes");
            return false;
        }
        return true;
    }

    bool countElement()
    {
        if (++elements > limits.maxElements)
        {
            fail ("more than " + juce::String ((juce::int64) limits.maxElements) + " elements");
            return false;
        }
        return true;
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        sawEvent();
        if (! failure.isEmpty())
            return;
        if (const auto* refused = nameCheck.firstRefused (name, attributes))
        {
            fail (juce::String::fromUTF8 (detail::refusedNameMessage (refused).c_str()));
            return;
        }
        flushText();
        if ((int) open.size() >= limits.maxDepth)
        {
            fail ("elements are nested deeper than " + juce::String (limits.maxDepth) + " levels");
            return;
        }
        if (! countElement())
            return;

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));
        // The framework looks through an element's attributes before adding
        // one, and keeps every name in one sorted table: both are bounded, so
        // that building stays linear in the document's size.
        int attributeCount = 0;
        for (auto** a = attributes; a[0] != nullptr && a[1] != nullptr; a += 2)
        {
            if (++attributeCount > limits.maxAttributesPerElement)
            {
                fail ("an element has more than " + juce::String (limits.maxAttributesPerElement) + " attributes");
                return;
            }
            if (! count (std::char_traits<char>::length (a[1])) || ! countName (a[0]))
                return;
            element->setAttribute (juce::Identifier (juce::String::fromUTF8 (a[0])), juce::String::fromUTF8 (a[1]));
        }

        open.push_back ({ std::move (element), {} });
    }

    void end()
    {
        sawEvent();
        if (! failure.isEmpty() || open.empty())
            return;
        flushText();
        auto closed = std::move (open.back());
        open.pop_back();
        // Appending walks the children before: they are put in front, last first.
        for (auto child = closed.children.rbegin(); child != closed.children.rend(); ++child)
            closed.element->prependChildElement (child->release());
        if (open.empty())
            root = std::move (closed.element);
        else
            open.back().children.push_back (std::move (closed.element));
    }

    bool countName (const char* name)
    {
        if (names.size() < limits.maxAttributeNames || names.count (name) != 0)
        {
            names.emplace (name);
            return true;
        }
        fail ("more than " + juce::String ((juce::int64) limits.maxAttributeNames) + " different attribute names");
        return false;
    }

    void addText (const XML_Char* text, int length)
    {
        sawEvent();
        if (! failure.isEmpty() || open.empty() || length <= 0)
            return;
        if (! count ((size_t) length))
            return;
        pendingText.append (text, (size_t) length);
    }

    void flushText()
    {
        if (pendingText.empty() || open.empty())
        {
            pendingText.clear();
            return;
        }
        const bool onlyBlanks = pendingText.find_first_not_of (" \t\r\n") == std::string::npos;
        if (! onlyBlanks && countElement())
            open.back().children.push_back (
                std::unique_ptr<juce::XmlElement> (juce::XmlElement::createTextElement (juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size()))));
        pendingText.clear();
    }

    const Limits& limits;
    XML_Parser parser;
    // An open element and the children it has so far.
    struct Open
    {
        std::unique_ptr<juce::XmlElement> element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;
    };
    std::vector<Open> open;
    std::unordered_set<std::string> names;
    detail::NameCheck nameCheck;
    std::string pendingText;
    size_t textTotal = 0, lastEventEnd = 0;
    size_t elements = 0;
};

Result run (const char* data, size_t size, const juce::String& source, const Limits& limits, const char* encoding)
{
    Result result;
    result.source = source;

    if (size > limits.maxBytes)
    {
        result.what = "the document is larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes";
        return result;
    }
    if (size > (size_t) INT_MAX)
    {
        result.what = "the document is too large";
        return result;
    }

    XML_Parser parser = XML_ParserCreate (encoding);
    if (parser == nullptr)
    {
        result.what = "out of memory";
        return result;
    }

    TreeBuilder builder (limits, parser);
    XML_SetUserData (parser, &builder);
    XML_SetElementHandler (parser, &TreeBuilder::onStart, &TreeBuilder::onEnd);
    XML_SetCharacterDataHandler (parser, &TreeBuilder::onText);
    XML_SetCommentHandler (parser, &TreeBuilder::onComment);
    XML_SetProcessingInstructionHandler (parser, &TreeBuilder::onInstruction);
    XML_SetEntityDeclHandler (parser, &TreeBuilder::onEntityDeclaration);
    XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);

    // Given in blocks, so that a token longer than any text the limits allow
    // (a tag, an attribute value, a comment) is refused as soon as it is,
    // not once expat has read the whole of it; each block is at least the
    // token still open, as expat reads that again from its start each time.
    constexpr size_t usualBlock = size_t (1) << 20;
    auto status = XML_STATUS_OK;
    size_t offset = 0;
    do
    {
        const auto length = std::min (size - offset, std::max (usualBlock, builder.unfinishedBytes (offset)));
        const bool isFinal = offset + length == size;
        status = XML_Parse (parser, data + offset, (int) length, isFinal ? XML_TRUE : XML_FALSE);
        offset += length;
        if (status == XML_STATUS_OK && ! isFinal && builder.failure.isEmpty()
            && builder.unfinishedBytes (offset) > limits.maxTextBytes + (size_t (1) << 16))
            builder.fail ("a tag or comment is longer than " + juce::String ((juce::int64) limits.maxTextBytes) + " bytes");
    } while (status == XML_STATUS_OK && builder.failure.isEmpty() && offset < size);

    if (builder.failure.isNotEmpty())
    {
        result.what = builder.failure;
        result.line = builder.failureLine;
    }
    else if (status != XML_STATUS_OK)
    {
        result.what = juce::String::fromUTF8 (XML_ErrorString (XML_GetErrorCode (parser)));
        result.line = (int) XML_GetCurrentLineNumber (parser);
    }
    else if (builder.root == nullptr)
    {
        result.what = "no element found";
    }
    else
    {
        result.element = std::move (builder.root);
    }

    XML_ParserFree (parser);
    return result;
}
} // namespace

juce::String Result::getErrorMessage() const
{
    if (wasOk())
        return {};
    auto message = source;
    if (line > 0)
        message << ", line " << line;
    return message + ": " + (what.isNotEmpty() ? what : juce::String ("unreadable"));
}

Result parse (const void* data, size_t size, const juce::String& source, const Limits& limits)
{
    const auto* bytes = static_cast<const char*> (data);
    auto result = run (bytes, size, source, limits, nullptr);
    // A declared encoding expat does not know (such as "windows-1252") is
    // read as UTF-8, the encoding every writer of ours uses.
    if (! result.wasOk() && result.what == juce::String::fromUTF8 (XML_ErrorString (XML_ERROR_UNKNOWN_ENCODING)))
        result = run (bytes, size, source, limits, "UTF-8");
    return result;
}

Result parse (const juce::String& text, const juce::String& source, const Limits& limits)
{
    const auto* utf8 = text.toRawUTF8();
    return run (utf8, text.getNumBytesAsUTF8(), source, limits, "UTF-8");
}

Result parseFile (const juce::File& file, const Limits& limits)
{
    Result result;
    result.source = file.getFullPathName();

    const auto size = file.getSize();
    if (! file.existsAsFile())
    {
        result.what = "the file does not exist";
        return result;
    }
    if (size < 0 || (juce::uint64) size > limits.maxBytes)
    {
        result.what = "the file is larger than " + juce::String ((juce::int64) limits.maxBytes) + " bytes";
        return result;
    }

    juce::MemoryBlock bytes;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        result.what = "the file cannot be read: " + in.getStatus().getErrorMessage();
        return result;
    }
    // The file may have grown since its size was read: never take more than the limit.
    in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);
    return parse (bytes.getData(), bytes.getSize(), file.getFullPathName(), limits);
}
} // namespace xmlsafe
