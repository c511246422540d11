#pragma once

// The collection document operations: they act on the global collection
// port (druvo::getCollectionPort).

#include <juce_core/juce_core.h>

namespace settings { class SettingsManager; }

namespace gorvi
{
/** The default folder of collection files (the program's application-data
    folder's "Collections"), created when missing. */
juce::File getDefaultCollectionFolder();

class CollectionDocument
{
public:
    /** The name of the default collection file. */
    static constexpr const char* defaultFileName = "main.tandrodb";

    /** Opens the first requested collection file (a ".tandrodb" path among
        the arguments, absolute), else the default one, and puts it into the
        collection port. A file that cannot be opened as a collection is left
        untouched and a new collection is created beside it under a free
        name. False when no collection could be opened at all. */
    static bool openAtStartup (settings::SettingsManager* settings, const juce::StringArray& requested = {});

    /** Opens the file as the collection of the port; false (port unchanged)
        when it is not a collection. */
    static bool open (const juce::File& file, settings::SettingsManager* settings);
};
} // namespace gorvi
