#include <skarn/skarn_PlaylistFile.h>
#include <core/core_RegularFile.h>

#include <skarn_text/skarn_Strings.h>

namespace skarn
{
namespace
{
juce::String nextNonEmptyLine (juce::InputStream& in)
{
    while (! in.isExhausted())
    {
        auto line = readUtf8Line (in);
        if (line.isNotEmpty())
            return line;
    }
    return {};
}

/** Leading blanks, a sign, digits up to the first other character; none 0. */
juce::String millisecondsOf (const juce::String& seconds)
{
    auto p = seconds.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    int64_t value = 0;
    while (! p.isEmpty() && juce::CharacterFunctions::isDigit (*p))
    {
        if (value < (int64_t) 1e15)
            value = value * 10 + (*p - '0');
        ++p;
    }
    return juce::String ((negative ? -value : value) * 1000);
}

juce::String afterFirst (const juce::String& line, const char* separator)
{
    const int at = line.indexOf (separator);
    return at < 0 ? juce::String() : line.substring (at + 1);
}
}

juce::String readUtf8Line (juce::InputStream& in)
{
    juce::MemoryOutputStream bytes;
    while (! in.isExhausted())
    {
        char c = 0;
        if (in.read (&c, 1) != 1)
            break;
        if (c == '\n' || c == 0)
            break;
        if (c == '\r')
        {
            const auto position = in.getPosition();
            char next = 0;
            if (in.read (&next, 1) == 1 && next != '\n')
                in.setPosition (position);
            break;
        }
        bytes.writeByte (c);
    }
    return stringFromUtf8OrLatin1 (bytes.getData(), bytes.getDataSize());
}

juce::String PlaylistFile::resolveLocation (const juce::String& text) const
{
    if (text.containsChar (':') || text.startsWithChar ('/'))
        return text;
    return file.getParentDirectory().getFullPathName() + "/" + text;
}

juce::String PlaylistFile::getLocation (int index) const
{
    if (index < 0 || index >= getNumEntries())
        return {};
    return entries[(size_t) index].getValue ("location", {});
}

bool PlaylistFile::read()
{
    // A FIFO or a device chosen as a playlist is not read (it would block or never end).
    const auto opened = core::openRegularFileStream (file);
    if (opened == nullptr)
        return false;
    auto& in = *opened;

    int64_t textStart = 0;
    if (in.getTotalLength() >= 4)
    {
        unsigned char bom[3] = {};
        if (in.read (bom, 3) == 3 && bom[0] == 0xef && bom[1] == 0xbb && bom[2] == 0xbf)
            textStart = 3;
    }
    in.setPosition (textStart);

    const auto first = nextNonEmptyLine (in);
    if (first.isEmpty())
        return false;

    if (first == "#EXTM3U")
        readExtendedM3u (in);
    else if (first == "[playlist]")
        readPls (in);
    else
    {
        in.setPosition (textStart);
        readPlainM3u (in);
    }
    return true;
}

void PlaylistFile::readExtendedM3u (juce::InputStream& in)
{
    while (! in.isExhausted())
    {
        const auto line = nextNonEmptyLine (in);
        if (line.isEmpty())
            return;
        if (! line.startsWith ("#EXTINF:"))
        {
            if (! line.startsWithChar ('#'))
                ++skipped;
            continue;
        }

        const auto info = afterFirst (line, ":");
        const auto duration = millisecondsOf (info.upToFirstOccurrenceOf (",", false, false));
        const auto name = afterFirst (line, ",");
        const auto path = nextNonEmptyLine (in);
        if (path.isEmpty())
            return;

        Entry entry;
        entry.set ("name", name);
        entry.set ("duration", duration);
        entry.set ("location", resolveLocation (path));
        entries.push_back (entry);
    }
}

void PlaylistFile::readPlainM3u (juce::InputStream& in)
{
    while (! in.isExhausted())
    {
        const auto line = nextNonEmptyLine (in);
        if (line.isEmpty())
            return;
        if (line.startsWithChar ('#'))
            continue;
        Entry entry;
        const auto location = resolveLocation (line);
        entry.set ("location", location);
        entry.set ("name", location);
        entries.push_back (entry);
    }
}

void PlaylistFile::readPls (juce::InputStream& in)
{
    while (! in.isExhausted())
    {
        const auto line = nextNonEmptyLine (in);
        if (line.isEmpty())
            return;
        if (line.startsWith ("NumberOfEntries") || line.startsWith ("Version"))
            continue;
        if (! line.startsWith ("File"))
        {
            skipUntilEnd (in, line);
            return;
        }

        Entry entry;
        entry.set ("location", resolveLocation (afterFirst (line, "=")));
        const auto title = nextNonEmptyLine (in);
        if (! title.startsWith ("Title"))
        {
            ++skipped;
            skipUntilEnd (in, title);
            return;
        }
        entry.set ("name", afterFirst (title, "="));
        const auto length = nextNonEmptyLine (in);
        if (! length.startsWith ("Length"))
        {
            ++skipped;
            skipUntilEnd (in, length);
            return;
        }
        entry.set ("duration", millisecondsOf (afterFirst (length, "=")));
        entries.push_back (entry);
    }
}

void PlaylistFile::skipUntilEnd (juce::InputStream& in, juce::String line)
{
    // Every entry after the first that is malformed is left out too.
    for (; line.isNotEmpty(); line = nextNonEmptyLine (in))
        if (line.startsWith ("File"))
            ++skipped;
}
}
