#include "skarn_FileHelpers.h"

#include <cmath>
#include <sys/stat.h>

namespace skarn
{
namespace
{
// One decimal, the half rounded away from zero (the framework's number
// formatting rounds the binary value instead).
juce::String oneDecimal (double value)
{
    const auto tenths = (int64_t) std::round (value * 10.0);
    const auto whole = tenths / 10;
    const auto digit = std::abs (tenths % 10);
    return juce::String ((juce::int64) whole) + "." + juce::String ((int) digit);
}

constexpr int64_t kilo = 1024, mega = kilo * 1024, giga = mega * 1024;

ProgramStarter& starter()
{
    static ProgramStarter s;
    return s;
}

bool startChildProcess (const juce::StringArray& arguments)
{
    // The process object may go: the file manager keeps running by itself.
    juce::ChildProcess process;
    return process.start (arguments, 0);
}
}

juce::String formatByteSize (int64_t bytes)
{
    if (bytes == 0)
        return {};
    if (bytes == 1)
        return "1 " + TRANS ("Byte");
    if (bytes < kilo)
        return juce::String ((juce::int64) bytes) + " " + TRANS ("Bytes");
    if (bytes < mega)
        return oneDecimal ((double) bytes / (double) kilo) + " " + TRANS ("KB");
    if (bytes < giga)
        return oneDecimal ((double) bytes / (double) mega) + " " + TRANS ("MB");
    return oneDecimal ((double) bytes / (double) giga) + " " + TRANS ("GB");
}

void splitByteSize (int64_t bytes, int64_t& value, int& unit)
{
    if (bytes == 0 || bytes == 1)
    {
        value = 1;
        unit = 0;
    }
    else if (bytes < kilo)
    {
        value = bytes;
        unit = 0;
    }
    else if (bytes < mega)
    {
        value = bytes / kilo;
        unit = 1;
    }
    else if (bytes < giga)
    {
        value = bytes / mega;
        unit = 2;
    }
    else
    {
        value = bytes / giga;
        unit = 3;
    }
}

juce::String toForwardSlashes (const juce::String& path)
{
    return path.replaceCharacter ('\\', '/');
}

juce::File getNonexistentFile (const juce::File& file)
{
    if (! file.exists())
        return file;

    const auto folder = file.getParentDirectory();
    const auto name = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();
    for (int i = 0;; ++i)
    {
        auto candidate = folder.getChildFile (name + "_" + juce::String (i) + extension);
        if (! candidate.exists())
            return candidate;
    }
}

juce::File replaceExistingFile (const juce::File& file)
{
    if (file.isDirectory())
        return {};
    if (file.existsAsFile())
        file.deleteFile();
    return file;
}

void filesFromStrings (const juce::StringArray& paths, std::vector<juce::File>& files)
{
    files.resize ((size_t) paths.size());
    for (int i = 0; i < paths.size(); ++i)
        files[(size_t) i] = juce::File (paths[i]);
}

juce::String getSpecialFolderPath (int folderId)
{
    using F = juce::File;
    auto path = [] (F::SpecialLocationType type) { return F::getSpecialLocation (type).getFullPathName(); };
    switch ((SpecialFolder) folderId)
    {
        case SpecialFolder::desktop: return path (F::userDesktopDirectory);
        case SpecialFolder::personal:
        case SpecialFolder::commonDocuments: return path (F::userDocumentsDirectory);
        case SpecialFolder::music: return path (F::userMusicDirectory);
        case SpecialFolder::video: return path (F::userMoviesDirectory);
        case SpecialFolder::pictures: return path (F::userPicturesDirectory);
        case SpecialFolder::appData:
        case SpecialFolder::localAppData: return path (F::userApplicationDataDirectory);
        case SpecialFolder::commonAppData: return path (F::commonApplicationDataDirectory);
        case SpecialFolder::profile: return path (F::userHomeDirectory);
        case SpecialFolder::windows:
        case SpecialFolder::programFiles: break;
    }
    return {};
}

juce::String getWindowsFolder()
{
    return getSpecialFolderPath ((int) SpecialFolder::windows);
}

bool pathExists (const juce::String& path, bool filesOnly)
{
    // No error boxes to switch off on this platform.
    if (path.isEmpty())
        return false;

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return false;

    return ! (filesOnly && S_ISDIR (info.st_mode));
}

int64_t getFileSize (const juce::String& path)
{
    if (path.isEmpty())
        return 0;

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) != 0)
        return 0;
    return (int64_t) info.st_size;
}

bool showInExplorer (const juce::File& file)
{
    if (! file.exists())
        return false;

    // The folder goes as one argument, never through a shell.
    const juce::StringArray arguments { "xdg-open", file.getParentDirectory().getFullPathName() };
    if (const auto& custom = starter())
        return custom (arguments);
    return startChildProcess (arguments);
}

void setProgramStarter (ProgramStarter s)
{
    starter() = std::move (s);
}
} // namespace skarn
