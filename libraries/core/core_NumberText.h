#pragma once

// Locale-free text forms of numbers. Writers and readers of files and
// messages use this pair, so that what one writes the other reads back equal,
// whatever locale the process runs in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core
{
/** The number with at most nine significant digits, the text "%.9g" gives
    in the C locale ("0.1", "5e+09", "1e-07", "-0"); "inf", "-inf" and "nan"
    for values that are not finite. */
std::string formatNumber (double x);

/** Like formatNumber, with as many digits as it takes to read back the same
    double (the shortest such text). */
std::string formatNumberExact (double x);

/** The number with exactly that many digits after the point (0 to 350),
    exact for every magnitude ("%.*f" in the C locale); "inf", "-inf" and
    "nan" for values that are not finite. */
std::string formatFixed (double x, int decimals);

/** The decimal integer. */
std::string formatInteger (int64_t x);

/** Reads a whole text as a decimal number: optional blanks around it, an
    optional sign, digits with an optional point and exponent ("5e+09",
    "1e-7", ".5"), or "inf"/"infinity"/"nan" in any case. Empty when the
    text is not one number or its magnitude is beyond double (1e999): the
    text never turns into infinity by overflow. */
std::optional<double> parseNumber (std::string_view text);

/** Reads a number and refuses it unless low <= x <= high (NaN is refused). */
std::optional<double> parseNumber (std::string_view text, double low, double high);

/** Reads a whole text as a decimal integer (optional blanks around it,
    optional sign) and refuses it unless low <= x <= high. Text with a point,
    an exponent or digits beyond 64 bits is refused, never cut. */
std::optional<int64_t> parseInteger (std::string_view text, int64_t low = INT64_MIN, int64_t high = INT64_MAX);

/** parseInteger within the range of int. */
std::optional<int> parseInt (std::string_view text);

/** The leading decimal integer, as the C library's atol reads it: blanks,
    an optional sign, then digits up to the first other character; 0 when
    there are none. Clamped to low ... high instead of overflowing. */
int64_t parseLeadingInteger (std::string_view text, int64_t low = INT64_MIN, int64_t high = INT64_MAX);
} // namespace core
