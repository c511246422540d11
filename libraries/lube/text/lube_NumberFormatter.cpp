#include <lube/text/lube_NumberFormatter.h>

#include <core/core_NumberText.h>

#include <cmath>
#include <limits>

namespace lube
{
bool NumberFormatter::isValid (const juce::String& text) const
{
    double scratch = 0.0;
    return parse (text, scratch);
}

DecimalNumberFormatter::DecimalNumberFormatter (int decimalsToUse, const juce::String& unitToUse, bool emptyIsUnknown)
    : decimals (decimalsToUse), unit (unitToUse), emptyMeansUnknown (emptyIsUnknown)
{
}

juce::String DecimalNumberFormatter::format (double number) const
{
    if (decimals < 0)
        return juce::String (number);

    if (emptyMeansUnknown && std::isnan (number))
        return {};

    // Our own fixed form: the framework's writes made-up digits beyond the
    // seventeenth, which then read back as another number.
    if (decimals > 0)
        return juce::String (core::formatFixed (number, decimals)) + unit;

    // Whole numbers: round to nearest, halves to the even neighbour. Values that
    // have no integer form (NaN, infinities, beyond 64 bits) keep the
    // framework's text of the double.
    const double rounded = std::nearbyint (number);
    if (! std::isfinite (rounded)
        || std::abs (rounded) >= 9.2e18)
        return juce::String (core::formatNumberExact (number)) + unit;

    return juce::String ((juce::int64) rounded) + unit;
}

bool DecimalNumberFormatter::parse (const juce::String& text, double& out) const
{
    auto cleaned = text.trim();

    if (unit.isNotEmpty() && cleaned.endsWith (unit))
        cleaned = cleaned.dropLastCharacters (unit.length());

    while (cleaned.startsWithChar ('+'))
        cleaned = cleaned.substring (1).trim();

    // What format writes ("5e+09", "1e-07", "inf") is read as a whole first;
    // only other text is cleaned of what is not a digit, a point or a minus.
    if (const auto number = core::parseNumber (cleaned.toStdString()))
    {
        out = *number;
        return true;
    }

    cleaned = cleaned.retainCharacters ("0123456789.-");

    if (cleaned.isNotEmpty())
    {
        out = cleaned.getDoubleValue();
        return true;
    }

    if (emptyMeansUnknown)
    {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }

    return false;
}
}
