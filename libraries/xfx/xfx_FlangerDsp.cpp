#include <xfx/xfx_FlangerDsp.h>

#include <xfx/xfx_Lfo.h>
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

CubicDelayLine::CubicDelayLine (double ms)
{
    lengthMs = std::trunc (ms);
    length = std::trunc (lengthMs * 44100.0 / 1000.0);
    samples.assign (static_cast<std::size_t> (std::max (4.0, length)), 0.0f);
    length = static_cast<double> (samples.size());
}

void CubicDelayLine::setSampleRate (double rate)
{
    sampleRate = rate;
    length = std::trunc (rate * lengthMs / 1000.0);
    samples.assign (static_cast<std::size_t> (std::max (4.0, length)), 0.0f);
    length = static_cast<double> (samples.size());
    writeIndex = 0;
}

void CubicDelayLine::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
    writeIndex = 0;
}

float CubicDelayLine::step (float x, float feedback, double delay) noexcept
{
    const int n = static_cast<int> (samples.size());
    // Held within the line instead of growing it on the audio thread.
    delay = std::clamp (delay, 0.0, length - 3.0);
    double pos = writeIndex - delay;
    if (pos < 0.0)
        pos += length;
    int i = static_cast<int> (pos);
    const double f = pos - i;
    i = std::clamp (i, 0, n - 1);
    // k lies in -1 .. n + 1: one wrap either way, no division per sample.
    auto at = [&] (int k) {
        if (k < 0)
            k += n;
        else if (k >= n)
            k -= n;
        return static_cast<double> (samples[static_cast<std::size_t> (k)]);
    };
    const double y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    const double y = y1 + f * (0.5 * (y2 - y0) + f * ((y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3) + f * (1.5 * (y1 - y2) + 0.5 * (y3 - y0))));
    samples[static_cast<std::size_t> (writeIndex)] = static_cast<float> (x + feedback * y);
    if (++writeIndex >= n)
        writeIndex = 0;
    return static_cast<float> (y);
}

// ---------------------------------------------------------------------------

StereoComb::StereoComb (float ms) : capacityMs (ms), delayMs (ms), left (ms), right (ms) {}

void StereoComb::setSampleRate (float rate)
{
    if (rate == sampleRate)
        return;
    left.setSampleRate (rate);
    right.setSampleRate (rate);
    sampleRate = rate;
}

void StereoComb::setDelayMs (float ms) noexcept
{
    if (ms != delayMs)
    {
        delaySamples = ms * sampleRate / 1000.0f;
        delayMs = ms;
    }
}

void StereoComb::setFeedback (float v) noexcept
{
    feedback = v >= 1.0f ? 0.999f : v < 0.0f ? 0.0f : v;
}

void StereoComb::clear() noexcept
{
    left.clear();
    right.clear();
}

void StereoComb::step (float* s, int channels) noexcept
{
    if (! (delaySamples > 0.0f))
        return;
    s[0] = left.step (s[0], feedback, delaySamples) * feedback;
    if (channels > 1)
        s[1] = right.step (s[1], feedback, delaySamples) * feedback;
}

// ---------------------------------------------------------------------------

namespace flangerPlugin
{
namespace
{
constexpr int parameterCount = 8;
constexpr float combMs = 1001.0f;

const DspPluginParam parameters[parameterCount] = {
    { 2, 0, "Level", 0.0f, 0.0f, 1.0f },
    { 2, 0, "Wet/Dry mix", 0.0f, 0.0f, 1.0f },
    { 3, 0, "Delay (ms)", 5.0f, 1.0f, 15.0f },
    { 2, 0, "Sweep delay", 5.0f, 1.0f, 15.0f },
    { 2, 0, "Feedback (%)", 70.0f, 0.0f, 100.0f },
    { 7, 0, "LFO", 1.0f, 1.0f, 5.0f },
    { 7, 0, "Depth (%)", 1.0f, 0.0f, 1.0f },
    { 2, 0, "Speed", 5000.0f, 50.0f, 10000.0f },
};

struct State
{
    StereoComb comb { combMs };
    ParameterRamp delay { 0.0f }, level { 0.0f }, feedback { 0.0f }, speed { 5000.0f };
    float beats = 0.0f;
    SineLfo sine;
    TriangleLfo triangle;
    SawtoothLfo sawtooth;
    SquareLfo square;
    RandomLfo random;
    double time = 0.0;
    double sampleRate = 44100.0;

