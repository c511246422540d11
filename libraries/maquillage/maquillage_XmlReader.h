#pragma once

// The one place where the skin engine turns document text into XML elements.
// Internal to the library (not part of its interface).

#include <juce_core/juce_core.h>

#include <memory>

namespace maquillage::detail
{
/** Deepest element nesting a skin document may have. */
constexpr int maxXmlNesting = 1000;

/** Parses a skin document. On failure returns null and sets error to
    "<name>:<line>: <reason>"; an empty text fails with the reason "empty document". */
std::unique_ptr<juce::XmlElement> parseSkinXml (const juce::String& text, const juce::String& documentName,
                                                juce::String& error);

/** The first attribute whose name equals the given one ignoring ASCII case, or null. */
const juce::String* findAttribute (const juce::XmlElement& element, const char* name);

/** True when the element carries the attribute (names compared ignoring case). */
inline bool hasAttribute (const juce::XmlElement& element, const char* name)
{
    return findAttribute (element, name) != nullptr;
}

/** The attribute's value, or empty text. */
inline juce::String getAttribute (const juce::XmlElement& element, const char* name)
{
    if (auto* value = findAttribute (element, name))
        return *value;
    return {};
}

/** The framework's boolean reading: first non-blank character 1, t, T, y or Y. */
bool readFrameworkBool (const juce::String& text);

/** Follows a child path ("head/style"), one level at a time, matching element
    names ignoring ASCII case. */
juce::XmlElement* getChildPath (const juce::XmlElement& element, const juce::String& path);

/** The text of the element's first child when that child is text, else empty. */
juce::String getLeadingText (const juce::XmlElement& element);

/** How the engine writes the documents it keeps (stored states and
    settings): an XML declaration naming UTF-8, lines wrapped at 60
    characters, no DTD. */
juce::XmlElement::TextFormat storedDocumentFormat();
}
