#include "lunet_TestSupport.h"
#include "CaseTable.h"

#include <lunet/lunet_IIRFilter.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

using namespace lunet;
using lunet::test::KernelSetTest;

namespace
{
constexpr double pi = 3.14159265358979323846;

// |H(e^jw)| of a description's coefficients (a cascade counts `sections` times).
double responseOf (const IIRFilterDesc& d, double f, double fs)
{
    const std::complex<double> zInv = std::polar (1.0, -2.0 * pi * f / fs);
    const int half = d.coefficientCount / 2;
    std::complex<double> num = 0.0, den = 0.0, p = 1.0;
    for (int j = 0; j < half; ++j)
    {
        num += d.coefficients[static_cast<std::size_t> (j)] * p;
        den += d.coefficients[static_cast<std::size_t> (half + j)] * p;
        p *= zInv;
    }
    const double one = std::abs (num / den);
    return d.biquadForm ? std::pow (one, d.sections) : one;
}

// Gain of a filter object on a steady sine, measured after the transient.
double measuredGain (IIRFilter& filter, double f, double fs)
{
    const int n = static_cast<int> (fs); // one second
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (0.5 * std::sin (2.0 * pi * f * i / fs));
    filter.reset();
    filter.process (x.data(), n);
    // RMS of the second half, as an amplitude.
    double sum = 0.0;
    for (int i = n / 2; i < n; ++i)
        sum += static_cast<double> (x[static_cast<std::size_t> (i)]) * x[static_cast<std::size_t> (i)];
    return std::sqrt (2.0 * sum / (n - n / 2)) / 0.5;
}

double butterworth (double f, double fc, double fs, int order, bool highPass)
{
    const double w = std::tan (pi * f / fs), wc = std::tan (pi * fc / fs);
    const double ratio = highPass ? wc / w : w / wc;
    return 1.0 / std::sqrt (1.0 + std::pow (ratio, 2 * order));
}

double dB (double g) { return 20.0 * std::log10 (g); }

class Filters : public KernelSetTest {};
INSTANTIATE_TEST_SUITE_P (KernelSets, Filters, ::testing::Values (0, 1), lunet::test::kernelSetName);
}

TEST_P (Filters, SecondOrderButterworthMatchesTheAnalyticResponse)
{
    for (double fs : { 44100.0, 48000.0, 96000.0 })
        for (double fc : { 100.0, 1000.0, 8000.0 })
            for (int kind : { 0, 1 })
            {
                IIRBandCutDesc d (fs, 2, fc, kind);
                auto filter = IIRFilter::create (&d);
                ASSERT_EQ (d.order, 2);
                for (double f : { 50.0, 440.0, 1000.0, 5000.0, 15000.0 })
                {
                    const double expected = butterworth (f, fc, fs, 2, kind == 1);
                    EXPECT_NEAR (responseOf (d, f, fs), expected, 1e-9) << fs << " " << fc << " " << f;
                    if (expected > 0.01)
                    {
                        EXPECT_NEAR (measuredGain (*filter, f, fs), expected, 0.01 * expected + 2e-3) << fs << " " << fc << " " << f;
                    }
                }
            }
}

