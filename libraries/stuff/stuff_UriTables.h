#pragma once

// Two small lookup tables keyed by Uri patterns, with which command
// providers choose the sub-provider that answers for a node, or for a drag
// from one node to another.

#include <stuff/stuff_Uri.h>

#include <vector>

namespace stuff
{
/** Values by Uri pattern, in the order added. A Uri matches a pattern of
    its scheme whose path starts its own (authorities are not compared);
    the first match wins. Uris are compared in canonical form. */
class UriRegistry
{
public:
    /** Adds the pattern the text gives, in canonical form. */
    void add (const juce::String& text, int32_t value);
    /** The value of the first pattern the Uri matches; -1 when none. */
    int32_t find (const Uri& uri) const;
    int getNumEntries() const noexcept { return (int) entries.size(); }

private:
    std::vector<std::pair<Uri, int32_t>> entries;
};

/** Values by a pair of patterns (the source and the destination of a
    drag), matched like UriRegistry's; patterns without a scheme are not
    added. */
class CommandProviderList
{
public:
    void add (const juce::String& source, const juce::String& destination, int32_t value);
    int32_t find (const Uri& source, const Uri& destination) const;
    int getNumEntries() const noexcept { return (int) entries.size(); }

private:
    struct Entry
    {
        Uri source, destination;
        int32_t value;
    };
    std::vector<Entry> entries;
};
}
