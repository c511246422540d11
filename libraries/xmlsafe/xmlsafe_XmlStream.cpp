#include <xmlsafe/xmlsafe_XmlStream.h>

#include "xmlsafe_Names.h"

#include <expat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace xmlsafe
{
Attributes::Attributes (const char** namesAndValues) noexcept : pairs (namesAndValues)
{
    if (pairs != nullptr)
        while (pairs[2 * count] != nullptr && pairs[2 * count + 1] != nullptr)
            ++count;
}

std::string_view Attributes::getName (int index) const noexcept
{
    return index >= 0 && index < count ? std::string_view (pairs[2 * index]) : std::string_view();
}

std::string_view Attributes::getValue (int index) const noexcept
{
    return index >= 0 && index < count ? std::string_view (pairs[2 * index + 1]) : std::string_view();
}

const char* Attributes::find (std::string_view name) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (name == pairs[2 * i])
            return pairs[2 * i + 1];
    return nullptr;
}

juce::String Attributes::getString (std::string_view name, const juce::String& fallback) const
{
    if (const auto* value = find (name))
        return juce::String::fromUTF8 (value);
    return fallback;
}

juce::String StreamResult::getErrorMessage() const
{
    if (wasOk())
        return {};
    auto message = source;
    if (line > 0)
        message << ", line " << line;
    return message + ": " + what;
}

namespace
{
// One pass of expat over a document, handing its events on as they come.
class EventPass
{
public:
    EventPass (StreamHandler& h, const StreamLimits& l, const char* encoding)
        : handler (h), limits (l), parser (XML_ParserCreate (encoding))
    {
        if (parser == nullptr)
            return;
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, &EventPass::onStart, &EventPass::onEnd);
        XML_SetCharacterDataHandler (parser, &EventPass::onText);
        XML_SetCommentHandler (parser, &EventPass::onComment);
        XML_SetProcessingInstructionHandler (parser, &EventPass::onInstruction);
        XML_SetEntityDeclHandler (parser, &EventPass::onEntityDeclaration);
        XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }

    ~EventPass()
    {
        if (parser != nullptr)
            XML_ParserFree (parser);
    }

    EventPass (const EventPass&) = delete;
    EventPass& operator= (const EventPass&) = delete;

    /** Gives the parser one block; false once the pass has ended in a failure or a stop. */
    bool feed (const char* data, size_t size, bool isFinal)
    {
        if (parser == nullptr)
            return false;
        const auto status = XML_Parse (parser, data, (int) size, isFinal ? XML_TRUE : XML_FALSE);
        bytesRead += size;
        if (status != XML_STATUS_OK && failure.isEmpty() && ! stopped)
        {
            failure = juce::String::fromUTF8 (XML_ErrorString (XML_GetErrorCode (parser)));
            failureLine = (int) XML_GetCurrentLineNumber (parser);
        }
        // expat tells of a tag, a comment or an attribute value only once it
        // has read the whole of it, and holds what it read of it meanwhile:
        // the bytes since the last event are the token still open.
        if (! ended() && ! isFinal && getUnfinishedBytes() > limits.maxRunBytes + tagAllowance)
        {
            failure = "a tag or comment is longer than " + juce::String ((juce::int64) limits.maxRunBytes) + " bytes";
            failureLine = (int) XML_GetCurrentLineNumber (parser);
        }
        if (! ended() && ! isFinal && ! handler.progress (bytesRead, totalBytes))
            stop();
        return ! ended();
    }

    bool ended() const noexcept { return failure.isNotEmpty() || stopped; }

    /** The bytes given to the parser after its last event: the token it has not finished. */
    juce::uint64 getUnfinishedBytes() const noexcept { return bytesRead > lastEventEnd ? bytesRead - lastEventEnd : 0; }

    /** The bytes to give next: at least the token still open, so that expat,
        which reads that token again from its start with every block, reads
        each byte a bounded number of times however long the token grows. */
    size_t nextBlockSize (size_t usual) const noexcept
    {
        return (size_t) std::min<juce::uint64> (std::max<juce::uint64> (usual, getUnfinishedBytes()), juce::uint64 (1) << 30);
    }

    // Names and markup of a start tag beside its values.
    static constexpr juce::uint64 tagAllowance = 1 << 16;