TEST (FiltersAccelerated, HigherOrdersAndCascadesMatchTheAnalyticResponse)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    for (double fs : { 44100.0, 96000.0 })
        for (int kind : { 0, 1 })
            for (int order : { 1, 3, 4, 6, 8 })
            {
                const double fc = 1000.0;
                IIRBandCutDesc d (fs, order, fc, kind);
                auto filter = IIRFilter::create (&d);
                ASSERT_EQ (d.order, order);
                ASSERT_EQ (d.coefficientCount, 2 * order + 2);
                for (double f : { 200.0, 700.0, 1000.0, 2000.0, 6000.0 })
                {
                    const double expected = butterworth (f, fc, fs, order, kind == 1);
                    EXPECT_NEAR (responseOf (d, f, fs), expected, 2e-4) << kind << " order " << order << " f " << f;
                    if (expected > 0.01)
                    {
                        EXPECT_NEAR (measuredGain (*filter, f, fs), expected, 0.01 * expected + 2e-3) << kind << " order " << order << " f " << f;
                    }
                }
            }

    // Cascade of two identical second-order sections: Linkwitz-Riley (-6 dB at the corner).
    IIRBandCutDesc lr (48000.0, 4, 2000.0, 0, true);
    auto filter = IIRFilter::create (&lr);
    EXPECT_EQ (lr.sections, 2);
    EXPECT_TRUE (lr.biquadForm);
    for (double f : { 500.0, 2000.0, 6000.0 })
    {
        const double expected = std::pow (butterworth (f, 2000.0, 48000.0, 2, false), 2.0);
        EXPECT_NEAR (measuredGain (*filter, f, 48000.0), expected, 0.01 * expected + 2e-3) << f;
    }
    EXPECT_NEAR (dB (measuredGain (*filter, 2000.0, 48000.0)), -6.02, 0.1);

    // Odd low-pass orders are rounded up to even in biquad form; high-pass keeps them.
    IIRBandCutDesc odd (48000.0, 3, 1000.0, 0, true);
    ASSERT_TRUE (odd.computeCoefficients());
    EXPECT_EQ (odd.order, 4);
    EXPECT_EQ (odd.sections, 2);
    IIRBandCutDesc oddHigh (48000.0, 3, 1000.0, 1, true);
    ASSERT_TRUE (oddHigh.computeCoefficients());
    EXPECT_EQ (oddHigh.order, 3);
    EXPECT_EQ (oddHigh.sections, 1);
}

TEST (FiltersGeneric, BandCutIsAlwaysOneSection)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsGeneric));
    IIRBandCutDesc d (44100.0, 6, 1000.0, 0, true);
    ASSERT_TRUE (d.computeCoefficients());
    EXPECT_EQ (d.order, 2);
    EXPECT_FALSE (d.biquadForm);
    EXPECT_EQ (d.coefficientCount, 6);
    Library::initDispatchTable (Library::kernelsAccelerated);
}

TEST_P (Filters, RbjKinds)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        // The gain field is the cookbook's A: the band's own gain is A squared.
        const double gain = std::pow (10.0, 6.0 / 40.0), bandGain = gain * gain;
        IIRPeakingDesc peak (fs, 1000.0, 0.7, gain);
        ASSERT_TRUE (peak.computeCoefficients());
        EXPECT_NEAR (responseOf (peak, 1000.0, fs), bandGain, 1e-9);
        EXPECT_NEAR (responseOf (peak, 20.0, fs), 1.0, 0.01);

        IIRShelfDesc low (fs, 200.0, 0.707, gain, IIRFilterDesc::lowShelf);
        ASSERT_TRUE (low.computeCoefficients());
        EXPECT_NEAR (responseOf (low, 1.0, fs), bandGain, 1e-3);
        EXPECT_NEAR (responseOf (low, 15000.0, fs), 1.0, 0.01);

        IIRShelfDesc high (fs, 5000.0, 0.707, gain, IIRFilterDesc::highShelf);
        ASSERT_TRUE (high.computeCoefficients());
        EXPECT_NEAR (responseOf (high, fs / 2 - 1.0, fs), bandGain, 1e-3);
        EXPECT_NEAR (responseOf (high, 30.0, fs), 1.0, 0.01);

        IIRBandPassDesc band (fs, 3000.0, 2.0);
        ASSERT_TRUE (band.computeCoefficients());
        EXPECT_NEAR (responseOf (band, 3000.0, fs), 1.0, 1e-9);
        EXPECT_LT (responseOf (band, 300.0, fs), 0.1);

        auto filter = IIRFilter::create (&peak);
        EXPECT_NEAR (measuredGain (*filter, 1000.0, fs), bandGain, 0.01 * bandGain);
    }

    // Frequencies below 2 Hz count as 2 Hz.
    IIRBandPassDesc one (44100.0, 1.0, 1.0), two (44100.0, 2.0, 1.0);
    one.computeCoefficients();
    two.computeCoefficients();
    EXPECT_EQ (one.coefficients, two.coefficients);

    // Unit gain is an all-pass of unit gain.
    IIRPeakingDesc unity (44100.0, 1000.0, 1.0, 1.0);
    unity.computeCoefficients();
    for (int j = 0; j < 3; ++j)
        EXPECT_DOUBLE_EQ (unity.coefficients[static_cast<std::size_t> (j)], unity.coefficients[static_cast<std::size_t> (j + 3)]);
}

