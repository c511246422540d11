#pragma once

// A linear glide of a parameter value, stepped once per frame (or sample) by
// the plug-in that owns it. Plain value class, real-time safe.

namespace xfx
{
class ParameterRamp
{
public:
    explicit ParameterRamp (float initial = 0.0f) noexcept : current (initial), target (initial) {}

    void setSampleRate (float rate) noexcept { sampleRate = rate; }

    /** Glide length in milliseconds at the sample rate; 0 steps become 1. */
    void setDurationMs (float ms) noexcept;

    /** Glide length in steps; 0 becomes 1. */
    void setSteps (int n) noexcept { steps = n == 0 ? 1 : n; }

    /** Jumps to the value and ends any glide. */
    void setNow (float value) noexcept;

    /** Starts a glide toward the value; nothing when it already is the target. */
    void setTarget (float value) noexcept;

    /** One step; returns the current value. The last step lands on the target exactly.
        Inline: plug-ins step it once per sample. */
    float next() noexcept
    {
        if (current != target)
        {
            if (--remaining <= 0)
            {
                remaining = 0;
                increment = 0.0f;
                current = target;
            }
            else
            {
                current += increment;
            }
        }
        return current;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getSteps() const noexcept { return steps; }
    int getRemaining() const noexcept { return remaining; }
    bool isGliding() const noexcept { return current != target; }

private:
    int remaining = 0;
    int steps = 1;
    float sampleRate = 1.0f;
    float current = 0.0f;
    float target = 0.0f;
    float increment = 0.0f;
};
}
