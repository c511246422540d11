#include <lunet/lunet_IIRFilterDesc.h>

#include <lunet/lunet_Library.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace lunet
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double sqrt2 = 1.41421356237309504880;
    constexpr int maxDirectOrder = (IIRFilterDesc::maxCoefficients - 2) / 2; // 23

    void setBiquad (IIRFilterDesc& d, double b0, double b1, double b2, double a0, double a1, double a2)
    {
        d.coefficients.fill (0.0);
        d.coefficients[0] = b0;
        d.coefficients[1] = b1;
        d.coefficients[2] = b2;
        d.coefficients[3] = a0;
        d.coefficients[4] = a1;
        d.coefficients[5] = a2;
        d.coefficientCount = 6;
    }

    void setSingleBiquad (IIRFilterDesc& d, double b0, double b1, double b2, double a0, double a1, double a2)
    {
        setBiquad (d, b0, b1, b2, a0, a1, a2);
        d.order = 2;
        d.biquadForm = false;
        d.sections = 0;
    }

    // Normalised frequency f / fs kept inside (0, 0.5), where the bilinear designs are defined.
    double normalisedFrequency (double f, double fs)
    {
        return std::clamp (f / fs, 1.0e-6, 0.4999);
    }

    // Second-order Butterworth sections by the bilinear transform.
    void butterworthLowPass2 (IIRFilterDesc& d, double normalised)
    {
        const double c = 1.0 / std::tan (pi * normalised);
        const double e = 1.0 / (c * c + sqrt2 * c + 1.0);
        setBiquad (d, e, 2.0 * e, e, 1.0, 2.0 * e * (1.0 - c * c), e * (c * c + 1.0 - sqrt2 * c));
    }

    void butterworthHighPass2 (IIRFilterDesc& d, double normalised)
    {
        const double t = std::tan (pi * normalised);
        const double e = 1.0 / (t * t + sqrt2 * t + 1.0);
        setBiquad (d, e, -2.0 * e, e, 1.0, 2.0 * e * (t * t - 1.0), e * (t * t + 1.0 - sqrt2 * t));
    }

    // Direct-form Butterworth design of any order: analog prototype poles,
    // pre-warped bilinear transform, polynomials expanded in z^-1. The high-pass
    // is the low-pass at fs/2 - f with z replaced by -z.
    void butterworthDirect (IIRFilterDesc& d, int order, double normalised, bool highPass)
    {
        using C = std::complex<double>;
        const double warped = highPass ? 1.0 / std::tan (pi * normalised) : std::tan (pi * normalised);

        C poles[maxDirectOrder];
        for (int k = 0; k < order; ++k)
        {
            const double angle = pi * (2.0 * k + order + 1) / (2.0 * order);
            const C s = warped * C (std::cos (angle), std::sin (angle));
            C z = (1.0 + s) / (1.0 - s);
            poles[k] = highPass ? -z : z;
        }

        // Denominator prod (1 - p z^-1), numerator (1 +- z^-1)^order.
        C a[maxDirectOrder + 1] {};
        a[0] = 1.0;
        for (int k = 0; k < order; ++k)
            for (int j = k + 1; j > 0; --j)
                a[j] -= poles[k] * a[j - 1];

        double b[maxDirectOrder + 1] {};
        b[0] = 1.0;
        const double sign = highPass ? -1.0 : 1.0;
        for (int k = 0; k < order; ++k)
            for (int j = k + 1; j > 0; --j)
                b[j] += sign * b[j - 1];

        // Unit gain at DC (low-pass) or at Nyquist (high-pass).
        const double zInv = highPass ? -1.0 : 1.0;
        double num = 0.0, den = 0.0, power = 1.0;
        for (int j = 0; j <= order; ++j)
        {
            num += b[j] * power;
            den += a[j].real() * power;
            power *= zInv;
        }
        const double scale = den / num;

        d.coefficients.fill (0.0);
        for (int j = 0; j <= order; ++j)
        {
            d.coefficients[static_cast<std::size_t> (j)] = b[j] * scale;
            d.coefficients[static_cast<std::size_t> (order + 1 + j)] = a[j].real();
        }
        d.coefficientCount = 2 * order + 2;
        d.order = order;
        d.biquadForm = false;
        d.sections = 0;
    }

    bool computeBandCut (IIRFilterDesc& d)
    {
        if (! (d.sampleRate > 0.0))
            return false;

        const bool highPass = d.kind == IIRFilterDesc::butterworthHighPass;
        const double normalised = normalisedFrequency (d.frequency, d.sampleRate);

        if (! Library::acceleratedInForce())
        {
            // The generic kernels build one second-order section.
            if (highPass)
                butterworthHighPass2 (d, normalised);
            else
                butterworthLowPass2 (d, normalised);
            d.order = 2;
            d.biquadForm = false;
            d.sections = 0;
            return true;
        }

        int order = d.order < 1 ? 2 : d.order;
        if (d.biquadForm)
        {
            if (! highPass && (order & 1) != 0)
                ++order;
            order = std::min (order, 2 * (IIRFilterDesc::maxCoefficients / 6));
            if (highPass)
                butterworthHighPass2 (d, normalised);
            else
                butterworthLowPass2 (d, normalised);
            d.order = order;
            d.sections = std::max (1, order / 2);
            return true;
        }

        butterworthDirect (d, std::min (order, maxDirectOrder), normalised, highPass);
        return true;
    }

    bool computeRbj (IIRFilterDesc& d)
    {
        if (! (d.sampleRate > 0.0))
            return false;

        const double f = std::max (d.frequency, 2.0);
        const double w0 = 2.0 * pi * f / d.sampleRate;
        const double cw = std::cos (w0), sw = std::sin (w0);
        const double Q = std::max (d.q, IIRFilterDesc::minimumQ);
        const double A = std::max (d.gain, IIRFilterDesc::minimumGain);

        switch (d.kind)
        {
            case IIRFilterDesc::bandPass:
            {
                const double alpha = sw / (2.0 * Q);
                setSingleBiquad (d, alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
                return true;
            }
            case IIRFilterDesc::peaking:
            {
                const double alpha = sw / (2.0 * Q);
                setSingleBiquad (d, 1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
                return true;
            }
            case IIRFilterDesc::lowShelf:
            {
                const double g = std::sqrt (A) * sw / Q;
                setSingleBiquad (d,
                                 A * ((A + 1) - (A - 1) * cw + g),
                                 2.0 * A * ((A - 1) - (A + 1) * cw),
                                 A * ((A + 1) - (A - 1) * cw - g),
                                 (A + 1) + (A - 1) * cw + g,
                                 -2.0 * ((A - 1) + (A + 1) * cw),
                                 (A + 1) + (A - 1) * cw - g);
                return true;
            }
            case IIRFilterDesc::highShelf:
            {
                const double g = std::sqrt (A) * sw / Q;
                setSingleBiquad (d,
                                 A * ((A + 1) + (A - 1) * cw + g),
                                 -2.0 * A * ((A - 1) + (A + 1) * cw),
                                 A * ((A + 1) + (A - 1) * cw - g),
                                 (A + 1) - (A - 1) * cw + g,
                                 2.0 * ((A - 1) - (A + 1) * cw),
                                 (A + 1) - (A - 1) * cw - g);
                return true;
            }
            default:
                return false;
        }
    }

    // RIAA playback curve: the same poles and zeros at every rate, with a gain
    // that puts 1 kHz at exactly 0 dB.
    constexpr double riaaB1 = -0.3692283345225, riaaB2 = -0.5232296199169;
    constexpr double riaaA1 = -1.730255071225, riaaA2 = 0.7321212305227;

    struct RiaaRow { int rate; double gain; };
    constexpr RiaaRow riaaTable[] = {
        { 8000, 0.5009323156843 },   { 11025, 0.3743748953856 }, { 16000, 0.2818945719821 },
        { 32000, 0.1947949715718 },  { 44100, 0.1718357476269 }, { 48000, 0.1663632703638 },
        { 64000, 0.1480445463426 },  { 88200, 0.1266541130703 }, { 96000, 0.1207880121105 },
        { 192000, 0.07451436300135 }
    };

    double riaaGainAt (int rate)
    {
        for (const auto& row : riaaTable)
            if (row.rate == rate)
                return row.gain;

        // Any other rate: the gain that makes |H| = 1 at 1 kHz.
        const double w = 2.0 * pi * 1000.0 / rate;
        const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
        const double num = std::abs (1.0 + riaaB1 * z1 + riaaB2 * z2);
        const double den = std::abs (1.0 + riaaA1 * z1 + riaaA2 * z2);
        return den / num;
    }

    bool computeRiaa (IIRFilterDesc& d)
    {
        const int rate = static_cast<int> (d.sampleRate);
        if (rate <= 0)
            return false;

        const double g = riaaGainAt (rate);
        if (d.riaaMode() == 1)
            setSingleBiquad (d, g, g * riaaB1, g * riaaB2, 1.0, riaaA1, riaaA2);
        else
            setSingleBiquad (d, 1.0 / g, riaaA1 / g, riaaA2 / g, 1.0, riaaB1, riaaB2);
        return true;
    }

    bool computeAntiAliasing (IIRFilterDesc& d)
    {
        const double r = d.frequency;
        const double cutoff = std::max (r > 1.0 ? 0.5 / r : 0.5 * r, 0.001);
        const double c = 1.0 / std::tan (pi * cutoff);
        const double e = 1.0 / (c * c + sqrt2 * c + 1.0);
        setSingleBiquad (d, e, 2.0 * e, e, 1.0, 2.0 * e * (1.0 - c * c), e * (c * c + 1.0 - sqrt2 * c));
        return true;
    }

    // ReplayGain equal-loudness filter tables (the published reference values).
    struct YuleRow { int rate; double k[21]; };
    constexpr YuleRow yuleTable[] = {
    // rate, then b0 a1 b1 a2 b2 ... a10 b10 (the published interleaved layout)
    { 8000, { 0.53648789255105, -0.2504987195602, -0.42163034350696, -0.43193942311114, -0.00275953611929, -0.03424681017675, 0.04267842219415, -0.04678328784242, -0.10214864179676, 0.26408300200955, 0.14590772289388, 0.15113130533216, -0.02459864859345, -0.17556493366449, -0.11202315195388, -0.18823009262115, -0.04060034127, 0.05477720428674, 0.0478866554818, 0.0470440968812, -0.02217936801134 } },
    { 11025, { 0.58100494960553, -0.51035327095184, -0.53174909058578, -0.31863563325245, -0.14289799034253, -0.20256413484477, 0.17520704835522, 0.1472815413433, 0.02377945217615, 0.38952639978999, 0.15558449135573, -0.23313271880868, -0.25344790059353, -0.05246019024463, 0.01628462406333, -0.02505961724053, 0.06920467763959, 0.02442357316099, -0.03721611395801, 0.01818801111503, -0.00749618797172 } },
    { 12000, { 0.56619470757641, -1.04800335126349, -0.75464456939302, 0.29156311971249, 0.1624213774223, -0.26806001042947, 0.16744243493672, 0.00819999645858, -0.18901604199609, 0.45054734505008, 0.3093178284183, -0.33032403314006, -0.27562961986224, 0.0673936833311, 0.00647310677246, -0.04784254229033, 0.08647503780351, 0.01639907836189, -0.0378898455484, 0.01807364323573, -0.00588215443421 } },
    { 16000, { 0.4491525660845, -0.62820619233671, -0.14351757464547, 0.29661783706366, -0.22784394429749, -0.372563729424, -0.01419140100551, 0.00213767857124, 0.04078262797139, -0.42029820170918, -0.12398163381748, 0.22199650564824, 0.04097565135648, 0.00613424350682, 0.10478503600251, 0.06747620744683, -0.01863887810927, 0.05784820375801, -0.03193428438915, 0.03222754072173, 0.00541907748707 } },
    { 22050, { 0.33642304856132, -1.49858979367799, -0.2557224142557, 0.87350271418188, -0.11828570177555, 0.12205022308084, 0.11921148675203, -0.80774944671438, -0.07834489609479, 0.47854794562326, -0.0046997791438, -0.12453458140019, -0.0058950022444, -0.04067510197014, 0.05724228140351, 0.08333755284107, 0.00832043980773, -0.04237348025746, -0.0163538138454, 0.02977207319925, -0.0176017656815 } },
    { 24000, { 0.30296907319327, -1.61273165137247, -0.22613988682123, 1.0797749225997, -0.08587323730772, -0.2565625775407, 0.03282930172664, -0.1627671912044, -0.00915702933434, -0.22638893773906, -0.02364141202522, 0.39120800788284, -0.00584456039913, -0.22138138954925, 0.06276101321749, 0.04500235387352, -8.28086748e-06, 0.02005851806501, 0.00205861885564, 0.00302439095741, -0.02950134983287 } },
    { 32000, { 0.15457299681924, -2.37898834973084, -0.09331049056315, 2.84868151156327, -0.06247880153653, -2.64577170229825, 0.02163541888798, 2.23697657451713, -0.05588393329856, -1.67148153367602, 0.04781476674921, 1.00595954808547, 0.00222312597743, -0.45953458054983, 0.03174092540049, 0.16378164858596, -0.01390589421898, -0.05032077717131, 0.00651420667831, 0.0234789740702, -0.00881362733839 } },
    { 44100, { 0.0541865640643, -3.47845948550071, -0.02911007808948, 6.36317777566148, -0.00848709379851, -8.54751527471874, -0.00851165645469, 9.4769360780128, -0.00834990904936, -8.81498681370155, 0.02245293253339, 6.85401540936998, -0.02596338512915, -4.39470996079559, 0.01624864962975, 2.19611684890774, -0.00240879051584, -0.75104302451432, 0.00674613682247, 0.13149317958808, -0.00187763777362 } },
    { 48000, { 0.038575994352, -3.84664617118067, -0.02160367184185, 7.81501653005538, -0.00123395316851, -11.34170355132042, -9.291677959e-05, 13.05504219327545, -0.01655260341619, -12.28759895145294, 0.02161526843274, 9.4829380631979, -0.02074045215285, -5.87257861775999, 0.00594298065125, 2.75465861874613, 0.00306428023191, -0.86984376593551, 0.00012025322027, 0.13919314567432, 0.00288463683916 } },
    { 64000, { 0.02613056568174, -5.73625477092119, -0.08128786488109, 16.15249794355035, 0.14937282347325, -29.68654912464508, -0.21695711675126, 39.55706155674083, 0.25010286673402, -39.82524556246253, -0.23162283619278, 30.50605345013009, 0.17424041833052, -17.43051772821245, -0.1029959921668, 7.05154573908017, 0.04258696481981, -1.80783839720514, -0.00977952936493, 0.22127840210813, 0.00105325558889 } },
    { 88200, { 0.02667482047416, -6.31836451657302, -0.11377479336097, 18.31351310801799, 0.23063167910965, -31.88210014815921, -0.30726477945593, 36.5379214697674, 0.33188520686529, -28.23393036467559, -0.33862680249063, 14.24725258227189, 0.3180716153134, -4.04670980012854, -0.2373079692988, 0.18865757280515, 0.12273894790371, 0.25420333563908, -0.03840017967282, -0.06012333531065, 0.00549673387936 } },
    { 96000, { 0.00588138296683, -5.97808823642008, -0.01613559730421, 16.21362507964068, 0.02184798954216, -25.72923730652599, -0.01742490405317, 25.40470663139513, 0.0046463564378, -14.66166287771134, 0.01117772513205, 2.81597484359752, -0.02123865824368, 2.51447125969733, 0.0195935441335, -2.23575306985286, -0.01079720643523, 0.75788151036791, 0.00352183686289, -0.10078025199029, -0.00063124341421 } },
    };

    // ReplayGain high-pass rows below 32 kHz (reference values, b0 a1 b1 a2 b2);
    // from 32 kHz on the rows are the bilinear Butterworth high-pass at 150 Hz.
    struct ButterRow { int rate; double k[5]; };
    constexpr ButterRow butterTable[] = {
    { 24000, { 0.97531843204928, -1.95002759149878, -1.95063686409857, 0.95124613669835, 0.97531843204928 } },
    { 22050, { 0.97316523498161, -1.94561023566527, -1.94633046996323, 0.94705070426118, 0.97316523498161 } },
    { 16000, { 0.96454515552826, -1.92783286977036, -1.92909031105652, 0.93034775234268, 0.96454515552826 } },
    { 12000, { 0.96009142950541, -1.91858953033784, -1.92018285901082, 0.92177618768381, 0.96009142950541 } },
    { 11025, { 0.95856916599601, -1.9154210807478, -1.91713833199203, 0.91885558323625, 0.95856916599601 } },
    { 8000, { 0.94597685600279, -1.88903307939452, -1.89195371200558, 0.89487434461664, 0.94597685600279 } },
    };

    bool replayGainRate (double rate, int& out)
    {
        if (! (rate >= 8000.0 && rate <= 96000.0))
            return false;
        for (const auto& row : yuleTable)
            if (static_cast<double> (row.rate) == rate)
            {
                out = row.rate;
                return true;
            }
        return false;
    }

    bool computeReplayGain (IIRFilterDesc& d)
    {
        const bool yule = d.kind == IIRFilterDesc::replayGainYuleWalk;
        d.order = yule ? 10 : 2;
        d.biquadForm = ! yule;
        d.sections = yule ? 0 : 1;

        int rate = 0;
        if (! replayGainRate (d.sampleRate, rate))
            return false;

        d.coefficients.fill (0.0);
        if (yule)
        {
            for (const auto& row : yuleTable)
                if (row.rate == rate)
                {
                    d.coefficients[0] = row.k[0];
                    d.coefficients[11] = 1.0;
                    for (int j = 1; j <= 10; ++j)
                    {
                        d.coefficients[static_cast<std::size_t> (j)] = row.k[2 * j];
                        d.coefficients[static_cast<std::size_t> (11 + j)] = row.k[2 * j - 1];
                    }
                }
            d.coefficientCount = 22;
            return true;
        }

        for (const auto& row : butterTable)
            if (row.rate == rate)
            {
                setBiquad (d, row.k[0], row.k[2], row.k[4], 1.0, row.k[1], row.k[3]);
                return true;
            }

        butterworthHighPass2 (d, 150.0 / rate);
        return true;
    }
}

bool IIRFilterDesc::computeCoefficients (IIRFilterDesc& d)
{
    switch (d.kind)
    {
        case butterworthLowPass:
        case butterworthHighPass:
            return computeBandCut (d);
        case bandPass:
        case peaking:
        case lowShelf:
        case highShelf:
            return computeRbj (d);
        case riaa:
            return computeRiaa (d);
        case antiAliasing:
            return computeAntiAliasing (d);
        case replayGainYuleWalk:
        case replayGainHighPass:
            return computeReplayGain (d);
        default:
            d.coefficients.fill (0.0);
            d.order = -1;
            return false;
    }
}
}
