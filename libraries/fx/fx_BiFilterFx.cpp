#include <fx/fx_BiFilterFx.h>

#include <stdexcept>

namespace fx
{
void BiFilterParametersWrapper::listParameters (std::vector<Parameter>& list) const
{
    for (const char* name : { "Wet/Dry", "Current filter", "Low filter Q", "Low filter freq", "Low filter gain",
                              "High filter Q", "High filter freq", "High filter gain" })
        list.push_back ({ name, 0, 0.5 });
}

BiFilterFx::BiFilterFx (std::unique_ptr<audio::BiFilterUnit> u)
    : UnitFx ("BiFilter", std::move (u), std::make_unique<BiFilterParametersWrapper>()),
      filterUnit (static_cast<audio::BiFilterUnit&> (getUnit())),
      mappings (static_cast<const BiFilterParametersWrapper&> (*getParametersWrapper()))
{
}

const TweakInfo& BiFilterFx::getParameterInfo (int index) const
{
    static const std::vector<TweakInfo> infos = [] {
        std::vector<TweakInfo> list;
        for (const char* name : { "Wet/Dry", "Active filter", "Low filter cutoff", "Low filter q", "Low filter gain",
                                  "High filter cutoff", "High filter q", "High filter gain" })
            list.push_back ({ name, TweakInfo::continuousKind, 0, 3, 0.5, 1, 0 });
        return list;
    }();
    if (index < 0 || index >= static_cast<int> (infos.size()))
        throw std::out_of_range ("channel filter parameter");
    return infos[static_cast<std::size_t> (index)];
}

int BiFilterFx::sectionFor (double x) noexcept
{
    if (x < 0.45)
        return audio::BiFilterUnit::lowPass;
    if (x > 0.55)
        return audio::BiFilterUnit::highPass;
    return audio::BiFilterUnit::none;
}

double BiFilterFx::unitValue (int index) const noexcept
{
    switch (index)
    {
        case wetDry: return filterUnit.getMix();
        case activeFilter:
        {
            const int section = filterUnit.getActiveSection();
            return section == audio::BiFilterUnit::lowPass ? 0.0 : section == audio::BiFilterUnit::highPass ? 1.0 : 0.5;
        }
        case lowCutoff: return mappings.lowCutoff.toNormalised (filterUnit.getLowPassFrequency());
        case lowQ: return mappings.q.toNormalised (filterUnit.getLowPassQ());
        case lowGain: return mappings.gain.toNormalised (filterUnit.getLowPassGain());
        case highCutoff: return mappings.highCutoff.toNormalised (filterUnit.getHighPassFrequency());
        case highQ: return mappings.q.toNormalised (filterUnit.getHighPassQ());
        case highGain: return mappings.gain.toNormalised (filterUnit.getHighPassGain());
        default: return 0.0;
    }
}

Tweak& BiFilterFx::getParameter (int index)
{
    if (index < 0 || index >= getNumParameters())
        return InvalidTweak::instance;
    auto& t = tweaks[static_cast<std::size_t> (index)];
    t.setValue (unitValue (index));
    return t;
}

void BiFilterFx::setParameter (int index, const Tweak& tweak)
{
    if (index < 0 || index >= getNumParameters())
        return;
    const double x = tweak.getValue (0);
    if (! isUsable (x))
        return;
    switch (index)
    {
        case wetDry: filterUnit.setMix (x); break;
        case activeFilter: filterUnit.setActiveSection (sectionFor (x)); break;
        case lowCutoff: filterUnit.setLowPassFrequency (mappings.lowCutoff.toUnit (x)); break;
        case lowQ: filterUnit.setLowPassQ (mappings.q.toUnit (x)); break;
        case lowGain: filterUnit.setLowPassGain (mappings.gain.toUnit (x)); break;
        case highCutoff: filterUnit.setHighPassFrequency (mappings.highCutoff.toUnit (x)); break;
        case highQ: filterUnit.setHighPassQ (mappings.q.toUnit (x)); break;
        case highGain: filterUnit.setHighPassGain (mappings.gain.toUnit (x)); break;
        default: break;
    }
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
    notifyChanged();
}

std::string BiFilterFx::getParameterText (int index, int)
{
    switch (index)
    {
        case wetDry: return percentText (filterUnit.getMix());
        case activeFilter:
        {
            const int section = filterUnit.getActiveSection();
            return section == audio::BiFilterUnit::lowPass ? "LPF" : section == audio::BiFilterUnit::highPass ? "HPF" : "None";
        }
        case lowCutoff: return hertzText (filterUnit.getLowPassFrequency());
        case lowQ: return rangePercentText (filterUnit.getLowPassQ(), mappings.q);
        case lowGain: return dbfsText (filterUnit.getLowPassGain(), mappings.gain.minDb);
        case highCutoff: return hertzText (filterUnit.getHighPassFrequency());
        case highQ: return rangePercentText (filterUnit.getHighPassQ(), mappings.q);
        case highGain: return dbfsText (filterUnit.getHighPassGain(), mappings.gain.minDb);
        default: return {};
    }
}

void BiFilterFx::prepareImpl (const audio::ProcessSetup& setup)
{
    fade.setSize (fadeChannels, std::max (1, setup.maxBlockSize), false, true, false);
    UnitFx::prepareImpl (setup);
}

void BiFilterFx::processImpl (audio::ProcessContext& context)
{
    if (context.buffer == nullptr)
        return;
    const int s = getState();
    if (s == switchingOn)
    {
        state.store (on, std::memory_order_release);
        runFade (*context.buffer, fadeIn);
    }
    else if (s == switchingOff)
    {
        state.store (off, std::memory_order_release);
        runFade (*context.buffer, fadeOut);
    }
    else
    {
        unit->process (context);
    }
}

void BiFilterFx::runFade (juce::AudioSampleBuffer& block, FadeMode mode) noexcept
{
    const int c = block.getNumChannels();
    const int n = block.getNumSamples();
    if (c > fade.getNumChannels() || n > fade.getNumSamples())
    {
        // Larger than prepared: switch without the fade.
        audio::ProcessContext plain { &block };
        unit->process (plain);
        return;
    }

    // A view of the prepared fade buffer: no allocation.
    juce::AudioSampleBuffer copy (fade.getArrayOfWritePointers(), c, n);
    for (int ch = 0; ch < c; ++ch)
        copy.copyFrom (ch, 0, block, ch, 0, n);
    audio::ProcessContext inner { &copy };
    unit->process (inner);

    const float wetFrom = mode == fadeIn ? 0.0f : 1.0f;
    const float wetTo = 1.0f - wetFrom;
    for (int ch = 0; ch < c; ++ch)
    {
        copy.applyGainRamp (ch, 0, n, wetFrom, wetTo);
        block.applyGainRamp (ch, 0, n, wetTo, wetFrom);
        block.addFrom (ch, 0, copy, ch, 0, n);
    }
}
}
