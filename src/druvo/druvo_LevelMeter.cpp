#include <druvo/druvo_LevelMeter.h>

#include <cmath>

namespace druvo
{
float segmentedMeterScale (float level) noexcept
{
    if (! (level > 0.0f))
        return 0.0f;
    const float db = 20.0f * std::log10 (level);
    if (db < -70.0f)
        return 0.0f;
    float position;
    if (db < -60.0f)
        position = (db + 70.0f) * 0.0025f;
    else if (db < -50.0f)
        position = 0.025f + (db + 60.0f) * 0.005f;
    else if (db < -40.0f)
        position = 0.075f + (db + 50.0f) * 0.0075f;
    else if (db < -30.0f)
        position = 0.15f + (db + 40.0f) * 0.015f;
    else if (db < -20.0f)
        position = 0.3f + (db + 30.0f) * 0.02f;
    else
        position = 0.5f + (db + 20.0f) * 0.025f;
    return juce::jlimit (0.0f, 1.0f, position * 0.85f);
}
}
