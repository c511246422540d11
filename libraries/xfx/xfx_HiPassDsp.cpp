#include <xfx/xfx_HiPassDsp.h>

#include <xfx/xfx_ParameterRamp.h>
#include <xfx/xfx_PluginInstance.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace xfx
{
namespace hiPassPlugin
{
namespace
{
constexpr int parameterCount = 6;
constexpr int sectionCount = HiPassDsp::maxSections;

const DspPluginParam parameters[parameterCount] = {
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 0.0f },
    { 0, 0, "", 0.0f, 0.0f, 0.0f },
    { 1, 1, "Freq", 65.0f, 35.0f, 8000.0f },
    { 3, 0, "Rez", 0.5f, 0.1f, 1.0f },
    { 1, 0, "Stages", 4.0f, 1.0f, 10.0f },
    { 2, 0, "Spread", 0.0f, 0.0f, 50.0f },
};

struct Section
{
    double a1 = 0, a2 = 0, b0 = 0, b1 = 0, b2 = 0;
    double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};

    double step (double x, int c) noexcept
    {
        const double y = b0 * x + b1 * x1[c] + b2 * x2[c] - a1 * y1[c] - a2 * y2[c];
        x2[c] = x1[c];
        x1[c] = x;
        y2[c] = y1[c];
        y1[c] = y;
        return y;
    }
};

struct State
{
    double sampleRate = 0.0;
    int stages = 4;
    Section sections[sectionCount];
    ParameterRamp wetDry, frequency;
};

State* stateOf (DspPlugin* p) noexcept
{
    return plugin::stateOf<State> (p);
}

/** The stage count from the value, held within the ten sections (0 runs none). */
int stageCount (float v) noexcept
{
    if (! (v > 0.0f))
        return 0;
    return std::min (sectionCount, static_cast<int> (std::min (v, 100.0f)));
}

void computeCoefficients (DspPlugin* p, State& s) noexcept
{
    const int n = s.stages;
    if (n <= 0)
        return;
    const float* values = p->values;
    const double f = values[2], rez = values[3], spread = values[5];
    const double q = 12.0 / n * rez;
    const double step = spread * 0.01 * f / n;
    const int even = n % 2 == 0 ? 1 : 0;
    double sign = 1.0;
    for (int i = 0; i < n; ++i)
    {
        double fi = f;
        if (spread != 0.0)
        {
            fi = std::clamp (f + sign * (even + i) * step, 35.0, 8000.0);
            sign = -sign;
        }
        const double w = fi * 6.283185307179586 / s.sampleRate;
        const double c = std::cos (w);
        // Q 0 (and a negative Q from a value outside the range) gives alpha 0.
        const double alpha = q > 0.0 ? std::sin (w) / (2.0 * q) : 0.0;
        auto& sec = s.sections[i];
        sec.b0 = sec.b2 = (1.0 + c) * 0.5 / (1.0 + alpha);
        sec.b1 = -(1.0 + c) / (1.0 + alpha);
        sec.a1 = -2.0 * c / (1.0 + alpha);
        sec.a2 = (1.0 - alpha) / (1.0 + alpha);
    }
}

DspPlugin* create (unsigned int rate, int channels, float tempo);
void destroy (DspPlugin* p);

void activate (DspPlugin* p, int on, const float* values)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return;
    if (on == 0)
    {
        for (auto& sec : s->sections)
            sec = Section();
        p->active = 0;
        return;
    }
    if (p->active != 0 || values == nullptr)
        return;
    plugin::takeValues (p, values);
    s->stages = stageCount (p->values[4]);
    s->wetDry.setNow (p->values[0]);
    s->frequency.setNow (p->values[2]);
    computeCoefficients (p, *s);
    p->active = 1;
}

void setParameter (DspPlugin* p, int index, float value)
{
    auto* s = stateOf (p);
    if (s == nullptr || index < 0 || index >= parameterCount || std::isnan (value))
        return;
    p->values[index] = value;
    if (index == 4)
        s->stages = stageCount (value);
    if (index == 3 || index == 4 || index == 5)
        computeCoefficients (p, *s);
}

int setFreqRezSpread (DspPlugin* p, float frequency, float resonance, float spread)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return 0;
    if (std::isnan (frequency) || std::isnan (resonance) || std::isnan (spread))
        return 1;
    p->values[2] = frequency;
    p->values[3] = resonance;
    p->values[5] = spread;
    s->frequency.setNow (frequency);
    computeCoefficients (p, *s);
    return 1;
}

void display (DspPlugin* p, int index, float value, char* text)
{
    if (stateOf (p) == nullptr || text == nullptr)
        return;
    std::snprintf (text, dspParameterTextSize, index == 2 ? "%fHz" : "%f", static_cast<double> (value));
}

