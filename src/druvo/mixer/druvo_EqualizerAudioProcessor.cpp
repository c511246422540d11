#include <druvo/mixer/druvo_EqualizerAudioProcessor.h>

#include <new>

namespace druvo
{
EqualizerAudioProcessor::EqualizerAudioProcessor (int numChannels, int numBands)
    : DruvoAudioProcessor ("Equalizer", numChannels, numChannels),
      channels (juce::jmax (0, numChannels)), bands (juce::jmax (0, numBands))
{
    // The product is guarded: a bank of 2^30 filters or more cannot exist.
    const auto count = (long long) channels * (long long) bands;
    if (count >= (1LL << 30))
        throw std::bad_alloc();
    filters.reserve ((size_t) count);
    for (long long i = 0; i < count; ++i)
        filters.push_back (lunet::IIRFilter::create (nullptr));
}

EqualizerAudioProcessor::~EqualizerAudioProcessor()
{
    for (auto& f : filters)
        if (f != nullptr)
            f->release();
    filters.clear();
}

void EqualizerAudioProcessor::setBand (const lunet::IIRFilterDesc& description, int band)
{
    if (band < 0 || band >= bands)
        return;
    for (int c = 0; c < channels; ++c)
        filters[(size_t) (c * bands + band)]->setDescription (description);
}

lunet::IIRFilter* EqualizerAudioProcessor::getFilter (int channel, int band) const noexcept
{
    if (channel < 0 || channel >= channels || band < 0 || band >= bands)
        return nullptr;
    return filters[(size_t) (channel * bands + band)].get();
}

void EqualizerAudioProcessor::prepareToPlay (double, int)
{
    for (auto& f : filters)
        f->reset();
}

void EqualizerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int n = buffer.getNumSamples();
    const int c = juce::jmin (channels, buffer.getNumChannels());
    for (int ch = 0; ch < c; ++ch)
    {
        float* data = buffer.getWritePointer (ch);
        for (int k = 0; k < bands; ++k)
            filters[(size_t) (ch * bands + k)]->process (data, n);
    }
}
} // namespace druvo
