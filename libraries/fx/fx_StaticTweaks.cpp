#include <fx/fx_StaticTweaks.h>

namespace fx
{
const TweakInfo invalidTweakInfo { "", -1, -1, 0, 0.0, 1, 0 };
}