inline void glide (DspPlugin* p, State& s) noexcept
{
    const float f = s.frequency.next();
    if (f != p->values[2])
    {
        p->values[2] = f;
        computeCoefficients (p, s);
    }
}

inline double cascade (State& s, double x, int channel) noexcept
{
    for (int i = 0; i < s.stages; ++i)
        x = s.sections[i].step (x, channel);
    return x;
}

int process (DspPlugin* p, float* buffer, int frames, int)
{
    auto* s = stateOf (p);
    if (s == nullptr || buffer == nullptr || p->active == 0)
        return 0;
    s->wetDry.setTarget (p->values[0]);
    s->frequency.setSteps (frames);
    s->frequency.setTarget (p->values[2]);
    if (p->channels != 1)
    {
        for (int f = 0; f < frames; ++f)
        {
            glide (p, *s);
            const double l = buffer[2 * f], r = buffer[2 * f + 1];
            const double yl = cascade (*s, l, 0);
            const double w = s->wetDry.next();
            buffer[2 * f] = static_cast<float> ((1.0 - w) * l + w * yl);
            const double yr = cascade (*s, r, 1);
            buffer[2 * f + 1] = static_cast<float> ((1.0 - w) * r + w * yr);
        }
        return frames;
    }
    for (int f = 0; f < frames; ++f)
    {
        glide (p, *s);
        const double x = buffer[f];
        const double y = cascade (*s, x, 0);
        for (int i = s->stages; i < sectionCount; ++i)
            s->sections[i].step (y, 0);
        const double w = s->wetDry.next();
        buffer[f] = static_cast<float> ((1.0 - w) * x + w * y);
    }
    return frames;
}

void processFrame (DspPlugin* p, float* frame)
{
    auto* s = stateOf (p);
    if (s == nullptr || frame == nullptr || p->active == 0)
        return;
    s->wetDry.setTarget (p->values[0]);
    s->frequency.setSteps (1);
    s->frequency.setTarget (p->values[2]);
    glide (p, *s);
    const double w = s->wetDry.next();
    const int channels = p->channels != 1 ? 2 : 1;
    for (int c = 0; c < channels; ++c)
    {
        const double x = frame[c];
        frame[c] = static_cast<float> ((1.0 - w) * x + w * cascade (*s, x, c));
    }
}

DspPlugin makeDescriptor()
{
    auto d = plugin::describe (0x17, parameters, { create, activate, process, destroy, setParameter, display });
    d.processFrame = processFrame;
    d.setFreqRezSpread = setFreqRezSpread;
    return d;
}

const DspPlugin descriptor = makeDescriptor();
const DspPlugin* getDescriptor() { return &descriptor; }
const DspPluginInfo pluginInfo { 1, "Hipass -120dB", "Ostrel", getDescriptor };

DspPlugin* create (unsigned int rate, int channels, float tempo)
{
    auto* p = plugin::createInstance<State> (descriptor, rate, channels, tempo);
    if (p == nullptr)
        return nullptr;
    auto& s = *static_cast<State*> (p->state);
    s.sampleRate = rate;
    s.wetDry.setSampleRate (static_cast<float> (rate));
    s.frequency.setSampleRate (static_cast<float> (rate));
    s.wetDry.setDurationMs (35.0f);
    return p;
}

void destroy (DspPlugin* p)
{
    plugin::destroyInstance<State> (p);
}
} // namespace
} // namespace hiPassPlugin

const DspPluginInfo& hiPassPluginInfo()
{
    return hiPassPlugin::pluginInfo;
}

HiPassDsp::HiPassDsp (const DspConfig& config) : Dsp (hiPassPlugin::pluginInfo, config)
{
    setName ("HighPass");
    setParameter (0, 1.0f);
    setParameterName (0, "WetDry");
    setParameterName (3, "Resonance");
    setParameterName (2, "Frequency");
    internalParameter (1).kind = DspParameter::unknown;
    hideParameter (1);
}

void HiPassDsp::getParameterText (int index, float value, char* text)
{
    if (text == nullptr)
        return;
    const double v = value;
    switch (internalIndex (index))
    {
        case 0: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 1: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
        case 2: std::snprintf (text, dspParameterTextSize, "%5.2fHz", v); break;
        case 3: std::snprintf (text, dspParameterTextSize, "%3.2f", v); break;
        case 4: std::snprintf (text, dspParameterTextSize, "%d", static_cast<int> (std::clamp (v, -1.0e9, 1.0e9))); break;
        case 5: std::snprintf (text, dspParameterTextSize, "%3.2f", v); break;
        default: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
    }
}
}
