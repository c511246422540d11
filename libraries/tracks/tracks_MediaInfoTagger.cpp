// MediaInfoLib reads media files in a program of its own (the reader,
// reader/tracks_MediaInfoReaderMain.cpp), started for each file: on a
// damaged file it may loop or take memory without bound, which the reader's
// limits and the deadline here hold, and a process forked from this one could
// run nothing but async-signal-safe calls before it execs a program anyway.

#include <tracks/tracks_Artwork.h>
#include <tracks/tracks_FormatTaggers.h>
#include <tracks/tracks_SupportedTrackFile.h>
#include <tracks/tracks_TrackFileInfo.h>
#include <lube/objects/lube_ImageLoading.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tracks
{
namespace
{
// What is asked of MediaInfoLib, in this order; the reader answers with one
// record for each.
const char* const queries[] = {
    "General:Album",         "General:Title",   "General:Performer",  "General:Author",
    "General:Comment",       "General:Genre",   "General:Year",       "General:Producer",
    "General:Label",         "Audio:Duration",  "Video:Duration",     "Audio:SamplingRate",
    "Audio:BitDepth",        "Audio:BitRate",   "Video:Width",        "Video:Height",
    "Video:DisplayAspectRatio_String",          "Video:Codec_String", "Video:Format",
    "Video:BitDepth_String", "Video:FrameRate", "Video:BitRate",      "General:Cover",
    "General:Cover_Data",
};
constexpr int queryCount = (int) (sizeof (queries) / sizeof (queries[0]));
// The cover comes as Base64 (four characters for three bytes, and line
// breaks): a longer text is sent empty, as the picture would be refused.
constexpr size_t longestValue = lube::largestImageFileSize / 2 * 3;
constexpr size_t longestAnswer = longestValue + ((size_t) 1 << 20);

void storeWhenNotEmpty (juce::String& field, const juce::String& text)
{
    if (text.isNotEmpty())
        field = text;
}

/** What MediaInfoLib said of one file, one text for each query. */
struct MediaInfoAnswer
{
    juce::StringArray texts;

    juce::String get (const char* query) const
    {
        for (int i = 0; i < queryCount; ++i)
            if (std::strcmp (queries[i], query) == 0)
                return texts[i];
        return {};
    }

    /** The cover's bytes, when it has one that is not too large. */
    juce::MemoryBlock cover() const
    {
        juce::MemoryBlock bytes;
        if (get ("General:Cover").equalsIgnoreCase ("yes"))
            if (! decodeBase64 (get ("General:Cover_Data"), bytes) || bytes.getSize() > lube::largestImageFileSize)
                bytes.reset();
        return bytes;
    }
};

struct ReaderSetting
{
    std::mutex lock;
    juce::File program;
    double deadlineMs = mediaInfoDeadlineMs;
};

ReaderSetting& readerSetting()
{
    static ReaderSetting setting;
    return setting;
}

// A reader that cannot be started is said once in the log, not for every file.
void logUnstartable (const juce::File& program, int error)
{
    static std::mutex lock;
    static juce::String said;
    const std::lock_guard<std::mutex> held (lock);
    if (said == program.getFullPathName())
        return;
    said = program.getFullPathName();
    juce::Logger::writeToLog ("The MediaInfo reader \"" + said + "\" cannot be started (" + juce::String (std::strerror (error))
                              + "): videos and other media read through it are unreadable");
}

// Splits the reader's records into the answer; false unless there is one
// whole record for each query and nothing after them.
bool parseAnswer (const juce::MemoryBlock& bytes, MediaInfoAnswer& answer)
{
    size_t at = 0;
    const auto* data = static_cast<const char*> (bytes.getData());
    for (int i = 0; i < queryCount; ++i)
    {
        uint32_t size = 0;
        if (bytes.getSize() - at < sizeof (size))
            return false;
        std::memcpy (&size, data + at, sizeof (size));
        at += sizeof (size);
        if (bytes.getSize() - at < size)
            return false;
        answer.texts.add (juce::String::fromUTF8 (data + at, (int) size));
        at += size;
    }
    return at == bytes.getSize();
}

// Reads the reader's answer until it ends, fails or runs out of time, and
// waits for the reader's end; false unless it answered whole and ended with 0.
bool readAnswer (int pipe, pid_t reader, double deadline, MediaInfoAnswer& answer)
{
    juce::MemoryBlock bytes;
    char chunk[65536];
    bool ended = false;
    for (;;)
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
        {
            ended = got == 0;
            break;
        }
        if (bytes.getSize() + (size_t) got > longestAnswer)
            break;
        bytes.append (chunk, (size_t) got);
    }
    // The reader closes its output as it ends: it is given until the deadline
    // to be gone, then ended.
    int status = 0;
    pid_t gone = 0;
    while (ended && (gone = ::waitpid (reader, &status, WNOHANG)) == 0 && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::Thread::sleep (1);
    if (gone == 0)
    {
        ::kill (reader, SIGKILL);
        while ((gone = ::waitpid (reader, &status, 0)) < 0 && errno == EINTR)
        {
        }
        return false;
    }
    if (gone < 0 || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return false;
    return parseAnswer (bytes, answer);
}

// Starts the reader on the file with its output into a pipe and reads its
// answer. posix_spawn creates the process and execs the reader at once; the
// reader gets no descriptor of this program but the pipe, default signal
// handling and an empty signal mask.
bool askMediaInfo (const juce::File& file, bool withCover, MediaInfoAnswer& answer)
{
    const auto program = getMediaInfoReader();
    double deadlineMs = mediaInfoDeadlineMs;
    {
        auto& setting = readerSetting();
        const std::lock_guard<std::mutex> held (setting.lock);
        deadlineMs = setting.deadlineMs;
    }

    // A FIFO or a device is never handed to the reader (it would wait on it
    // until its deadline).
    auto path = toMediaLibraryPath (file);
    if (path.empty())
        return false;
    std::vector<std::string> arguments { program.getFullPathName().toStdString(),
                                         std::move (path),
                                         std::to_string (mediaInfoMemoryLimit),
                                         std::to_string (mediaInfoCpuSeconds),
                                         std::to_string (longestValue),
                                         withCover ? "cover" : "no-cover" };
    for (const auto* query : queries)
        arguments.emplace_back (query);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back (argument.data());
    argv.push_back (nullptr);

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);
    posix_spawn_file_actions_adddup2 (&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t reader = 0;
    const int error = ::posix_spawn (&reader, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (ends[1]);
    if (error != 0)
    {
        ::close (ends[0]);
        logUnstartable (program, error);
        return false;
    }
    const bool read = readAnswer (ends[0], reader, juce::Time::getMillisecondCounterHiRes() + deadlineMs, answer);
    ::close (ends[0]);
    return read;
}
} // namespace

juce::File getMediaInfoReader()
{
    {
        auto& setting = readerSetting();
        const std::lock_guard<std::mutex> held (setting.lock);
        if (setting.program != juce::File())
            return setting.program;
    }
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile (mediaInfoReaderName);
}

void setMediaInfoReader (const juce::File& program, double deadlineMs)
{
    auto& setting = readerSetting();
    const std::lock_guard<std::mutex> held (setting.lock);
    setting.program = program;
    setting.deadlineMs = deadlineMs;
}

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

    storeWhenNotEmpty (info.album, media.get ("General:Album"));
    storeWhenNotEmpty (info.title, media.get ("General:Title"));
    auto artist = media.get ("General:Performer");
    if (artist.isEmpty())
        artist = media.get ("General:Author");
    storeWhenNotEmpty (info.artist, artist);
    storeWhenNotEmpty (info.comments, media.get ("General:Comment"));
    storeWhenNotEmpty (info.genre, media.get ("General:Genre"));
    if (const auto year = media.get ("General:Year"); year.isNotEmpty())
        info.year = year.getIntValue();
    storeWhenNotEmpty (info.producer, media.get ("General:Producer"));
    storeWhenNotEmpty (info.label, media.get ("General:Label"));

    auto duration = media.get ("Audio:Duration");
    if (duration.isEmpty())
        duration = media.get ("Video:Duration");
    if (duration.isNotEmpty())
        info.duration = duration.getDoubleValue();
    if (const auto rate = media.get ("Audio:SamplingRate"); rate.isNotEmpty())
        info.sampleRate = rate.getIntValue();
    if (const auto depth = media.get ("Audio:BitDepth"); depth.isNotEmpty())
        info.bitDepth = (int16_t) depth.getIntValue();
    if (const auto bits = media.get ("Audio:BitRate"); bits.isNotEmpty())
        info.bitRate = bits.getIntValue() / 1000;

    const auto width = media.get ("Video:Width");
    const auto height = media.get ("Video:Height");
    if (width.isNotEmpty() && height.isNotEmpty())
    {
        info.videoResolution = width + "x" + height;
        info.mediaType = 1;
        auto ratio = media.get ("Video:DisplayAspectRatio_String");
        if (ratio.isNotEmpty() && ! ratio.containsChar (':'))
            ratio << ":1";
        info.aspectRatio = ratio;
    }
    // MediaInfoLib 23.04 leaves the old codec text empty; its format names the codec then.
    auto codec = media.get ("Video:Codec_String");
    if (codec.isEmpty())
        codec = media.get ("Video:Format");
    storeWhenNotEmpty (info.videoCodec, codec);
    storeWhenNotEmpty (info.colorBitDepth, media.get ("Video:BitDepth_String"));
    if (const auto fps = media.get ("Video:FrameRate"); fps.isNotEmpty())
        info.frameRate = fps.getDoubleValue();
    if (const auto bits = media.get ("Video:BitRate"); bits.isNotEmpty())
        info.videoBitRate = bits.getIntValue() / 1000;

    if (readArtworkToo)
        info.artwork = coverOf (media.get ("General:Cover"), media.cover());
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
    return coverOf (media.get ("General:Cover"), media.cover());
}
} // namespace tracks
