#include "quorvel_BuildFlags.h"

#include <cstdlib>
#include <cstring>

namespace quorvel
{
namespace
{
constexpr BuildFlags releaseBuildFlags {};

/** The release switches, with remote control turned on by
    TANDRO_REMOTE_CONTROL=1 in the environment the program starts in. */
BuildFlags readBuildFlags()
{
    auto flags = releaseBuildFlags;
    const char* remote = std::getenv ("TANDRO_REMOTE_CONTROL");
    flags.remoteControl = remote != nullptr && std::strcmp (remote, "1") == 0;
    return flags;
}
} // namespace

// Read once, before main() runs; a reader that runs even earlier finds the
// zero-initialised record, which is the release switches.
const BuildFlags buildFlags = readBuildFlags();

juce::String splashBannerText (const BuildFlags& flags)
{
    if (flags.preRelease)
        return "PRE-RELEASE VERSION";
    if (flags.testBuild)
        return flags.alpha ? "ALPHA VERSION" : "BETA VERSION";
    return {};
}
} // namespace quorvel
