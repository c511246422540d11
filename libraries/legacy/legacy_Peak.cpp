#include <legacy/legacy_Peak.h>

#include <cmath>
#include <cstring>

namespace legacy
{
namespace
{
// Header fields (byte offsets).
constexpr int channelModeAt = 4;
constexpr int sampleRateAt = 6;
constexpr int columnCountAt = 12;
constexpr int durationAt = 32;
constexpr int gainAt = 40;
constexpr int tempoAt = 44;
constexpr int firstCueAt = 48;
constexpr int loopStartAt = 80;
constexpr int loopEndAt = 88;

constexpr const char* extensionName = "ExtCuePositions";
constexpr int twoChannels = 3;

bool readExactly (juce::InputStream& in, void* into, int size)
{
    return in.read (into, size) == size;
}

// A position that is not a number counts as none.
double finiteOrNone (double position) noexcept
{
    return std::isfinite (position) ? position : -1.0;
}
} // namespace

template <class T>
T Peak::headerValue (int offset) const noexcept
{
    // Little-endian in the file, as on every machine this runs on; read
    // through memcpy so that no alignment is assumed.
    T value;
    std::memcpy (&value, header + offset, sizeof (T));
    return value;
}

template <class T>
void Peak::setHeaderValue (int offset, T value) noexcept
{
    std::memcpy (header + offset, &value, sizeof (T));
}

Peak::Peak (int64_t lengthInSamples, double sampleRate, double columnPeriodMs) : periodMs (columnPeriodMs)
{
    static_assert (juce::ByteOrder::isBigEndian() == false, "the peak file's numbers are read in this machine's order");

    columnsPerSecond = columnPeriodMs > 0.0 ? (uint16_t) juce::jlimit (0.0, 65535.0, 1000.0 / columnPeriodMs) : 0;
    const auto rateField = (uint16_t) juce::jlimit (0.0, 65535.0, sampleRate);
    setHeaderValue<uint16_t> (sampleRateAt, rateField);
    const auto rate = juce::jmax<int64_t> (rateField, columnsPerSecond);
    setHeaderValue<uint32_t> (durationAt, rate > 0 ? (uint16_t) (lengthInSamples / rate) : 0u);
    setHeaderValue<float> (tempoAt, 0.0f);
    for (int i = 0; i < numHeaderCues; ++i)
        setHeaderValue<double> (firstCueAt + 8 * i, -1.0);
    cuePositions.assign (numHeaderCues, -1.0);
    setHeaderValue<double> (loopStartAt, -1.0);
    setHeaderValue<double> (loopEndAt, -1.0);
    setHeaderValue<int32_t> (gainAt, 1);

    const auto samplesPerColumn = (int64_t) std::nearbyint (columnPeriodMs * (double) rate / 1000.0);
    if (samplesPerColumn > 0 && lengthInSamples > 0)
        numColumns = (int) juce::jmin<int64_t> ((lengthInSamples + samplesPerColumn - 1) / samplesPerColumn, 1 << 24);
    setHeaderValue<int32_t> (columnCountAt, numColumns);
    firstChannel.assign ((size_t) numColumns, 0);
    secondChannel.assign ((size_t) numColumns, 0);
}

float Peak::getTempo() const noexcept { return headerValue<float> (tempoAt); }
int Peak::getGain() const noexcept { return (int) ((int64_t) headerValue<int32_t> (gainAt) - 1); }
double Peak::getLoopStart() const noexcept { return headerValue<double> (loopStartAt); }
double Peak::getLoopEnd() const noexcept { return headerValue<double> (loopEndAt); }
int Peak::getChannelMode() const noexcept { return headerValue<uint16_t> (channelModeAt); }

double Peak::getCuePosition (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) cuePositions.size()) ? cuePositions[(size_t) index] : -1.0;
}

void Peak::takeChannelBuffers (std::vector<uint8_t>& first, std::vector<uint8_t>& second)
{
    first = std::move (firstChannel);
    second = std::move (secondChannel);
    firstChannel.clear();
    secondChannel.clear();
}

