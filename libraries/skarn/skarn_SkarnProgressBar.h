#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace skarn
{
/** A progress bar that shows the value it watches as a plain percentage.

    Unlike the framework's bar it writes the percentage for every value of 0 or
    more (1.2 shows "120%") and writes nothing for a negative value, which the
    look-and-feel draws as its busy display. The watched value must outlive the
    bar and must only be written on the message thread (the progress window
    copies the worker's progress into it on its poll). */
class SkarnProgressBar : public juce::ProgressBar
{
public:
    explicit SkarnProgressBar (double& progressToWatch);
    ~SkarnProgressBar() override;

    /** The value the bar watches, as it is now. */
    double getWatchedProgress() const noexcept { return watched; }

    /** The text drawn on the bar for a progress fraction: the rounded
        percentage followed by "%", or nothing when the fraction is negative. */
    static juce::String textForProgress (double fraction);

    /** The text the bar draws now. */
    juce::String getProgressText() const { return textForProgress (watched); }

protected:
    void paint (juce::Graphics&) override;

private:
    double& watched;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkarnProgressBar)
};
}
