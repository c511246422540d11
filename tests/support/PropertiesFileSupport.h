#pragma once

// Settings files of the framework's properties format, written and read by
// hand in tests (a PROPERTIES element with one VALUE element per key).

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace tandro::test
{
/** Writes the pairs as a properties file, making its folder. False when it
    could not be written. */
bool writePropertiesFile (const juce::File& file, std::initializer_list<std::pair<const char*, const char*>> pairs);

/** The text stored under the key: "<absent>" when the key is not there,
    "<no file>" when the file cannot be read. */
juce::String readPropertiesFileValue (const juce::File& file, const juce::String& key);
}
