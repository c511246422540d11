#pragma once

// Fitting a row of analysed peak bytes (0 to 255) into the columns of a peak
// timeline: linear interpolation, or the largest value of each column, with
// an optional anti-aliasing low-pass so that a squeezed row does not alias
// and a stretched row shows no steps. The values stay on the 0 to 255 scale.
//
// Every routine reads no further than the input it is told of: where a
// position needs a value past the end, the last value stands in for it.
//
// Threads: any; the routines keep no state (the filter is the caller's).

#include <lunet/lunet_IIRFilter.h>

#include <cstdint>

namespace druvo
{
/** Fills count columns from len peak bytes, ratio peak values per column
    (above 1 squeezes, below 1 stretches, exactly 1 copies the first bytes and
    leaves the columns after them as they were). filtered smooths through the
    caller's filter, which is redesigned and reset on each such call;
    keepMaxima (only with filtered) gives each squeezed column the largest
    filtered value of its span. Only the filtered squeezing allocates (one
    temporary row of the used bytes). */
void resamplePeakColumns (const std::uint8_t* bytes, int len, float* columns, int count, float ratio,
                          lunet::IIRFilter& filter, bool filtered, bool keepMaxima);

/** Columns 1 to count - 1 by linear interpolation of the bytes at ratio x i
    (column 0 is not written); values within 1e-8 of 0 become 0. */
void interpolateBytes (const std::uint8_t* bytes, int len, float* columns, int count, double ratio);

/** Bytes of sourceCount into count bytes by linear interpolation at
    step x i (the position held in single precision), each value truncated
    toward zero. Column 0 takes the first byte; a position or its neighbour
    past the end takes the last byte; no source gives zeros. */
void resampleBytes (const std::uint8_t* source, int sourceCount, std::uint8_t* destination, int count, double step);

/** A whole track's overview in count bytes: the source resampled at step
    sourceCount / count, then scaled so that its largest byte becomes 255
    (rounded to the nearest, ties to even). An overview of zeros stays zero. */
void overviewBytes (const std::uint8_t* source, int sourceCount, std::uint8_t* destination, int count);

/** The same over floats (sourceCount values). */
void resampleFloats (const float* source, int sourceCount, float* destination, int count, double ratio);

/** Column k takes the largest of 0 and the values whose running position
    (index / ratio) lies in [k, k + 1); columns past the values take the last
    maximum, and with no values every column is 0. */
void pickColumnMaxima (const float* values, int n, float* columns, int count, float ratio);
} // namespace druvo