TEST_P (Filters, ZeroGainIsADeepCutNotADivisionByZero)
{
    IIRPeakingDesc kill (44100.0, 1000.0, 0.7, 0.0);
    ASSERT_TRUE (kill.computeCoefficients());
    for (double c : kill.coefficients)
        ASSERT_TRUE (std::isfinite (c));
    EXPECT_LT (dB (responseOf (kill, 1000.0, 44100.0)), -79.0);
    auto filter = IIRFilter::create (&kill);
    EXPECT_LT (dB (measuredGain (*filter, 1000.0, 44100.0)), -60.0);

    // A shelf with gain 0 cuts its band and keeps the rest.
    IIRShelfDesc lowKill (44100.0, 300.0, 0.707, 0.0, IIRFilterDesc::lowShelf);
    ASSERT_TRUE (lowKill.computeCoefficients());
    EXPECT_LT (dB (responseOf (lowKill, 5.0, 44100.0)), -70.0);
    EXPECT_NEAR (responseOf (lowKill, 15000.0, 44100.0), 1.0, 0.01);
}

TEST_P (Filters, RiaaIsZeroDecibelsAtOneKilohertzAtEveryRate)
{
    for (double fs : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 64000.0, 88200.0,
                       96000.0, 192000.0, 50000.0, 176400.0, 12000.0, 24000.0 })
    {
        for (int mode : { 1, 0 })
        {
            RiaaFilterDesc d (fs, 2, mode);
            ASSERT_TRUE (d.computeCoefficients()) << fs;
            EXPECT_NEAR (dB (responseOf (d, 1000.0, fs)), 0.0, 1e-6) << fs << " mode " << mode;
        }
        RiaaFilterDesc d (fs, 2, 1);
        auto filter = IIRFilter::create (&d);
        EXPECT_NEAR (dB (measuredGain (*filter, 1000.0, fs)), 0.0, 0.05) << fs;
    }

    RiaaFilterDesc play (44100.0, 2, 1), record (44100.0, 2, 0);
    play.computeCoefficients();
    record.computeCoefficients();
    EXPECT_NEAR (dB (responseOf (play, 20.0, 44100.0)), 19.28, 0.05);
    EXPECT_NEAR (dB (responseOf (record, 20.0, 44100.0)), -19.28, 0.05);
    EXPECT_DOUBLE_EQ (play.coefficients[0], 0.1718357476269);
    EXPECT_NEAR (play.coefficients[1], -0.0634466269077, 1e-12);
    EXPECT_NEAR (play.coefficients[2], -0.08990955291894, 1e-12);
    EXPECT_FALSE (RiaaFilterDesc (0.0).computeCoefficients());
}

TEST_P (Filters, AntiAliasingCutoff)
{
    struct Case { double ratio, cutoff; };
    for (const Case c : { Case { 4.0, 0.125 }, Case { 0.5, 0.25 }, Case { 0.0001, 0.001 } })
    {
        AntiAliasingFilterDesc d (c.ratio);
        ASSERT_TRUE (d.computeCoefficients());
        EXPECT_NEAR (responseOf (d, c.cutoff, 1.0), std::sqrt (0.5), 1e-9) << c.ratio;
        EXPECT_EQ (d.order, 2);
    }
}

