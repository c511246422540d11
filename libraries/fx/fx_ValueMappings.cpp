#include <fx/fx_ValueMappings.h>

#include <fx/fx_Tweak.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace fx
{
int StepsMapping::toUnit (double x) const noexcept
{
    const double v = std::trunc (steps * x);
    // Out-of-range values stay inside int (callers clamp to their tables).
    if (! (v > std::numeric_limits<int>::min()) || ! (v < std::numeric_limits<int>::max()))
        return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int> (v);
}

double DecibelMapping::toUnit (double x) const noexcept
{
    return std::pow (10.0, (rangeDb * x + minDb) / 20.0);
}

double DecibelMapping::toNormalised (double gain) const noexcept
{
    if (gain == 0.0)
        return 0.0;
    return (20.0 * std::log10 (gain) - minDb) / rangeDb;
}

std::string rangePercentText (double v, const LinearMapping& mapping)
{
    char text[formatBufferSize];
    const double percent = std::trunc (mapping.toNormalised (v) * 100.0);
    const int n = isUsable (percent) && std::abs (percent) < 1.0e9 ? static_cast<int> (percent) : 0;
    std::snprintf (text, sizeof (text), "%d%%", n);
    return text;
}

std::string dbfsText (double gain, double minDb)
{
    char text[formatBufferSize];
    std::snprintf (text, sizeof (text), "%2.1fdBFS", gain == 0.0 ? minDb : 20.0 * std::log10 (gain));
    return text;
}

std::string dbText (double gain, double minDb)
{
    char text[formatBufferSize];
    std::snprintf (text, sizeof (text), "%2.1fdB", gain == 0.0 ? minDb : 20.0 * std::log10 (gain));
    return text;
}

std::string hertzText (double hz)
{
    char text[formatBufferSize];
    formatHz (hz, text);
    return text;
}

std::string percentText (double v)
{
    char text[formatBufferSize];
    formatPercent (v, text);
    return text;
}
}
