#include <druvo/media/druvo_RangeEdgeFader.h>

#include <algorithm>

namespace druvo
{
namespace
{
void applyRamp (float* channel, int from, int count, double firstGain, double step) noexcept
{
    if (channel == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        channel[from + i] *= (float) (firstGain + step * i);
}
} // namespace

void RangeEdgeFader::process (float* left, float* right, int n, int64_t blockPosition) noexcept
{
    const bool rev = reversed;
    const int64_t f = fadeLength.value;
    const FramePosition entry = rev ? end : start;
    const FramePosition exit = rev ? start : end;
    const FramePosition fadeInEnd = entry.advancedBy (f, rev);
    const FramePosition fadeOutStart = exit.advancedBy (-f, rev);
    const FramePosition d { blockPosition };
    const FramePosition e = d.advancedBy (n, rev);
    const bool skipFadeIn = suppress;
    suppress = false;

    if (n <= 0 || f <= 0 || d.isBefore (entry, rev) || d.isAtOrAfter (exit, rev))
        return;
    if (d.isAtOrAfter (fadeInEnd, rev) && e.isBefore (fadeOutStart, rev))
        return;

    const double perFrame = 1.0 / (double) f;

    if (! skipFadeIn && d.isBefore (fadeInEnd, rev))
    {
        const int count = e.isAfter (fadeInEnd, rev) ? (int) d.framesTo (fadeInEnd, rev) : n;
        const double first = (double) entry.framesTo (d, rev) * perFrame;
        applyRamp (left, 0, count, first, perFrame);
        applyRamp (right, 0, count, first, perFrame);
    }

    if (e.isAfter (fadeOutStart, rev))
    {
        const int from = d.isBefore (fadeOutStart, rev) ? (int) d.framesTo (fadeOutStart, rev) : 0;
        const double first = 1.0 - (double) (fadeOutStart.framesTo (d, rev) + from) * perFrame;
        applyRamp (left, from, n - from, first, -perFrame);
        applyRamp (right, from, n - from, first, -perFrame);
    }
}
} // namespace druvo
