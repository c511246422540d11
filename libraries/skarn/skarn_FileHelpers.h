#pragma once

// Sizes, paths and folders for the widgets and the program's file code.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace skarn
{
/** A byte count as text: empty for 0, "1 Byte", "n Bytes" below 1024 and for
    negative counts, else KB, MB or GB with one decimal rounded half away from
    zero (1536 gives "1.5 KB", 1024 "1.0 KB"). The units are translated. */
juce::String formatByteSize (int64_t bytes);

/** A byte count as a whole number and a unit index: 0 bytes, 1 KB, 2 MB, 3 GB
    (the thresholds of formatByteSize, values truncated toward zero). 0 and 1
    both give 1 byte; negative counts give themselves in bytes. */
void splitByteSize (int64_t bytes, int64_t& value, int& unit);

/** The path with every backslash made a slash. */
juce::String toForwardSlashes (const juce::String& path);

/** The file itself when nothing is there, else the first free sibling
    name_0.ext, name_1.ext, ... */
juce::File getNonexistentFile (const juce::File& file);

/** Deletes an ordinary file at the path and gives the path back; a folder
    there gives the empty file (and stays); a free path is given back as is. */
juce::File replaceExistingFile (const juce::File& file);

/** Resizes the list to the number of paths; entry i is the file of path i. */
void filesFromStrings (const juce::StringArray& paths, std::vector<juce::File>& files);

/** Folder ids of the Windows shell that callers pass to getSpecialFolderPath. */
enum class SpecialFolder
{
    desktop = 0x0000,
    personal = 0x0005,
    music = 0x000d,
    video = 0x000e,
    appData = 0x001a,
    localAppData = 0x001c,
    windows = 0x0024,
    programFiles = 0x0026,
    pictures = 0x0027,
    profile = 0x0028,
    commonAppData = 0x0023,
    commonDocuments = 0x002e
};

/** The folder of a shell folder id, mapped to the framework's folders here
    (the user's XDG desktop, documents, music, videos and pictures, the
    settings folder, home); the folder is not created. Ids with no counterpart
    (the Windows and program folders among them) give an empty string. */
juce::String getSpecialFolderPath (int folderId);

/** The Windows folder: empty, there is none here. */
juce::String getWindowsFolder();

/** True when the path exists; with filesOnly, only when it is not a folder. */
bool pathExists (const juce::String& path, bool filesOnly);

/** The size in bytes, 0 when the path cannot be examined. */
int64_t getFileSize (const juce::String& path);

/** Starts a program with its arguments (each one argument, no shell);
    returns whether it started. */
using ProgramStarter = std::function<bool (const juce::StringArray& arguments)>;

/** Opens the file manager on the file's folder ("xdg-open" with the folder as
    its one argument). False, and nothing started, when the file does not exist. */
bool showInExplorer (const juce::File& file);

/** Replaces the program starter of showInExplorer (an empty one restores the
    default, which runs the program as a child process). For tests. */
void setProgramStarter (ProgramStarter starter);
} // namespace skarn
