#include <skarn/skarn_PlaylistFile.h>
#include <core/core_RegularFile.h>

#include <skarn_text/skarn_Strings.h>

#include <algorithm>
#include <limits>
#include <map>

namespace skarn
{
namespace
{
/** Leading blanks, a sign, digits up to the first other character; none 0. */
juce::String millisecondsOf (const juce::String& seconds)
{
    auto p = seconds.getCharPointer();
    while (! p.isEmpty() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    // Held at 10^15 s, whose milliseconds a 64-bit number still holds (the
    // digit after a value just under the bound took it to 10^16).
    constexpr int64_t most = 1000000000000000;
    int64_t value = 0;
    while (! p.isEmpty() && juce::CharacterFunctions::isDigit (*p))
    {
        if (value < most)
            value = std::min (value * 10 + (*p - '0'), most);
        ++p;
    }
    return juce::String ((negative ? -value : value) * 1000);
}

/** Control characters other than tabs: bytes of a file that is not text. */
bool holdsControlCharacters (const juce::String& line)
{
    for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if ((c < 0x20 && c != '\t') || c == 0x7f)
            return true;
    }
    return false;
}

/** %XX escapes as bytes, read as UTF-8 (Latin-1 where they are not). */
juce::String percentDecoded (const juce::String& text)
{
    juce::MemoryOutputStream bytes;
    const auto utf8 = text.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const int high = i + 2 < utf8.size() ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 1]) : -1;
        const int low = high >= 0 ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) utf8[i + 2]) : -1;
        if (utf8[i] == '%' && high >= 0 && low >= 0)
        {
            bytes.writeByte ((char) (high * 16 + low));
            i += 2;
        }
        else
        {
            bytes.writeByte (utf8[i]);
        }
    }
    return stringFromUtf8OrLatin1 (bytes.getData(), bytes.getDataSize());
}

bool startsWithDrive (const juce::String& text)
{
    return text.length() >= 2 && juce::CharacterFunctions::isLetter (text[0]) && text[0] < 128 && text[1] == ':';
}

/** UTF-16 text (after its byte-order mark) as UTF-8 bytes; unpaired
    surrogates become U+FFFD. */
juce::MemoryBlock utf8OfUtf16 (const juce::MemoryBlock& data, bool bigEndian)
{
    const auto* bytes = static_cast<const unsigned char*> (data.getData());
    const size_t units = (data.getSize() - 2) / 2;
    const auto unit = [&] (size_t i) -> uint32_t
    {
        const auto a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
        return bigEndian ? (uint32_t) ((a << 8) | b) : (uint32_t) ((b << 8) | a);
    };
    juce::MemoryOutputStream out;
    for (size_t i = 0; i < units; ++i)
    {
        uint32_t c = unit (i);
        if (c >= 0xd800 && c < 0xdc00 && i + 1 < units && unit (i + 1) >= 0xdc00 && unit (i + 1) < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + (unit (++i) - 0xdc00);
        else if (c >= 0xd800 && c < 0xe000)
            c = 0xfffd;
        char encoded[8] = {};
        const auto n = juce::CharPointer_UTF8 (encoded).getBytesRequiredFor ((juce::juce_wchar) c);
        juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) c);
        out.write (encoded, n);
    }
    return out.getMemoryBlock();
}

/** Key and number of a PLS key ("File12" gives "File" and 12; no digits -1). */
std::pair<juce::String, int> splitKey (const juce::String& key)
{
    int end = key.length();
    while (end > 0 && juce::CharacterFunctions::isDigit (key[end - 1]))
        --end;
    const auto digits = key.substring (end);
    return { key.substring (0, end).trim(), digits.isEmpty() || digits.length() > 9 ? -1 : digits.getIntValue() };
}
}

juce::String readUtf8Line (juce::InputStream& in, size_t maxBytes, bool& tooLong)
{
    tooLong = false;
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
        if (bytes.getDataSize() < maxBytes)
            bytes.writeByte (c);
        else
            tooLong = true;
    }
    return stringFromUtf8OrLatin1 (bytes.getData(), bytes.getDataSize());
}

juce::String readUtf8Line (juce::InputStream& in)
{
    bool tooLong = false;
    return readUtf8Line (in, std::numeric_limits<size_t>::max(), tooLong);
}

//==============================================================================
/** The non-empty lines of the text, blanks round them cut, with their
    numbers; a line of other bytes than text, or too long, comes marked. */
struct PlaylistFile::LineReader
{
    explicit LineReader (juce::InputStream& source) : in (source) {}

