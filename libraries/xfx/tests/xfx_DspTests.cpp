#include <xfx/xfx_Dsp.h>
#include <xfx/xfx_ParameterRamp.h>
#include <xfx/xfx_PluginInstance.h>

#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

using namespace xfx;

namespace
{
// A small gain plug-in written to the contract, with counters for the tests.
struct GainState
{
    float gain = 1.0f;
};

int creates = 0;
int destroys = 0;
bool failCreate = false;

const DspPluginParam gainParams[] = {
    { 1, 0, "Gain", 1.0f, 0.0f, 2.0f },
    { 2, 2, "Mix", 0.5f, 0.0f, 1.0f },
    { 5, 1, "Freq", 1000.0f, 20.0f, 20000.0f },
    { 7, 0, "Time", 250.0f, 1.0f, 2000.0f },
    { 6, 0, "Odd", 0.0f, -1.0f, 1.0f },
    { 3, 0, "Wet/Dry mix", 0.0f, 0.0f, 0.0f },
};

DspPlugin* gainCreate (unsigned int rate, int channels, float tempo);
void gainActivate (DspPlugin* p, int on, const float* values);
int gainProcess (DspPlugin* p, float* buffer, int frames, int);
void gainDestroy (DspPlugin* p);
void gainSetParameter (DspPlugin* p, int index, float value);
void gainDisplay (DspPlugin* p, int index, float value, char* text);

DspPlugin makeDescriptor()
{
    return plugin::describe (0x15, gainParams,
                             { gainCreate, gainActivate, gainProcess, gainDestroy, gainSetParameter, gainDisplay });
}

const DspPlugin gainDescriptor = makeDescriptor();
const DspPlugin* gainGetDescriptor() { return &gainDescriptor; }
const DspPluginInfo gainInfo { 1, "Test Gain", "Ostrel", gainGetDescriptor };

DspPlugin* gainCreate (unsigned int rate, int channels, float tempo)
{
    if (failCreate)
        return nullptr;
    auto* p = new (std::nothrow) DspPlugin (gainDescriptor);
    if (p == nullptr)
        return nullptr;
    p->sampleRate = rate;
    p->channels = channels;
    p->tempo = tempo;
    p->values = new float[6];
    for (int i = 0; i < 6; ++i)
        p->values[i] = gainParams[i].defaultValue;
    p->state = new GainState();
    ++creates;
    return p;
}

void gainActivate (DspPlugin* p, int on, const float* values)
{
    if (p == nullptr || p->state == nullptr)
        return;
    if (on == 0)
    {
        p->active = 0;
        return;
    }
    if (p->active != 0)
        return;
    std::memcpy (p->values, values, sizeof (float) * 6);
    static_cast<GainState*> (p->state)->gain = p->values[0];
    p->active = 1;
}

int gainProcess (DspPlugin* p, float* buffer, int frames, int)
{
    if (p == nullptr || p->state == nullptr)
        return 0;
    const float g = static_cast<GainState*> (p->state)->gain;
    for (int i = 0; i < frames * p->channels; ++i)
        buffer[i] *= g;
    return frames;
}

void gainDestroy (DspPlugin* p)
{
    if (p == nullptr)
        return;
    delete static_cast<GainState*> (p->state);
    delete[] p->values;
    delete p;
    ++destroys;
}

void gainSetParameter (DspPlugin* p, int index, float value)
{
    if (p == nullptr || p->state == nullptr)
        return;
    p->values[index] = value;
    if (index == 0)
        static_cast<GainState*> (p->state)->gain = value;
}

void gainDisplay (DspPlugin* p, int index, float value, char* text)
{
    if (p == nullptr || p->state == nullptr)
        return;
    if (index == 2)
        std::snprintf (text, dspParameterTextSize, "%.0f Hz", static_cast<double> (value));
    else
        std::snprintf (text, dspParameterTextSize, "%f", static_cast<double> (value));
}

class Dsps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        creates = destroys = 0;
        failCreate = false;
    }
};

float processedGain (Dsp& dsp)
{
    float block[4] = { 1, 1, 1, 1 };
    EXPECT_EQ (dsp.process (block, 2, 0), 2);
    return block[3];
}
}

