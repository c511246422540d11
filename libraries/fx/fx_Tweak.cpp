#include <fx/fx_Tweak.h>

#include <cstdio>

namespace fx
{
namespace
{
// Reads of the invalid tweak see zero; writes through its pointer land in a
// per-thread sink that is zeroed whenever the pointer is handed out.
const double invalidValue = 0.0;
thread_local double invalidSink = 0.0;
}

InvalidTweak InvalidTweak::instance;

const double* InvalidTweak::valueAt (int) const noexcept { return &invalidValue; }
double* InvalidTweak::valueAt (int) noexcept
{
    invalidSink = 0.0;
    return &invalidSink;
}
const double* InvalidTweak::values() const noexcept { return &invalidValue; }

void formatBool (double x, char* text) noexcept
{
    std::snprintf (text, formatBufferSize, "%s", x < 0.5 ? "false" : "true");
}

void formatInt (int n, char* text) noexcept
{
    std::snprintf (text, formatBufferSize, "%d", n);
}

void formatHz (double x, char* text) noexcept
{
    std::snprintf (text, formatBufferSize, "%5.2fHz", x);
}

void formatMs (double x, char* text) noexcept
{
    std::snprintf (text, formatBufferSize, "%5.2fms", x);
}

void formatPercent (double x, char* text) noexcept
{
    std::snprintf (text, formatBufferSize, "%3.2f%%", x * 100.0);
}
}
