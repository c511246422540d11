#include <lube/animation/lube_Lfo.h>

#include <cmath>

namespace lube
{
namespace
{
struct SawToothDownWaveform : Lfo::Waveform
{
    float getValue (float x) const override { return 1.0f - 2.0f * x; }
};
struct SawToothUpWaveform : Lfo::Waveform
{
    float getValue (float x) const override { return 2.0f * x - 1.0f; }
};
struct TriangleWaveform : Lfo::Waveform
{
    float getValue (float x) const override
    {
        if (x >= 0.0f && x < 0.25f)
            return 4.0f * x;
        if (x >= 0.25f && x < 0.75f)
            return 2.0f - 4.0f * x;
        if (x >= 0.75f && x <= 1.0f)
            return 4.0f * x - 4.0f;
        return 0.0f;
    }
};
struct SquareWaveform : Lfo::Waveform
{
    float getValue (float x) const override { return x < 0.5f ? 1.0f : -1.0f; }
};
struct SineWaveform : Lfo::Waveform
{
    float getValue (float x) const override { return std::sin (x * 6.2831855f); }
};
}

Lfo::Lfo()
{
    waveforms[0] = std::make_unique<SawToothDownWaveform>();
    waveforms[1] = std::make_unique<SawToothUpWaveform>();
    waveforms[2] = std::make_unique<TriangleWaveform>();
    waveforms[3] = std::make_unique<SquareWaveform>();
    waveforms[4] = std::make_unique<SineWaveform>();
    for (auto [name, index] : { std::pair ("SawToothDown", 0), std::pair ("SawToothUp", 1), std::pair ("Triangle", 2),
                                std::pair ("Square", 3), std::pair ("Sine", 4) })
        waveform.addItem (name, index);
    time.setValue (juce::Time (0));
    waveform.setValue (0);
    period.setValue (0);
    offset.setValue (0.0f);
    amplitude.setValue (1.0f);
    phase.setValue (0.0f);
    cycles.setValue (0);
}

Lfo::~Lfo() = default;

void Lfo::portChanged (pipes::ConnectionPortBase* port)
{
    if (port == &trigger)
    {
        startTime = -1;
        finished = false;
    }
    pipes::Filter::portChanged (port);
}

float Lfo::getValue (float x)
{
    const float a = amplitude.getValue();
    const float o = offset.getValue();
    const int index = juce::jlimit (0, 4, waveform.getValue());
    return a * waveforms[(size_t) index]->getValue (x) + o;
}

void Lfo::process()
{
    const int64_t now = time.getValue().toMilliseconds();
    const int c = cycles.getValue();
    const int p = period.getValue();
    float f = 0.0f;
    if (startTime < 0)
    {
        startTime = now;
        // A cycle of no length is over as soon as it starts.
        if (p <= 0 && c >= 1)
        {
            f = 1.0f;
            finished = true;
        }
    }
    else if (p <= 0)
    {
        f = c >= 1 ? 1.0f : 0.0f;
        finished = c >= 1;
    }
    else if (c < 1 || now < startTime + (int64_t) c * p)
    {
        if (c == 0)
            startTime += ((now - startTime) / p) * p;
        f = (float) ((now - startTime) % p) / (float) p;
    }
    else
    {
        f = 1.0f;
        finished = true;
    }
    float x = phase.getValue() + f;
    if (x > 1.0f)
        x = std::fmod (x, 1.0f);
    value.setValue (getValue (x));
}
}
