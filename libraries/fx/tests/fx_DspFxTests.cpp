#include "fx_TestEffects.h"

#include <fx/fx_DspFx.h>

#include <RealtimeCheck.h>

#include <cstdio>
#include <new>
#include <stdexcept>

using namespace fx;

namespace
{
// A gain plug-in with a time parameter that does nothing to the sound.
const xfx::DspPluginParam params[] = {
    { 1, 0, "Gain", 1.0f, 0.0f, 2.0f },
    { 1, 0, "Time", 250.0f, 10.0f, 1010.0f },
};

xfx::DspPlugin* create (unsigned int sampleRate, int channels, float tempo);
void activate (xfx::DspPlugin* p, int on, const float* values)
{
    if (p == nullptr || p->values == nullptr)
        return;
    if (on == 0)
    {
        p->active = 0;
        return;
    }
    for (int i = 0; i < 2; ++i)
        p->values[i] = values[i];
    p->active = 1;
}
int process (xfx::DspPlugin* p, float* buffer, int frames, int)
{
    if (p == nullptr || p->values == nullptr)
        return 0;
    for (int i = 0; i < frames * p->channels; ++i)
        buffer[i] *= p->values[0];
    return frames;
}
void destroy (xfx::DspPlugin* p)
{
    if (p == nullptr)
        return;
    delete[] p->values;
    delete p;
}
void setParameter (xfx::DspPlugin* p, int index, float value)
{
    if (p != nullptr && p->values != nullptr)
        p->values[index] = value;
}
void display (xfx::DspPlugin*, int index, float value, char* text)
{
    std::snprintf (text, xfx::dspParameterTextSize, index == 1 ? "%.0f ms" : "x%.2f", static_cast<double> (value));
}

xfx::DspPlugin makeDescriptor()
{
    xfx::DspPlugin d;
    d.parameterCount = 2;
    d.parameters = params;
    d.create = create;
    d.activate = activate;
    d.process = process;
    d.destroy = destroy;
    d.setParameter = setParameter;
    d.getParameterDisplay = display;
    return d;
}
const xfx::DspPlugin descriptor = makeDescriptor();
const xfx::DspPlugin* getDescriptor() { return &descriptor; }
const xfx::DspPluginInfo timedInfo { 1, "Timed Gain", "Ostrel", getDescriptor };

xfx::DspPlugin* create (unsigned int sampleRate, int channels, float tempo)
{
    auto* p = new (std::nothrow) xfx::DspPlugin (descriptor);
    if (p == nullptr)
        return nullptr;
    p->sampleRate = sampleRate;
    p->channels = channels;
    p->tempo = tempo;
    p->values = new float[2] { 1.0f, 250.0f };
    p->state = p->values;
    return p;
}

class TimedDsp : public xfx::Dsp
{
public:
    TimedDsp() : Dsp (timedInfo, { 44100, 2, 120.0f }) { setParameterKind (1, xfx::DspParameter::timeMs); }
};

struct DspEffects : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (prepareScratchBuffer ({ 44100.0, 512 }));
        effect.prepare ({ 44100.0, 256 });
        effect.setIdle (false);
    }

    // The block is made once, so that rendering inside a real-time check
    // allocates nothing of the test's own.
    juce::AudioSampleBuffer block { 2, 256 };

    float renderOne()
    {
        block.clear();
        block.setSample (0, 0, 1.0f);
        audio::ProcessContext context { &block };
        effect.process (context);
        return block.getSample (0, 0);
    }

    DspFx effect { std::make_unique<TimedDsp>() };
};
}

TEST_F (DspEffects, DescriptionsComeFromTheDspParameters)
{
    EXPECT_EQ (effect.getName(), "Timed Gain");
    ASSERT_EQ (effect.getNumParameters(), 2);
    struct Case { int index; const char* name; int flag; double defaultValue; };
    for (const Case c : { Case { 0, "Gain", 1, 0.5 }, Case { 1, "Time", 0, 0.24 } })
    {
        SCOPED_TRACE (c.name);
        const auto& d = effect.getParameterInfo (c.index);
        EXPECT_EQ (d.name, c.name);
        EXPECT_EQ (d.kind, 1);
        EXPECT_EQ (d.flag, c.flag);
        EXPECT_EQ (d.access, 3);
        EXPECT_NEAR (d.defaultValue, c.defaultValue, 1e-6);
        EXPECT_EQ (d.channels, 1);
    }
    EXPECT_THROW (effect.getParameterInfo (2), std::out_of_range);
    EXPECT_EQ (effect.getNumTweaks(), 2 + 4);
    EXPECT_EQ (effect.getTweakInfo (2).name, "TimeSyncOnBeat");
    EXPECT_FALSE (effect.getParametersWrapper()->wantsPolling());
}

TEST_F (DspEffects, ParameterWritesReachTheDspAtTheNextBlock)
{
    MultiTweak<1> quarter (0.25);
    effect.setTweak (0, quarter);
    EXPECT_EQ (effect.getDsp().getParameter (0), 1.0f); // not yet: the audio thread hands it over
    EXPECT_FLOAT_EQ (static_cast<float> (effect.getTweak (0).getValue()), 0.25f);
    EXPECT_EQ (effect.getTweakText (0, 0), "x0.50");

    {
        tandro::test::ScopedRealtimeCheck check;
        EXPECT_FLOAT_EQ (renderOne(), 0.5f);
        EXPECT_TRUE (check.allocationFree());
    }
    EXPECT_EQ (effect.getDsp().getParameter (0), 0.5f);
}

TEST_F (DspEffects, SwitchingResumesBeforeAndSuspendsAfter)
{
    ASSERT_EQ (effect.getDsp().currentInstance()->active, 1);
    effect.setState (0);
    renderOne();
    EXPECT_EQ (effect.getDsp().currentInstance()->active, 0);
    renderOne();
    EXPECT_EQ (effect.getDsp().currentInstance()->active, 0);
    effect.setState (2);
    renderOne();
    EXPECT_EQ (effect.getDsp().currentInstance()->active, 1);
}

TEST_F (DspEffects, SyncedTimesDriveTheDspInMilliseconds)
{
    MultiTweak<1> t (1.0);
    effect.setTweak (2 + TimeTweaks::divisionOption, MultiTweak<1> (5.0 / 13.0)); // "1"
    effect.setTweak (2 + TimeTweaks::syncOption, t);
    renderOne();
    EXPECT_FLOAT_EQ (effect.getDsp().getParameter (1), 500.0f);
    EXPECT_EQ (effect.getTweakText (1, 0), "500 ms");

    effect.setBeatLength (400.0, false);
    renderOne();
    EXPECT_FLOAT_EQ (effect.getDsp().getParameter (1), 400.0f);

    t.setValue (0.0); // off: back to the free value, the default
    effect.setTweak (2 + TimeTweaks::syncOption, t);
    renderOne();
    EXPECT_FLOAT_EQ (effect.getDsp().getParameter (1), 250.0f);
}
