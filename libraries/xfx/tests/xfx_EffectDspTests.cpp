#include <xfx/xfx_DelayDsp.h>
#include <xfx/xfx_FlangerDsp.h>
#include <xfx/xfx_HiPassDsp.h>
#include <xfx/xfx_LowPassDsp.h>

#include <gtest/gtest.h>

#include <RealtimeCheck.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace xfx;

namespace
{
constexpr double pi = 3.14159265358979323846;

std::string text (Dsp& dsp, int index, float value)
{
    char buffer[dspParameterTextSize + 14] {};
    dsp.getParameterText (index, value, buffer);
    return buffer;
}

std::vector<std::string> visibleNames (const Dsp& dsp)
{
    std::vector<std::string> names;
    for (int i = 0; i < dsp.parameterCount(); ++i)
        names.push_back (dsp.parameter (i).name);
    return names;
}

// Runs frames x channels interleaved through the DSP in blocks of 512.
void run (Dsp& dsp, std::vector<float>& samples, int channels)
{
    const int frames = static_cast<int> (samples.size()) / channels;
    for (int at = 0; at < frames; at += 512)
        dsp.process (samples.data() + at * channels, std::min (512, frames - at));
}

// The RMS of a sine of hz through the DSP (stereo), measured over the second half.
double sineGain (Dsp& dsp, double hz, double rate, double amplitude = 0.1, int frames = 32768)
{
    std::vector<float> s (static_cast<std::size_t> (2 * frames));
    for (int i = 0; i < frames; ++i)
        s[(std::size_t) (2 * i)] = s[(std::size_t) (2 * i + 1)] = static_cast<float> (amplitude * std::sin (2 * pi * hz * i / rate));
    run (dsp, s, 2);
    double sum = 0.0;
    for (int i = frames / 2; i < frames; ++i)
        sum += s[(std::size_t) (2 * i)] * s[(std::size_t) (2 * i)];
    return std::sqrt (sum / (frames / 2)) / (amplitude / std::sqrt (2.0));
}
} // namespace

TEST (EffectDsps, LowPassListAndTexts)
{
    LowPassDsp dsp;
    EXPECT_EQ (dsp.info().name, "LowPass");
    EXPECT_EQ (visibleNames (dsp), (std::vector<std::string> { "Wet/Dry mix", "Freq", "Rez", "Sat Color", "Sat Amount" }));
    EXPECT_EQ (dsp.getParameter (0), 0.5f);
    EXPECT_EQ (text (dsp, 0, 0.5f), "50.00%");
    EXPECT_EQ (text (dsp, 1, 400.0f), "400.00000Hz");
    EXPECT_EQ (text (dsp, 2, 0.3f), "30.000");
    EXPECT_EQ (lowPassPluginInfo().name, std::string ("Brisko LP24"));
}

TEST (EffectDsps, LowPassWithoutWetPassesLoudInput)
{
    LowPassDsp dsp;
    dsp.setParameter (0, 0.0f);
    dsp.suspend();
    dsp.resume();
    std::vector<float> s (2048, 1.5f);
    run (dsp, s, 2);
    for (float v : s)
        ASSERT_EQ (v, 1.5f);
}

TEST (EffectDsps, LowPassResonanceSurvivesSwitchingAndRateChanges)
{
    LowPassDsp dsp;
    dsp.setParameter (0, 1.0f);
    dsp.setParameter (1, 1000.0f);
    dsp.setParameter (2, 0.3f);
    dsp.suspend();
    dsp.resume();
    const double plain = sineGain (dsp, 1000.0, 44100.0);
    dsp.setParameter (2, 0.9f);
    dsp.suspend();
    dsp.resume();
    const double resonant = sineGain (dsp, 1000.0, 44100.0);
    EXPECT_GT (resonant, plain * 1.5) << "the resonant peak";

    dsp.suspend();
    dsp.resume();
    EXPECT_EQ (dsp.getParameter (2), 0.9f);
    EXPECT_NEAR (sineGain (dsp, 1000.0, 44100.0), resonant, resonant * 0.01);

    ASSERT_TRUE (dsp.setSampleRate (48000));
    EXPECT_NEAR (sineGain (dsp, 1000.0, 48000.0), resonant, resonant * 0.05);
    ASSERT_TRUE (dsp.setSampleRate (44100));
    EXPECT_NEAR (sineGain (dsp, 1000.0, 44100.0), resonant, resonant * 0.01);
}

