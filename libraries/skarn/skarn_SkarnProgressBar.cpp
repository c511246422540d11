#include <skarn/skarn_SkarnProgressBar.h>

namespace skarn
{
SkarnProgressBar::SkarnProgressBar (double& progressToWatch)
    : juce::ProgressBar (progressToWatch), watched (progressToWatch)
{
}

SkarnProgressBar::~SkarnProgressBar() = default;

juce::String SkarnProgressBar::textForProgress (double fraction)
{
    if (! (fraction >= 0.0)) // negative or not a number: busy display, no text
        return {};

    // Very large values are capped so that the rounding stays defined.
    return juce::String (juce::roundToInt (juce::jmin (fraction * 100.0, 1.0e9))) + "%";
}

void SkarnProgressBar::paint (juce::Graphics& g)
{
    const double value = watched;
    getLookAndFeel().drawProgressBar (g, *this, getWidth(), getHeight(), value, textForProgress (value));
}
}
