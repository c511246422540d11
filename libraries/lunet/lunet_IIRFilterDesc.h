#pragma once

// Filter descriptions: a small value record with the kind of filter, the
// sample rate and the kind's parameters, and the routine that turns it into
// coefficients. Descriptions are copied by value; the subtypes only name the
// kinds and give convenient constructors.
//
// Kinds: 0 Butterworth low-pass, 1 Butterworth high-pass, 2 band-pass (0 dB
// peak), 3 peaking, 4 low shelf, 5 high shelf, 6 RIAA curve, 7 anti-aliasing
// low-pass, 8 ReplayGain equal-loudness (Yule-Walk), 9 ReplayGain high-pass.
//
// Coefficients are b0 ... bn followed by a0 ... an (direct form), or one
// biquad b0 b1 b2 a0 a1 a2 that runs `sections` times in a cascade.

#include <array>
#include <cstdint>

namespace lunet
{
class IIRFilterDesc
{
public:
    static constexpr int maxCoefficients = 48;

    enum Kind : std::int32_t
    {
        none = -1,
        butterworthLowPass = 0,
        butterworthHighPass = 1,
        bandPass = 2,
        peaking = 3,
        lowShelf = 4,
        highShelf = 5,
        riaa = 6,
        antiAliasing = 7,
        replayGainYuleWalk = 8,
        replayGainHighPass = 9
    };

    /** Lowest gain the peaking and shelf kinds use. Their gain is the
        cookbook's A, so the band itself is scaled by gain squared; the floor
        keeps that at -120 dB. A gain of 0 would divide by zero (peaking) or
        silence everything, not just the band (shelves). */
    static constexpr double minimumGain = 1.0e-3;

    /** Lowest quality factor the kinds with a Q use. */
    static constexpr double minimumQ = 1.0e-3;

    IIRFilterDesc() = default;
    virtual ~IIRFilterDesc() = default;
    IIRFilterDesc (const IIRFilterDesc&) = default;
    IIRFilterDesc& operator= (const IIRFilterDesc&) = default;

    /** Fills order, form, sections, coefficient count and coefficients from the
        kind, sample rate and parameters. Returns false for an unknown kind
        (coefficients cleared, order -1), for a sample rate of 0 or less, and for
        the ReplayGain kinds at a rate outside their table (coefficients left as
        they were). */
    static bool computeCoefficients (IIRFilterDesc& description);
    bool computeCoefficients() { return computeCoefficients (*this); }

    /** The RIAA mode travels in the frequency field: 1 is the playback curve. */
    void setRiaaMode (int mode) noexcept { frequency = mode; }
    int riaaMode() const noexcept { return static_cast<int> (frequency); }

    /** Index of a0 in the coefficient list. */
    int a0Index() const noexcept { return coefficientCount / 2; }

    std::int32_t kind = none;
    double sampleRate = 0.0;
    std::int32_t order = -1;
    std::array<double, maxCoefficients> coefficients {};
    bool biquadForm = false;
    std::int32_t sections = 0;
    std::int32_t coefficientCount = 0;
    double frequency = 0.0;
    double q = 0.0;
    double gain = 1.0;
};

/** Butterworth low-pass (kind 0) or high-pass (kind 1) of a given order. With
    the accelerated kernels any order up to 23 in direct form, or a cascade of
    order / 2 identical biquads when biquadForm is set (order 4 gives a
    Linkwitz-Riley response); the generic kernels always build one biquad. */
class IIRBandCutDesc : public IIRFilterDesc
{
public:
    IIRBandCutDesc() { kind = butterworthLowPass; order = 2; }
    IIRBandCutDesc (double rate, int filterOrder, double cutoff, int lowOrHighKind, bool cascade = false)
    {
        kind = lowOrHighKind;
        sampleRate = rate;
        order = filterOrder;
        frequency = cutoff;
        biquadForm = cascade;
    }
};

/** Band-pass with a constant 0 dB peak (kind 2). */
class IIRBandPassDesc : public IIRFilterDesc
{
public:
    IIRBandPassDesc() { kind = bandPass; }
    IIRBandPassDesc (double rate, double centre, double quality)
    {
        kind = bandPass;
        sampleRate = rate;
        frequency = centre;
        q = quality;
    }
};

/** Peaking equaliser (kind 3); gain is linear, the band is scaled by gain squared. */
class IIRPeakingDesc : public IIRFilterDesc
{
public:
    IIRPeakingDesc() { kind = peaking; }
    IIRPeakingDesc (double rate, double centre, double quality, double linearGain)
    {
        kind = peaking;
        sampleRate = rate;
        frequency = centre;
        q = quality;
        gain = linearGain;
    }
};

/** Low shelf (kind 4) or high shelf (kind 5); gain is linear, the shelf is scaled by gain squared. */
class IIRShelfDesc : public IIRFilterDesc
{
public:
    IIRShelfDesc() { kind = lowShelf; }
    IIRShelfDesc (double rate, double corner, double quality, double linearGain, int shelfKind = lowShelf)
    {
        kind = shelfKind;
        sampleRate = rate;
        frequency = corner;
        q = quality;
        gain = linearGain;
    }
};

/** The table-based kinds: RIAA curve (kind 6; mode 1 playback, other modes the
    recording emphasis) and the ReplayGain pair (kinds 8 and 9). */
class RiaaFilterDesc : public IIRFilterDesc
{
public:
    RiaaFilterDesc() { kind = riaa; order = 2; setRiaaMode (1); }
    RiaaFilterDesc (double rate, int filterOrder = 2, int mode = 1, int tableKind = riaa)
    {
        kind = tableKind;
        sampleRate = rate;
        order = filterOrder;
        setRiaaMode (mode);
    }
};

/** Anti-aliasing low-pass for a resampling ratio (kind 7); the ratio travels in
    the frequency field and the sample rate is not read. */
class AntiAliasingFilterDesc : public IIRFilterDesc
{
public:
    AntiAliasingFilterDesc() { kind = antiAliasing; frequency = 1.0; }
    explicit AntiAliasingFilterDesc (double ratio)
    {
        kind = antiAliasing;
        frequency = ratio;
    }
};
}
