#include <druvo/controllers/druvo_CdjReports.h>

#include <cmath>

namespace druvo::cdj
{
int counterSteps (int newValue, int oldValue, int modulus) noexcept
{
    int steps = newValue - oldValue;
    if (newValue < 0x4FFF && oldValue > 0xCF00)
        steps += modulus;
    else if (newValue > 0xCF00 && oldValue < 0x4FFF)
        steps -= modulus;
    return steps;
}

double tempoSliderPosition (const InputReport& r) noexcept
{
    const int v = juce::jlimit (-1000, 1000, s16 (r, 13));
    return (v + 1000) / 2000.0;
}

double stripPosition (const InputReport& r) noexcept
{
    return juce::jlimit (0, 399, u16 (r, 19)) / 399.0;
}

juce::uint16 encodeTempo (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm < 0)
        bpm = 0;
    const auto n = (juce::int64) std::llround (juce::jmin (bpm, 4095.9) * 10.0);
    return (juce::uint16) (((n / 10) & 0xFFF) | ((n % 10) << 12));
}

juce::int16 encodePitch (double percent) noexcept
{
    if (! std::isfinite (percent))
        percent = 0;
    const double hundredths = juce::jlimit (-10000.0, 10000.0, std::round (percent * 100.0));
    return (juce::int16) hundredths;
}

std::array<juce::uint8, 12> encodeMessageText (const juce::String& text)
{
    std::array<juce::uint8, 12> out {};
    size_t used = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && characters < 12; ++p, ++characters)
    {
        char utf8[8] {};
        juce::CharPointer_UTF8 w (utf8);
        w.write (*p);
        const size_t n = (size_t) (w.getAddress() - utf8);
        if (used + n > out.size())
            break; // never half a character
        std::memcpy (out.data() + used, utf8, n);
        used += n;
    }
    return out;
}

static std::vector<juce::uint16> utf16Of (const juce::String& text, size_t limit)
{
    std::vector<juce::uint16> units;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (c >= 0x10000)
        {
            const auto v = (juce::uint32) c - 0x10000;
            if (units.size() + 2 > limit)
                break;
            units.push_back ((juce::uint16) (0xD800 + (v >> 10)));
            units.push_back ((juce::uint16) (0xDC00 + (v & 0x3FF)));
        }
        else
        {
            if (units.size() + 1 > limit)
                break;
            units.push_back ((juce::uint16) c);
        }
    }
    return units;
}

std::vector<OutputReport> textReports (int type, const juce::String& text)
{
    const auto units = utf16Of (text, 64);
    const int pages = juce::jlimit (1, 4, (int) (units.size() + 15) / 16);
    std::vector<OutputReport> reports;
    for (int page = 0; page < pages; ++page)
    {
        OutputReport r {};
        r[1] = (juce::uint8) type;
        r[2] = pages > 1 ? 0x60 : 0x40;
        if (pages > 1)
            r[3] = (juce::uint8) (((page + 1) << 4) | pages);
        for (int i = 0; i < 16; ++i)
        {
            const size_t u = (size_t) (page * 16 + i);
            if (u >= units.size())
                break;
            r[(size_t) (5 + 2 * i)] = (juce::uint8) (units[u] & 0xFF);
            r[(size_t) (6 + 2 * i)] = (juce::uint8) (units[u] >> 8);
        }
        reports.push_back (r);
    }
    return reports;
}

std::vector<OutputReport> transferReports (int type, const std::vector<juce::uint8>& stream)
{
    const bool bar = type == 19;
    const size_t payload = bar ? 60 : 58;
    const size_t parts = juce::jmax<size_t> (1, (stream.size() + payload - 1) / payload);
    std::vector<OutputReport> reports;
    for (size_t part = 0; part < parts; ++part)
    {
        OutputReport r {};
        r[1] = (juce::uint8) type;
        if (bar)
        {
            r[2] = 0x20;
            r[3] = (juce::uint8) ((((part + 1) & 0xF) << 4) | (parts & 0xF));
        }
        else
        {
            r[2] = type == 17 ? 0x50 : 0x10;
            r[5] = (juce::uint8) (part + 1);
            r[6] = (juce::uint8) parts;
        }
        const size_t first = part * payload;
        const size_t n = juce::jmin (payload, stream.size() - juce::jmin (stream.size(), first));
        if (n > 0)
            std::memcpy (r.data() + (bar ? 5 : 7), stream.data() + first, n);
        reports.push_back (r);
    }
    return reports;
}

int browseIcon (int flags, int deck, bool cdj900) noexcept
{
    auto tail = [flags, cdj900]
    {
        if (flags & 0x4000) return cdj900 ? 1 : 32;
        if (flags & 32) return 16;
        if (cdj900 && (flags & (256 | 128 | 64))) return 4;
        if (flags & 256) return 28;
        if (flags & 128) return 4;
        if (flags & 64) return 24;
        if (flags & 1024) return 7;
        if (flags & 2048) return 8;
        if (flags & 512) return 2;
        if (flags & 4096) return 5;
        if (flags & 8192) return 3;
        return (flags & 0x10000) ? 0 : 1;
    };
    // The deck's own flag shows the "loaded here" icon 15.
    static const int deckIcons[4] = { 17, 18, 19, 20 };
    if (deck == -1)
    {
        if (flags & 16) return 15;
        for (int i = 0; i < 4; ++i)
            if (flags & (1 << i)) return deckIcons[i];
        return tail();
    }
    if (deck >= 0 && deck <= 3)
    {
        for (int i = 0; i < 4; ++i)
            if (flags & (1 << i)) return i == deck ? 15 : deckIcons[i];
        return tail();
    }
    for (int i = 0; i < 4; ++i)
        if (flags & (1 << i)) return deckIcons[i];
    if (flags & 16) return 1;
    return tail();
}

