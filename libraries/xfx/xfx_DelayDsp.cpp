#include <xfx/xfx_DelayDsp.h>

#include <xfx/xfx_LowPassDsp.h>
#include <xfx/xfx_ParameterRamp.h>
#include <xfx/xfx_PluginInstance.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace xfx
{
// ---------------------------------------------------------------------------

void VariableDelayLine::setSampleRate (float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    length = static_cast<int> (rate * capacityMs * 0.001f) + 1;
    samples.assign (static_cast<std::size_t> (std::max (1, length)), 0.0f);
    length = static_cast<int> (samples.size());
    writeIndex = 0;
    lastOutput = 0.0f;
    setDelayMs (delayMs);
}

void VariableDelayLine::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
}

void VariableDelayLine::setDelayMs (float ms) noexcept
{
    delayMs = ms;
    // Held within the line, so that the read never leaves the buffer.
    const float d = sampleRate * ms * 0.001f;
    delaySamples = d > 0.0f ? std::min (d, static_cast<float> (length - 1)) : 0.0f;
}

float VariableDelayLine::step (float x) noexcept
{
    if (length <= 0)
        return x;
    samples[static_cast<std::size_t> (writeIndex)] = x + feedback * lastOutput;
    const int n = static_cast<int> (delaySamples);
    const float f = delaySamples - static_cast<float> (n);
    int i0 = writeIndex - n;
    if (i0 < 0)
        i0 += length;
    int i1 = i0 - 1;
    if (i1 < 0)
        i1 += length;
    const float y = (1.0f - f) * samples[static_cast<std::size_t> (i0)] + f * samples[static_cast<std::size_t> (i1)];
    if (++writeIndex >= length)
        writeIndex = 0;
    lastOutput = y;
    return y;
}

// ---------------------------------------------------------------------------

EnvelopeLimiter::EnvelopeLimiter() noexcept
    : k (std::pow (10.0f, -0.8f)), gainFactor (std::pow (10.0f, 0.2f)), a (std::pow (10.0f, -0.31f)), r (std::pow (10.0f, -3.5f))
{
}

void EnvelopeLimiter::set (int index, float value) noexcept
{
    switch (index)
    {
        case 0: amount = value; break;
        case 1: level = value; break;
        case 2: release = value; break;
        case 3: attack = value; break;
        case 4: mode = value; break;
        default: return;
    }
    update();
}

void EnvelopeLimiter::update() noexcept
{
    k = mode > 0.5f ? std::pow (10.0f, 1.0f - 2.0f * amount) : std::pow (10.0f, 2.0f * amount - 2.0f);
    gainFactor = std::pow (10.0f, 2.0f * level - 1.0f);
    a = std::pow (10.0f, -2.0f * attack);
    r = std::pow (10.0f, -2.0f - 3.0f * release);
}

void EnvelopeLimiter::process (float& left, float& right) noexcept
{
    const float s = std::abs (left + right);
    if (mode > 0.5f)
    {
        const float target = 1.0f / (k * s + 1.0f);
        g = g > target ? g - a * (g - target) : g + r * (target - g);
    }
    else
    {
        const float u = s * g * 0.5f;
        g = u > k ? g - (u - k) * a : g + (1.0f - g) * r;
    }
    left = gainFactor * left * g;
    right = gainFactor * right * g;
}

// ---------------------------------------------------------------------------

namespace delayPlugin
{
namespace
{
constexpr int parameterCount = 7;
constexpr float tail = 1.0e-18f;
constexpr int echoChunk = 64;

const DspPluginParam parameters[parameterCount] = {
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 1.0f },
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 1.0f },
    { 3, 0, "Delay Time (ms)", 1020.0f, 0.0f, 2000.0f },
    { 2, 0, "Feedback", 0.7f, 0.0f, 1.0f },
    { 3, 1, "LP Freq (hz)", 400.0f, 100.0f, 14000.0f },
    { 3, 0, "Q", 0.4f, 0.0f, 1.0f },
    { 3, 0, "Delay Time Envelop (ms)", 2048.0f, 25.0f, 5000.0f },
};

struct State
{
    VariableDelayLine lines[2];
    ParameterRamp time, wetDry { 0.5f };
    float beats = 0.0f;
    DspPlugin* lowPass = nullptr;
    EnvelopeLimiter limiter;
    int channels = 2;
};

State* stateOf (DspPlugin* p) noexcept
{
    return plugin::stateOf<State> (p);
}

float heldTime (float v) noexcept
{
    return std::clamp (v, 0.0f, 2000.0f);
}

