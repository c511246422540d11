#pragma once

// What the remote server last met that a DJ must know (a port it could not
// listen on), for the Remote page to show. Any thread.

#include <juce_core/juce_core.h>

namespace druvo::RemoteServerStatus
{
/** Empty when nothing is wrong. */
juce::String getProblem();
void setProblem (const juce::String& text);
} // namespace druvo::RemoteServerStatus
