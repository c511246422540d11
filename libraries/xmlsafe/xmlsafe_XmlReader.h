#pragma once

// The one entry point for reading XML that comes from outside the program:
// files, network answers, documents. Text is parsed by expat, a parser built
// for hostile input, and the juce::XmlElement tree is built from its events,
// within limits on size, nesting depth and element count. juce::XmlDocument
// is never given such text. A failure names the source, the line and what
// is wrong, and gives no tree at all.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace xmlsafe
{
struct Limits
{
    /** Bytes of the document (a larger document is refused unread). */
    size_t maxBytes = size_t (64) << 20;
    /** Elements open at one time. */
    int maxDepth = 256;
    /** Elements and text elements of the whole tree. */
    size_t maxElements = 4'000'000;
    /** Characters of text and attribute values after entities are expanded. */
    size_t maxTextBytes = size_t (256) << 20;
    /** Attributes of one element: each is added after a look at those before. */
    int maxAttributesPerElement = 256;
    /** Different attribute names in the document: each new one is kept for
        the process's lifetime by the framework. */
    size_t maxAttributeNames = 4096;
};

class Result
{
public:
    /** The tree, or null on failure. */
    std::unique_ptr<juce::XmlElement> element;

    /** Where the text came from (a path, or a name such as "update answer"). */
    juce::String source;
    /** The line of the failure (1 is the first), 0 when it has none. */
    int line = 0;
    /** What is wrong; empty on success. */
    juce::String what;

    bool wasOk() const noexcept { return element != nullptr; }
    explicit operator bool() const noexcept { return wasOk(); }

    /** "<source>, line <n>: <what>" (without the line when it has none); empty on success. */
    juce::String getErrorMessage() const;
};

/** Parses bytes; their encoding comes from a byte-order mark or the XML
    declaration (UTF-8 when neither says otherwise). Text outside the root
    element, a second root, unfinished markup and entity declarations are
    refused. Text that is only white space between elements is left out, as
    juce::XmlDocument does. */
Result parse (const void* data, size_t size, const juce::String& source, const Limits& limits = {});

/** Parses text that is already decoded (its XML declaration's encoding is ignored). */
Result parse (const juce::String& text, const juce::String& source, const Limits& limits = {});

/** Reads and parses a file; the source is its full path. */
Result parseFile (const juce::File& file, const Limits& limits = {});
} // namespace xmlsafe