bool Peak::readFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return false;

    uint8_t read[headerSize];
    if (! readExactly (in, read, headerSize))
        return false;
    std::memcpy (header, read, headerSize);

    cuePositions.clear();
    cuePositions.reserve (8);
    for (int i = 0; i < numHeaderCues; ++i)
        cuePositions.push_back (headerValue<double> (firstCueAt + 8 * i));

    // A count of 0 or less means no columns; one beyond the file is held to
    // what the file can hold.
    const auto declared = headerValue<int32_t> (columnCountAt);
    const auto remaining = juce::jmax<int64_t> (0, in.getTotalLength() - in.getPosition());
    const auto wanted = (int) juce::jmin<int64_t> (juce::jmax (0, declared), remaining);
    firstChannel.assign ((size_t) wanted, 0);
    const int got = wanted > 0 ? juce::jmax (0, in.read (firstChannel.data(), wanted)) : 0;
    numColumns = got;
    firstChannel.resize ((size_t) got);
    secondChannel.assign ((size_t) got, 0);
    if (getChannelMode() == twoChannels && got > 0)
        (void) in.read (secondChannel.data(), got);

    const auto duration = headerValue<uint32_t> (durationAt);
    periodMs = declared > 0 ? (double) duration * 1000.0 / (double) declared : 0.0;

    // A text up to a zero byte (or the end); only the extension's name matters,
    // so a longer text is not read further than that name and its end.
    char text[24] {};
    int length = 0;
    while (length < (int) sizeof (text) - 1 && ! in.isExhausted())
    {
        const char c = in.readByte();
        if (c == 0)
            break;
        text[length++] = c;
    }
    if (std::strcmp (text, extensionName) == 0)
    {
        uint8_t countBytes[4];
        if (! readExactly (in, countBytes, 4))
            return false;
        const auto count = (uint32_t) juce::ByteOrder::littleEndianInt (countBytes);
        // A count the rest of the file cannot hold is refused before any is read.
        if ((int64_t) count * 8 > in.getTotalLength() - in.getPosition())
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            double position;
            if (in.isExhausted() || ! readExactly (in, &position, 8))
                return false;
            cuePositions.push_back (position);
        }
    }
    loaded = true;
    return true;
}

//==============================================================================
PeakFileInfo::PeakFileInfo()
{
    cues.reserve (8);
}

PeakFileInfo::~PeakFileInfo() = default;

bool PeakFileInfo::read (const juce::String& path)
{
    // Absolute paths only. The earlier program's forms (a backslash first,
    // or a drive's ":" second) name no file of this system.
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile())
        return false;

    Peak peak (0, 0.0, 5.0);
    if (! peak.readFile (file))
        return false;

    columnPeriodMs = peak.getPeriodMs();
    const auto fileTempo = (double) peak.getTempo();
    tempo = std::isfinite (fileTempo) ? fileTempo : 0.0;
    gain = (double) peak.getGain();
    loopStart = finiteOrNone (peak.getLoopStart());
    loopEnd = finiteOrNone (peak.getLoopEnd());
    hasLoop = ! (loopStart < 0.0 && loopEnd < 0.0);

    cues.clear();
    for (int i = 0; i < peak.getNumCuePositions(); ++i)
        if (const auto position = peak.getCuePosition (i); std::isfinite (position) && position >= 0.0)
            cues.push_back ({ i, position });

    std::vector<uint8_t> first, second;
    peak.takeChannelBuffers (first, second);
    numColumns = (int) first.size();
    peakPairs.clear();
    if (numColumns != 0)
    {
        peakPairs.reserve ((size_t) juce::jmax (numColumns, 65536));
        for (size_t j = 0; j < first.size(); ++j)
            peakPairs.push_back ((uint16_t) (first[j] | (j < second.size() ? second[j] << 8 : 0)));
    }
    return true;
}
} // namespace legacy
