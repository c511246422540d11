#pragma once

// Reading XML from outside the program as a stream of events, for documents
// too large to hold as a tree (other programs' libraries run to gigabytes).
// The text is parsed by expat with the rules of the tree reader: entity
// declarations are refused, elements nest at most so deep, and a failure
// names the source, the line and what is wrong. No tree is built: a handler
// is told of each element, its attributes and its text as they are read, so
// memory stays bounded by one element's start tag and one run of text.
//
// A handler sees the events of a document before the document is known to
// be well formed: whatever it builds from them counts only once the result
// says the whole document was read.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string_view>

namespace xmlsafe
{
struct StreamLimits
{
    /** Bytes of the document (a larger document is refused when the reading reaches the limit). */
    juce::uint64 maxBytes = juce::uint64 (2) << 30;
    /** Elements open at one time. */
    int maxDepth = 256;
    /** Characters of one run of text, or of one element's attribute values, after entities are expanded. */
    size_t maxRunBytes = size_t (64) << 20;
    /** Bytes given to the parser at a time (and between two progress calls). */
    size_t blockBytes = size_t (1) << 20;
};

/** The attributes of one element as expat gives them: UTF-8, valid only during the call that
    receives them. */
class Attributes
{
public:
    explicit Attributes (const char** namesAndValues) noexcept;

    int size() const noexcept { return count; }
    std::string_view getName (int index) const noexcept;
    std::string_view getValue (int index) const noexcept;

    /** The named attribute's value, or nullptr when the element has none of that name. */
    const char* find (std::string_view name) const noexcept;
    bool contains (std::string_view name) const noexcept { return find (name) != nullptr; }

    /** The named attribute's value as text, or the fallback. */
    juce::String getString (std::string_view name, const juce::String& fallback = {}) const;

private:
    const char** pairs;
    int count = 0;
};

/** Told of a document's content in document order. Every call may stop the
    reading by returning false; the result then says it was stopped. */
class StreamHandler
{
public:
    virtual ~StreamHandler() = default;

    /** An element opens; the root is at depth 1. */
    virtual bool startElement (std::string_view name, const Attributes& attributes, int depth) = 0;

    /** The element opened last closes; depth is the one it opened at. */
    virtual bool endElement (std::string_view name, int depth)
    {
        juce::ignoreUnused (name, depth);
        return true;
    }

    /** The text between two tags, whole (entities, character references and
        CDATA sections joined into one run; comments and processing
        instructions left out), in UTF-8, with depth that of the element it is
        in. A run that is only white space is left out, as the tree reader does. */
    virtual bool text (std::string_view utf8, int depth)
    {
        juce::ignoreUnused (utf8, depth);
        return true;
    }

    /** After each block given to the parser: bytes read so far, and of the whole (0 when unknown). */
    virtual bool progress (juce::uint64 bytesRead, juce::uint64 totalBytes)
    {
        juce::ignoreUnused (bytesRead, totalBytes);
        return true;
    }
};

class StreamResult
{
public:
    /** Where the text came from (a path, or a name). */
    juce::String source;
    /** The line of the failure (1 is the first), 0 when it has none. */
    int line = 0;
    /** What is wrong; empty when the whole document was read. */
    juce::String what;
    /** True when the handler stopped the reading (what then says so). */
    bool stopped = false;
    /** Bytes of the document given to the parser. */
    juce::uint64 bytesRead = 0;

    bool wasOk() const noexcept { return what.isEmpty(); }
    explicit operator bool() const noexcept { return wasOk(); }

    /** "<source>, line <n>: <what>" (without the line when it has none); empty on success. */
    juce::String getErrorMessage() const;
};

/** Reads bytes in memory; their encoding comes from a byte-order mark or the
    XML declaration (UTF-8 when neither says otherwise, or when the declared
    encoding is one expat does not know). */
StreamResult parseStream (const void* data, size_t size, const juce::String& source, StreamHandler& handler,
                          const StreamLimits& limits = {});

/** Reads a stream from its position to its end. A declared encoding expat does
    not know is read as UTF-8 when the stream can go back to where it started. */
StreamResult parseStream (juce::InputStream& input, const juce::String& source, StreamHandler& handler,
                          const StreamLimits& limits = {});

/** Reads a file block by block; the source is its full path. */
StreamResult parseFileStream (const juce::File& file, StreamHandler& handler, const StreamLimits& limits = {});
} // namespace xmlsafe