    double lfoValue (float shape) noexcept
    {
        if (! (shape >= 1.0f && shape < 6.0f))
            return 0.0;
        switch (static_cast<int> (shape))
        {
            case 1: return sine.valueAt (time);
            case 2: return triangle.valueAt (time);
            case 3: return sawtooth.valueAt (time);
            case 4: return square.valueAt (time);
            case 5: return random.valueAt (time);
            default: return 0.0;
        }
    }

    void reanchor (double hz) noexcept
    {
        sine.reanchor (time, hz);
        triangle.reanchor (time, hz);
        sawtooth.reanchor (time, hz);
        square.reanchor (time, hz);
        random.reanchor (time, hz);
    }

    void restart() noexcept
    {
        sine.restart (time);
        triangle.restart (time);
        sawtooth.restart (time);
        square.restart (time);
        random.restart (time);
    }
};

State* stateOf (DspPlugin* p) noexcept
{
    return plugin::stateOf<State> (p);
}

DspPlugin* create (unsigned int rate, int channels, float tempo);
void destroy (DspPlugin* p);
int setBeats (DspPlugin* p, float b);

/** Keeps centre - half the sweep at least one sample: by narrowing the sweep. */
void limitSweep (DspPlugin* p, const State& s) noexcept
{
    float* v = p->values;
    const float oneSample = static_cast<float> (1000.0 / s.sampleRate);
    float half = v[3] * 0.5f;
    if (v[2] - half < oneSample)
        half = v[2] - oneSample;
    v[3] = 2.0f * half;
}

void activate (DspPlugin* p, int on, const float* values)
{
    auto* s = stateOf (p);
    if (s == nullptr)
        return;
    if (on == 0)
    {
        p->active = 0;
        s->feedback.setNow (0.0f);
        return;
    }
    if (p->active != 0 || values == nullptr)
        return;
    plugin::takeValues (p, values);
    s->delay.setNow (p->values[2]);
    s->comb.setDelayMs (p->values[2]);
    s->comb.setFeedback (p->values[4] / 100.0f);
    // The sweep's period is the one set, from the first frame on (also for
    // an instance made for a new sample rate).
    s->speed.setNow (p->values[7]);
    s->restart();
    if (s->beats != 0.0f)
        setBeats (p, s->beats);
    limitSweep (p, *s);
    p->active = 1;
}

void setParameter (DspPlugin* p, int index, float value)
{
    auto* s = stateOf (p);
    if (s == nullptr || index < 0 || index >= parameterCount || std::isnan (value))
        return;
    float* v = p->values;
    v[index] = value;
    const float oneSample = static_cast<float> (1000.0 / s->sampleRate);
    if (index == 2)
    {
        s->comb.setDelayMs (value <= combMs ? value : 0.0f);
        s->beats = 0.0f;
        limitSweep (p, *s);
    }
    else if (index == 3)
    {
        const float half = v[3] * 0.5f;
        if (v[2] - half < oneSample)
            v[2] = half + oneSample;
        s->comb.setDelayMs (v[2]);
    }
    else if (index == 7)
    {
        s->speed.setTarget (value);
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
    const float period = used * 60.0f / p->tempo * 1000.0f;
    p->values[7] = period;
    s->speed.setTarget (period);
    s->beats = used;
    return 1;
}

int setTempo (DspPlugin* p, float tempo)
{
    if (stateOf (p) == nullptr)
        return 0;
    p->tempo = tempo;
    return setBeats (p, 0.0f);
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
    std::snprintf (text, dspParameterTextSize, index == 2 ? "%fms" : "%f", static_cast<double> (value));
}

int process (DspPlugin* p, float* buffer, int frames, int)
{
    auto* s = stateOf (p);
    if (s == nullptr || buffer == nullptr)
        return 0;
    const float* v = p->values;
    const bool active = p->active != 0;
    s->level.setTarget (active ? v[0] : 0.0f);
    s->feedback.setTarget (active ? v[4] / 100.0f : 0.0f);
    s->delay.setDurationMs (static_cast<float> (std::clamp (frames, 0, 1 << 20)));
    s->delay.setTarget (v[2]);
    const int channels = p->channels == 1 ? 1 : 2;
    const double tick = 1000.0 / s->sampleRate;
    for (int f = 0; f < frames; ++f)
    {
        float* frame = buffer + f * channels;
        const float x[2] = { frame[0], channels > 1 ? frame[1] : 0.0f };
        const double l = s->lfoValue (v[5]);
        const double w = v[6] * (2.0 * l - 1.0);
        const double period = s->speed.next();
        s->reanchor (period > 0.0 ? 1000.0 / period : 0.0);
        const double d = s->delay.next() + v[3] * 0.5 * w;
        s->comb.setFeedback (s->feedback.next());
        s->comb.setDelayMs (static_cast<float> (d));
        float e[2] = { x[0], x[1] };
        s->comb.step (e, channels);
        const float g = s->level.next();
        for (int c = 0; c < channels; ++c)
            frame[c] = g * e[c] + x[c];
        s->time += tick;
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
const DspPluginInfo pluginInfo { 1, "Flanger", "Ostrel", getDescriptor };

DspPlugin* create (unsigned int rate, int channels, float tempo)
{
    auto* p = plugin::createInstance<State> (descriptor, rate, channels, tempo);
    if (p == nullptr)
        return nullptr;
    auto& s = *static_cast<State*> (p->state);
    s.sampleRate = rate;
    try
    {
        s.comb.setSampleRate (static_cast<float> (rate));
    }
    catch (const std::bad_alloc&)
    {
        destroy (p);
        return nullptr;
    }
    s.comb.setDelayMs (combMs);
    s.comb.setFeedback (0.0f);
    s.comb.clear();
    for (auto* ramp : { &s.delay, &s.level, &s.feedback, &s.speed })
    {
        ramp->setSampleRate (static_cast<float> (rate));
        ramp->setDurationMs (10.0f);
    }
    return p;
}

void destroy (DspPlugin* p)
{
    plugin::destroyInstance<State> (p);
}
} // namespace
} // namespace flangerPlugin

const DspPluginInfo& flangerPluginInfo()
{
    return flangerPlugin::pluginInfo;
}

FlangerDsp::FlangerDsp (const DspConfig& config) : Dsp (flangerPlugin::pluginInfo, config)
{
    setParameter (0, 0.5f);
    setParameterName (0, "Level");
    setParameterName (2, "Time");
    setParameterName (3, "Sweep");
    setParameterName (4, "Feedback");
    setParameterName (7, "Speed");
    setParameterKind (7, DspParameter::timeMs);
    hideParameter (1);
}

void FlangerDsp::getParameterText (int index, float value, char* text)
{
    if (text == nullptr)
        return;
    const double v = value;
    switch (internalIndex (index))
    {
        case 0: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 1: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
        case 2: std::snprintf (text, dspParameterTextSize, "%5.2fms", v); break;
        case 3: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
        case 4: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v); break;
        case 5:
        {
            static const char* const shapes[] = { "SINUS", "TRIANGLE", "SAWTOOTH", "SQUARE", "RANDOM" };
            const bool known = v >= 1.0 && v < 6.0;
            std::snprintf (text, dspParameterTextSize, "%s", known ? shapes[static_cast<int> (v) - 1] : "UNKOWN");
            break;
        }
        case 6: std::snprintf (text, dspParameterTextSize, "%3.2f%%", v * 100.0); break;
        case 7:
            if (v == 0.0)
                std::snprintf (text, dspParameterTextSize, "0.00Hz");
            else
                std::snprintf (text, dspParameterTextSize, "%5.2fHz", 1.0 / (v * 0.001));
            break;
        default: std::snprintf (text, dspParameterTextSize, "%5.2f", v * 100.0); break;
    }
}
}
