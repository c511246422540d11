#pragma once

// A mapping from source indices to destination indices (audio channel
// routing): each source has at most one destination.

#include <map>

namespace core
{
class IndexMapping
{
public:
    using Map = std::map<int, int>;

    /** An empty map; with the identity flag each index below both counts maps to itself. */
    IndexMapping (int numSources = 0, int numDestinations = 0, bool identity = false);

    /** Copies the pairs of a fixed preset; the counts come from the largest indices. */
    explicit IndexMapping (const Map& pairs);

    IndexMapping (const IndexMapping&) = default;

    /** Copies the pairs and keeps this mapping's counts. */
    IndexMapping& operator= (const IndexMapping& other);

    /** With connect, the source maps to the destination (replacing its former
        one); without, the source's entry is erased when it maps to that destination. */
    void set (int source, int destination, bool connect);

    /** Within the counts, each index maps to itself and other pairs are erased. */
    void setIdentity();

    /** Empties the pairs. */
    void clear() { pairs.clear(); }

    /** The destination of a source, or -1. */
    int getDestination (int source) const;
    bool isConnected (int source, int destination) const { return getDestination (source) == destination && destination >= 0; }

    int getNumSources() const noexcept { return numSources; }
    int getNumDestinations() const noexcept { return numDestinations; }
    int getNumPairs() const noexcept { return (int) pairs.size(); }
    const Map& getPairs() const noexcept { return pairs; }

    bool operator== (const IndexMapping& o) const { return pairs == o.pairs; }
    bool operator!= (const IndexMapping& o) const { return pairs != o.pairs; }

private:
    Map pairs;
    int numSources = 0;
    int numDestinations = 0;
};
} // namespace core
