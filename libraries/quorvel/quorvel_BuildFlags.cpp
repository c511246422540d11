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

// Read once, before main() runs; a reader that runs even earlier finds the
// zero-initialised record, which is the release switches.
const BuildFlags programBuildFlags = readBuildFlags();
} // namespace

// A test edition of the program defines the reference itself, to a record
// with the switches it checks, in place of this one (weak). A reference to a
// record is constant-initialised, so whichever definition the link keeps is
// the only one that names a record: no initialisation of one overwrites the
// other's.
[[gnu::weak]] const BuildFlags& buildFlags = programBuildFlags;

juce::String splashBannerText (const BuildFlags& flags)
{
    if (flags.preRelease)
        return "PRE-RELEASE VERSION";
    if (flags.testBuild)
        return flags.alpha ? "ALPHA VERSION" : "BETA VERSION";
    return {};
}
} // namespace quorvel
