#pragma once

// The modal "plug in and power on" window of a sound card that is not there
// yet: a warning box with one button (Escape and Return press it too),
// always on top and centred on the screen. The behaviour's real wait.

#include <druvo/base/druvo_UiBehaviour.h>

namespace druvo
{
/** Runs the window's modal loop; the result is 0 from the button. */
int runCardWaitingWindow (const juce::String& title, const juce::String& message, const juce::String& button,
                          const std::function<void (WaitingWindow*)>& shown);
} // namespace druvo
