#include <tracks/tracks_SupportedTrackFile.h>
#include <core/core_RegularFile.h>

namespace tracks
{
int isSupportedTrackFile (const juce::String& path)
{
    const int dot = path.lastIndexOfChar ('.');
    const auto extension = dot >= 0 ? path.substring (dot).toLowerCase() : juce::String();
    const auto is = [&extension] (std::initializer_list<const char*> names)
    {
        for (auto* n : names)
            if (extension == n)
                return true;
        return false;
    };

    if (is ({ ".mp3" })) return 1;
    if (is ({ ".m4a", ".aac" })) return 2;
    if (is ({ ".wav" })) return 3;
    if (is ({ ".aif", ".aiff" })) return 4;
    if (is ({ ".ogg" })) return 7;
    if (is ({ ".flac" })) return 8;
    if (is ({ ".m3u" })) return 5;
    if (is ({ ".pls" })) return 6;
    if (is ({ ".xml" })) return 9;
    if (is ({ ".tlz", ".drux" })) return 12;
    if (path.startsWith ("http://")) return 11;
    if (is ({ ".ac3", ".mp1", ".mp2", ".mpc" })) return 14;
    if (is ({ ".mp4", ".m4v" })) return 15;
    if (is ({ ".avi" })) return 16;
    if (is ({ ".mpg", ".mpeg" })) return 17;
    if (is ({ ".mkv" })) return 18;
    if (is ({ ".vob" })) return 19;
    if (is ({ ".flv" })) return 20;
    if (is ({ ".divx" })) return 21;
    if (is ({ ".mov" })) return 22;
    if (is ({ ".webm" })) return 23;
    if (is ({ ".wmv" })) return 24;
    if (is ({ ".wma" })) return 25;
    if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory()) return 13;
    return 0;
}

std::string toMediaLibraryPath (const juce::File& file)
{
    // TagLib and MediaInfoLib open by path and would wait on a FIFO or read a
    // device for ever: they get a path only when it names a regular file.
    if (! core::isRegularFile (file))
        return {};
    return file.getFullPathName().toStdString();
}
}
