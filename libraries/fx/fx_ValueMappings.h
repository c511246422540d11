#pragma once

// The mappings between a normalised tweak value (0..1) and the value a sound
// unit takes, shared by the unit effects, and their display texts.

#include <audio/audio_MelRange.h>

#include <string>

namespace fx
{
/** v = min + range x. */
struct LinearMapping
{
    double min, range;
    double toUnit (double x) const noexcept { return min + range * x; }
    double toNormalised (double v) const noexcept { return (v - min) / range; }
};

/** v = trunc(n x). */
struct StepsMapping
{
    int steps;
    int toUnit (double x) const noexcept;
    double toNormalised (int v) const noexcept { return static_cast<double> (v) / steps; }
};

/** A linear gain from decibels: v = 10^((rangeDb x + minDb) / 20). */
struct DecibelMapping
{
    double minDb, rangeDb;
    double toUnit (double x) const noexcept;
    /** 0 for a gain of 0. */
    double toNormalised (double gain) const noexcept;
};

/** A frequency on the mel scale between two corner frequencies. */
struct MelMapping
{
    MelMapping (double lowHz, double highHz) noexcept : range (lowHz, highHz) {}
    double toUnit (double x) const noexcept { return range.frequencyAt (x); }
    double toNormalised (double hz) const noexcept { return range.normalise (hz); }
    audio::MelRange range;
};

/** "%d%%" of trunc((v - min) / range x 100). */
std::string rangePercentText (double v, const LinearMapping& mapping);

/** "%2.1fdBFS" of 20 log10(gain), or of minDb for a gain of 0. */
std::string dbfsText (double gain, double minDb);

/** "%2.1fdB" of 20 log10(gain), or of minDb for a gain of 0. */
std::string dbText (double gain, double minDb);

/** "%5.2fHz" and "%3.2f%%" (of v x 100) as strings. */
std::string hertzText (double hz);
std::string percentText (double v);

/** False for NaN and infinities. */
inline bool isUsable (double x) noexcept { return x - x == 0.0; }
}
