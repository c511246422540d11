#include <audio/audio_ModulatedUnits.h>

#include <audio/audio_MelRange.h>
#include <audio/audio_ParameterChange.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace audio
{
namespace
{
constexpr float twoPi = 6.2831855f;
}

// ---------------------------------------------------------------------------

double LfoBank::valueAt (int shape, double t) noexcept
{
    switch (slot (shape))
    {
        case sine: return sineLfo.valueAt (t);
        case triangle: return triangleLfo.valueAt (t);
        case sawtooth: return sawtoothLfo.valueAt (t);
        default: return squareLfo.valueAt (t);
    }
}

double LfoBank::phaseAt (int shape, double t) const noexcept
{
    switch (slot (shape))
    {
        case sine: return sineLfo.phaseAt (t);
        case triangle: return triangleLfo.phaseAt (t);
        case sawtooth: return sawtoothLfo.phaseAt (t);
        default: return squareLfo.phaseAt (t);
    }
}

void LfoBank::reanchor (int shape, double t, double hz) noexcept
{
    switch (slot (shape))
    {
        case sine: sineLfo.reanchor (t, hz); break;
        case triangle: triangleLfo.reanchor (t, hz); break;
        case sawtooth: sawtoothLfo.reanchor (t, hz); break;
        default: squareLfo.reanchor (t, hz); break;
    }
}

// ---------------------------------------------------------------------------

void TremoloUnit::setShape (int n) noexcept
{
    shape = n;
    bank.reanchor (shape, clock, rate);
}

void TremoloUnit::setRate (double hz) noexcept
{
    rate = hz;
    bank.reanchor (shape, clock, rate);
}

void TremoloUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    clock = 0.0;
    lastGain = 1.0;
}

void TremoloUnit::release()
{
    sampleRate = 0.0;
    clock = 0.0;
    lastGain = 1.0;
}

void TremoloUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || sampleRate <= 0.0)
        return;
    auto& block = *context.buffer;
    const int count = channelsToProcess (block);
    const int frames = block.getNumSamples();

    for (int start = 0; start < frames; start += modulationChunkFrames)
    {
        const int n = std::min (modulationChunkFrames, frames - start);
        clock += n * 1000.0 / sampleRate;
        const double value = bank.valueAt (shape, clock);
        const double g = 1.0 - depth + depth * (inverted ? 1.0 - value : value);
        for (int c = 0; c < count; ++c)
            block.applyGainRamp (c, start, n, static_cast<float> (lastGain), static_cast<float> (g));
        lastGain = g;
    }
}

// ---------------------------------------------------------------------------

PhaserUnit::PhaserUnit (int channelCount)
    : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels)),
      perChannel (static_cast<std::size_t> (channels))
{
}

void PhaserUnit::change (double& field, double value, std::uint8_t bit) noexcept
{
    if (changedBeyondRounding (field, value))
        changes = static_cast<std::uint8_t> (changes | bit);
    field = value;
}

void PhaserUnit::setFeedback (double x) noexcept { change (feedback, x, feedbackChanged); }
void PhaserUnit::setDepth (double x) noexcept { change (depth, x, depthChanged); }
void PhaserUnit::setMinimumFrequency (double hz) noexcept { change (minimumFrequency, hz, rangeChanged); }
void PhaserUnit::setMaximumFrequency (double hz) noexcept { change (maximumFrequency, hz, rangeChanged); }
void PhaserUnit::setRate (double hz) noexcept { change (rate, hz, rateChanged); }

void PhaserUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    changes = allChanged;
}

void PhaserUnit::process (ProcessContext& context)
{
    if (running != 0 && ! requested)
        running = 0;
    else if (running == 0 && requested)
    {
        running = 1;
        for (auto& ch : perChannel)
            ch.lastOutput = ch.range = ch.increment = ch.sweepPhase = 0.0f;
        changes = allChanged;
    }
    if (running == 0 || context.buffer == nullptr || sampleRate <= 0.0)
        return;

    auto& block = *context.buffer;
    const int count = channelsToProcess (block);
    const int frames = block.getNumSamples();
    const float halfRate = static_cast<float> (sampleRate) / 2.0f;

    for (int start = 0; start < frames; start += modulationChunkFrames)
    {
        const int n = std::min (modulationChunkFrames, frames - start);
        if (changes != 0)
        {
            for (auto& ch : perChannel)
            {
                if ((changes & feedbackChanged) != 0)
                    ch.feedback = static_cast<float> (feedback);
                if ((changes & depthChanged) != 0)
                    ch.depth = static_cast<float> (depth);
                if ((changes & rangeChanged) != 0)
                {
                    ch.minimum = static_cast<float> (minimumFrequency) / halfRate;
                    ch.maximum = static_cast<float> (maximumFrequency) / halfRate;
                    ch.range = ch.maximum - ch.minimum;
                }
                if ((changes & rateChanged) != 0)
                    ch.increment = static_cast<float> (rate / sampleRate) * twoPi;
            }
            changes = 0;
        }

        for (int c = 0; c < count; ++c)
        {
            auto& ch = perChannel[static_cast<std::size_t> (c)];
            float* x = block.getWritePointer (c, start);
            for (int i = 0; i < n; ++i)
            {
                const float s = std::sin (ch.sweepPhase);
                ch.sweepPhase += ch.increment;
                if (ch.sweepPhase > twoPi)
                    ch.sweepPhase -= twoPi;
                const float d = (s + 1.0f) * ch.range * 0.5f + ch.minimum;
                const float a = (1.0f - d) / (1.0f + d);
                float u = ch.feedback * ch.lastOutput + x[i];
                for (auto& stage : ch.stages)
                {
                    const float y = stage.state - a * u;
                    stage.state = u + a * y;
                    u = y;
                }
                ch.lastOutput = u;
                x[i] = x[i] * (1.0f - ch.depth) + ch.depth * u;
            }
        }
    }
}