TEST_P (Filters, ReplayGainTables)
{
    RiaaFilterDesc yule (44100.0, 10, 1, IIRFilterDesc::replayGainYuleWalk);
    ASSERT_TRUE (yule.computeCoefficients());
    EXPECT_EQ (yule.order, 10);
    EXPECT_EQ (yule.coefficientCount, 22);
    const double b[] = { 0.0541865640643, -0.02911007808948, -0.00848709379851, -0.00851165645469, -0.00834990904936,
                         0.02245293253339, -0.02596338512915, 0.01624864962975, -0.00240879051584, 0.00674613682247,
                         -0.00187763777362 };
    const double a[] = { 1, -3.47845948550071, 6.36317777566148, -8.54751527471874, 9.4769360780128, -8.81498681370155,
                         6.85401540936998, -4.39470996079559, 2.19611684890774, -0.75104302451432, 0.13149317958808 };
    for (int j = 0; j < 11; ++j)
    {
        EXPECT_DOUBLE_EQ (yule.coefficients[static_cast<std::size_t> (j)], b[j]) << j;
        EXPECT_DOUBLE_EQ (yule.coefficients[static_cast<std::size_t> (11 + j)], a[j]) << j;
    }

    RiaaFilterDesc hp (44100.0, 2, 1, IIRFilterDesc::replayGainHighPass);
    ASSERT_TRUE (hp.computeCoefficients());
    EXPECT_TRUE (hp.biquadForm);
    EXPECT_EQ (hp.sections, 1);
    EXPECT_NEAR (hp.coefficients[0], 0.98500175787242, 1e-13);
    EXPECT_NEAR (hp.coefficients[1], -1.97000351574484, 1e-13);
    EXPECT_NEAR (hp.coefficients[4], -1.96977855582618, 1e-13);
    EXPECT_NEAR (hp.coefficients[5], 0.9702284756635, 1e-13);
    RiaaFilterDesc hp88 (88200.0, 2, 1, IIRFilterDesc::replayGainHighPass);
    ASSERT_TRUE (hp88.computeCoefficients());
    EXPECT_NEAR (hp88.coefficients[0], 0.992472550461293, 1e-14);
    EXPECT_NEAR (hp88.coefficients[4], -1.98488843762334, 1e-13);
    EXPECT_NEAR (hp88.coefficients[5], 0.985001764221826, 1e-14);
    RiaaFilterDesc hp16 (16000.0, 2, 1, IIRFilterDesc::replayGainHighPass);
    ASSERT_TRUE (hp16.computeCoefficients());
    EXPECT_DOUBLE_EQ (hp16.coefficients[0], 0.96454515552826);
    EXPECT_DOUBLE_EQ (hp16.coefficients[4], -1.92783286977036);

    for (double fs : { 8000.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 64000.0, 88200.0, 96000.0 })
    {
        RiaaFilterDesc y (fs, 10, 1, IIRFilterDesc::replayGainYuleWalk), h (fs, 2, 1, IIRFilterDesc::replayGainHighPass);
        ASSERT_TRUE (y.computeCoefficients()) << fs;
        ASSERT_TRUE (h.computeCoefficients()) << fs;
        // The pair is stable and behaves as the equal-loudness curve: a high-pass
        // that removes 20 Hz and passes 1 kHz.
        auto fy = IIRFilter::create (&y);
        auto fh = IIRFilter::create (&h);
        std::vector<float> impulse (static_cast<std::size_t> (fs), 0.0f);
        impulse[0] = 1.0f;
        fy->process (impulse.data(), static_cast<int> (impulse.size()));
        fh->process (impulse.data(), static_cast<int> (impulse.size()));
        EXPECT_LT (std::fabs (impulse.back()), 1e-6) << fs;
        EXPECT_LT (dB (responseOf (h, 20.0, fs)), -25.0) << fs;
        EXPECT_NEAR (dB (responseOf (h, 1000.0, fs)), 0.0, 0.2) << fs;
    }

    struct RateCase { double rate; bool ok; };
    for (const RateCase c : { RateCase { 44000.0, false }, RateCase { 96000.0, true }, RateCase { 192000.0, false },
                              RateCase { 7999.0, false }, RateCase { 44100.5, false } })
    {
        RiaaFilterDesc d (c.rate, 10, 1, IIRFilterDesc::replayGainYuleWalk);
        d.coefficients[0] = 42.0;
        EXPECT_EQ (d.computeCoefficients(), c.ok) << c.rate;
        EXPECT_EQ (d.order, 10);
        if (! c.ok)
        {
            EXPECT_EQ (d.coefficients[0], 42.0); // left as they were
        }
    }
}

TEST_P (Filters, UnknownKindIsRefusedAndIgnoredByFilters)
{
    IIRFilterDesc d;
    d.kind = 42;
    d.coefficients[3] = 7.0;
    EXPECT_FALSE (d.computeCoefficients());
    EXPECT_EQ (d.order, -1);
    EXPECT_EQ (d.coefficients[3], 0.0);

    auto filter = IIRFilter::create (&d);
    EXPECT_FALSE (filter->isEnabled());
    float x[4] = { 1, 2, 3, 4 };
    filter->process (x, 4);
    EXPECT_EQ (x[2], 3.0f);
}

