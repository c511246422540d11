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
namespace lowPassPlugin
{
namespace
{
constexpr int parameterCount = 6;

const DspPluginParam parameters[parameterCount] = {
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 1.0f },
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 1.0f },
    { 3, 1, "Freq", 400.0f, 100.0f, 14000.0f },
    { 3, 0, "Rez", 0.3f, 0.0f, 1.0f },
    { 2, 0, "Sat Color", 0.2f, 0.0f, 1.0f },
    { 2, 0, "Sat Amount", 0.0f, 0.0f, 1.0f },
};

struct OnePole
{
    double state[2] {};
    double alpha = 1.0, beta = 0.0, gain = 1.0, period = 0.0;

    void setFrequency (double hz) noexcept
    {
        // A cut-off at or below 0 Hz (from a value outside the range) would
        // divide by zero: such a stage holds its coefficients at 1 Hz.
        if (! (hz >= 1.0))
            hz = 1.0;
        const double tau = 1.7320508075688772 / (6.283185307179586 * hz);
        alpha = period / (period + tau);
        beta = tau / (period + tau);
    }

    double step (double x, int channel) noexcept
    {
        const double y = alpha * (gain * x) + beta * state[channel];
        state[channel] = y;
        return y;
    }
};

struct State
{
    double sampleRate = 0.0;
    float divisor = 24.24f;   // D
    float resonance = 0.88f;  // r
    ParameterRamp wetDry, frequency;
    float clip = 8.0f;        // K
    OnePole stages[4];

    void setFrequency (double hz) noexcept
    {
        for (auto& s : stages)
            s.setFrequency (hz);
    }
    void setResonance (float rez) noexcept { resonance = rez * 1.6f + 0.4f; }
    void setColour (float colour) noexcept { divisor = (1.0f - colour) * 28.8f + 1.2f; }
};

State* stateOf (DspPlugin* p) noexcept
{
    return plugin::stateOf<State> (p);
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
        for (auto& stage : s->stages)
            stage.state[0] = stage.state[1] = 0.0;
        p->active = 0;
        return;
    }
    if (p->active != 0 || values == nullptr)
        return;
    plugin::takeValues (p, values);
    s->setFrequency (p->values[2]);
    // The given resonance and colour stay: a preset keeps them through
    // every switch-on and every change of sample rate.
    s->setResonance (p->values[3]);
    s->setColour (p->values[4]);
    s->clip = s->divisor;
    s->wetDry.setNow (p->values[0]);
    s->frequency.setNow (p->values[2]);
    p->active = 1;
}

void setParameter (DspPlugin* p, int index, float value)
{
    auto* s = stateOf (p);
    if (s == nullptr || index < 0 || index >= parameterCount || std::isnan (value))
        return;
    p->values[index] = value;
    if (index == 2)
    {
        s->frequency.setNow (value);
        s->setFrequency (value);
    }
    else if (index == 3)
        s->setResonance (value);
    else if (index == 4)
        s->setColour (value);
}

void display (DspPlugin* p, int index, float value, char* text)
{
    if (stateOf (p) == nullptr || text == nullptr)
        return;
    std::snprintf (text, dspParameterTextSize, index == 2 ? "%fHz" : "%f", static_cast<double> (value));
}

inline float clipped (float v, float k) noexcept
{
    return v - v * v * v / k;
}

inline double blend (double v, float amount, float k) noexcept
{
    return amount * clipped (static_cast<float> (v), k) + (1.0f - amount) * v;
}

inline float filterSample (State& s, float x, int channel, float amount) noexcept
{
    const double xc = std::clamp (static_cast<double> (x), -1.0, 1.0);
    const float r = s.resonance;
    const double u = std::clamp ((xc - s.stages[3].state[channel]) * r * (5.0f - r), -1.0, 1.0);
    const double y1 = s.stages[0].step (u, channel);
    double out;
    if (amount == 0.0f)
    {
        // No saturation: the blend would give each stage's value unchanged.
        out = s.stages[3].step (s.stages[2].step (s.stages[1].step (y1, channel), channel), channel);
    }
    else
    {
        const double y2 = s.stages[1].step (blend (y1, amount, s.clip), channel);
        const double y3 = s.stages[2].step (blend (y2, amount, s.clip), channel);
        const double y4 = s.stages[3].step (blend (y3, amount, s.clip), channel);
        out = blend (y4, amount, s.clip);
    }
    const double w = s.wetDry.next();
    return static_cast<float> ((1.0 - w) * x + w * out);
}

int process (DspPlugin* p, float* buffer, int frames, int)
{
    auto* s = stateOf (p);
    if (s == nullptr || buffer == nullptr)
        return 0;
    float* values = p->values;
    s->wetDry.setTarget (values[0]);
    s->frequency.setSteps (frames);
    s->frequency.setTarget (values[2]);
    const float amount = values[5];
    s->clip = std::clamp (s->divisor, 1.0f, 30.0f);

    const bool stereo = p->channels != 1;
    for (int f = 0; f < frames; ++f)
    {
        const float hz = s->frequency.next();
        if (hz != values[2])
        {
            s->setFrequency (hz);
            values[2] = hz;
        }
        if (stereo)
        {
            buffer[2 * f] = filterSample (*s, buffer[2 * f], 0, amount);
            buffer[2 * f + 1] = filterSample (*s, buffer[2 * f + 1], 1, amount);
        }
        else
        {
            buffer[f] = filterSample (*s, buffer[f], 0, amount);
        }
    }
    return frames;
}

DspPlugin makeDescriptor()
{
    return plugin::describe (0x15, parameters, { create, activate, process, destroy, setParameter, display });
}

const DspPlugin descriptor = makeDescriptor();
const DspPlugin* getDescriptor() { return &descriptor; }
const DspPluginInfo pluginInfo { 1, "Brisko LP24", "Ostrel", getDescriptor };

DspPlugin* create (unsigned int rate, int channels, float tempo)
{
    auto* p = plugin::createInstance<State> (descriptor, rate, channels, tempo);
    if (p == nullptr)
        return nullptr;
    auto& s = *static_cast<State*> (p->state);
    s.sampleRate = rate;
    s.wetDry.setSampleRate (static_cast<float> (rate));
    s.frequency.setSampleRate (static_cast<float> (rate));
    s.wetDry.setDurationMs (25.0f);
    for (auto& stage : s.stages)
        stage.period = 1.0 / rate;
    return p;
}

void destroy (DspPlugin* p)
{
    plugin::destroyInstance<State> (p);
}
} // namespace
} // namespace lowPassPlugin

const DspPluginInfo& lowPassPluginInfo()
{
    return lowPassPlugin::pluginInfo;
}

LowPassDsp::LowPassDsp (const DspConfig& config) : Dsp (lowPassPlugin::pluginInfo, config)
{
    setName ("LowPass");
    setParameter (0, 0.5f);
    setParameterName (2, "Freq");
    setParameterName (3, "Rez");
    setParameterName (4, "Sat Color");
    hideParameter (1);
}

void LowPassDsp::getParameterText (int index, float value, char* text)
{
    if (text == nullptr)
        return;
    const double v = value;
    switch (internalIndex (index))
    {
        case 0: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 2: std::snprintf (text, dspParameterTextSize, "%0.5fHz", v); break;
        case 3: std::snprintf (text, dspParameterTextSize, "%0.3f", v * 100.0); break;
        case 4:
        case 5: std::snprintf (text, dspParameterTextSize, "%0.2f%%", v * 100.0); break;
        default: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
    }
}
}
