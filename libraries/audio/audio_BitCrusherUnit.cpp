#include <audio/audio_BitCrusherUnit.h>

#include <audio/audio_ParameterChange.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace audio
{
namespace
{
constexpr float roundingOffset = 0.499999985f;

inline float quantiseStep (float x, float q, float inverse) noexcept
{
    const float t = inverse * x + 0.5f;
    // Rounded in 64 bits (to nearest, halves to even): at 31 and 32 bits a
    // loud sample gives an n beyond 32 bits.
    const float shifted = t >= 0.0f ? t - roundingOffset : t + roundingOffset;
    const long long n = std::isfinite (shifted) ? std::llrint (static_cast<double> (shifted)) : 0;
    return q * static_cast<float> (n);
}
}

BitCrusherUnit::BitCrusherUnit (int channelCount)
    : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels)),
      shelf (0.0, 4000.0, 0.5, 1.0, lunet::IIRFilterDesc::highShelf)
{
    for (int c = 0; c < channels; ++c)
        filters.push_back (lunet::IIRFilter::create());
}

BitCrusherUnit::~BitCrusherUnit()
{
    release();
}

void BitCrusherUnit::setShelfQ (double q) noexcept
{
    if (changedBeyondRounding (shelfQ, q))
        stale = true;
    shelfQ = q;
}

void BitCrusherUnit::setShelfGain (double linearGain) noexcept
{
    if (changedBeyondRounding (shelfGain, linearGain))
        stale = true;
    shelfGain = linearGain;
}

void BitCrusherUnit::setRate (double hz) noexcept
{
    rate = hz;
    stale = true;
}

void BitCrusherUnit::setBits (int n) noexcept
{
    bits = std::clamp (n, 1, maxBits);
}

float BitCrusherUnit::quantise (float x, int bitCount) noexcept
{
    const float q = static_cast<float> (std::pow (0.5, std::clamp (bitCount, 1, maxBits)));
    return quantiseStep (x, q, 1.0f / q);
}

void BitCrusherUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    dry.allocate (channels, std::max (0, setup.maxBlockSize));
    preparedChannels = channels;
    held.fill (0.0f);
    phase = 0.0f;
    stale = true;
}

void BitCrusherUnit::release()
{
    for (auto& f : filters)
        if (f != nullptr)
            f->reset();
    dry.free();
    held.fill (0.0f);
    preparedChannels = 0;
    sampleRate = 0.0;
}

void BitCrusherUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || sampleRate <= 0.0 || dry.isEmpty())
        return;
    auto& block = *context.buffer;
    const int count = std::min (channelsToProcess (block), preparedChannels);
    const int frames = block.getNumSamples();

    if (stale)
    {
        shelf.frequency = rate;
        shelf.q = shelfQ;
        shelf.gain = shelfGain;
        shelf.sampleRate = sampleRate;
        if (shelf.computeCoefficients())
            for (auto& f : filters)
                f->setDescription (shelf);
        stale = false;
    }

    const float q = static_cast<float> (std::pow (0.5, bits));
    const float inverse = 1.0f / q;
    const float h = static_cast<float> (rate / sampleRate);
    const float m = static_cast<float> (mix);
    const float dryShare = static_cast<float> (1.0 - mix);

    // A block longer than prepared is taken in pieces of the dry copy's size.
    for (int start = 0; start < frames; start += dry.getNumFrames())
    {
        const int n = std::min (dry.getNumFrames(), frames - start);
        for (int c = 0; c < count; ++c)
        {
            float* x = block.getWritePointer (c, start);
            lunet::copyFloat (dry.getChannel (c), x, n);
            filters[static_cast<std::size_t> (c)]->process (x, n);
        }

        float endPhase = phase;
        for (int chunk = 0; chunk < n; chunk += chunkFrames)
        {
            const int len = std::min (chunkFrames, n - chunk);
            for (int c = 0; c < count; ++c)
            {
                float p = phase;
                float& value = held[static_cast<std::size_t> (c)];
                float* x = block.getWritePointer (c, start + chunk);
                for (int i = 0; i < len; ++i)
                {
                    p += h;
                    if (p > 1.0f)
                    {
                        value = quantiseStep (x[i], q, inverse);
                        p -= 1.0f;
                    }
                    x[i] = value;
                }
                endPhase = p;
            }
            phase = endPhase;
        }

        for (int c = 0; c < count; ++c)
        {
            float* x = block.getWritePointer (c, start);
            const float* d = dry.getChannel (c);
            for (int i = 0; i < n; ++i)
                x[i] = x[i] * m + d[i] * dryShare;
        }
    }
}
}
