#pragma once

// Small helpers of the effects' parameter tables.

#include <fx/fx_Tweak.h>
#include <fx/fx_ValueMappings.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace fx
{
/** The description at the index; an index outside the table throws. */
inline const TweakInfo& infoAt (const std::vector<TweakInfo>& infos, int index)
{
    if (index < 0 || index >= static_cast<int> (infos.size()))
        throw std::out_of_range ("effect parameter");
    return infos[static_cast<std::size_t> (index)];
}

/** The tweak's value held within 0..1; false when it is not finite. */
inline bool normalisedValue (const Tweak& tweak, double& x) noexcept
{
    x = tweak.getValue (0);
    if (! isUsable (x))
        return false;
    x = std::clamp (x, 0.0, 1.0);
    return true;
}
} // namespace fx
