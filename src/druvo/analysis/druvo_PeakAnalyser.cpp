#include <druvo/analysis/druvo_PeakAnalyser.h>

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

    // The followers' steps in locals, with both coefficient pairs ready:
    // the same arithmetic as EnvFollowerRms::process.
    const double attack = leftFollower.attackCoefficient, release = leftFollower.releaseCoefficient;
    const double attackRest = 1.0 - attack, releaseRest = 1.0 - release;
    const double rightAttack = rightFollower.attackCoefficient, rightRelease = rightFollower.releaseCoefficient;
    const double rightAttackRest = 1.0 - rightAttack, rightReleaseRest = 1.0 - rightRelease;
    float left = leftFollower.value, right = rightFollower.value;
    auto follow = [] (float x, float value, double up, double upRest, double down, double downRest) noexcept
    {
        const bool rising = x > value;
        return (float) ((double) x * (rising ? upRest : downRest) + (double) value * (rising ? up : down));
    };

    // Grains fall on samples whose count is a multiple of samples-per-peak
    // (the last grain as soon as it is reached); the samples between them
    // only step the envelope.
    const int spp = samplesPerPeak;
    int phase = sampleCounter % spp; // sampleCounter modulo spp, kept in step
    int i = 0;
    while (i < block.numSamples)
    {
        const bool writing = peaks != nullptr && writePosition < peakCount;
        if (writing && (phase == 0 || writePosition == peakCount - 1))
        {
            leftEnvelope = left;
            rightEnvelope = right;
            writeGrain (stereo);
        }

        // Up to the next sample that may write a grain: the next multiple,
        // or the next sample once the last grain is due.
        const bool lastDue = peaks != nullptr && writePosition == peakCount - 1;
        const int run = juce::jmin (block.numSamples - i, lastDue ? 1 : (phase == 0 ? spp : spp - phase));
        if (r != nullptr)
            for (int k = i; k < i + run; ++k)
            {
                left = follow (std::abs (l[k]), left, attack, attackRest, release, releaseRest);
                right = follow (std::abs (r[k]), right, rightAttack, rightAttackRest, rightRelease, rightReleaseRest);
            }
        else
            for (int k = i; k < i + run; ++k)
                left = follow (std::abs (l[k]), left, attack, attackRest, release, releaseRest);
        i += run;
        phase = (phase + run) % spp;
    }

    leftFollower.value = leftEnvelope = left;
    rightFollower.value = rightEnvelope = right;
    sampleCounter = (int) (((juce::int64) sampleCounter + block.numSamples) % spp);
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

    if (block.buffer->getNumChannels() >= 2)
    {
        // Both channels through both band edges in one pass.
        lunet::IIRFilter* left[] = { lowPass[0].get(), highPass[0].get() };
        lunet::IIRFilter* right[] = { lowPass[1].get(), highPass[1].get() };
        lunet::IIRFilter::processStereoChain (left, right, 2, block.buffer->getWritePointer (0, block.startSample),
                                              block.buffer->getWritePointer (1, block.startSample), block.numSamples);
    }
    else if (block.buffer->getNumChannels() == 1)
    {
        float* data = block.buffer->getWritePointer (0, block.startSample);
        lowPass[0]->process (data, block.numSamples);
        highPass[0]->process (data, block.numSamples);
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

    // A byte's new value depends on the byte alone: computed once for each
    // of the 256 values rather than once for every grain.
    uint8_t rescaled[256];
    for (int b = 0; b < 256; ++b)
    {
        const double v = std::pow (std::log ((double) b / vmax + 1.0) / std::log (2.0), 0.4) * 255.0;
        rescaled[b] = (uint8_t) juce::jlimit (0, 255, (int) std::lround (v));
    }
    for (int i = 0; i < peakCount; ++i)
        row[i] = rescaled[row[i]];
}
} // namespace druvo