    /** False at the end. */
    bool next()
    {
        while (! in.isExhausted())
        {
            bool tooLong = false;
            text = readUtf8Line (in, maxLineBytes, tooLong).trim();
            ++number;
            if (text.isEmpty() && ! tooLong)
                continue;
            understood = ! tooLong && ! holdsControlCharacters (text);
            return true;
        }
        return false;
    }

    juce::InputStream& in;
    juce::String text;
    int number = 0;
    bool understood = true;
};

//==============================================================================
bool PlaylistFile::isAddress (const juce::String& location)
{
    const int colon = location.indexOf ("://");
    if (colon < 2 || ! juce::CharacterFunctions::isLetter (location[0]))
        return false;
    for (int i = 1; i < colon; ++i)
        if (const auto c = location[i]; ! (juce::CharacterFunctions::isLetterOrDigit (c) || c == '+' || c == '-' || c == '.') || c >= 128)
            return false;
    return ! location.startsWithIgnoreCase ("file:");
}

juce::String PlaylistFile::resolveLocation (const juce::String& written) const
{
    auto text = written.trim();
    if (text.isEmpty())
        return {};

    if (text.startsWithIgnoreCase ("file:"))
    {
        // file:/path, file:///path, file://localhost/path; another host is a server's share.
        auto rest = text.substring (5);
        if (rest.startsWith ("//"))
        {
            rest = rest.substring (2);
            const int slash = rest.indexOfChar ('/');
            const auto host = slash < 0 ? rest : rest.substring (0, slash);
            rest = slash < 0 ? juce::String ("/") : rest.substring (slash);
            if (host.isNotEmpty() && ! host.equalsIgnoreCase ("localhost"))
                return "//" + host + percentDecoded (rest);
        }
        text = percentDecoded (rest);
        // file:///C:/Music/a.mp3 names a Windows drive.
        if (text.startsWithChar ('/') && startsWithDrive (text.substring (1)))
            return text.substring (1);
    }

    if (isAddress (text) || startsWithDrive (text) || text.startsWith ("\\\\"))
        return text;
    if (! text.startsWithChar ('/'))
        text = text.replaceCharacter ('\\', '/');
    if (text.startsWithChar ('/'))
        return core::lexicallyNormalPath (text);
    return core::lexicallyNormalPath (file.getParentDirectory().getFullPathName() + "/" + text);
}

juce::String PlaylistFile::getLocation (int index) const
{
    if (index < 0 || index >= getNumEntries())
        return {};
    return entries[(size_t) index].getValue ("location", {});
}

void PlaylistFile::skip (int lineNumber)
{
    ++skipped;
    if (skippedLines.size() < 10)
        skippedLines.push_back (lineNumber);
}

void PlaylistFile::add (const juce::String& location, const juce::String& name, const juce::String& duration)
{
    Entry entry;
    entry.set ("name", name);
    if (duration.isNotEmpty())
        entry.set ("duration", duration);
    entry.set ("location", location);
    entries.push_back (std::move (entry));
}

bool PlaylistFile::read()
{
    std::unique_ptr<juce::InputStream> stream;
    {
        // A FIFO or a device chosen as a playlist is not read (it would block or never end).
        auto in = core::openRegularFileStream (file);
        if (in == nullptr)
            return false;
        unsigned char mark[3] = {};
        const auto marked = in->read (mark, 3);
        const bool utf16 = marked >= 2 && ((mark[0] == 0xff && mark[1] == 0xfe) || (mark[0] == 0xfe && mark[1] == 0xff));
        if (utf16)
        {
            // Windows editors save "Unicode" text as UTF-16: read as its UTF-8 form.
            constexpr int64_t largest = 64 * 1024 * 1024;
            juce::MemoryBlock data;
            in->setPosition (0);
            in->readIntoMemoryBlock (data, largest);
            stream = std::make_unique<juce::MemoryInputStream> (utf8OfUtf16 (data, mark[0] == 0xfe), true);
        }
        else
        {
            in->setPosition (marked == 3 && mark[0] == 0xef && mark[1] == 0xbb && mark[2] == 0xbf ? 3 : 0);
            stream = std::make_unique<juce::BufferedInputStream> (in.release(), 65536, true);
        }
    }

    LineReader lines (*stream);
    if (! lines.next())
        return false;

    // A PLS file is known by its header; one that lost it by its name and a
    // first line of its own kind.
    const auto& first = lines.text;
    if (first.equalsIgnoreCase ("[playlist]") || (file.hasFileExtension ("pls") && (first.startsWithChar ('[') || first.containsChar ('='))))
        readPls (lines);
    else
        readM3u (lines);
    return true;
}

