#pragma once

// The default column views of the browser's profiles (the kinds of node it
// shows), as the XML documents the column-view settings store.

#include <juce_core/juce_core.h>

namespace gorvi
{
/** The table-header profiles in registration order (eleven). */
const juce::StringArray& tableHeaderProfiles();
/** The spotlight profiles in registration order (seven). */
const juce::StringArray& spotlightProfiles();
/** The column navigation profiles in registration order (eight). */
const juce::StringArray& navigatorProfiles();

juce::String getDefaultTableHeaderColumns (const juce::String& profile);
juce::String getDefaultSpotlightColumns (const juce::String& profile);
juce::String getDefaultNavigatorColumns (const juce::String& profile);
} // namespace gorvi
