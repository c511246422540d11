#include <xfx/xfx_Dsp.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <stdexcept>

namespace xfx
{
namespace
{
    constexpr int maxParameters = 20;

    int wrapperKind (int pluginKind)
    {
        switch (pluginKind)
        {
            case 1: return 1;
            case 2: return 2;
            case 3: return 3;
            case 4: return 4;
            case 5: return 0;
            case 7: return 5;
            default: return DspParameter::unknown;
        }
    }

    int swapLowBits (int flags)
    {
        return (flags & ~3) | ((flags & 1) << 1) | ((flags >> 1) & 1);
    }
}

class DspHost
{
public:
    DspHost (const DspPluginInfo& i, const DspConfig& c) : info (i), version (i.version),
        name (i.name != nullptr ? i.name : ""), vendor (i.vendor != nullptr ? i.vendor : ""),
        sampleRate (c.sampleRate), channels (c.channels), tempo (c.tempo) {}

    ~DspHost()
    {
        for (auto& [rate, instance] : instances)
        {
            if (instance->activate != nullptr)
                instance->activate (instance, 0, instance->values);
            if (instance->destroy != nullptr)
                instance->destroy (instance);
        }
    }

    DspPlugin* createInstance (int rate) const
    {
        const DspPlugin* descriptor = info.getDescriptor != nullptr ? info.getDescriptor() : nullptr;
        if (descriptor == nullptr || descriptor->create == nullptr || rate <= 0)
            return nullptr;
        return descriptor->create (static_cast<unsigned int> (rate), channels, tempo);
    }

    // The current value of every parameter (at most 20, as the activation passes them).
    void gatherValues (float* out, bool defaults) const
    {
        std::fill (out, out + maxParameters, 0.0f);
        const int n = std::min (static_cast<int> (parameters.size()), maxParameters);
        for (int i = 0; i < n; ++i)
        {
            const auto& p = parameters[static_cast<std::size_t> (i)];
            out[i] = defaults || p.value == nullptr ? p.defaultValue : *p.value;
        }
    }

