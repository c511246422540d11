// The one unit that includes MediaInfoLib: its build flags define UNICODE,
// which no other unit of the library sees (CMakeLists.txt).

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <lube/objects/lube_ImageLoading.h>

#include <MediaInfo/MediaInfo.h>
#include <ZenLib/Ztring.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tracks
{
namespace
{
using MediaInfoLib::Stream_Audio;
using MediaInfoLib::Stream_General;
using MediaInfoLib::Stream_Video;

// What is asked of MediaInfoLib, in this order; the child answers with the
// same list.
struct Field
{
    MediaInfoLib::stream_t kind;
    const wchar_t* name;
};
const Field fields[] = {
    { Stream_General, L"Album" },       { Stream_General, L"Title" },     { Stream_General, L"Performer" },
    { Stream_General, L"Author" },      { Stream_General, L"Comment" },   { Stream_General, L"Genre" },
    { Stream_General, L"Year" },        { Stream_General, L"Producer" },  { Stream_General, L"Label" },
    { Stream_Audio, L"Duration" },      { Stream_Video, L"Duration" },    { Stream_Audio, L"SamplingRate" },
    { Stream_Audio, L"BitDepth" },      { Stream_Audio, L"BitRate" },     { Stream_Video, L"Width" },
    { Stream_Video, L"Height" },        { Stream_Video, L"DisplayAspectRatio_String" },
    { Stream_Video, L"Codec_String" },  { Stream_Video, L"Format" },      { Stream_Video, L"BitDepth_String" },
    { Stream_Video, L"FrameRate" },     { Stream_Video, L"BitRate" },     { Stream_General, L"Cover" },
};
constexpr int fieldCount = (int) (sizeof (fields) / sizeof (fields[0]));

juce::String parameter (MediaInfoLib::MediaInfo& info, MediaInfoLib::stream_t kind, const wchar_t* name)
{
    const ZenLib::Ztring text (info.Get (kind, 0, name));
    return juce::String::fromUTF8 (text.To_UTF8().c_str());
}

void storeWhenNotEmpty (juce::String& field, const juce::String& text)
{
    if (text.isNotEmpty())
        field = text;
}

/** What MediaInfoLib said of one file: the fields' texts and the cover's bytes. */
struct MediaInfoAnswer
{
    juce::StringArray texts;
    juce::MemoryBlock cover;

    juce::String get (MediaInfoLib::stream_t kind, const wchar_t* name) const
    {
        for (int i = 0; i < fieldCount; ++i)
            if (fields[i].kind == kind && std::wcscmp (fields[i].name, name) == 0)
                return texts[i];
        return {};
    }
};

void writeAll (int pipe, const void* data, size_t size)
{
    const auto* at = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (pipe, at, size);
        if (written <= 0)
        {
            if (written < 0 && errno == EINTR)
                continue;
            ::_exit (3);
        }
        at += written;
        size -= (size_t) written;
    }
}

void writeRecord (int pipe, const void* data, uint32_t size)
{
    writeAll (pipe, &size, sizeof (size));
    writeAll (pipe, data, size);
}

// The child's whole life: MediaInfoLib reads the file, the answer goes down
// the pipe, and the child ends without running anything of the parent's.
[[noreturn]] void answerInChild (int pipe, const std::string& path, bool withCover)
{
    // A fault ends the child only: the program's crash reporter is not its own.
    for (const int fault : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPIPE })
        std::signal (fault, SIG_DFL);
    // Room for the library on top of what the parent had mapped already.
    struct rlimit limit {};
    if (::getrlimit (RLIMIT_AS, &limit) == 0)
    {
        size_t mapped = 0;
        if (FILE* status = std::fopen ("/proc/self/statm", "r"))
        {
            unsigned long pages = 0;
            if (std::fscanf (status, "%lu", &pages) == 1)
                mapped = (size_t) pages * (size_t) ::sysconf (_SC_PAGESIZE);
            std::fclose (status);
        }
        const auto wanted = (rlim_t) (mapped + mediaInfoMemoryLimit);
        if (mapped > 0 && (limit.rlim_max == RLIM_INFINITY || wanted <= limit.rlim_max))
        {
            limit.rlim_cur = wanted;
            ::setrlimit (RLIMIT_AS, &limit);
        }
    }
    try
    {
        MediaInfoLib::MediaInfo media;
        // MediaInfoLib hands the cover's bytes over only when asked to.
        if (withCover)
            media.Option (L"Cover_Data", L"base64");
        media.Open (ZenLib::Ztring().From_UTF8 (path));
        for (const auto& field : fields)
        {
            const auto text = ZenLib::Ztring (media.Get (field.kind, 0, field.name)).To_UTF8();
            writeRecord (pipe, text.data(), (uint32_t) text.size());
        }
        juce::MemoryBlock bytes;
        if (withCover && parameter (media, Stream_General, L"Cover").equalsIgnoreCase ("yes"))
            if (! decodeBase64 (parameter (media, Stream_General, L"Cover_Data"), bytes) || bytes.getSize() > lube::largestImageFileSize)
                bytes.reset();
        writeRecord (pipe, bytes.getData(), (uint32_t) bytes.getSize());
        media.Close();
    }
    catch (...)
    {
        ::_exit (2);
    }
    ::close (pipe);
    ::_exit (0);
}