TEST (EffectDsps, HighPassGainsFollowTheSectionPowers)
{
    for (int stages : { 1, 4, 10 })
    {
        SCOPED_TRACE (stages);
        HiPassDsp dsp;
        EXPECT_EQ (visibleNames (dsp), (std::vector<std::string> { "WetDry", "Frequency", "Resonance", "Stages", "Spread" }));
        EXPECT_EQ (dsp.getParameter (0), 1.0f);
        const double f = 1000.0, rez = 0.5;
        dsp.setParameter (1, static_cast<float> (f));
        dsp.setParameter (3, static_cast<float> (stages));
        dsp.suspend();
        dsp.resume();
        const double q = 12.0 / stages * rez;
        for (double probe : { 0.7 * f, f, 2.0 * f })
        {
            SCOPED_TRACE (probe);
            // The section's response at the probe, to the power of the stage count.
            const double w = 2 * pi * f / 44100.0, c = std::cos (w), alpha = std::sin (w) / (2 * q);
            const double b0 = (1 + c) * 0.5 / (1 + alpha), b1 = -(1 + c) / (1 + alpha), a1 = -2 * c / (1 + alpha), a2 = (1 - alpha) / (1 + alpha);
            const std::complex<double> z = std::polar (1.0, -2 * pi * probe / 44100.0);
            const double section = std::abs ((b0 + b1 * z + b0 * z * z) / (1.0 + a1 * z + a2 * z * z));
            const double expectedDb = 20.0 * stages * std::log10 (section);
            const double measuredDb = 20.0 * std::log10 (sineGain (dsp, probe, 44100.0, 0.01, 65536));
            EXPECT_NEAR (measuredDb, expectedDb, 0.1);
        }
    }
    HiPassDsp dsp;
    EXPECT_EQ (text (dsp, 3, 4.9f), "4");
    EXPECT_EQ (text (dsp, 1, 65.0f), "65.00Hz");
}

TEST (EffectDsps, DelayEchoesAnImpulseThroughItsFeedback)
{
    DelayDsp dsp ({ 44100, 1, 120.0f });
    EXPECT_EQ (visibleNames (dsp), (std::vector<std::string> { "WetDry", "Time", "Feedback", "LowPassFrequency", "Q", "TimeEnvelop" }));
    EXPECT_EQ (dsp.parameter (1).kind, DspParameter::timeMs);
    dsp.setParameter (0, 0.5f);
    dsp.setParameter (1, 100.0f);
    dsp.setParameter (2, 0.7f);
    dsp.setParameter (4, 0.0f);
    dsp.suspend();
    dsp.resume();
    std::vector<float> s (20000, 0.0f);
    s[0] = 0.5f;
    run (dsp, s, 1);
    EXPECT_EQ (s[0], 0.5f);
    // The feedback takes the line's last output: each further echo comes one frame later.
    for (int k = 1; k <= 3; ++k)
    {
        SCOPED_TRACE (k);
        const int at = k * 4410 + (k - 1);
        EXPECT_NEAR (s[(std::size_t) at], 0.5 * std::pow (0.7, k - 1), 1e-5);
        EXPECT_NEAR (s[(std::size_t) at - 3], 0.0, 1e-6);
    }
    EXPECT_EQ (text (dsp, 1, 1000.0f), " 1000ms");
}

TEST (EffectDsps, DelayWetDryBalanceAndZeroTime)
{
    struct Case { float wetDry; float expected; };
    for (const Case c : { Case { 0.5f, 2.0f * 0.25f }, Case { 0.25f, 1.5f * 0.25f }, Case { 0.75f, 1.5f * 0.25f } })
    {
        SCOPED_TRACE (c.wetDry);
        DelayDsp dsp ({ 44100, 1, 120.0f });
        dsp.setParameter (0, c.wetDry);
        dsp.setParameter (1, 0.0f); // the line passes its input
        dsp.setParameter (4, 0.0f);
        dsp.suspend();
        dsp.resume();
        std::vector<float> s (8192, 0.25f);
        run (dsp, s, 1);
        EXPECT_NEAR (s.back(), c.expected, 1e-5);
    }
}