float lineFeedback (const VariableDelayLine& line, float v) noexcept
{
    return line.getDelaySamples() == 0.0f ? 0.0f : std::clamp (v, 0.0f, 0.999f);
}

DspPlugin* create (unsigned int rate, int channels, float tempo);
void destroy (DspPlugin* p);

void setLines (DspPlugin* p, State& s, float ms) noexcept
{
    for (int c = 0; c < s.channels; ++c)
    {
        s.lines[c].setDelayMs (ms);
        s.lines[c].setFeedback (lineFeedback (s.lines[c], p->values[3]));
    }
}

void activate (DspPlugin* p, int on, const float* values)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return;
    const float* v = (on != 0 && p->active == 0 && values != nullptr) ? values : p->values;
    const float lowPassValues[6] = { v[5], 0.0f, v[4], 0.3f, 0.2f, 0.0f };
    if (s->lowPass != nullptr)
        s->lowPass->activate (s->lowPass, on, lowPassValues);
    if (on == 0)
    {
        p->active = 0;
        return;
    }
    if (p->active == 0 && values != nullptr)
    {
        plugin::takeValues (p, values);
        p->values[2] = heldTime (p->values[2]);
        s->wetDry.setNow (0.0f);
        s->time.setNow (p->values[2]);
        s->time.setDurationMs (std::clamp (p->values[6], 0.0f, 60000.0f));
        setLines (p, *s, p->values[2]);
        p->active = 1;
        if (s->beats != 0.0f && p->setBeats != nullptr)
            p->setBeats (p, s->beats);
    }
    for (auto& line : s->lines)
        line.clear();
}

void setParameter (DspPlugin* p, int index, float value)
{
    auto* s = stateOf (p);
    if (s == nullptr || index < 0 || index >= parameterCount || std::isnan (value))
        return;
    p->values[index] = value;
    switch (index)
    {
        case 2:
            s->beats = 0.0f;
            p->values[2] = heldTime (value);
            break;
        case 3:
            for (auto& line : s->lines)
                line.setFeedback (lineFeedback (line, value));
            break;
        case 4:
            if (s->lowPass != nullptr)
                s->lowPass->setParameter (s->lowPass, 2, value);
            break;
        case 5:
            if (s->lowPass != nullptr)
                s->lowPass->setParameter (s->lowPass, 0, value);
            break;
        default: break;
    }
}

int setBeats (DspPlugin* p, float b)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return 0;
    const float used = b != 0.0f ? b : s->beats;
    if (used == 0.0f || p->tempo == 0.0f)
        return 0;
    const float ms = used * 60.0f / p->tempo * 1000.0f;
    if (! (ms > 0.0f))
        return 0;
    setParameter (p, 2, ms);
    s->time.setNow (p->values[2]);
    s->beats = used;
    return 1;
}

int setTempo (DspPlugin* p, float tempo)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return 0;
    p->tempo = tempo;
    if (s->beats != 0.0f && tempo != 0.0f)
    {
        const float ms = s->beats * 60.0f / tempo * 1000.0f;
        if (ms > 0.0f)
        {
            setParameter (p, 2, ms);
            s->time.setNow (p->values[2]);
        }
    }
    s->beats = 0.0f;
    return 1;
}

float getBeats (DspPlugin* p)
{
    auto* s = stateOf (p);
    return s != nullptr ? s->beats : 0.0f;
}

void display (DspPlugin* p, int index, float value, char* text)
{
    if (stateOf (p) == nullptr || text == nullptr)
        return;
    std::snprintf (text, dspParameterTextSize, index == 2 ? "%fms" : index == 4 ? "%fHz" : "%f", static_cast<double> (value));
}

