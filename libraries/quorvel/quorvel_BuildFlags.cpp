#include "quorvel_BuildFlags.h"

namespace quorvel
{
// Constant-initialised, so it holds its values before any other object of
// the program is made.
constexpr BuildFlags releaseBuildFlags {};
const BuildFlags buildFlags = releaseBuildFlags;

juce::String splashBannerText (const BuildFlags& flags)
{
    if (flags.preRelease)
        return "PRE-RELEASE VERSION";
    if (flags.testBuild)
        return flags.alpha ? "ALPHA VERSION" : "BETA VERSION";
    return {};
}
} // namespace quorvel
