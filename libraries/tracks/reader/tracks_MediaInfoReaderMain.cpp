// The MediaInfo reader: a program of its own, which MediaInfoTagger starts
// for each file it reads. MediaInfoLib reads the file and the program writes
// the values asked for on its command line to its standard output, each as a
// record: the text's size in four bytes (the machine's order), then the
// text in UTF-8. It ends with 0 once every value is written.
//
//   tandro_mediainfo_reader FILE MEMORY SECONDS LONGEST COVER STREAM:PARAMETER...
//
// MEMORY is what MediaInfoLib may map beyond what the program has at its
// start (bytes), SECONDS the processor time it may use, LONGEST the longest
// value sent (a longer one goes out empty), COVER "cover" when the cover's
// bytes are wanted (as Base64 in "General:Cover_Data"), else "no-cover".
// STREAM is General, Video, Audio, Text, Other, Image or Menu; a value of a
// stream the file lacks, or of another stream name, is empty.
//
// It is a program of its own because MediaInfoLib may loop or take memory
// without bound on a damaged file: here the limits hold it, and its parent
// ends it past a deadline, while nothing of the parent runs in it. MediaInfoLib's
// build flags (UNICODE among them) are this program's only.

#include <MediaInfo/MediaInfo.h>
#include <ZenLib/Ztring.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include <core/core_BrokenPipes.h>

namespace
{
bool writeAll (const void* data, size_t size)
{
    const auto* at = static_cast<const char*> (data);
    while (size > 0)
    {
        const auto written = ::write (STDOUT_FILENO, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        size -= (size_t) written;
    }
    return true;
}

bool writeRecord (const std::string& text)
{
    const auto size = (uint32_t) text.size();
    return writeAll (&size, sizeof (size)) && writeAll (text.data(), text.size());
}

bool parseCount (const char* text, unsigned long long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull (text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}

// What the program has mapped now, in bytes; 0 when that cannot be read.
size_t mappedNow()
{
    size_t mapped = 0;
    if (FILE* status = std::fopen ("/proc/self/statm", "r"))
    {
        unsigned long pages = 0;
        if (std::fscanf (status, "%lu", &pages) == 1)
            mapped = (size_t) pages * (size_t) ::sysconf (_SC_PAGESIZE);
        std::fclose (status);
    }
    return mapped;
}

// Lowers a limit, never raising it past its hard limit.
void limit (int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit now {};
    if (::getrlimit (resource, &now) != 0)
        return;
    if (now.rlim_max != RLIM_INFINITY)
    {
        soft = soft < now.rlim_max ? soft : now.rlim_max;
        hard = hard < now.rlim_max ? hard : now.rlim_max;
    }
    const struct rlimit wanted { soft, hard };
    ::setrlimit (resource, &wanted);
}

bool streamNamed (const std::string& name, MediaInfoLib::stream_t& kind)
{
    static const struct
    {
        const char* name;
        MediaInfoLib::stream_t kind;
    } streams[] = {
        { "General", MediaInfoLib::Stream_General }, { "Video", MediaInfoLib::Stream_Video }, { "Audio", MediaInfoLib::Stream_Audio },
        { "Text", MediaInfoLib::Stream_Text },       { "Other", MediaInfoLib::Stream_Other }, { "Image", MediaInfoLib::Stream_Image },
        { "Menu", MediaInfoLib::Stream_Menu },
    };
    for (const auto& stream : streams)
        if (name == stream.name)
        {
            kind = stream.kind;
            return true;
        }
    return false;
}
} // namespace

int main (int argc, char* argv[])
{
    core::catchBrokenPipes();

    unsigned long long memory = 0, seconds = 0, longest = 0;
    if (argc < 6 || ! parseCount (argv[2], memory) || ! parseCount (argv[3], seconds) || ! parseCount (argv[4], longest)
        || (std::strcmp (argv[5], "cover") != 0 && std::strcmp (argv[5], "no-cover") != 0))
    {
        std::fprintf (stderr, "usage: %s FILE MEMORY SECONDS LONGEST cover|no-cover STREAM:PARAMETER...\n", argv[0]);
        return 1;
    }
    // The memory limit counts from what is mapped at the start (the
    // libraries; under AddressSanitizer its reserved shadow too). Past the
    // processor time the program gets SIGXCPU, a second later SIGKILL.
    if (const auto mapped = mappedNow(); mapped > 0)
        limit (RLIMIT_AS, (rlim_t) (mapped + memory), (rlim_t) (mapped + memory));
    limit (RLIMIT_CPU, (rlim_t) seconds, (rlim_t) seconds + 1);

    try
    {
        MediaInfoLib::MediaInfo media;
        // MediaInfoLib hands the cover's bytes over only when asked to.
        if (std::strcmp (argv[5], "cover") == 0)
            media.Option (L"Cover_Data", L"base64");
        media.Open (ZenLib::Ztring().From_UTF8 (argv[1]));
        for (int i = 6; i < argc; ++i)
        {
            const std::string query (argv[i]);
            const auto colon = query.find (':');
            MediaInfoLib::stream_t kind {};
            std::string text;
            if (colon != std::string::npos && streamNamed (query.substr (0, colon), kind))
                text = ZenLib::Ztring (media.Get (kind, 0, ZenLib::Ztring().From_UTF8 (query.substr (colon + 1)))).To_UTF8();
            if (text.size() > longest)
                text.clear();
            if (! writeRecord (text))
                return 3;
        }
        media.Close();
    }
    catch (...)
    {
        // Out of memory within the limit, most often.
        return 2;
    }
    return 0;
}