TEST_P (Filters, SameStructureKeepsTheDelayLine)
{
    const auto input = lunet::test::randomFloats (2048, -1.0f, 1.0f, 5u);
    IIRBandCutDesc d (44100.0, 2, 500.0, 0);
    auto whole = IIRFilter::create (&d);
    auto split = IIRFilter::create (&d);
    auto a = input, b = input;
    whole->process (a.data(), 2048);
    split->process (b.data(), 1000);
    split->setDescription (d); // same description again: no click
    split->process (b.data() + 1000, 1048);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (a[static_cast<std::size_t> (i)], b[static_cast<std::size_t> (i)]) << i;
}

TEST (FiltersAccelerated, ChangingTheSectionCountRebuilds)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    IIRBandCutDesc two (44100.0, 4, 500.0, 0, true);
    auto filter = IIRFilter::create (&two);
    auto* ipp = dynamic_cast<IIRFilterIpp*> (filter.get());
    ASSERT_NE (ipp, nullptr);
    EXPECT_EQ (ipp->builtSectionCount(), 2);
    IIRBandCutDesc three (44100.0, 6, 500.0, 0, true);
    three.computeCoefficients();
    filter->setDescription (three);
    EXPECT_EQ (ipp->builtSectionCount(), 3);
    EXPECT_EQ (filter->getCoefficientCount(), 18);
}

TEST (FiltersAccelerated, SilenceBecomesTinyInsteadOfDenormal)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    IIRBandCutDesc d (44100.0, 2, 1000.0, 0);
    auto filter = IIRFilter::create (&d);
    std::vector<float> x (256, 0.0f);
    filter->process (x.data(), 256);
    EXPECT_NE (x[200], 0.0f);
    EXPECT_LT (std::fabs (x[200]), 1e-24f);
}

TEST (FiltersGeneric, DecayEndsInExactZeros)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsGeneric));
    IIRBandCutDesc d (44100.0, 2, 1000.0, 0);
    auto filter = IIRFilter::create (&d);
    EXPECT_NE (dynamic_cast<IIRFilterGeneric*> (filter.get()), nullptr);
    std::vector<float> x (4096, 0.0f);
    x[0] = 1.0f;
    filter->process (x.data(), 4096);
    EXPECT_EQ (x[4000], 0.0f);
    Library::initDispatchTable (Library::kernelsAccelerated);
}

// Both implementations filter the same descriptions alike: single biquads,
// cascades and a direct form above order 2.
TEST (FiltersAgreement, GenericAndAcceleratedMatchOnRandomInput)
{
    ASSERT_TRUE (Library::initDispatchTable (Library::kernelsAccelerated));
    std::vector<IIRFilterDesc> descs;
    descs.push_back (IIRBandCutDesc (44100.0, 2, 800.0, 0));
    descs.push_back (IIRBandCutDesc (48000.0, 4, 300.0, 1, true));
    descs.push_back (IIRBandCutDesc (48000.0, 4, 3000.0, 0));
    descs.push_back (IIRPeakingDesc (44100.0, 2000.0, 1.2, 0.5));
    descs.push_back (RiaaFilterDesc (44100.0, 10, 1, IIRFilterDesc::replayGainYuleWalk));
    descs.push_back (RiaaFilterDesc (48000.0, 2, 1));
    for (auto& d : descs)
        ASSERT_TRUE (d.computeCoefficients());

    const auto input = lunet::test::randomFloats (4000, -1.0f, 1.0f, 11u);
    for (const auto& d : descs)
    {
        TANDRO_TRACE_ROW (descs, d);
        IIRFilterGeneric generic;
        IIRFilterIpp fast;
        generic.setDescription (d);
        fast.setDescription (d);
        auto a = input, b = input;
        for (int block = 0; block < 4000; block += 500)
        {
            generic.process (a.data() + block, 500);
            fast.process (b.data() + block, 500);
        }
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1e-4f) << "kind " << d.kind << " order " << d.order << " at " << i;
    }
}

// Two channels through a chain in one pass give what each filter gives on
// its own: under the SSE2 kernels the same samples for direct forms (also
// with different taps on the two sides), biquad sections within 1e-6 of the
// block-stepped ones; under the AVX2 variants, which fuse products and sums,
// within 1e-6, or 1e-4 for the order-6 band edges at 48 kHz (a direct form
// with poles that close to 1 magnifies a rounding difference a thousandfold,
// its own rounding alike). Chains that cannot run side by side are filtered
// one by one.
class StereoChains : public KernelSetTest {};
INSTANTIATE_TEST_SUITE_P (KernelSets, StereoChains, ::testing::Values (1, lunet::test::acceleratedSse2), lunet::test::kernelSetName);

