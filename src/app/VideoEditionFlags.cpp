// The switches of the video test edition: the program as shipped, with the
// video plug-in host switched on, for the checks of the plug-in host. Its
// record stands in for the library's default one.

#include <quorvel/quorvel_BuildFlags.h>

namespace quorvel
{
namespace
{
const BuildFlags videoEditionFlags = [] { BuildFlags flags; flags.videoPlugin = true; return flags; }();
}
const BuildFlags& buildFlags = videoEditionFlags;
}