    /** Ends the pass as a refusal that is not the parser's (such as a size limit). */
    void refuse (const juce::String& what)
    {
        if (! ended())
        {
            failure = what;
            failureLine = 0;
        }
    }

    bool failedOnEncoding() const
    {
        return ! stopped && failure == juce::String::fromUTF8 (XML_ErrorString (XML_ERROR_UNKNOWN_ENCODING));
    }

    StreamResult result (const juce::String& source) const
    {
        StreamResult r;
        r.source = source;
        r.bytesRead = bytesRead;
        if (parser == nullptr)
            r.what = "out of memory";
        else if (stopped)
        {
            r.stopped = true;
            r.what = "the reading was stopped";
            r.line = failureLine;
        }
        else
        {
            r.what = failure;
            r.line = failureLine;
        }
        return r;
    }

    juce::uint64 totalBytes = 0;

private:
    static void XMLCALL onStart (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<EventPass*> (self)->start (name, attributes);
    }

    static void XMLCALL onEnd (void* self, const XML_Char* name)
    {
        static_cast<EventPass*> (self)->end (name);
    }

    static void XMLCALL onText (void* self, const XML_Char* text, int length)
    {
        static_cast<EventPass*> (self)->addText (text, length);
    }

    static void XMLCALL onComment (void* self, const XML_Char*) { static_cast<EventPass*> (self)->sawEvent(); }

    static void XMLCALL onInstruction (void* self, const XML_Char*, const XML_Char*)
    {
        static_cast<EventPass*> (self)->sawEvent();
    }

    static void XMLCALL onEntityDeclaration (void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                             const XML_Char*, const XML_Char*, const XML_Char*)
    {
        static_cast<EventPass*> (self)->fail ("entity declarations are not accepted");
    }

    // Where the event being told ends in the document's bytes.
    void sawEvent()
    {
        const auto index = XML_GetCurrentByteIndex (parser);
        if (index >= 0)
            lastEventEnd = (juce::uint64) index + (juce::uint64) std::max (0, XML_GetCurrentByteCount (parser));
    }

    void fail (const juce::String& what)
    {
        if (! ended())
        {
            failure = what;
            failureLine = (int) XML_GetCurrentLineNumber (parser);
        }
        XML_StopParser (parser, XML_FALSE);
    }

    void stop()
    {
        if (! ended())
        {
            stopped = true;
            failureLine = (int) XML_GetCurrentLineNumber (parser);
        }
        XML_StopParser (parser, XML_FALSE);
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        sawEvent();
        if (ended() || ! flushText())
            return;
        if (const auto* refused = names.firstRefused (name, attributes))
        {
            fail (juce::String::fromUTF8 (detail::refusedNameMessage (refused).c_str()));
            return;
        }
        if (depth >= limits.maxDepth)
        {
            fail ("elements are nested deeper than " + juce::String (limits.maxDepth) + " levels");
            return;
        }
        const Attributes list (attributes);
        size_t valueBytes = 0;
        for (int i = 0; i < list.size(); ++i)
            valueBytes += list.getValue (i).size();
        if (valueBytes > limits.maxRunBytes)
        {
            fail ("the attributes of an element are longer than " + juce::String ((juce::int64) limits.maxRunBytes) + " bytes");
            return;
        }
        ++depth;
        if (! handler.startElement (name, list, depth))
            stop();
    }

    void end (const XML_Char* name)
    {
        sawEvent();
        if (ended() || ! flushText())
            return;
        const auto closing = depth--;
        if (! handler.endElement (name, closing))
            stop();
    }

    void addText (const XML_Char* text, int length)
    {
        sawEvent();
        if (ended() || depth == 0 || length <= 0)
            return;
        if (pendingText.size() + (size_t) length > limits.maxRunBytes)
        {
            fail ("a text is longer than " + juce::String ((juce::int64) limits.maxRunBytes) + " bytes");
            return;
        }
        pendingText.append (text, (size_t) length);
    }

    // Hands on the text read since the last tag; false when the handler stopped.
    bool flushText()
    {
        if (pendingText.empty())
            return true;
        const bool onlyBlanks = pendingText.find_first_not_of (" \t\r\n") == std::string::npos;
        bool goOn = true;
        if (! onlyBlanks && depth > 0)
            goOn = handler.text (pendingText, depth);
        pendingText.clear();
        if (! goOn)
            stop();
        return goOn;
    }

