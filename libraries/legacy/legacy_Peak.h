#pragma once

// The earlier program's waveform peak files (".dpk"): a 96-byte header
// (channel mode, column count, duration, gain, tempo, four cue positions and
// a loop), one or two blocks of 8-bit peak columns, and optionally an
// "ExtCuePositions" block of further cue positions. All numbers are
// little-endian; positions are milliseconds.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace legacy
{
class OfflineAudioProcess
{
public:
    virtual ~OfflineAudioProcess() = default;
};

class Peak : public OfflineAudioProcess
{
public:
    static constexpr int headerSize = 96;
    static constexpr int numHeaderCues = 4;

    /** An empty peak of the given length (samples), sample rate and column period (ms). */
    Peak (int64_t lengthInSamples, double sampleRate, double columnPeriodMs);

    /** False for a missing or unreadable file, a header cut short, or an
        extension block cut short; nothing read is used then. */
    bool readFile (const juce::File& file);

    double getPeriodMs() const noexcept { return periodMs; }
    float getTempo() const noexcept;
    int getGain() const noexcept;
    double getLoopStart() const noexcept;
    double getLoopEnd() const noexcept;
    int getNumCuePositions() const noexcept { return (int) cuePositions.size(); }
    /** -1 beyond the list. */
    double getCuePosition (int index) const noexcept;
    int getNumColumns() const noexcept { return numColumns; }
    int getChannelMode() const noexcept;
    bool isLoaded() const noexcept { return loaded; }
    /** Hands the two channel buffers over; the peak keeps none. */
    void takeChannelBuffers (std::vector<uint8_t>& first, std::vector<uint8_t>& second);

    /** The header's bytes (for tests and the writer of fixtures). */
    const uint8_t* getHeader() const noexcept { return header; }

private:
    template <class T>
    T headerValue (int offset) const noexcept;
    template <class T>
    void setHeaderValue (int offset, T value) noexcept;

    uint8_t header[headerSize] {};
    std::vector<double> cuePositions;
    std::vector<uint8_t> firstChannel, secondChannel;
    double periodMs = 0.0;
    uint16_t columnsPerSecond = 0;
    int numColumns = 0;
    bool loaded = false;
};

/** What the migration takes from a peak file. */
class PeakFileInfo
{
public:
    struct Cue
    {
        int32_t index = 0;
        double position = 0.0; // ms
    };

    PeakFileInfo();
    ~PeakFileInfo();

    /** Reads the peak file at the absolute path (a backslash first or ":"
        second, or this system's absolute form). */
    bool read (const juce::String& path);
    bool read (const juce::File& file) { return read (file.getFullPathName()); }

    double tempo = 0.0;
    double gain = 0.0;
    bool hasLoop = false;
    double loopStart = -1.0, loopEnd = -1.0;
    std::vector<Cue> cues;
    /** Low byte: the first channel's column; high byte: the second's. */
    std::vector<uint16_t> peakPairs;
    double columnPeriodMs = 0.0;
    int numColumns = 0;
};
} // namespace legacy
