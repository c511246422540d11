#include <audio/audio_DspUnit.h>

#include <lunet/lunet_Primitives.h>

#include <cmath>

namespace audio
{
void DspUnit::prepare (const ProcessSetup& setup)
{
    const int wanted = 4 * juce::jmax (0, setup.maxBlockSize);
    if (wanted > workSize)
    {
        lunet::freeAligned (work);
        work = lunet::allocateFloat (wanted, 32);
        workSize = work != nullptr ? wanted : 0;
    }
    if (dsp != nullptr && setup.sampleRate > 0.0)
        dsp->setSampleRate (static_cast<int> (std::lround (setup.sampleRate)));
}

void DspUnit::process (ProcessContext& context)
{
    if (context.buffer == nullptr || dsp == nullptr || work == nullptr)
        return;
    auto& buffer = *context.buffer;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || n <= 0 || 2 * n > workSize)
        return; // a block the unit was not prepared for stays as it is

    float* channelPointers[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    lunet::interleave (work, channelPointers, 2, n);
    dsp->process (work, n, 0);
    lunet::deinterleave (channelPointers, work, 2, n);
}

void DspUnit::release()
{
    lunet::freeAligned (work);
    work = nullptr;
    workSize = 0;
}
}