    StreamHandler& handler;
    const StreamLimits& limits;
    XML_Parser parser;
    std::string pendingText;
    detail::NameCheck names;
    int depth = 0;
    juce::uint64 bytesRead = 0, lastEventEnd = 0;
    juce::String failure;
    int failureLine = 0;
    bool stopped = false;
};

juce::String tooLarge (juce::uint64 limit)
{
    return "the document is larger than " + juce::String ((juce::int64) limit) + " bytes";
}

StreamResult passOverMemory (const char* bytes, size_t size, const juce::String& source, StreamHandler& handler,
                             const StreamLimits& limits, const char* encoding, bool& encodingUnknown)
{
    EventPass pass (handler, limits, encoding);
    pass.totalBytes = size;
    if ((juce::uint64) size > limits.maxBytes)
        pass.refuse (tooLarge (limits.maxBytes));
    const size_t block = juce::jlimit ((size_t) 1, (size_t) 1 << 30, limits.blockBytes);
    size_t offset = 0;
    while (! pass.ended())
    {
        const auto length = std::min (pass.nextBlockSize (block), size - offset);
        const bool isFinal = offset + length == size;
        pass.feed (bytes + offset, length, isFinal);
        offset += length;
        if (isFinal)
            break;
    }
    encodingUnknown = pass.failedOnEncoding();
    return pass.result (source);
}

StreamResult passOverInput (juce::InputStream& input, const juce::String& source, StreamHandler& handler,
                            const StreamLimits& limits, const char* encoding, bool& encodingUnknown)
{
    EventPass pass (handler, limits, encoding);
    const auto length = input.getTotalLength();
    const auto remaining = length >= 0 ? length - input.getPosition() : (juce::int64) -1;
    pass.totalBytes = remaining > 0 ? (juce::uint64) remaining : 0;
    if (remaining >= 0 && (juce::uint64) remaining > limits.maxBytes)
        pass.refuse (tooLarge (limits.maxBytes));

    const size_t usual = juce::jlimit ((size_t) 1, (size_t) 1 << 30, limits.blockBytes);
    std::vector<char> block (usual);
    juce::uint64 total = 0;
    while (! pass.ended())
    {
        block.resize (pass.nextBlockSize (usual));
        const auto got = input.read (block.data(), (int) block.size());
        if (got < 0)
        {
            pass.refuse ("the document cannot be read");
            break;
        }
        total += (juce::uint64) got;
        if (total > limits.maxBytes)
        {
            pass.refuse (tooLarge (limits.maxBytes));
            break;
        }
        const bool isFinal = got == 0 || input.isExhausted();
        pass.feed (block.data(), (size_t) got, isFinal);
        if (isFinal)
            break;
    }
    encodingUnknown = pass.failedOnEncoding();
    return pass.result (source);
}
} // namespace

StreamResult parseStream (const void* data, size_t size, const juce::String& source, StreamHandler& handler,
                          const StreamLimits& limits)
{
    const auto* bytes = static_cast<const char*> (data);
    bool encodingUnknown = false;
    auto result = passOverMemory (bytes, size, source, handler, limits, nullptr, encodingUnknown);
    // The declaration comes before the first element, so nothing was handed
    // on yet: read again as UTF-8, as the tree reader does.
    if (encodingUnknown)
        result = passOverMemory (bytes, size, source, handler, limits, "UTF-8", encodingUnknown);
    return result;
}

StreamResult parseStream (juce::InputStream& input, const juce::String& source, StreamHandler& handler,
                          const StreamLimits& limits)
{
    const auto start = input.getPosition();
    bool encodingUnknown = false;
    auto result = passOverInput (input, source, handler, limits, nullptr, encodingUnknown);
    if (encodingUnknown && input.setPosition (start))
        result = passOverInput (input, source, handler, limits, "UTF-8", encodingUnknown);
    return result;
}

StreamResult parseFileStream (const juce::File& file, StreamHandler& handler, const StreamLimits& limits)
{
    StreamResult result;
    result.source = file.getFullPathName();
    if (! file.existsAsFile())
    {
        result.what = "the file does not exist";
        return result;
    }
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        result.what = "the file cannot be read: " + in.getStatus().getErrorMessage();
        return result;
    }
    return parseStream (in, file.getFullPathName(), handler, limits);
}
} // namespace xmlsafe
