#include <druvo/settings/druvo_DefaultFolders.h>

#include <program/program_Program.h>

namespace druvo
{
namespace
{
juce::File made (const juce::File& folder)
{
    if (! folder.isDirectory())
        (void) folder.createDirectory();
    return folder;
}
} // namespace

juce::File getDefaultCollectionFolder()
{
    juce::String maker ("Quorvel");
    if (auto* running = program::Program::getInstance())
        if (running->getMakerName().isNotEmpty())
            maker = running->getMakerName();
    return made (juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile (maker));
}

juce::File getDefaultSamplesFolder (const juce::File& collectionFolder)
{
    return made (collectionFolder.getChildFile ("Samples"));
}

juce::File getDefaultRecordingsFolder (const juce::File& collectionFolder)
{
    return made (collectionFolder.getChildFile ("Recordings"));
}
} // namespace druvo
