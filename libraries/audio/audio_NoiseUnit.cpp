#include <audio/audio_NoiseUnit.h>

#include <audio/audio_ParameterChange.h>

#include <lunet/lunet_Primitives.h>

#include <algorithm>
#include <cmath>

namespace audio
{
NoiseUnit::NoiseUnit (int channelCount)
    : BusUnit (std::clamp (channelCount, 0, ChannelsBuffer<float>::maxChannels))
{
    perChannel.resize (static_cast<std::size_t> (channels));
    for (auto& c : perChannel)
    {
        c.generator = lunet::NoiseGenerator::create();
        if (c.generator != nullptr)
            c.generator->setDescription (lunet::UniformNoiseGeneratorDesc (0.0f, 1.0f));
        c.filter = lunet::IIRFilter::create();
    }
}

NoiseUnit::~NoiseUnit()
{
    release();
}

bool NoiseUnit::hasGenerators() const noexcept
{
    return ! perChannel.empty() && perChannel.front().generator != nullptr;
}

void NoiseUnit::setFilterFrequency (double hz) noexcept
{
    if (changedBeyondRounding (frequency, hz))
        stale = true;
    frequency = hz;
}

void NoiseUnit::setFilterQ (double value) noexcept
{
    if (changedBeyondRounding (q, value))
        stale = true;
    q = value;
}

void NoiseUnit::setFilterGain (double linearGain) noexcept
{
    if (changedBeyondRounding (gain, linearGain))
        stale = true;
    gain = linearGain;
}

void NoiseUnit::prepare (const ProcessSetup& setup)
{
    sampleRate = setup.sampleRate;
    // One channel of work space, reused channel by channel.
    work.allocate (1, std::max (0, setup.maxBlockSize));
    if (! work.isEmpty())
        lunet::zeroFloat (work.getChannel (0), work.getNumFrames());
}

void NoiseUnit::release()
{
    for (auto& c : perChannel)
        if (c.filter != nullptr)
            c.filter->reset();
    work.free();
    sampleRate = 0.0;
    stale = true;
}

void NoiseUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || sampleRate <= 0.0 || work.isEmpty())
        return;
    auto& block = *context.buffer;
    const int count = channelsToProcess (block);
    const int frames = block.getNumSamples();

    if (stale)
    {
        for (auto& c : perChannel)
        {
            c.description.frequency = frequency;
            c.description.q = q;
            c.description.sampleRate = sampleRate;
            if (c.description.computeCoefficients())
                c.filter->setDescription (c.description);
        }
        stale = false;
    }

    const float dry = static_cast<float> (dryLevel);
    const float noiseGain = static_cast<float> (mixLevel * gain);
    float* noise = work.getChannel (0);
    for (int ch = 0; ch < count; ++ch)
    {
        auto& c = perChannel[static_cast<std::size_t> (ch)];
        float* x = block.getWritePointer (ch);
        if (dryLevel > 0.0)
            lunet::multiplyScalarFloat (x, dry, frames);
        else
            lunet::zeroFloat (x, frames);
        if (c.generator == nullptr)
            continue;
        // A block longer than prepared takes the noise in pieces.
        for (int start = 0; start < frames; start += work.getNumFrames())
        {
            const int n = std::min (work.getNumFrames(), frames - start);
            c.generator->generate (noise, n);
            c.filter->process (noise, n);
            lunet::addProductScalarFloat (x + start, noise, noiseGain, n);
        }
    }
}
}
