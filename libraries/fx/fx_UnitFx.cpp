#include <fx/fx_UnitFx.h>

namespace fx
{
UnitFx::UnitFx (const std::string& name, std::unique_ptr<audio::Unit> u, std::unique_ptr<ParametersWrapper> wrapper)
    : Fx (name, std::move (wrapper)), unit (std::move (u))
{
    if (auto* w = getParametersWrapper())
        tweaks.resize (static_cast<std::size_t> (std::max (0, w->getNumParameters())));
}

UnitFx::~UnitFx() = default;

void UnitFx::processImpl (audio::ProcessContext& context)
{
    if (context.buffer == nullptr)
        return;
    if (! isIdle())
    {
        unit->process (context);
        return;
    }

    auto& block = *context.buffer;
    auto& scratch = getScratchBuffer();
    const int channels = block.getNumChannels();
    const int frames = block.getNumSamples();
    if (scratch.isEmpty() || channels > scratch.getNumChannels() || frames > scratch.getNumFrames())
        return;

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::copy (scratch.getChannel (c), block.getReadPointer (c), frames);

    // Refers to the scratch channels; no allocation for up to 32 channels.
    juce::AudioSampleBuffer view (scratch.getChannels(), channels, frames);
    audio::ProcessContext inner { &view };
    unit->process (inner);
}

core::Ref<CombinableTweak::Combinator> UnitFx::createCombinator (int index)
{
    if (index < 0 || index >= getNumTweaks())
        return {};
    return combinatorForKind (getTweakInfo (index).kind);
}
}