// Reads the child's answer until it ends, fails or runs out of time.
bool readAnswer (int pipe, pid_t child, MediaInfoAnswer& answer)
{
    juce::MemoryBlock bytes;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + mediaInfoTimeLimitMs;
    char chunk[65536];
    bool ended = false;
    while (! ended)
    {
        const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
        if (left <= 0)
            break;
        struct pollfd wait { pipe, POLLIN, 0 };
        const int ready = ::poll (&wait, 1, (int) std::ceil (left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const auto got = ::read (pipe, chunk, sizeof (chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ended = got == 0;
        else if (bytes.getSize() + (size_t) got > lube::largestImageFileSize + (1u << 20))
            break;
        else
            bytes.append (chunk, (size_t) got);
        if (got <= 0)
            break;
    }
    if (! ended)
        ::kill (child, SIGKILL);
    int status = 0;
    while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (! ended || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return false;

    // fieldCount texts, then the cover.
    size_t at = 0;
    const auto* data = static_cast<const char*> (bytes.getData());
    for (int i = 0; i <= fieldCount; ++i)
    {
        uint32_t size = 0;
        if (bytes.getSize() - at < sizeof (size))
            return false;
        std::memcpy (&size, data + at, sizeof (size));
        at += sizeof (size);
        if (bytes.getSize() - at < size)
            return false;
        if (i < fieldCount)
            answer.texts.add (juce::String::fromUTF8 (data + at, (int) size));
        else
            answer.cover.replaceAll (data + at, size);
        at += size;
    }
    return at == bytes.getSize();
}

// MediaInfoLib may loop or take memory without bound on a damaged file
// (a crafted MPEG-4 video stream does both): it reads each file in a child
// process of its own, with a memory limit, which is ended when it runs out
// of time. A file it fails on is one the tagger cannot read.
bool askMediaInfo (const juce::File& file, bool withCover, MediaInfoAnswer& answer)
{
    const auto path = toMediaLibraryPath (file);
    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close (ends[0]);
        ::close (ends[1]);
        return false;
    }
    if (child == 0)
    {
        ::close (ends[0]);
        answerInChild (ends[1], path, withCover);
    }
    ::close (ends[1]);
    const bool read = readAnswer (ends[0], child, answer);
    ::close (ends[0]);
    return read;
}
} // namespace

bool decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream out (bytes, false);
    const auto clean = text.removeCharacters (" \r\n\t");
    if (clean.isEmpty() || clean.length() % 4 != 0 || ! clean.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="))
        return false;
    return juce::Base64::convertFromBase64 (out, clean);
}

bool MediaInfoTagger::readAll (bool readArtworkToo)
{
    auto& info = fileInfo;
    if (! info.file.existsAsFile())
        return false;
    MediaInfoAnswer media;
    if (! askMediaInfo (info.file, readArtworkToo, media))
        return false;

    storeWhenNotEmpty (info.album, media.get (Stream_General, L"Album"));
    storeWhenNotEmpty (info.title, media.get (Stream_General, L"Title"));
    auto artist = media.get (Stream_General, L"Performer");
    if (artist.isEmpty())
        artist = media.get (Stream_General, L"Author");
    storeWhenNotEmpty (info.artist, artist);
    storeWhenNotEmpty (info.comments, media.get (Stream_General, L"Comment"));
    storeWhenNotEmpty (info.genre, media.get (Stream_General, L"Genre"));
    if (const auto year = media.get (Stream_General, L"Year"); year.isNotEmpty())
        info.year = year.getIntValue();
    storeWhenNotEmpty (info.producer, media.get (Stream_General, L"Producer"));
    storeWhenNotEmpty (info.label, media.get (Stream_General, L"Label"));

    auto duration = media.get (Stream_Audio, L"Duration");
    if (duration.isEmpty())
        duration = media.get (Stream_Video, L"Duration");
    if (duration.isNotEmpty())
        info.duration = duration.getDoubleValue();
    if (const auto rate = media.get (Stream_Audio, L"SamplingRate"); rate.isNotEmpty())
        info.sampleRate = rate.getIntValue();
    if (const auto depth = media.get (Stream_Audio, L"BitDepth"); depth.isNotEmpty())
        info.bitDepth = (int16_t) depth.getIntValue();
    if (const auto bits = media.get (Stream_Audio, L"BitRate"); bits.isNotEmpty())
        info.bitRate = bits.getIntValue() / 1000;

    const auto width = media.get (Stream_Video, L"Width");
    const auto height = media.get (Stream_Video, L"Height");
    if (width.isNotEmpty() && height.isNotEmpty())
    {
        info.videoResolution = width + "x" + height;
        info.mediaType = 1;
        auto ratio = media.get (Stream_Video, L"DisplayAspectRatio_String");
        if (ratio.isNotEmpty() && ! ratio.containsChar (':'))
            ratio << ":1";
        info.aspectRatio = ratio;
    }
    // MediaInfoLib 23.04 leaves the old codec text empty; its format names the codec then.
    auto codec = media.get (Stream_Video, L"Codec_String");
    if (codec.isEmpty())
        codec = media.get (Stream_Video, L"Format");
    storeWhenNotEmpty (info.videoCodec, codec);
    storeWhenNotEmpty (info.colorBitDepth, media.get (Stream_Video, L"BitDepth_String"));
    if (const auto fps = media.get (Stream_Video, L"FrameRate"); fps.isNotEmpty())
        info.frameRate = fps.getDoubleValue();
    if (const auto bits = media.get (Stream_Video, L"BitRate"); bits.isNotEmpty())
        info.videoBitRate = bits.getIntValue() / 1000;

    if (readArtworkToo)
        info.artwork = coverOf (media.get (Stream_General, L"Cover"), media.cover);
    return true;
}

juce::Image MediaInfoTagger::coverOf (const juce::String& coverField, const juce::MemoryBlock& bytes)
{
    if (! coverField.equalsIgnoreCase ("yes"))
        return {};
    if (! bytes.isEmpty())
        if (auto image = lube::loadImage (bytes.getData(), bytes.getSize()); image.isValid())
            return image;
    // A cover MediaInfo cannot hand over as a picture: the artwork extractors
    // (a loaded video plug-in) may read it.
    return ArtworkExtractors::getInstance()->extract (fileInfo.file);
}

juce::Image MediaInfoTagger::readCover()
{
    if (! fileInfo.file.existsAsFile())
        return {};
    MediaInfoAnswer media;
    if (! askMediaInfo (fileInfo.file, true, media))
        return {};
    return coverOf (media.get (Stream_General, L"Cover"), media.cover);
}
} // namespace tracks
