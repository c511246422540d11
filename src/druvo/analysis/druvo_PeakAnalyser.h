#pragma once

// The compact waveform of a whole track: one byte per 5 ms grain in two
// rows, the loudness envelope of the 100-500 Hz band (row 0, rescaled at the
// end) and its rises (row 1).

#include <druvo/base/druvo_EnvFollowerRms.h>
#include <druvo/analysis/druvo_OfflineAudioProcess.h>
#include <druvo/media/druvo_SampleBuffer.h>

#include <lunet/lunet_IIRFilter.h>

#include <memory>

namespace druvo
{
/** Writes one grain of both rows every samples-per-peak samples. */
class PeakEnvelopeWriter
{
public:
    void initialise (AudioPeakSampleBuffer* buffer, int peakCount, int samplesPerPeak, double sampleRate);
    void process (const juce::AudioSourceChannelInfo& block);
    int getWritePosition() const noexcept { return writePosition; }

private:
    void writeGrain (bool stereo);

    int sampleCounter = 1;
    float leftEnvelope = 0.0f, rightEnvelope = 0.0f;
    AudioPeakSampleBuffer* peaks = nullptr;
    int samplesPerPeak = 1;
    int peakCount = 0;
    float previousValue = 0.0f;
    EnvFollowerRms<float> leftFollower, rightFollower;
    int writePosition = 0;
    bool firstBlock = true;
};

class PeakAnalyser : public OfflineAudioProcess
{
public:
    PeakAnalyser (juce::int64 lengthInSamples, double sampleRate, double grainMs);

    /** Filters the block's first two channels in place and writes its grains. */
    int process (const juce::AudioSourceChannelInfo& block) override;
    /** Rescales row 0 to 255 × (log2 (1 + v / vmax))^0.4; a silent track stays 0. */
    void normalisePeaks();

    AudioPeakSampleBuffer& getPeakBuffer() noexcept { return *peaks; }
    int getPeakCount() const noexcept { return peakCount; }
    int getSamplesPerPeak() const noexcept { return samplesPerPeak; }
    double getGrainMs() const noexcept { return grain; }
    int getWrittenPeaks() const noexcept { return writer.getWritePosition(); }

    /** The stored byte of a level: the truncated product, limited to 0-255. */
    static uint8_t toByte (float value) noexcept;

private:
    int sampleRate;
    int grainsPerSecond;
    double grain;
    int samplesPerPeak;
    int peakCount;
    std::unique_ptr<AudioPeakSampleBuffer> peaks;
    std::unique_ptr<lunet::IIRFilter> lowPass[2], highPass[2];
    PeakEnvelopeWriter writer;
};
} // namespace druvo
