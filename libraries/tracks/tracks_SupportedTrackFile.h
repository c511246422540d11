#pragma once

#include <juce_core/juce_core.h>

namespace tracks
{
/** The kind code of a path by its extension (last ".", any case): 1 ".mp3",
    2 ".m4a"/".aac", 3 ".wav", 4 ".aif"/".aiff", 7 ".ogg", 8 ".flac", 5 ".m3u",
    6 ".pls", 9 ".xml", 12 ".tlz"/".drux", 11 a path starting "http://", 14
    ".ac3"/".mp1"/".mp2"/".mpc", 15 ".mp4"/".m4v", 16 ".avi", 17 ".mpg"/".mpeg",
    18 ".mkv", 19 ".vob", 20 ".flv", 21 ".divx", 22 ".mov", 23 ".webm", 24 ".wmv",
    25 ".wma", 13 an existing folder, 0 anything else; first match wins. */
int isSupportedTrackFile (const juce::String& path);

/** The path as TagLib and MediaInfoLib take it on this platform (UTF-8);
    empty unless it names a regular file (core::checkRegularFile). */
std::string toMediaLibraryPath (const juce::File& file);
}
