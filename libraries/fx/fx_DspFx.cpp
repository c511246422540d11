#include <fx/fx_DspFx.h>

#include <audio/audio_DspUnit.h>

#include <stdexcept>

namespace fx
{
DspParametersWrapper::DspParametersWrapper (xfx::Dsp& d) : dsp (d), count (d.parameterCount())
{
    count = std::max (0, count);
    slots = std::make_unique<Slot[]> (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const auto& p = dsp.parameter (i);
        auto& s = slots[static_cast<std::size_t> (i)];
        s.name = p.name;
        s.kind = p.kind;
        s.minimum = p.minimum;
        s.maximum = p.maximum;
        s.defaultValue = p.defaultValue;
        s.value.store (dsp.getParameter (i), std::memory_order_relaxed);
    }
}

bool DspParametersWrapper::hasTimeParameters() const
{
    for (int i = 0; i < count; ++i)
        if (isTime (i))
            return true;
    return false;
}

bool DspParametersWrapper::isTime (int index) const noexcept
{
    return valid (index) && slots[static_cast<std::size_t> (index)].kind == xfx::DspParameter::timeMs;
}

void DspParametersWrapper::listParameters (std::vector<Parameter>& list) const
{
    for (int i = 0; i < count; ++i)
    {
        const auto& s = slots[static_cast<std::size_t> (i)];
        const float range = s.maximum - s.minimum;
        const double normalisedDefault = range != 0.0f ? static_cast<double> ((s.defaultValue - s.minimum) / range) : 0.0;
        list.push_back ({ s.name, isTime (i) ? 1 : 0, normalisedDefault });
    }
}

bool DspParametersWrapper::getTimeRange (int index, double& minMs, double& maxMs) const
{
    if (! isTime (index))
        return false;
    minMs = getMinimum (index);
    maxMs = getMaximum (index);
    return true;
}

void DspParametersWrapper::setFromTime (int index, double value, bool normalised)
{
    if (! valid (index))
        return;
    if (normalised)
        value = getMinimum (index) + (getMaximum (index) - getMinimum (index)) * value;
    setValue (index, static_cast<float> (value));
}

void DspParametersWrapper::setValue (int index, float value) noexcept
{
    if (! valid (index))
        return;
    auto& s = slots[static_cast<std::size_t> (index)];
    s.value.store (value, std::memory_order_relaxed);
    s.dirty.store (true, std::memory_order_release);
    anyDirty.store (true, std::memory_order_release);
}

float DspParametersWrapper::getValue (int index) const noexcept
{
    return valid (index) ? slots[static_cast<std::size_t> (index)].value.load (std::memory_order_relaxed) : 0.0f;
}

float DspParametersWrapper::getMinimum (int index) const noexcept
{
    return valid (index) ? slots[static_cast<std::size_t> (index)].minimum : 0.0f;
}

float DspParametersWrapper::getMaximum (int index) const noexcept
{
    return valid (index) ? slots[static_cast<std::size_t> (index)].maximum : 0.0f;
}

void DspParametersWrapper::applyPending() noexcept
{
    if (! anyDirty.exchange (false, std::memory_order_acq_rel))
        return;
    for (int i = 0; i < count; ++i)
    {
        auto& s = slots[static_cast<std::size_t> (i)];
        if (s.dirty.exchange (false, std::memory_order_acq_rel))
            dsp.setParameter (i, s.value.load (std::memory_order_relaxed));
    }
}

namespace
{
xfx::Dsp* checked (std::unique_ptr<xfx::Dsp> dsp)
{
    if (dsp == nullptr)
        throw std::invalid_argument ("DspFx needs a DSP");
    return dsp.release();
}
}

DspFx::DspFx (std::unique_ptr<xfx::Dsp> d) : DspFx (checked (std::move (d)), 0) {}

DspFx::DspFx (xfx::Dsp* owned, int)
    : UnitFx (owned->info().name,
              std::make_unique<audio::DspUnit> (std::unique_ptr<xfx::Dsp> (owned)),
              std::make_unique<DspParametersWrapper> (*owned)),
      dsp (*owned)
{
    std::vector<ParametersWrapper::Parameter> list;
    parameters().listParameters (list);
    for (const auto& p : list)
    {
        TweakInfo info;
        info.name = p.name;
        info.kind = TweakInfo::continuousKind;
        info.flag = p.isTime != 0 ? 0 : 1;
        info.access = 3;
        info.defaultValue = p.defaultValue;
        info.channels = 1;
        infos.push_back (std::move (info));
    }
    tweaks.resize (infos.size());
}

DspFx::~DspFx() = default;

DspParametersWrapper& DspFx::parameters() const noexcept
{
    return *static_cast<DspParametersWrapper*> (getParametersWrapper());
}

const TweakInfo& DspFx::getParameterInfo (int index) const
{
    if (index < 0)
        throw std::out_of_range ("DSP parameter index");
    return infos.at (static_cast<std::size_t> (index));
}

Tweak& DspFx::getParameter (int index)
{
    if (index < 0 || index >= getNumParameters())
        return InvalidTweak::instance;
    const auto& w = parameters();
    const float v = w.getValue (index), lo = w.getMinimum (index), hi = w.getMaximum (index);
    const float normalised = (v - lo) / (hi - lo);
    auto& t = tweaks[static_cast<std::size_t> (index)];
    t.setValue (normalised);
    return t;
}

void DspFx::setParameter (int index, const Tweak& tweak)
{
    if (index < 0 || index >= getNumParameters())
        return;
    auto& w = parameters();
    const double lo = w.getMinimum (index), hi = w.getMaximum (index);
    w.setValue (index, static_cast<float> (lo + (hi - lo) * tweak.getValue (0)));
    tweaks[static_cast<std::size_t> (index)].copyFrom (tweak);
}

std::string DspFx::getParameterText (int index, int)
{
    if (index < 0 || index >= getNumParameters())
        return {};
    char text[formatBufferSize] {};
    dsp.getParameterText (index, parameters().getValue (index), text);
    text[formatBufferSize - 1] = 0;
    return text;
}

void DspFx::processImpl (audio::ProcessContext& context)
{
    parameters().applyPending();
    const int s = state.load (std::memory_order_acquire);
    if (s == switchingOn)
        dsp.resume();
    UnitFx::processImpl (context);
    if (s == switchingOff)
        dsp.suspend();
}
}
