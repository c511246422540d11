#include <druvo/druvo_PeakAnalyser.h>

#include <lunet/lunet_IIRFilterDesc.h>

#include <algorithm>
#include <cfenv>
#include <climits>
#include <cmath>

namespace druvo
{
uint8_t PeakAnalyser::toByte (float value) noexcept
{
    // A level beyond full scale keeps 255 instead of its low byte.
    const float scaled = value * 255.0f;
    if (! (scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return (uint8_t) (int) scaled;
}

//==============================================================================
void PeakEnvelopeWriter::initialise (AudioPeakSampleBuffer* buffer, int count, int perPeak, double rate)
{
    peaks = buffer;
    peakCount = count;
    samplesPerPeak = juce::jmax (1, perPeak);
    for (int r = 0; r < 2 && peaks != nullptr && peakCount > 0; ++r)
        std::fill (peaks->getRow (r), peaks->getRow (r) + peakCount, (uint8_t) 0);
    for (auto* f : { &leftFollower, &rightFollower })
    {
        f->setSampleRate (rate);
        f->setAttack (0.001);
        f->setRelease (0.25);
        f->value = 0.0f;
    }
    leftEnvelope = rightEnvelope = previousValue = 0.0f;
    sampleCounter = 1;
    writePosition = 0;
    firstBlock = true;
}

void PeakEnvelopeWriter::writeGrain (bool stereo)
{
    const float value = stereo ? (leftEnvelope + rightEnvelope) * 0.5f : leftEnvelope;
    peaks->getRow (0)[writePosition] = PeakAnalyser::toByte (value);
    peaks->getRow (1)[writePosition] = PeakAnalyser::toByte (juce::jmax (value - previousValue, 0.0f));
    previousValue = value;
    ++writePosition;
}

void PeakEnvelopeWriter::process (const juce::AudioSourceChannelInfo& block)
{
    if (block.buffer == nullptr || block.buffer->getNumChannels() == 0 || block.numSamples <= 0)
        return;

    const int channels = block.buffer->getNumChannels();
    const float* l = block.buffer->getReadPointer (0, block.startSample);
    const float* r = channels > 1 ? block.buffer->getReadPointer (1, block.startSample) : nullptr;
    const bool stereo = channels > 1;

    if (firstBlock)
    {
        leftEnvelope = leftFollower.value = l[0];
        rightEnvelope = rightFollower.value = channels == 2 ? r[0] : 0.0f;
        firstBlock = false;
    }

    for (int i = 0; i < block.numSamples; ++i)
    {
        if (peaks != nullptr && writePosition < peakCount
            && (sampleCounter % samplesPerPeak == 0 || writePosition == peakCount - 1))
            writeGrain (stereo);

        leftEnvelope = leftFollower.process (std::abs (l[i]));
        if (r != nullptr)
            rightEnvelope = rightFollower.process (std::abs (r[i]));
        ++sampleCounter;
    }
}

//==============================================================================
PeakAnalyser::PeakAnalyser (juce::int64 lengthInSamples, double rate, double grainMs)
    : sampleRate ((int) std::lround (rate)),
      grainsPerSecond (grainMs > 0.0 ? (int) std::lround (1000.0 / grainMs) : 1),
      grain (grainMs)
{
    // 220.5 samples at 44100 Hz and 5 ms: the even neighbour, 220.
    const double exact = (double) juce::jmax (sampleRate, grainsPerSecond) * grain / 1000.0;
    const int previousMode = std::fegetround();
    std::fesetround (FE_TONEAREST);
    samplesPerPeak = juce::jmax (1, (int) std::nearbyint (exact));
    std::fesetround (previousMode);

    const juce::int64 length = juce::jlimit ((juce::int64) 0, (juce::int64) INT32_MAX, lengthInSamples);
    peakCount = (int) (length / samplesPerPeak + (length % samplesPerPeak != 0 ? 1 : 0));

    peaks = std::make_unique<AudioPeakSampleBuffer> (2, peakCount);

    for (int c = 0; c < 2; ++c)
    {
        lunet::IIRBandCutDesc low ((double) sampleRate, 6, 500.0, lunet::IIRFilterDesc::butterworthLowPass);
        lunet::IIRBandCutDesc high ((double) sampleRate, 6, 100.0, lunet::IIRFilterDesc::butterworthHighPass);
        lowPass[c] = lunet::IIRFilter::create (&low);
        highPass[c] = lunet::IIRFilter::create (&high);
    }

    writer.initialise (peaks.get(), peakCount, samplesPerPeak, (double) sampleRate);
}

int PeakAnalyser::process (const juce::AudioSourceChannelInfo& block)
{
    if (block.buffer == nullptr || block.numSamples <= 0)
        return block.numSamples;

    for (int c = 0; c < juce::jmin (2, block.buffer->getNumChannels()); ++c)
    {
        float* data = block.buffer->getWritePointer (c, block.startSample);
        lowPass[c]->process (data, block.numSamples);
        highPass[c]->process (data, block.numSamples);
    }

    writer.process (block);
    return block.numSamples;
}

void PeakAnalyser::normalisePeaks()
{
    if (peakCount <= 0)
        return;

    uint8_t* row = peaks->getRow (0);
    const uint8_t vmax = *std::max_element (row, row + peakCount);
    if (vmax == 0)
        return; // silence stays 0

    for (int i = 0; i < peakCount; ++i)
    {
        const double v = std::pow (std::log ((double) row[i] / vmax + 1.0) / std::log (2.0), 0.4) * 255.0;
        row[i] = (uint8_t) juce::jlimit (0, 255, (int) std::lround (v));
    }
}
} // namespace druvo
