#include <tracks/tracks_TempoRange.h>
#include <tracks/tracks_TrackQuality.h>
#include <tracks/tracks_TrackStatus.h>
#include <tracks/tracks_TrackValueTypes.h>

#include <tracks/tracks_SamplePadTypes.h>

#include <lube/types/lube_Types.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tracks
{
int32_t compareNotANumberFirst (double a, double b) noexcept
{
    const bool na = std::isnan (a), nb = std::isnan (b);
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

namespace
{
lube::NumericRange makeNumericRange (double low, bool lowOpen, double high, bool highOpen, double def, double step)
{
    return lube::NumericRange (lube::NumberRange (low, lowOpen, high, highOpen), def, step);
}

// The leading integer of a text as the C library's atoi reads it (blanks,
// a sign, digits), held within the 32-bit range instead of overflowing.
// Reads from p up to the end (or the null end of the text).
int64_t leadingInteger (juce::String::CharPointerType p, juce::String::CharPointerType end)
{
    const auto more = [&] { return ! p.isEmpty() && (end.getAddress() == nullptr || p != end); };
    while (more() && juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (more() && (*p == '+' || *p == '-'))
        negative = (p.getAndAdvance() == '-');
    int64_t n = 0;
    while (more() && juce::CharacterFunctions::isDigit (*p))
    {
        n = std::min<int64_t> (n * 10 + (int64_t) (*p - '0'), (int64_t) std::numeric_limits<int32_t>::max() + 1);
        ++p;
    }
    n = negative ? -n : n;
    return std::clamp<int64_t> (n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}
}

//==============================================================================
lube::NumericRange GainType::makeRange() const { return makeNumericRange (-12.0, false, 12.0, false, 0.0, 0.1); }
lube::NumericRange TempoType::makeRange() const { return makeNumericRange (40.0, false, 500.0, true, 120.0, 0.01); }
lube::NumericRange DiscType::makeRange() const { return makeNumericRange (1.0, false, 99.0, false, 0.0, 1.0); }
lube::NumericRange TrackIndexType::makeRange() const { return makeNumericRange (1.0, false, 99.0, false, 1.0, 1.0); }

lube::NumericRange YearType::makeRange() const
{
    return makeNumericRange (0.0, true, 9999.0, false, (double) juce::Time::getCurrentTime().getYear(), 1.0);
}

lube::Classifier* TempoType::getClassifier (const Data&) const
{
    return new TempoClassifier();
}

//==============================================================================
juce::String FileFormatType::getFormatName (int code)
{
    static const char* const names[numFormats] = { "Unknown", "WAV File", "AIFF File", "MP3 File", "M4A File",
                                                   "AAC File", "MP4 File", "OGG File", "FLAC File", "WMA File",
                                                   "WMV File", "AVI File", "MPG File", "MOV File", "VOB File",
                                                   "MKV File", "M4V File", "FLV File", "DIVX File", "WEBM File" };
    return code >= 0 && code < numFormats ? juce::String (names[code]) : juce::String();
}

namespace
{
// The position of each code's text in the case-insensitive order of the
// texts; -1 (before all) for codes outside the table.
struct FormatRanks
{
    FormatRanks()
    {
        int codes[FileFormatType::numFormats];
        for (int i = 0; i < FileFormatType::numFormats; ++i)
            codes[i] = i;
        std::sort (std::begin (codes), std::end (codes), [] (int x, int y)
                   { return FileFormatType::getFormatName (x).compareIgnoreCase (FileFormatType::getFormatName (y)) < 0; });
        for (int i = 0; i < FileFormatType::numFormats; ++i)
            rank[codes[i]] = i;
    }
    int of (int code) const noexcept { return code >= 0 && code < FileFormatType::numFormats ? rank[code] : -1; }
    int rank[FileFormatType::numFormats] {};
};
}

int32_t FileFormatType::compare (const Data& a, const Data& b) const
{
    static const FormatRanks ranks;
    const int x = ranks.of (read (a)), y = ranks.of (read (b));
    return x < y ? -1 : (y < x ? 1 : 0);
}

void FileFormatType::setItemIndex (Data& data, lube::Index index) const
{
    if (index.get() >= 0 && index.get() < numFormats)
        data.setInt32 ((int32_t) index.get());
}

//==============================================================================
juce::String BitRateType::prettyPrint (const Data& data) const
{
    const int64_t rate = read (data);
    if (rate == 0)
        return {};
    if (rate > 0)
        return juce::String ((juce::int64) rate) + " " + juce::translate ("kbps");
    return juce::String ((juce::int64) -rate) + " " + juce::translate ("kbps") + " (VBR)";
}

juce::String BitDepthType::prettyPrint (const Data& data) const
{
    const uint32_t bits = read (data);
    if (bits == 0)
        return {};
    return juce::String ((juce::uint64) bits) + " " + juce::translate (bits == 1 ? "bit" : "bits");
}

juce::String FrameRateType::prettyPrint (const Data& data) const
{
    const double rate = read (data);
    if (rate == 0.0)
        return {};
    return serialize (data) + " " + juce::translate ("fps");
}

//==============================================================================
void MediaTypeType::setItemIndex (Data& data, lube::Index index) const
{
    if (index.get() >= 0 && index.get() < numKinds)
        data.setInt32 ((int32_t) index.get());
}

juce::String MediaTypeType::prettyPrint (const Data& data) const
{
    switch (read (data))
    {
        case 0: return "Music";
        case 1: return "Video";
        case 2: return "Unknown";
        default: return {};
    }
}

//==============================================================================
lube::Index OptionStringType::getItemIndex (const Data& data) const
{
    const auto& text = read (data);
    const auto& options = getStoredOptions();
    for (int i = 0; i < options.size(); ++i)
        if (juce::translate (options[i]) == text)
            return lube::Index (i);
    return lube::Index (0);
}

void OptionStringType::setItemIndex (Data& data, lube::Index index) const
{
    const auto& options = getStoredOptions();
    if (index.get() < 0 || index.get() >= options.size())
        return;
    assign (data, juce::translate (options[(int) index.get()]));
}

const juce::StringArray& ResolutionType::getLabels()
{
    static const juce::StringArray labels { "FullHD 1080p", "HDTV 720p", "SDTV 480p", "LDTV 240p" };
    return labels;
}

const juce::StringArray& ResolutionType::getStoredOptions() const
{
    static const juce::StringArray values { "1920x1080", "1280x720", "720x480", "320x240" };
    return values;
}

namespace
{
// The common case of plain ASCII text ("1920x1080"), read byte by byte: sorts
// compare every value many times. Nullopt when a byte is not ASCII.
std::optional<int64_t> asciiArea (const char* p)
{
    const auto integer = [&p]() -> std::optional<int64_t>
    {
        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = (*p++ == '-');
        int64_t n = 0;
        while (*p >= '0' && *p <= '9')
            n = std::min<int64_t> (n * 10 + (*p++ - '0'), (int64_t) std::numeric_limits<int32_t>::max() + 1);
        if ((unsigned char) *p >= 0x80)
            return std::nullopt;
        n = negative ? -n : n;
        return std::clamp<int64_t> (n, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    };

    const auto width = integer();
    if (! width)
        return std::nullopt;
    while (*p != 0 && *p != 'x' && *p != 'X')
        if ((unsigned char) *p++ >= 0x80)
            return std::nullopt;
    if (*p == 0)
        return 0; // a width alone has no area
    ++p;
    const auto height = integer();
    if (! height)
        return std::nullopt;
    return *width * *height;
}
}

int64_t ResolutionType::getArea (const juce::String& text)
{
    if (const auto area = asciiArea (text.toRawUTF8()))
        return *area;

    auto p = text.getCharPointer();
    const auto start = p;
    while (! p.isEmpty() && *p != 'x' && *p != 'X')
        ++p;
    if (p.isEmpty())
        return 0; // a width alone has no area
    const auto after = p + 1;
    return leadingInteger (start, p) * leadingInteger (after, juce::String::CharPointerType (nullptr));
}

int32_t ResolutionType::compare (const Data& a, const Data& b) const
{
    // The sign of the exact difference: cut to 32 bits it would wrap for
    // large areas.
    const int64_t areaA = getArea (read (a)), areaB = getArea (read (b));
    return areaA < areaB ? -1 : (areaB < areaA ? 1 : 0);
}

bool ResolutionType::getSortKey (const Data& data, int64_t& key) const
{
    key = getArea (read (data));
    return true;
}

const juce::StringArray& ColorBitDepthType::getStoredOptions() const
{
    static const juce::StringArray options { "8 bits", "10 bits", "16 bits", "24 bits" };
    return options;
}

const juce::StringArray& AspectRatioType::getStoredOptions() const
{
    static const juce::StringArray options { "3:2", "4:3", "5:4", "16:9" };
    return options;
}

double AspectRatioType::getRatio (const juce::String& text)
{
    const int colon = text.indexOfChar (':');
    const auto before = colon >= 0 ? text.substring (0, colon) : text;
    const auto after = colon >= 0 ? text.substring (colon + 1) : juce::String();
    const double divisor = after.getDoubleValue();
    if (divisor == 0.0)
        return 0.0;
    const double ratio = before.getDoubleValue() / divisor;
    return std::isfinite (ratio) ? ratio : 0.0;
}

int32_t AspectRatioType::compare (const Data& a, const Data& b) const
{
    const double thousandths = (getRatio (read (a)) - getRatio (read (b))) * 1000.0;
    if (std::isnan (thousandths))
        return 0;
    // Held within the 32-bit range before the conversion.
    const double limited = std::clamp (thousandths, (double) std::numeric_limits<int32_t>::min(),
                                       (double) std::numeric_limits<int32_t>::max());
    return (int32_t) limited;
}

//==============================================================================
void registerTrackValueTypes()
{
    auto& types = *lube::Types::getInstance();
    types.add (&TrackStatusType::instance(), TrackStatusType::typeName, lube::Id (TrackStatusType::typeId));
    types.add (&TrackQualityType::instance(), "TrackQuality", lube::Id (3002));
    types.add (&TempoType::instance(), "Tempo", lube::Id (3003));
    types.add (&DiscType::instance(), "Disc", lube::Id (3004));
    types.add (&PlayCountType::instance(), "PlayCount", lube::Id (3005));
    types.add (&TrackIndexType::instance(), "TrackIndex", lube::Id (3006));
    types.add (&YearType::instance(), "Year", lube::Id (3007));
    types.add (&FileFormatType::instance(), "FileFormat", lube::Id (3008));
    types.add (&BitRateType::instance(), "BitRate", lube::Id (3009));
    types.add (&BitDepthType::instance(), "BitDepth", lube::Id (3010));
    types.add (&GenreType::instance(), "Genre", lube::Id (3011));
    types.add (&KeyType::instance(), "Key", lube::Id (3012));
    types.add (&GainType::instance(), "Gain", lube::Id (3017));
    registerSamplePadTypes();
}
}
