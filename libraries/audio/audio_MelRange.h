#pragma once

// Perceptual frequency helpers on the mel scale, used by the modulated units
// and the effect parameters.

namespace audio
{
/** Perceptual (mel-scale) frequency helpers. */
double hertzToMel (double hz) noexcept;
double melToHertz (double mel) noexcept;

/** A frequency range measured on the mel scale. */
class MelRange
{
public:
    MelRange (double lowHz, double highHz) noexcept { setLow (lowHz); setHigh (highHz); }

    void setLow (double hz) noexcept { melLow = hertzToMel (hz); }
    void setHigh (double hz) noexcept { melHigh = hertzToMel (hz); }

    /** The position of f in the range, 0 at the low end and 1 at the high end. */
    double normalise (double hz) const noexcept { return (hertzToMel (hz) - melLow) / (melHigh - melLow); }

    /** The frequency at position x (0 ... 1). */
    double frequencyAt (double x) const noexcept { return melToHertz (melLow + (melHigh - melLow) * x); }

    double getMelLow() const noexcept { return melLow; }
    double getMelHigh() const noexcept { return melHigh; }

private:
    double melLow = 0.0, melHigh = 1.0;
};
}