TEST (EffectDsps, DelayBeatsAndTempo)
{
    DelayDsp dsp ({ 44100, 2, 120.0f });
    auto* instance = const_cast<DspPlugin*> (dsp.currentInstance());
    ASSERT_NE (instance->setBeats, nullptr);
    EXPECT_EQ (instance->setBeats (instance, 2.0f), 1);
    EXPECT_EQ (instance->values[2], 1000.0f);
    EXPECT_EQ (instance->getBeats (instance), 2.0f);
    instance->tempo = 30.0f;
    EXPECT_EQ (instance->setBeats (instance, 2.0f), 1);
    EXPECT_EQ (instance->values[2], 2000.0f) << "4000 ms held at the line's two seconds";
    dsp.setParameter (1, 500.0f);
    EXPECT_EQ (instance->getBeats (instance), 0.0f) << "setting the time ends the synchronisation";
}

TEST (EffectDsps, FlangerWithoutFeedbackPassesTheInput)
{
    FlangerDsp dsp;
    EXPECT_EQ (dsp.info().name, "Flanger");
    EXPECT_EQ (visibleNames (dsp), (std::vector<std::string> { "Level", "Time", "Sweep", "Feedback", "LFO", "Depth (%)", "Speed" }));
    dsp.setParameter (3, 0.0f);
    dsp.suspend();
    dsp.resume();
    std::vector<float> s (2 * 8192);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float> (std::sin (0.01 * static_cast<double> (i)) * 0.5);
    const auto dry = s;
    run (dsp, s, 2);
    EXPECT_EQ (s, dry);
}

TEST (EffectDsps, FlangerSweepLimitsAndTexts)
{
    FlangerDsp dsp;
    const float oneSample = 1000.0f / 44100.0f;
    dsp.setParameter (1, 5.0f);
    dsp.setParameter (2, 15.0f);
    EXPECT_FLOAT_EQ (dsp.getParameter (1), 7.5f + oneSample);
    dsp.setParameter (2, 5.0f);
    dsp.setParameter (1, 1.0f);
    EXPECT_FLOAT_EQ (dsp.getParameter (2), 2.0f * (1.0f - oneSample));

    EXPECT_EQ (text (dsp, 4, 2.7f), "TRIANGLE");
    EXPECT_EQ (text (dsp, 4, 1.0f), "SINUS");
    EXPECT_EQ (text (dsp, 4, 6.0f), "UNKOWN");
    EXPECT_EQ (text (dsp, 4, 0.0f), "UNKOWN");
    EXPECT_EQ (text (dsp, 6, 0.0f), "0.00Hz");
    EXPECT_EQ (text (dsp, 6, 1000.0f), " 1.00Hz");
    EXPECT_EQ (dsp.parameter (6).kind, DspParameter::timeMs);

    dsp.setParameter (6, 1000.0f);
    ASSERT_TRUE (dsp.setSampleRate (48000));
    EXPECT_EQ (dsp.currentInstance()->values[7], 1000.0f) << "the sweep period at the new rate";
    ASSERT_TRUE (dsp.setSampleRate (44100));
    EXPECT_EQ (dsp.currentInstance()->values[7], 1000.0f);
}

TEST (EffectDsps, ValuesOutsideTheRangesStayInBoundsAndProcessingAllocatesNothing)
{
    std::vector<std::unique_ptr<Dsp>> dsps;
    dsps.push_back (std::make_unique<LowPassDsp>());
    dsps.push_back (std::make_unique<HiPassDsp>());
    dsps.push_back (std::make_unique<DelayDsp>());
    dsps.push_back (std::make_unique<FlangerDsp>());
    for (auto& dsp : dsps)
    {
        SCOPED_TRACE (dsp->info().name);
        for (double bad : { -1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 0.5 })
        {
            for (int i = 0; i < dsp->parameterCount(); ++i)
            {
                const auto& p = dsp->parameter (i);
                dsp->setParameter (i, static_cast<float> (p.minimum + (p.maximum - p.minimum) * bad));
            }
            dsp->suspend();
            dsp->resume();
            std::vector<float> s (2 * 4096);
            for (std::size_t k = 0; k < s.size(); ++k)
                s[k] = static_cast<float> (std::sin (0.05 * static_cast<double> (k)) * 0.5);
            tandro::test::ScopedRealtimeCheck check;
            run (*dsp, s, 2);
            EXPECT_TRUE (check.realtimeSafe());
        }
    }
}