TEST_F (Dsps, ConstructionBuildsTheParameterListAndActivates)
{
    {
        Dsp dsp (gainInfo, { 44100, 2, 120.0f });
        EXPECT_EQ (creates, 1);
        EXPECT_EQ (dsp.info().version, 1);
        EXPECT_EQ (dsp.info().name, "Test Gain");
        ASSERT_EQ (dsp.parameterCount(), 6);
        EXPECT_EQ (dsp.currentInstance()->active, 1);
        EXPECT_EQ (dsp.currentInstance()->sampleRate, 44100u);
        EXPECT_EQ (dsp.currentInstance()->channels, 2);

        const int expectedKinds[] = { 1, 2, 0, 5, -1, 3 };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (dsp.parameter (i).kind, expectedKinds[i]) << i;
        EXPECT_EQ (dsp.parameter (1).flags, 1); // bits 0 and 1 exchanged
        EXPECT_EQ (dsp.parameter (2).flags, 2);
        EXPECT_EQ (dsp.parameter (5).maximum, 1.0f); // 0..0 becomes 0..1
        EXPECT_EQ (dsp.parameter (2).maximum, 20000.0f);
        EXPECT_EQ (dsp.getParameter (3), 250.0f);
        EXPECT_THROW (dsp.parameter (6), std::out_of_range);
    }
    EXPECT_EQ (destroys, 1);
}

TEST_F (Dsps, ParametersAndTexts)
{
    Dsp dsp (gainInfo, {});
    dsp.setParameter (0, 0.5f);
    EXPECT_EQ (dsp.getParameter (0), 0.5f);
    EXPECT_EQ (processedGain (dsp), 0.5f);
    dsp.setParameter (0, 7.0f); // no range checks
    EXPECT_EQ (dsp.getParameter (0), 7.0f);

    char text[dspParameterTextSize] {};
    dsp.getParameterText (2, 440.0f, text);
    EXPECT_STREQ (text, "440 Hz");
    dsp.setName ("Renamed");
    dsp.setParameterName (2, "Cutoff");
    dsp.setParameterKind (3, DspParameter::timeMs);
    EXPECT_EQ (dsp.info().name, "Renamed");
    EXPECT_EQ (dsp.parameter (2).name, "Cutoff");
    EXPECT_EQ (dsp.parameter (3).kind, 6);
}

TEST_F (Dsps, HidingAParameterShiftsTheVisibleIndexes)
{
    Dsp dsp (gainInfo, {});
    const std::string name0 = dsp.parameter (0).name;
    dsp.hideParameter (1);
    ASSERT_EQ (dsp.parameterCount(), 5);
    EXPECT_EQ (dsp.parameter (0).name, name0);
    for (int v = 1; v <= 4; ++v)
        EXPECT_EQ (dsp.internalIndex (v), v + 1);
    EXPECT_EQ (dsp.parameter (1).name, "Freq");
    EXPECT_EQ (dsp.visibleIndex (1), -1);
    EXPECT_EQ (dsp.visibleIndex (5), 4);

    dsp.hideParameter (3); // internal 4
    ASSERT_EQ (dsp.parameterCount(), 4);
    EXPECT_EQ (dsp.parameter (3).name, "Wet/Dry mix");
    EXPECT_EQ (dsp.visibleIndex (5), 3);
    dsp.setParameter (3, 0.25f);
    EXPECT_EQ (dsp.currentInstance()->values[5], 0.25f);
}

TEST_F (Dsps, OneInstancePerSampleRate)
{
    Dsp dsp (gainInfo, { 44100, 2, 120.0f });
    EXPECT_TRUE (dsp.setSampleRate (44100));
    EXPECT_EQ (creates, 1);
    EXPECT_TRUE (dsp.setSampleRate (48000));
    EXPECT_EQ (creates, 2);
    EXPECT_EQ (dsp.currentInstance()->sampleRate, 48000u);
    EXPECT_TRUE (dsp.setSampleRate (44100));
    EXPECT_EQ (creates, 2);
    EXPECT_EQ (dsp.instanceCount(), 2);
    EXPECT_EQ (dsp.getSampleRate(), 44100);
}

TEST_F (Dsps, AfterARateChangeTheInstancePlaysTheValuesThatWereSet)
{
    Dsp dsp (gainInfo, { 44100, 2, 120.0f });
    dsp.setParameter (0, 0.25f);
    ASSERT_TRUE (dsp.setSampleRate (96000));
    EXPECT_EQ (dsp.getParameter (0), 0.25f);
    EXPECT_EQ (processedGain (dsp), 0.25f); // not the default 1.0

    // Changed while another instance is current, then back: the first instance catches up.
    dsp.setParameter (0, 0.75f);
    ASSERT_TRUE (dsp.setSampleRate (44100));
    EXPECT_EQ (processedGain (dsp), 0.75f);

    // Suspended and resumed, the instance keeps its values too.
    dsp.suspend();
    EXPECT_EQ (dsp.currentInstance()->active, 0);
    dsp.resume();
    EXPECT_EQ (dsp.currentInstance()->active, 1);
    EXPECT_EQ (processedGain (dsp), 0.75f);
}

