#include "gorvi_CollectionDocument.h"

#include <druvo/druvo_CollectionPort.h>
#include <program/program_Program.h>

namespace gorvi
{
juce::File getDefaultCollectionFolder()
{
    const auto base = program::Program::getInstance() != nullptr
                          ? program::getApplicationDataDirectory()
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    auto folder = base.getChildFile ("Collections");
    folder.createDirectory();
    return folder;
}

bool CollectionDocument::open (const juce::File& file, settings::SettingsManager* settings)
{
    auto collection = tracks_db::Collection::create (file, settings);
    if (collection == nullptr)
        return false;
    druvo::getCollectionPort().setReference (collection);
    return true;
}

bool CollectionDocument::openAtStartup (settings::SettingsManager* settings, const juce::StringArray& requested)
{
    juce::File wanted;
    for (const auto& path : requested)
        if (juce::File::isAbsolutePath (path) && path.endsWithIgnoreCase (".tandrodb"))
        {
            wanted = juce::File (path);
            break;
        }
    if (wanted == juce::File())
        wanted = getDefaultCollectionFolder().getChildFile (defaultFileName);

    wanted.getParentDirectory().createDirectory();
    if (open (wanted, settings))
        return true;

    // Not a collection: its bytes stay as they are, a new collection takes a
    // free name beside it.
    juce::Logger::writeToLog ("Not a collection, left untouched: " + wanted.getFullPathName());
    return open (wanted.getNonexistentSibling (true), settings);
}
} // namespace gorvi