// ---------------------------------------------------------------------------

AutoFilterUnit::AutoFilterUnit (int channelCount)
    : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels)),
      lowShelf (44100.0, 200.0, 0.5, 1.0, lunet::IIRFilterDesc::lowShelf),
      highShelf (44100.0, 2000.0, 0.5, 1.0, lunet::IIRFilterDesc::highShelf)
{
    for (int c = 0; c < channels; ++c)
    {
        lowFilters.push_back (lunet::IIRFilter::create (&lowShelf));
        highFilters.push_back (lunet::IIRFilter::create (&highShelf));
    }
}

AutoFilterUnit::~AutoFilterUnit()
{
    release();
}

void AutoFilterUnit::setShape (int n) noexcept
{
    if (n != shape)
        stale = true;
    shape = n;
}

void AutoFilterUnit::setRate (double hz) noexcept
{
    if (changedBeyondRounding (rate, hz))
        stale = true;
    rate = hz;
}

void AutoFilterUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    lowWork.allocate (1, std::max (0, setup.maxBlockSize));
    highWork.allocate (1, std::max (0, setup.maxBlockSize));
    clock = 0.0;
    lastModulation = 1.0;
    stale = true;
}

void AutoFilterUnit::release()
{
    for (auto& f : lowFilters)
        f->reset();
    for (auto& f : highFilters)
        f->reset();
    lowWork.free();
    highWork.free();
    sampleRate = 0.0;
    clock = 0.0;
    lastModulation = 0.0;
}

void AutoFilterUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || sampleRate <= 0.0 || lowWork.isEmpty() || highWork.isEmpty())
        return;
    auto& block = *context.buffer;
    const int count = channelsToProcess (block);
    const int frames = block.getNumSamples();
    const bool knownShape = shape >= LfoBank::square && shape <= LfoBank::triangle;

    if (stale)
    {
        if (knownShape)
            bank.reanchor (shape, clock, rate);
        stale = false;
    }

    const double melLowMin = hertzToMel (lowMinimum), melLowMax = hertzToMel (lowMaximum);
    const double melHighMin = hertzToMel (highMinimum), melHighMax = hertzToMel (highMaximum);
    const float dry = static_cast<float> (dryLevel), lowLevel = static_cast<float> (lowMix), highLevel = static_cast<float> (highMix);
    float* low = lowWork.getChannel (0);
    float* high = highWork.getChannel (0);
    // Chunks never exceed the work buffers (32 frames, or less when prepared smaller).
    const int chunkLimit = std::min (modulationChunkFrames, lowWork.getNumFrames());

    for (int start = 0; start < frames; start += chunkLimit)
    {
        const int n = std::min (chunkLimit, frames - start);
        clock += n * 1000.0 / sampleRate;
        const double v = knownShape ? bank.valueAt (shape, clock) : 0.0;
        const double o = v * depth;

        lowShelf.frequency = melToHertz (melLowMax - o * (melLowMax - melLowMin));
        lowShelf.gain = lowRestGain + o * (lowFullGain - lowRestGain);
        lowShelf.q = lowQ;
        lowShelf.sampleRate = sampleRate;
        highShelf.frequency = melToHertz (melHighMin + o * (melHighMax - melHighMin));
        highShelf.gain = highRestGain + o * (highFullGain - highRestGain);
        highShelf.q = highQ;
        highShelf.sampleRate = sampleRate;
        const bool lowReady = lowShelf.computeCoefficients();
        const bool highReady = highShelf.computeCoefficients();

        for (int c = 0; c < count; ++c)
        {
            auto& lf = *lowFilters[static_cast<std::size_t> (c)];
            auto& hf = *highFilters[static_cast<std::size_t> (c)];
            if (lowReady)
                lf.setDescription (lowShelf);
            if (highReady)
                hf.setDescription (highShelf);
            float* x = block.getWritePointer (c, start);
            lunet::copyFloat (low, x, n);
            lunet::copyFloat (high, x, n);
            lf.process (low, n);
            hf.process (high, n);
            for (int i = 0; i < n; ++i)
                x[i] = x[i] * dry + low[i] * lowLevel + high[i] * highLevel;
        }
        lastModulation = o;
    }
}
}
