#pragma once

// The update offers the user chose to forget, kept in the program setting
// "forgottenUpdatesVersion": each entry is an application id followed by the
// offered version text.

#include <juce_core/juce_core.h>

namespace settings { class SettingsManager; }

namespace program
{
juce::StringArray getForgottenUpdates (settings::SettingsManager&);
void setForgottenUpdates (settings::SettingsManager&, const juce::StringArray&);
}