TEST_F (Dsps, APluginThatCannotCreateIsReported)
{
    failCreate = true;
    EXPECT_THROW (Dsp (gainInfo, {}), std::bad_alloc);
    failCreate = false;
    Dsp dsp (gainInfo, { 44100, 2, 120.0f });
    failCreate = true;
    EXPECT_FALSE (dsp.setSampleRate (48000));
    EXPECT_EQ (dsp.getSampleRate(), 44100);
    EXPECT_EQ (processedGain (dsp), 1.0f);
}

TEST (ParameterRamp, GlidesInExactlyTheGivenSteps)
{
    ParameterRamp ramp (0.0f);
    ramp.setSteps (10);
    ramp.setTarget (1.0f);
    float v = 0.0f;
    for (int i = 0; i < 9; ++i)
    {
        v = ramp.next();
        EXPECT_LT (v, 1.0f) << i;
    }
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_EQ (ramp.next(), 1.0f);
    EXPECT_FALSE (ramp.isGliding());
}

TEST (ParameterRamp, SameTargetLeavesARunningGlideAlone)
{
    ParameterRamp ramp (0.0f);
    ramp.setSteps (4);
    ramp.setTarget (2.0f);
    EXPECT_EQ (ramp.next(), 0.5f);
    ramp.setTarget (2.0f);
    EXPECT_EQ (ramp.getRemaining(), 3);
    EXPECT_EQ (ramp.next(), 1.0f);
    ramp.setNow (-1.0f);
    EXPECT_EQ (ramp.next(), -1.0f);
}

TEST (ParameterRamp, ZeroLengthsGiveAOneStepGlide)
{
    ParameterRamp ramp (0.0f);
    ramp.setSampleRate (44100.0f);
    ramp.setDurationMs (0.0f);
    EXPECT_EQ (ramp.getSteps(), 1);
    ramp.setSteps (0);
    EXPECT_EQ (ramp.getSteps(), 1);
    ramp.setDurationMs (10.0f);
    EXPECT_EQ (ramp.getSteps(), 441);
    ramp.setSteps (0);
    ramp.setTarget (3.0f);
    EXPECT_EQ (ramp.next(), 3.0f);
}

TEST_F (Dsps, ProcessingAndParameterChangesDoNotAllocate)
{
    // Set-up allocates: the wrapper, its parameter list and one instance per rate.
    Dsp dsp (gainInfo, { 44100, 2, 120.0f });
    ASSERT_TRUE (dsp.setSampleRate (48000));
    ASSERT_TRUE (dsp.setSampleRate (44100));
    dsp.hideParameter (4);
    std::vector<float> block (2 * 256, 1.0f);
    ParameterRamp ramp (1.0f);
    ramp.setSampleRate (44100.0f);
    ramp.setDurationMs (2.0f);

    tandro::test::ScopedRealtimeCheck check;
    float last = 0.0f;
    for (int round = 0; round < 8; ++round)
    {
        // A parameter glide stepped per frame, handed over once per block.
        ramp.setTarget (round % 2 == 0 ? 0.5f : 1.5f);
        for (int frame = 0; frame < 256; ++frame)
            last = ramp.next();
        dsp.setParameter (0, last);
        dsp.setParameter (3, 0.25f * static_cast<float> (round));
        volatile float seen = dsp.getParameter (0) + dsp.parameter (1).defaultValue;
        (void) seen;
        EXPECT_EQ (dsp.internalIndex (4), 5);
        EXPECT_EQ (dsp.process (block.data(), 256, 0), 256);

        // Rates met before switch without making anything.
        EXPECT_TRUE (dsp.setSampleRate (round % 2 == 0 ? 48000 : 44100));
        if (round == 3)
        {
            dsp.suspend();
            dsp.resume();
        }
    }
    EXPECT_TRUE (check.allocationFree());
    EXPECT_EQ (creates, 2);
    EXPECT_EQ (last, 1.5f);
}