std::vector<juce::uint8> browseListStream (const std::vector<BrowseItem>& items, int selected, int deck, bool cdj900)
{
    const int longest = cdj900 ? 64 : 128;
    std::vector<juce::uint8> s;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& item = items[i];
        s.push_back ((juce::uint8) i);
        s.push_back ((juce::uint8) (browseIcon (item.flags, deck, cdj900) | ((int) i == selected ? 0x80 : 0)));
        const auto units = utf16Of (juce::String::repeatedString (" ", juce::jlimit (0, longest, item.indent)) + item.text, (size_t) longest);
        for (auto u : units)
        {
            s.push_back ((juce::uint8) (u & 0xFF));
            s.push_back ((juce::uint8) (u >> 8));
        }
        s.push_back (0);
        s.push_back (0);
    }
    return s;
}

int barHeight (int peak) noexcept
{
    const int v = juce::jlimit (0, 255, peak);
    return (int) std::nearbyint (v * 25 / 256.0); // the default rounding mode: ties to even
}
} // namespace druvo::cdj

namespace druvo::cdj
{
int smallSelectorSteps (int newValue, int oldValue) noexcept
{
    int steps = newValue - oldValue;
    if (newValue < 16 && oldValue > 65520)
        steps += 0xFFFF;
    else if (newValue > 65520 && oldValue < 16)
        steps -= 0xFFFF;
    return steps;
}

std::vector<juce::uint8> utf8Within (const juce::String& text, size_t maxBytes)
{
    std::vector<juce::uint8> out;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        char utf8[8] {};
        juce::CharPointer_UTF8 w (utf8);
        w.write (*p);
        const size_t n = (size_t) (w.getAddress() - utf8);
        if (out.size() + n > maxBytes)
            break;
        out.insert (out.end(), utf8, utf8 + n);
    }
    return out;
}

std::vector<juce::uint8> lineStream (const juce::String& text, int icon, int indent, bool selected, bool heading)
{
    if (text.isEmpty())
        return { 0 };
    constexpr size_t sendable = 60;
    if (heading)
    {
        auto bytes = utf8Within (text, sendable - 1);
        bytes.push_back (0);
        return bytes;
    }
    indent = juce::jlimit (0, 13, indent);
    std::vector<juce::uint8> out;
    out.push_back ((juce::uint8) (icon == 32 ? 1 : icon == 0 ? 0 : icon));
    out.push_back (selected ? 0xBB : 5);
    out.insert (out.end(), (size_t) indent, (juce::uint8) ' ');
    // A text that fits is shown whole; a longer one loses its end to the
    // continuation mark.
    const auto fits = utf8Within (text, (size_t) (14 - indent));
    if (fits.size() == (size_t) text.toUTF8().sizeInBytes() - 1)
    {
        out.insert (out.end(), fits.begin(), fits.end());
    }
    else
    {
        const auto shown = utf8Within (text, (size_t) (13 - indent));
        out.insert (out.end(), shown.begin(), shown.end());
        out.push_back (14);
    }
    out.push_back (0);
    return out;
}

std::vector<OutputReport> lineReports (int line, const std::vector<juce::uint8>& stream)
{
    constexpr size_t part = 30;
    const size_t length = juce::jmin (stream.size(), 2 * part);
    const int parts = length > part ? 2 : 1;
    std::vector<OutputReport> out;
    for (int p = 0; p < parts; ++p)
    {
        OutputReport r {};
        r[1] = 8;
        r[2] = parts == 2 ? 0x20 : 0;
        r[3] = parts == 2 ? (juce::uint8) (((p + 1) << 4) | parts) : 0;
        r[5] = (juce::uint8) line;
        const size_t from = (size_t) p * part;
        const size_t n = juce::jmin (part, length - from);
        std::memcpy (r.data() + 7, stream.data() + from, n);
        out.push_back (r);
    }
    return out;
}

OutputReport twoLineReport (const TwoLineRow& upper, const TwoLineRow& lower)
{
    OutputReport r {};
    r[1] = 7;
    // Each line is a field of 13 bytes: its lead codes, then its text.
    auto fill = [&r] (size_t first, std::vector<juce::uint8> lead, const juce::String& text)
    {
        const auto bytes = utf8Within (text, 13 - lead.size());
        lead.insert (lead.end(), bytes.begin(), bytes.end());
        if (! lead.empty())
            std::memcpy (r.data() + first, lead.data(), lead.size());
    };
    fill (5, upper.icon != 0 ? std::vector<juce::uint8> { (juce::uint8) upper.icon } : std::vector<juce::uint8>(),
          upper.text);
    std::vector<juce::uint8> lead;
    if (lower.marker != 0)
        lead.push_back ((juce::uint8) lower.marker);
    if (lower.icon != 0)
        lead.push_back ((juce::uint8) lower.icon);
    else if (lower.marker != 0 && lower.text.isEmpty())
        lead.push_back (' ');
    fill (21, lead, lower.text);
    return r;
}
} // namespace druvo::cdj
