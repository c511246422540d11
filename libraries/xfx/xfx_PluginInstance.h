#pragma once

// What every in-house plug-in does the same way with its instances: copy the
// descriptor, fill the values with the defaults, make and free the private
// state, and take the values an activation passes.

#include <xfx/xfx_DspPlugin.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

namespace xfx::plugin
{
/** The entry points every in-house plug-in has. */
struct Entries
{
    decltype (DspPlugin::create) create;
    decltype (DspPlugin::activate) activate;
    decltype (DspPlugin::process) process;
    decltype (DspPlugin::destroy) destroy;
    decltype (DspPlugin::setParameter) setParameter;
    decltype (DspPlugin::getParameterDisplay) getParameterDisplay;
};

/** The in-house plug-ins have no about box. */
inline void noAbout (void*) {}

/** A descriptor of format 2 with these flags, parameters and entries; the
    optional entries are left for the plug-in to add. */
template <std::size_t count>
DspPlugin describe (int flags, const DspPluginParam (&parameters)[count], const Entries& entries) noexcept
{
    DspPlugin d;
    d.format = 2;
    d.flags = flags;
    d.parameterCount = static_cast<int> (count);
    d.parameters = parameters;
    d.about = noAbout;
    d.create = entries.create;
    d.activate = entries.activate;
    d.process = entries.process;
    d.destroy = entries.destroy;
    d.setParameter = entries.setParameter;
    d.getParameterDisplay = entries.getParameterDisplay;
    return d;
}

template <typename State>
State* stateOf (DspPlugin* p) noexcept
{
    return p != nullptr ? static_cast<State*> (p->state) : nullptr;
}

template <typename State>
void destroyInstance (DspPlugin* p)
{
    if (p == nullptr)
        return;
    delete static_cast<State*> (p->state);
    delete[] p->values;
    delete p;
}

/** A copy of the descriptor for the configuration, with the default values and
    a new state; null for rate 0 or when anything cannot be allocated. */
template <typename State>
DspPlugin* createInstance (const DspPlugin& descriptor, unsigned int rate, int channels, float tempo)
{
    if (rate == 0)
        return nullptr;
    auto* p = new (std::nothrow) DspPlugin (descriptor);
    if (p == nullptr)
        return nullptr;
    p->sampleRate = rate;
    p->channels = channels;
    p->tempo = tempo;
    p->values = new (std::nothrow) float[static_cast<std::size_t> (descriptor.parameterCount)];
    try
    {
        if (p->values != nullptr)
            p->state = new State();
    }
    catch (const std::bad_alloc&)
    {
        p->state = nullptr;
    }
    if (p->values == nullptr || p->state == nullptr)
    {
        destroyInstance<State> (p);
        return nullptr;
    }
    for (int i = 0; i < descriptor.parameterCount; ++i)
        p->values[i] = descriptor.parameters[i].defaultValue;
    return p;
}

/** Takes the activation's values; one that is not finite keeps its default. */
inline void takeValues (DspPlugin* p, const float* values) noexcept
{
    std::memcpy (p->values, values, sizeof (float) * static_cast<std::size_t> (p->parameterCount));
    for (int i = 0; i < p->parameterCount; ++i)
        if (! std::isfinite (p->values[i]))
            p->values[i] = p->parameters[i].defaultValue;
}
}
