#pragma once

// The interface's faces by priority. The framework keeps no ordered font
// list of its own: the first family of this list that is installed becomes
// the default sans-serif face of every look-and-feel.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quorvel
{
struct InterfaceFont
{
    const char* family;
    int priority; // 0 first
};

/** "Verdana" 0, "MS PGothic" 1, "SimHei" 2, "Arial" 3. */
const std::vector<InterfaceFont>& getInterfaceFonts();

/** The face for the installed families: the first of the list installed,
    "Arial" counting as installed when its stand-in is (and then answered by
    it); with none, "Liberation Sans", then "DejaVu Sans"; empty when not even
    those are installed. */
juce::String chooseInterfaceFace (const juce::StringArray& installedFamilies, const juce::String& arialStandIn);

/** Chooses among the families installed here and makes the choice the
    default sans-serif face; answers the face (empty: the framework's own,
    which is logged). */
juce::String applyInterfaceFonts();
} // namespace quorvel