void PlaylistFile::readM3u (LineReader& lines)
{
    // One parser for the plain and the extended form: "#EXTINF:" lines are
    // optional and name the path that follows; other "#" lines (the header,
    // comments, other players' directives) are not entries.
    bool infoPending = false;
    int infoLine = 0;
    juce::String name, duration;
    do
    {
        const auto& line = lines.text;
        if (! lines.understood)
        {
            skip (lines.number);
            continue;
        }
        if (line.startsWithChar ('#'))
        {
            if (! line.startsWithIgnoreCase ("#EXTINF:"))
                continue;
            if (infoPending)
                skip (infoLine);
            const auto info = line.fromFirstOccurrenceOf (":", false, false);
            duration = millisecondsOf (info.upToFirstOccurrenceOf (",", false, false));
            name = line.containsChar (',') ? line.fromFirstOccurrenceOf (",", false, false) : juce::String();
            infoPending = true;
            infoLine = lines.number;
            continue;
        }
        const auto location = resolveLocation (line);
        if (infoPending)
            add (location, name, duration);
        else
            add (location, location, {});
        infoPending = false;
    } while (lines.next());
    if (infoPending)
        skip (infoLine);
}

void PlaylistFile::readPls (LineReader& lines)
{
    // Entries in the order of their numbers, as the players that write them
    // play them ("File3=", "file1=", "FILE2=" is 1, 2, 3); a File line of no
    // number, or one of a number met before, follows the line before it.
    // Title and Length lines are optional and join the File line of their
    // number, wherever they stand. NumberOfEntries is not trusted: the File
    // lines are the entries.
    std::map<int, size_t> byNumber;
    std::map<int, std::pair<juce::String, juce::String>> early;
    const auto first = entries.size();
    std::vector<int64_t> orderOf;
    do
    {
        const auto& line = lines.text;
        if (! lines.understood)
        {
            skip (lines.number);
            continue;
        }
        if (line.startsWithChar (';') || line.startsWithChar ('#') || (line.startsWithChar ('[') && line.endsWithChar (']')))
            continue;
        const int equals = line.indexOfChar ('=');
        if (equals <= 0)
        {
            skip (lines.number);
            continue;
        }
        const auto [key, number] = splitKey (line.substring (0, equals).trim());
        const auto value = line.substring (equals + 1).trim();
        const auto target = [&, n = number]() -> Entry*
        {
            if (const auto at = byNumber.find (n); at != byNumber.end())
                return &entries[at->second];
            return n < 0 && entries.size() > first ? &entries.back() : nullptr;
        };
        if (key.equalsIgnoreCase ("File"))
        {
            if (value.isEmpty())
            {
                skip (lines.number);
                continue;
            }
            const auto location = resolveLocation (value);
            add (location, location, {});
            const bool numbered = number >= 0 && byNumber.find (number) == byNumber.end();
            orderOf.push_back (numbered ? (int64_t) number : (orderOf.empty() ? std::numeric_limits<int64_t>::min() : orderOf.back()));
            byNumber[number] = entries.size() - 1;
            if (const auto before = early.find (number); before != early.end())
            {
                if (before->second.first.isNotEmpty())
                    entries.back().set ("name", before->second.first);
                if (before->second.second.isNotEmpty())
                    entries.back().set ("duration", before->second.second);
                early.erase (before);
            }
        }
        else if (key.equalsIgnoreCase ("Title") && value.isNotEmpty())
        {
            if (auto* entry = target())
                entry->set ("name", value);
            else
                early[number].first = value;
        }
        else if (key.equalsIgnoreCase ("Length") && value.isNotEmpty())
        {
            if (auto* entry = target())
                entry->set ("duration", millisecondsOf (value));
            else
                early[number].second = millisecondsOf (value);
        }
    } while (lines.next());

    std::vector<size_t> places (orderOf.size());
    for (size_t i = 0; i < places.size(); ++i)
        places[i] = i;
    std::stable_sort (places.begin(), places.end(), [&orderOf] (size_t a, size_t b) { return orderOf[a] < orderOf[b]; });
    std::vector<Entry> sorted;
    sorted.reserve (places.size());
    for (auto place : places)
        sorted.push_back (std::move (entries[first + place]));
    std::move (sorted.begin(), sorted.end(), entries.begin() + (std::ptrdiff_t) first);
}
}