int process (DspPlugin* p, float* buffer, int frames, int)
{
    auto* s = stateOf (p);
    if (s == nullptr || buffer == nullptr)
        return 0;
    const float* v = p->values;
    const bool active = p->active != 0;
    s->wetDry.setTarget (active ? v[0] : std::min (v[0], 0.5f));
    s->time.setDurationMs (std::clamp (v[6], 0.0f, 60000.0f));
    s->time.setTarget (heldTime (v[2]));

    const int channels = s->channels;
    // The echoes of a run of frames are filtered in one call: the filter
    // keeps no state that the lines read back, so the result is the same as
    // filtering frame by frame.
    float echoes[2 * echoChunk];
    for (int start = 0; start < frames; start += echoChunk)
    {
        const int n = std::min (echoChunk, frames - start);
        float* block = buffer + start * channels;
        for (int f = 0; f < n; ++f)
        {
            setLines (p, *s, s->time.next());
            for (int c = 0; c < channels; ++c)
                echoes[f * channels + c] = s->lines[c].step (active ? block[f * channels + c] : tail);
        }
        if (s->lowPass != nullptr)
            s->lowPass->process (s->lowPass, echoes, n, 0);
        for (int f = 0; f < n; ++f)
        {
            float* frame = block + f * channels;
            const float* echo = echoes + f * channels;
            const float m = s->wetDry.next();
            const float dry = 2.0f * m <= 1.0f ? 1.0f : 2.0f - 2.0f * m;
            const float wet = 2.0f * m <= 1.0f ? 2.0f * m : 1.0f;
            float out[2] = { 0.0f, 0.0f };
            for (int c = 0; c < channels; ++c)
                out[c] = wet * echo[c] + dry * frame[c];
            if (channels == 1)
            {
                float right = out[0];
                s->limiter.process (out[0], right);
            }
            else
            {
                s->limiter.process (out[0], out[1]);
            }
            for (int c = 0; c < channels; ++c)
                frame[c] = out[c];
        }
    }
    return frames;
}

DspPlugin makeDescriptor()
{
    auto d = plugin::describe (0x27, parameters, { create, activate, process, destroy, setParameter, display });
    d.setTempo = setTempo;
    d.setBeats = setBeats;
    d.getBeats = getBeats;
    return d;
}

const DspPlugin descriptor = makeDescriptor();
const DspPlugin* getDescriptor() { return &descriptor; }
const DspPluginInfo pluginInfo { 1, "Velmo", "Ostrel", getDescriptor };

DspPlugin* create (unsigned int rate, int channels, float tempo)
{
    auto* p = plugin::createInstance<State> (descriptor, rate, channels, tempo);
    if (p == nullptr)
        return nullptr;
    auto* s = static_cast<State*> (p->state);
    s->channels = channels == 1 ? 1 : 2;
    try
    {
        for (int c = 0; c < s->channels; ++c)
            s->lines[c].setSampleRate (static_cast<float> (rate));
    }
    catch (const std::bad_alloc&)
    {
        destroy (p);
        return nullptr;
    }
    s->time.setSampleRate (static_cast<float> (rate));
    s->wetDry.setSampleRate (static_cast<float> (rate));
    s->wetDry.setDurationMs (50.0f);
    const auto* lowPass = lowPassPluginInfo().getDescriptor();
    s->lowPass = lowPass->create (rate, s->channels, tempo);
    if (s->lowPass == nullptr)
    {
        destroy (p);
        return nullptr;
    }
    const float lowPassValues[6] = { 0.4f, 0.0f, 400.0f, 0.3f, 0.2f, 0.0f };
    s->lowPass->activate (s->lowPass, 1, lowPassValues);
    s->lowPass->activate (s->lowPass, 0, lowPassValues);
    s->limiter.set (0, 1.0f);
    s->limiter.set (1, 0.5f);
    s->limiter.set (2, 0.1f);
    return p;
}

void destroy (DspPlugin* p)
{
    if (auto* s = stateOf (p); s != nullptr && s->lowPass != nullptr && s->lowPass->destroy != nullptr)
        s->lowPass->destroy (s->lowPass);
    plugin::destroyInstance<State> (p);
}
} // namespace
} // namespace delayPlugin

const DspPluginInfo& delayPluginInfo()
{
    return delayPlugin::pluginInfo;
}

DelayDsp::DelayDsp (const DspConfig& config) : Dsp (delayPlugin::pluginInfo, config)
{
    setName ("Delay");
    setParameter (0, 0.5f);
    setParameterName (0, "WetDry");
    setParameterName (2, "Time");
    setParameterName (4, "LowPassFrequency");
    setParameterName (6, "TimeEnvelop");
    setParameterKind (2, DspParameter::timeMs);
    setParameterKind (6, DspParameter::timeMs);
    hideParameter (1);
}

void DelayDsp::getParameterText (int index, float value, char* text)
{
    if (text == nullptr)
        return;
    const double v = value;
    switch (internalIndex (index))
    {
        case 0: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 1: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
        case 2: std::snprintf (text, dspParameterTextSize, "%5.0fms", v); break;
        case 3: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 4: std::snprintf (text, dspParameterTextSize, "%5.2fHz", v); break;
        case 5: std::snprintf (text, dspParameterTextSize, "%1.2f", v); break;
        case 6: std::snprintf (text, dspParameterTextSize, "%5.0fms", v); break;
        default: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
    }
}
}
