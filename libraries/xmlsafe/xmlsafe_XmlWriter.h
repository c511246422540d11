#pragma once

// The program's writer of XML kept as one line of text (settings values,
// stored layouts). It writes every element, attribute and text of the tree
// as it is, with no line breaks or indentation anywhere, whatever text sits
// between elements or however long the attributes are.

#include <juce_core/juce_core.h>

namespace xmlsafe
{
/** The element and everything inside it, without an XML declaration. */
juce::String toSingleLine (const juce::XmlElement& element);
} // namespace xmlsafe