TEST_P (StereoChains, MatchFilteringEachChannelInTurn)
{
    auto bandCut = [] (double fs, int order, double fc, int kind, bool cascade = false)
    { return IIRBandCutDesc (fs, order, fc, kind, cascade); };
    struct Chain { std::vector<IIRFilterDesc> left, right; float tolerance; bool bypassSecond = false; float fusedTolerance = 1e-6f; };
    const Chain chains[] = {
        { { RiaaFilterDesc (44100.0, 10, 1, IIRFilterDesc::replayGainYuleWalk), RiaaFilterDesc (44100.0, 2, 1, IIRFilterDesc::replayGainHighPass) },
          { RiaaFilterDesc (44100.0, 10, 1, IIRFilterDesc::replayGainYuleWalk), RiaaFilterDesc (44100.0, 2, 1, IIRFilterDesc::replayGainHighPass) },
          1e-6f },
        { { bandCut (48000.0, 6, 500.0, 0), bandCut (48000.0, 6, 100.0, 1) },
          { bandCut (48000.0, 6, 700.0, 0), bandCut (48000.0, 6, 80.0, 1) }, 0.0f, false, 1e-4f },
        { { bandCut (44100.0, 4, 3000.0, 1) }, { bandCut (44100.0, 4, 3000.0, 1) }, 0.0f },
        { { bandCut (44100.0, 2, 800.0, 0) }, { bandCut (44100.0, 2, 900.0, 0) }, 1e-6f },
        { { bandCut (44100.0, 4, 2000.0, 0, true) }, { bandCut (44100.0, 4, 2000.0, 0, true) }, 0.0f }, // four sections: one by one
        { { bandCut (44100.0, 6, 500.0, 0), bandCut (44100.0, 6, 100.0, 1) },
          { bandCut (44100.0, 6, 500.0, 0), bandCut (44100.0, 6, 100.0, 1) }, 0.0f, true },
        { { bandCut (44100.0, 6, 500.0, 0) }, { bandCut (44100.0, 3, 500.0, 0) }, 0.0f }, // orders differ: one by one
    };

    auto input = lunet::test::randomFloats (6000, -1.0f, 1.0f, 3u);
    std::fill (input.begin() + 4000, input.begin() + 4500, 0.0f); // silence, kept off denormals alike
    for (const auto& chain : chains)
    {
        TANDRO_TRACE_ROW (chains, chain);
        const int stages = (int) chain.left.size();
        std::vector<std::unique_ptr<IIRFilter>> together, alone;
        for (int side = 0; side < 2; ++side)
            for (auto d : side == 0 ? chain.left : chain.right)
            {
                together.push_back (IIRFilter::create (&d));
                alone.push_back (IIRFilter::create (&d));
            }
        if (chain.bypassSecond)
            for (int side = 0; side < 2; ++side)
            {
                together[(size_t) (side * stages + 1)]->setBypass (true);
                alone[(size_t) (side * stages + 1)]->setBypass (true);
            }
        std::vector<IIRFilter*> left, right;
        for (int k = 0; k < stages; ++k)
        {
            left.push_back (together[(size_t) k].get());
            right.push_back (together[(size_t) (stages + k)].get());
        }

        auto l = input, r = input;
        std::reverse (r.begin(), r.end());
        auto expectedL = l, expectedR = r;
        for (int k = 0; k < stages; ++k)
        {
            alone[(size_t) k]->process (expectedL.data(), 6000);
            alone[(size_t) (stages + k)]->process (expectedR.data(), 6000);
        }
        for (int block = 0; block < 6000; block += 1500)
            IIRFilter::processStereoChain (left.data(), right.data(), stages, l.data() + block, r.data() + block, 1500);

        const float tolerance = GetParam() == lunet::test::acceleratedSse2 ? chain.tolerance : chain.fusedTolerance;
        for (std::size_t i = 0; i < l.size(); ++i)
        {
            ASSERT_NEAR (l[i], expectedL[i], tolerance) << "left at " << i;
            ASSERT_NEAR (r[i], expectedR[i], tolerance) << "right at " << i;
        }
    }
}

