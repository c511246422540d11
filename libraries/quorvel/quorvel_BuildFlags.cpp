#include "quorvel_BuildFlags.h"

namespace quorvel
{
// Constant-initialised, so it holds its values before any other object of
// the program is made. A test edition of the program defines the record
// itself, with the switches it checks, in place of this one (weak), so no
// code here may take its values for granted.
constexpr BuildFlags releaseBuildFlags {};
[[gnu::weak]] extern const BuildFlags buildFlags = releaseBuildFlags;

juce::String splashBannerText (const BuildFlags& flags)
{
    if (flags.preRelease)
        return "PRE-RELEASE VERSION";
    if (flags.testBuild)
        return flags.alpha ? "ALPHA VERSION" : "BETA VERSION";
    return {};
}
} // namespace quorvel