    const DspPluginInfo& info;
    DspPlugin* current = nullptr;
    int version;
    std::string name, vendor;
    int sampleRate, channels;
    float tempo;
    std::map<int, DspPlugin*> instances;
    std::vector<DspParameter> parameters;
    std::vector<int> visibleToInternal;
    std::vector<int> internalToVisible;
};

Dsp::Dsp (const DspPluginInfo& plugin, const DspConfig& config)
    : host (std::make_unique<DspHost> (plugin, config))
{
    DspPlugin* instance = host->createInstance (config.sampleRate);
    if (instance == nullptr)
        throw std::bad_alloc();
    host->current = instance;
    host->instances[config.sampleRate] = instance;

    const int count = std::max (0, instance->parameterCount);
    if (count > maxParameters)
        throw std::length_error ("too many plug-in parameters");

    host->parameters.reserve (static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const DspPluginParam& d = instance->parameters[i];
        DspParameter p;
        p.name = d.name != nullptr ? d.name : "";
        p.kind = wrapperKind (d.kind);
        p.flags = swapLowBits (d.flags);
        p.defaultValue = d.defaultValue;
        p.minimum = d.minimum;
        p.maximum = (d.minimum == 0.0f && d.maximum == 0.0f) ? 1.0f : d.maximum;
        p.value = instance->values != nullptr ? instance->values + i : nullptr;
        host->parameters.push_back (std::move (p));
    }
    host->visibleToInternal.assign (static_cast<std::size_t> (count), 0);
    host->internalToVisible.assign (static_cast<std::size_t> (count), 0);

    float values[maxParameters];
    host->gatherValues (values, true);
    if (instance->activate != nullptr)
        instance->activate (instance, 1, values);
}

Dsp::~Dsp() = default;

void Dsp::getParameterText (int index, float value, char* text)
{
    pluginParameterText (index, value, text);
}

void Dsp::resume()
{
    if (auto* i = host->current; i != nullptr && i->activate != nullptr)
        i->activate (i, 1, i->values);
}

void Dsp::suspend()
{
    if (auto* i = host->current; i != nullptr && i->activate != nullptr)
        i->activate (i, 0, i->values);
}

int Dsp::process (float* interleaved, int frames, int flags)
{
    auto* i = host->current;
    if (i == nullptr || i->process == nullptr)
        return 0;
    return i->process (i, interleaved, frames, flags);
}

Dsp::Info Dsp::info() const
{
    return { host->version, host->name };
}

int Dsp::parameterCount() const
{
    return static_cast<int> (host->visibleToInternal.size());
}

int Dsp::internalIndex (int visible) const
{
    if (visible < 0 || visible >= parameterCount())
        return -1;
    return visible + host->visibleToInternal[static_cast<std::size_t> (visible)];
}

int Dsp::visibleIndex (int internal) const
{
    if (internal < 0 || internal >= static_cast<int> (host->internalToVisible.size()))
        return -1;
    const int offset = host->internalToVisible[static_cast<std::size_t> (internal)];
    return offset == INT_MAX ? -1 : internal + offset;
}

const DspParameter& Dsp::parameter (int index) const
{
    const int internal = internalIndex (index);
    if (internal < 0)
        throw std::out_of_range ("DSP parameter index");
    return host->parameters[static_cast<std::size_t> (internal)];
}

DspParameter& Dsp::internalParameter (int internal)
{
    return host->parameters.at (static_cast<std::size_t> (internal));
}

void Dsp::setParameter (int index, float value)
{
    const int internal = internalIndex (index);
    if (internal < 0 || std::isnan (value)) // the plug-ins ignore NaN: so does their value list
        return;
    auto& p = host->parameters[static_cast<std::size_t> (internal)];
    if (p.value != nullptr)
        *p.value = value;
    if (auto* i = host->current; i != nullptr && i->setParameter != nullptr)
        i->setParameter (i, internal, value);
}

float Dsp::getParameter (int index) const
{
    const int internal = internalIndex (index);
    if (internal < 0)
        return 0.0f;
    const auto& p = host->parameters[static_cast<std::size_t> (internal)];
    return p.value != nullptr ? *p.value : p.defaultValue;
}

void Dsp::setParameterKind (int internal, int kind)
{
    if (internal >= 0 && internal < static_cast<int> (host->parameters.size()))
        host->parameters[static_cast<std::size_t> (internal)].kind = kind;
}

void Dsp::pluginParameterText (int index, float value, char* text)
{
    if (text == nullptr)
        return;
    const int internal = internalIndex (index);
    auto* i = host->current;
    if (internal < 0 || i == nullptr || i->getParameterDisplay == nullptr)
    {
        std::snprintf (text, dspParameterTextSize, "%f", static_cast<double> (value));
        return;
    }
    i->getParameterDisplay (i, internal, value, text);
}

void Dsp::hideParameter (int k)
{
    const int j = internalIndex (k);
    if (j < 0)
        return;

    auto& v2i = host->visibleToInternal;
    v2i.erase (v2i.begin() + k);
    for (std::size_t p = static_cast<std::size_t> (k); p < v2i.size(); ++p)
        v2i[p] += 1;

    auto& i2v = host->internalToVisible;
    i2v[static_cast<std::size_t> (j)] = INT_MAX;
    for (std::size_t p = static_cast<std::size_t> (j) + 1; p < i2v.size(); ++p)
        if (i2v[p] != INT_MAX)
            i2v[p] -= 1;
}

bool Dsp::setSampleRate (int rate)
{
    if (rate == host->sampleRate)
        return true;

    DspPlugin* instance = nullptr;
    if (auto found = host->instances.find (rate); found != host->instances.end())
        instance = found->second;
    else
    {
        instance = host->createInstance (rate);
        if (instance == nullptr)
            return false;
        host->instances[rate] = instance;
    }

    // The instance plays with the values that were set, not the defaults: a new
    // instance is activated with them, and every value is handed over once more
    // so that an instance met before (already active) catches up as well.
    float values[maxParameters];
    host->gatherValues (values, false);
    if (instance->activate != nullptr)
        instance->activate (instance, 1, values);
    if (instance->setParameter != nullptr)
    {
        const int n = std::min (static_cast<int> (host->parameters.size()), maxParameters);
        for (int i = 0; i < n; ++i)
            instance->setParameter (instance, i, values[i]);
    }

    host->current = instance;
    host->sampleRate = rate;
    return true;
}

void Dsp::setName (const std::string& name)
{
    host->name = name;
}

void Dsp::setParameterName (int internal, const std::string& name)
{
    if (internal >= 0 && internal < static_cast<int> (host->parameters.size()))
        host->parameters[static_cast<std::size_t> (internal)].name = name;
}

int Dsp::getSampleRate() const
{
    return host->sampleRate;
}

int Dsp::instanceCount() const
{
    return static_cast<int> (host->instances.size());
}

const DspPlugin* Dsp::currentInstance() const
{
    return host->current;
}
}
