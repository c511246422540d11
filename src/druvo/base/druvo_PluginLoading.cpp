#include <druvo/base/druvo_PluginLoading.h>

namespace druvo
{
juce::String getVideoPluginFileName()
{
   #if JUCE_WINDOWS
    return "Ondrix.dll";
   #else
    return juce::String ("Ondrix") + ".so";
   #endif
}

juce::Array<juce::File> getVideoPluginFolders()
{
    juce::Array<juce::File> folders;
    folders.add (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                     .getChildFile ("Quorvel").getChildFile ("Plugins"));
    const auto named = juce::SystemStats::getEnvironmentVariable ("TANDRO_VIDEO_PLUGIN_FOLDER", {});
    if (named.isNotEmpty() && juce::File::isAbsolutePath (named))
        folders.add (juce::File (named));
    return folders;
}

bool isLoadableVideoPluginPath (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile() || file.getFileName() != getVideoPluginFileName())
        return false;
    // The real folders: a link inside the plug-in folder that points
    // elsewhere does not make its target loadable.
    const auto folder = file.getLinkedTarget().getParentDirectory();
    for (const auto& allowed : getVideoPluginFolders())
        if (allowed.isDirectory() && folder == allowed.getLinkedTarget())
            return true;
    return false;
}

} // namespace druvo
