#include "program_ForgottenUpdates.h"

namespace program
{
// Bound to the settings store once the program settings are registered there.
juce::StringArray getForgottenUpdates (settings::SettingsManager&) { return {}; }
void setForgottenUpdates (settings::SettingsManager&, const juce::StringArray&) {}
}
