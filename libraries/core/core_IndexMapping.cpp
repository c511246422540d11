#include "core_IndexMapping.h"

#include <algorithm>

namespace core
{
IndexMapping::IndexMapping (int sources, int destinations, bool identity)
    : numSources (sources), numDestinations (destinations)
{
    if (identity)
        for (int i = 0; i < std::min (sources, destinations); ++i)
            pairs[i] = i;
}

IndexMapping::IndexMapping (const Map& p) : pairs (p)
{
    for (const auto& [s, d] : pairs)
    {
        numSources = std::max (numSources, s + 1);
        numDestinations = std::max (numDestinations, d + 1);
    }
}

IndexMapping& IndexMapping::operator= (const IndexMapping& other)
{
    if (this != &other)
        pairs = other.pairs;
    return *this;
}

void IndexMapping::set (int source, int destination, bool connect)
{
    if (connect)
    {
        pairs[source] = destination;
        return;
    }

    auto it = pairs.find (source);
    if (it != pairs.end() && it->second == destination)
        pairs.erase (it);
}

void IndexMapping::setIdentity()
{
    for (int s = 0; s < numSources; ++s)
        for (int d = 0; d < numDestinations; ++d)
        {
            if (s == d)
                set (s, d, true);
            else
                set (s, d, false);
        }
}

int IndexMapping::getDestination (int source) const
{
    auto it = pairs.find (source);
    return it == pairs.end() ? -1 : it->second;
}
} // namespace core