// A long buffer filters as the same filter does in short blocks. A long
// buffer runs as parts side by side (two or four to a register), every part
// but the first started early from rest so that it reaches the running
// state; that lands within a few float roundings of running straight through
// (a part started too late would be off by about the signal near its start),
// and the state after the buffer carries on alike. Long silences stay off
// denormals: the input guard holds in every part.
class LongBuffers : public KernelSetTest {};
INSTANTIATE_TEST_SUITE_P (KernelSets, LongBuffers, ::testing::Values (1, lunet::test::acceleratedSse2), lunet::test::kernelSetName);

TEST_P (LongBuffers, FilterAsInShortBlocks)
{
    auto antiAliasing = [] (double ratio)
    {
        AntiAliasingFilterDesc d (ratio);
        d.order = 2;
        return IIRFilterDesc (d);
    };
    // The peak timeline's low-pass (also at its lowest cutoff), a band edge and two slow high-pass sections.
    const IIRFilterDesc descs[] = { antiAliasing (104.16667), antiAliasing (2.0), antiAliasing (5000.0),
                                    IIRBandCutDesc (44100.0, 2, 800.0, 0), IIRBandCutDesc (44100.0, 4, 60.0, 1, true) };

    const int n = 1 << 20, tail = 10000;
    auto input = lunet::test::randomFloats (n + tail, 0.0f, 255.0f, 7u);
    for (int i = 0; i < n + tail; i += 4096)
        std::fill (input.begin() + i, input.begin() + std::min (i + 300, n + tail), 0.0f);
    std::fill (input.begin() + 300000, input.begin() + 340000, 0.0f); // a silence long enough to decay

    for (const auto& row : descs)
    {
        TANDRO_TRACE_ROW (descs, row);
        auto d = row;
        ASSERT_TRUE (d.computeCoefficients());
        auto whole = IIRFilter::create (&d), blocks = IIRFilter::create (&d);
        auto a = input, b = input;
        whole->process (a.data(), n);
        for (int i = 0; i < n; i += 4096)
            blocks->process (b.data() + i, std::min (4096, n - i));
        whole->process (a.data() + n, tail);
        blocks->process (b.data() + n, tail);
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            ASSERT_NEAR (a[i], b[i], 1.0e-4f) << "at " << i; // a few roundings of the input's 0 to 255
            ASSERT_NE (std::fpclassify (a[i]), FP_SUBNORMAL) << "at " << i;
        }
        // Once the silence has decayed, a low-pass passes the guard's 1e-25 on.
        if (d.kind == IIRFilterDesc::antiAliasing)
        {
            for (std::size_t i = 330000; i < 340000; ++i)
                ASSERT_NEAR (a[i], 1.0e-25f, 1.0e-27f) << "at " << i;
        }
    }
}

// Past a sample that is no number every output is no number, in a long
// buffer as in short blocks, parts after it included.
TEST_P (LongBuffers, ASampleThatIsNoNumberSpoilsWhatFollows)
{
    AntiAliasingFilterDesc d (104.16667);
    d.order = 2;
    ASSERT_TRUE (d.computeCoefficients());
    const int n = 1 << 20, bad = 200000;
    auto input = lunet::test::randomFloats (n, 0.0f, 255.0f, 9u);
    input[bad] = std::numeric_limits<float>::quiet_NaN();
    auto whole = IIRFilter::create (&d), blocks = IIRFilter::create (&d);
    auto a = input, b = input;
    whole->process (a.data(), n);
    for (int i = 0; i < n; i += 4096)
        blocks->process (b.data() + i, 4096);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ (std::isnan (a[(size_t) i]), i >= bad) << "at " << i;
        ASSERT_EQ (std::isnan (b[(size_t) i]), i >= bad) << "at " << i;
    }
    float more[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    whole->process (more, 8);
    EXPECT_TRUE (std::isnan (more[7]));
}

TEST (IIRFilterHolder, CreatesOnFirstUseAndReleases)
{
    IIRFilterHolder holder;
    EXPECT_EQ (holder.peek(), nullptr);
    IIRFilter* f = holder.get();
    ASSERT_NE (f, nullptr);
    EXPECT_EQ (holder.get(), f);
    EXPECT_FALSE (f->isEnabled());
    holder.reset();
    EXPECT_EQ (holder.peek(), nullptr);
}
